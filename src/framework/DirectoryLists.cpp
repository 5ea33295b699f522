/*
 * Holds one registered DirectoryLists pointer for the process and hands out a default with empty
 * lists while none is registered.
 */
#include "framework/DirectoryLists.h"

namespace {

const DirectoryLists*& registered()
{
    static const DirectoryLists* lists = nullptr;
    return lists;
}

} // namespace

QStringList DirectoryLists::FacilityNames(const QString&) const
{
    return {};
}

QStringList DirectoryLists::Specialties(const QString&) const
{
    return {};
}

void SetDirectoryLists(const DirectoryLists* lists)
{
    // Only the pointer is stored; the object is not owned here.
    registered() = lists;
}

const DirectoryLists& GetDirectoryLists()
{
    static const DirectoryLists empty;
    return registered() ? *registered() : empty;
}
