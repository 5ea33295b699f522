/*
 * Keeps the run's command groups in one list, replacing groups by name.
 */
#include "shell/CommandRows.h"

namespace {

QList<CommandGroup>& groups()
{
    // A function-local static is built on first use, whatever the order of static initialisation.
    static QList<CommandGroup> installed;
    return installed;
}

} // namespace

void AddCommandGroup(const CommandGroup& group)
{
    for (CommandGroup& installed : groups()) {
        if (installed.name == group.name) {
            installed = group;
            return;
        }
    }
    groups() << group;
}

const QList<CommandGroup>& InstalledCommandGroups()
{
    return groups();
}
