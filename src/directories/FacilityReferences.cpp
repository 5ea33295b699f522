#include "directories/FacilityReferences.h"

#include "framework/Progress.h"
#include "framework/WriteTransaction.h"
#include "shell/LoggedSql.h"

const QStringList& FacilityReferenceStatements()
{
    static const QStringList statements{
        // 1. Questionnaires whose facility is the display text get its number, territory and name.
        QStringLiteral("update form set LpuNpp = Lpu.Npp, Terr = Lpu.TerrName, Lpu = Lpu.Name from Lpu "
                       "where lcase(form.Lpu) = lcase(Lpu.TerrName || '. ' || Lpu.Name) "
                       "and form.LpuNpp is null and form.Lpu is not null"),
        // 2. The same for appeals.
        QStringLiteral("update compl set LpuNpp = Lpu.Npp, Terr = Lpu.TerrName, Lpu = Lpu.Name from Lpu "
                       "where lcase(compl.Lpu) = lcase(Lpu.TerrName || '. ' || Lpu.Name) "
                       "and compl.LpuNpp is null and compl.Lpu is not null"),
        // 3. A facility text that names no facility of the directory becomes the department text.
        QStringLiteral("update compl set LpuDept = Lpu, Lpu = null "
                       "where LpuNpp is null and LpuDept is null and Lpu is not null"),
        // 4. A department text that begins with a territory's name gives the territory.
        QStringLiteral(
            "update compl set Terr = Lpu.TerrName from Lpu "
            "where lcase(mid(compl.LpuDept, 1, instr(compl.LpuDept, '.') - 1)) = lcase(Lpu.TerrName) "
            "and compl.LpuNpp is null and compl.LpuDept like '%.%'"),
        // 5. ... and loses that territory's name. Only a text that still begins with the territory
        // is cut, so that a second run leaves the department as it is.
        QStringLiteral("update compl set LpuDept = mid(LpuDept, len(Terr) + 3) "
                       "where compl.LpuNpp is null and LpuDept like '%.%' and len(Terr) > 0 "
                       "and lcase(mid(LpuDept, 1, len(Terr) + 2)) = lcase(Terr || '. ')"),
        // 6. The facility of the measures taken, stored as the display text, becomes its number.
        QStringLiteral("update compl set aw_2_4 = Lpu.Npp from Lpu "
                       "where lcase(compl.aw_2_4) = lcase(Lpu.TerrName || '. ' || Lpu.Name) "
                       "and compl.aw_2_4 like '%.%'"),
    };
    return statements;
}

void FixFacilityReferences(const QSqlDatabase& db, Progress& progress)
{
    const QStringList& statements = FacilityReferenceStatements();
    progress.Start(int(statements.size()), QStringLiteral("Идет обработка..."));
    RunInWriteTransaction(
        db,
        [&] {
            for (const QString& statement : statements) {
                RunLoggedSql(db, statement);
                progress.Step();
            }
        },
        [&] { progress.Finish(); });
}
