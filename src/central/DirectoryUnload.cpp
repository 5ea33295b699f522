/*
 * Writes the directory files the program hands out: four from selects on the central connection,
 * then two from dBASE tables already in the target folder. UnloadDirectories walks the static
 * query list first and the two table names after it, stepping the progress once per file. A failed
 * central select leaves unloadOne as an exception and ends the whole run. A failed dBASE table is
 * caught and recorded as a problem, so the other table is still tried. RunUnloadDirectories checks
 * the connection, unloads into the program folder, then drops the cached directory files so later
 * list reads load the new ones.
 */
#include "central/DirectoryUnload.h"

#include "central/DbaseTable.h"
#include "directories/Directories.h"
#include "directories/DirectoryFile.h"
#include "framework/Error.h"
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One central directory: the file name it is written to inside the target folder, and the select
// whose result columns and rows become that file's content.
struct DirectoryQuery
{
    QString file;
    QString sql;
};

// The column names are quoted: they are the names the directory loads and lists read.
const QList<DirectoryQuery>& directoryQueries()
{
    // Built once, on the first call. The order here is the order the files are written in and the
    // order the progress steps through them.
    static const QList<DirectoryQuery> queries{
        {QStringLiteral("smo.dat"),
         QStringLiteral(
             "select NAME as \"NAME\", SMO_ID as \"SMO_ID\", "
             "case when SMO_ID=klv_pkg_reports.GetSmoF(SMO_ID,null,current_date) then 1 else 0 end "
             "as \"ACTIVE\" from klv_ps_smo s where SMO_ID>0 order by 1")},
        {QStringLiteral("lpu.dat"),
         QStringLiteral(
             "select TerrName||'. '||Name as \"name\", npp as \"npp\", TerrFullName as \"TerrFullName\" "
             "from klv_ps_lpu_v where not nppprev in (0,27,40) order by 1")},
        {QStringLiteral("terr.dat"),
         QStringLiteral("select l.NAME as \"NAME\", l.NPP as \"NPP\", l.FILIAL_ID as \"FILIAL_ID\", "
                        "f.NAME as \"FilialName\" from ("
                        "select TerrFullName NAME, NPP, case when NPP=27 then 12 when NPP=45 then 0 "
                        "else (select Filial_id from klv_ps_terr where LpuTerr=l.NPP) end FILIAL_ID "
                        "from klv_ps_lpu_v l where NPPPREV in (0,27)) l "
                        "left join klv_filial f on l.FILIAL_ID=f.FILIAL_ID order by 1")},
        {QStringLiteral("mkb.dat"),
         QStringLiteral("select KMKB as \"KMKB\", NMKB as \"NMKB\" from klv_ps_mkb order by KMKB")},
    };
    return queries;
}

void unloadOne(const QSqlDatabase& central, const DirectoryQuery& directory, const QString& folder)
{
    // Forward-only, because WriteDirectoryFile reads the result once from first row to last and
    // never needs to go back.
    QSqlQuery query(central);
    query.setForwardOnly(true);
    // A failed select raises the driver's text before WriteDirectoryFile is called, so no file is
    // written for this directory.
    if (!query.exec(directory.sql))
        throw Error(query.lastError().text());
    WriteDirectoryFile(QDir(folder).filePath(directory.file), query);
}

} // namespace

// The whole table is read into memory first; any Error from ReadDbaseTable passes through
// unchanged. The count returned is whatever WriteDirectoryFile reports.
int UnloadDbaseDirectory(const QString& dbfPath, const QString& datPath)
{
    const DbaseTable table = ReadDbaseTable(dbfPath);
    return WriteDirectoryFile(datPath, table.columns, table.rows);
}

DirectoryUnloadOutcome UnloadDirectories(const QSqlDatabase& central, const QString& folder,
                                         Progress& progress)
{
    // Base names only: each is read from name.dbf and written to name.dat in the same folder.
    const QStringList dbaseTables{QStringLiteral("mareas"), QStringLiteral("quests")};
    // The total is the number of queries plus the number of tables, 4 + 2 = 6 steps.
    progress.Start(int(directoryQueries().size() + dbaseTables.size()), UnloadProgressText);
    DirectoryUnloadOutcome outcome;
    for (const DirectoryQuery& directory : directoryQueries()) {
        unloadOne(central, directory, folder);
        ++outcome.written;
        progress.Step();
    }
    for (const QString& name : dbaseTables) {
        const QString dbf = name + QStringLiteral(".dbf");
        // Only the dBASE step is guarded. A failure leaves written unchanged and adds a problem
        // naming the .dbf file. The progress still steps, so it reaches 6 either way.
        try {
            UnloadDbaseDirectory(QDir(folder).filePath(dbf),
                                 QDir(folder).filePath(name + QStringLiteral(".dat")));
            ++outcome.written;
        } catch (const std::exception& e) {
            outcome.problems << QStringLiteral("Ошибка обработки справочника ") + dbf +
                                    QStringLiteral("\r\n") + errorText(e);
        }
        progress.Step();
    }
    return outcome;
}

DirectoryUnloadOutcome RunUnloadDirectories(const QSqlDatabase& central)
{
    SetStopFlag(false);
    // Both an invalid connection (no driver) and a closed one are refused before any progress
    // starts.
    if (!central.isValid() || !central.isOpen())
        throw Error(QStringLiteral("Нет подключения к центральной базе данных"));
    DirectoryUnloadOutcome outcome = UnloadDirectories(central, ProgramFolder(), OperationProgress());
    // The lists read the files once per run: the new files are read at their next use.
    ForgetDirectoryFiles();
    // The folder line comes first, then each problem after a blank line. For example, two failed
    // tables give the folder followed by two separated error blocks.
    outcome.message = DirectoriesUnloadedText + QDir::toNativeSeparators(ProgramFolder());
    for (const QString& problem : std::as_const(outcome.problems))
        outcome.message += QStringLiteral("\r\n\r\n") + problem;
    return outcome;
}
