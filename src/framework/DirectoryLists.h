#pragma once

#include <QString>
#include <QStringList>

// The reference lists that the framework's dialogs offer. They come from the program's directories,
// which sit above the framework and register their lists at start-up; the base class gives empty
// lists, which is what a dialog shows before that.
class DirectoryLists
{
public:
    virtual ~DirectoryLists() = default;

    virtual QStringList Territories() const { return {}; }
    // The organisations of one territory.
    virtual QStringList FacilityNames(const QString& territory) const;
    virtual QStringList Services() const { return {}; }
    // The specialities of one service.
    virtual QStringList Specialties(const QString& service) const;
    virtual QStringList FixedServices() const { return {}; }
    virtual QStringList StructuralUnits() const { return {}; }
    virtual QStringList ActiveCompanyNames() const { return {}; }
};

// Registers the lists for the rest of the run (the object must live that long); null returns to
// the empty lists.
void SetDirectoryLists(const DirectoryLists* lists);
const DirectoryLists& GetDirectoryLists();
