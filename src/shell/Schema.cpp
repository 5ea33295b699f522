#include "shell/Schema.h"

#include "framework/Error.h"
#include "framework/Progress.h"
#include "shell/LoggedSql.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QStringList SchemaStatements()
{
    return {
        // Workplaces: the row with the smallest SETS_ID is this workplace.
        QStringLiteral("create table sets ("
                       " SETS_ID integer primary key autoincrement,"
                       " GUID_ text, CLIENT text, VER text, SMO integer, SMONAME text, TERRNAME text,"
                       " SMO_ID integer)"),
        QStringLiteral("create index sets_guid on sets (GUID_)"),

        // Appeals, columns in exchange order.
        QStringLiteral(
            "create table compl ("
            " compl_id integer primary key autoincrement,"
            " deleted integer default 0,"
            " dateoper datetime, dateins datetime, guid_ text, file_id integer, in_dat date, in_numb integer,"
            " d_type integer, d_name text, d_dr date, d_pol integer, d_addr text, d_tel text, d_email text,"
            " d_npol text, d_smo text, d_status integer, d_work text, d_categ integer, Lpu text,"
            " c_type integer, c_type1 integer, c_mode integer, c_hotline integer,"
            " cr_1 integer, cr_1smo text, cr_2_1 integer, cr_2_2 integer, cr_3 integer, cr_12 integer,"
            " cr_4 integer, cr_5 integer, cr_6 integer, cr_7 integer, cr_8_1 integer, cr_8_2 integer,"
            " cr_8_3 integer, cr_8_4 integer, cr_9_1 integer, cr_9_2 integer, cr_10_1 integer,"
            " cr_10_2 integer, cr_11 integer,"
            " prev1 text, prev2 text, prev3 text, prev4 text, argument text,"
            " aw_1 text, aw_2_1 text, aw_2_2 text, aw_2_3 text, aw_2_4 text, aw_2_5 text, aw_2_6 text,"
            " aw_3_1 text, aw_3_2 text, aw_3_3 text, aw_4 text, aw_5 text,"
            " ares_1_1 text, ares_1_2 text, ares_1_3 text, ares_2 text, ares_3 text,"
            " c_valid integer, c_juridical integer, c_valid0 text,"
            " cres integer, cres_1 text, cres_1_1 real default 0, cres_1_2 text, cres_2 integer,"
            " cres_2_1 text, act_in date, cres_2_2 integer, act_out date,"
            " cres_2_2_1 real default 0, cres_2_2_2 real default 0, cres_3 text, cres_4 text,"
            " ex_1 text, ex_2 text, ex_3 text, ex_4 text, out_dat date, out_numb text, answer integer,"
            " d_categ2 text, LpuNpp integer, Terr text, LpuDept text, LpuServ text, LpuSpec text,"
            " LpuDoct text, represent integer, cres_note text, c_type2 integer,"
            " cr_1_1 integer, cr_10_3 integer, cr_11_1 integer, cr_12_1 integer, cr_12_2 integer,"
            " cr_13 integer, cr_14 integer, cr_15 integer, cr_16 integer, cr_17 integer,"
            " cres_1_1s real default 0, cres_2_2_1s real default 0, cres_2_2_2s real default 0,"
            " cres_2_2_1f real default 0, cres_2_2_2f real default 0,"
            " prolonged integer, prreason text, dontrprt integer default 0, ForRprtDate datetime)"),
        // The register's order and filters, covered: counting, locating and reading from either end of
        // a year's appeals touch the index only.
        QStringLiteral("create index compl_in_dat on compl (in_dat, in_numb, compl_id, deleted, guid_)"),
        QStringLiteral("create index compl_guid_in_dat on compl (guid_, in_dat, deleted)"),
        QStringLiteral("create index compl_file on compl (file_id)"),
        QStringLiteral("create index compl_report_date on compl (ForRprtDate)"),
        // The searches of the register: a policy number by its leading digits, and the repeated
        // complaints, which read the people of a year's complaints from this index alone.
        QStringLiteral("create index compl_npol on compl (d_npol)"),
        QStringLiteral("create index compl_person on compl (c_type, d_type, d_name, d_dr, in_dat, deleted)"),
        // The reporting forms: by the date an appeal is reported under (a complaint's reporting date,
        // else its registration date), with every column the forms' counts read, so that a form
        // reads the period's entries of this index and never the appeals' rows.
        QStringLiteral("create index compl_report_date_forms on compl (iif(c_type=0, ForRprtDate, in_dat),"
                       " guid_, deleted, dontrprt, c_type, ForRprtDate, in_dat, c_mode, c_hotline, c_type1,"
                       " c_type2, c_valid, cres, cres_2, cres_2_2, act_in, act_out,"
                       " cres_1_1, cres_1_1s, cres_2_2_1, cres_2_2_2, cres_2_2_1s, cres_2_2_2s, cres_2_2_1f,"
                       " cres_2_2_2f, cr_1, cr_1_1, cr_2_1, cr_2_2, cr_3, cr_4, cr_5, cr_6, cr_7, cr_8_1,"
                       " cr_8_2, cr_8_3, cr_9_1, cr_9_2, cr_10_1, cr_10_2, cr_10_3, cr_11, cr_11_1, cr_12,"
                       " cr_12_1, cr_12_2, cr_13, cr_14, cr_15, cr_16, cr_17)"),
        // The overview of a period: each chosen workplace's appeals by the date they are reported
        // under, with every column its charts by month and by reason read (the answer state's values
        // and the reasons of ПГ 1.2), so that its one pass reads the ranges of this index alone.
        QStringLiteral("create index compl_overview on compl (guid_, iif(c_type=0, ForRprtDate, in_dat),"
                       " deleted, dontrprt, c_type, ForRprtDate, in_dat, c_mode, prolonged, out_dat, aw_5,"
                       " cr_1, cr_2_1, cr_2_2, cr_3, cr_12, cr_12_1, cr_12_2, cr_4, cr_5, cr_13, cr_6, cr_7,"
                       " cr_8_1, cr_8_2, cr_8_3, cr_9_1, cr_9_2, cr_14, cr_10_1, cr_10_2, cr_15, cr_11)"),
        // The overview's facilities with most justified complaints: the justified complaints alone
        // (about a sixth of the appeals) the same way, with their facility.
        QStringLiteral(
            "create index compl_overview_justified on compl (guid_, iif(c_type=0, ForRprtDate, in_dat),"
            " deleted, dontrprt, c_type, c_valid, ForRprtDate, in_dat, Terr, Lpu)"
            " where c_type=0 and c_valid=1"),
        // The register sorted by the applicant's name (a title click): the rows before a record and
        // the rows beside it in that order are ranges of this index, which also holds the register's
        // filters. The key follows the name because the register's sorts end with it.
        QStringLiteral("create index compl_name on compl (d_name, compl_id, in_dat, deleted, guid_)"),

        // Questionnaires and their answers.
        QStringLiteral("create table form ("
                       " form_id integer primary key autoincrement,"
                       " dateoper datetime, dateins datetime, guid_ text, file_id integer,"
                       " f_type integer, f_subtype integer, f_subtype2 integer, in_dat date, in_numb integer,"
                       " d_name text, d_sex integer, d_age integer, d_categ text, d_finpos text,"
                       " d_degree text, d_region text, d_rayon text, d_phone text,"
                       " Terr text, Lpu text, LpuDept text, LpuNpp integer, OperFIO text)"),
        QStringLiteral("create index form_type_in_dat on form (f_type, in_dat, in_numb, form_id, guid_)"),
        QStringLiteral("create index form_guid_in_dat on form (guid_, in_dat)"),
        QStringLiteral("create index form_file on form (file_id)"),
        QStringLiteral(
            "create table form_quest (FORM_ID integer not null, QUEST_ID integer not null, ANSW text)"),
        QStringLiteral("create unique index form_quest_key on form_quest (FORM_ID, QUEST_ID)"),
        QStringLiteral("create index form_quest_quest on form_quest (QUEST_ID)"),
        // The answer text before its first backquote is what reports compare with the answer list.
        QStringLiteral("create view form_quest_v as select FORM_ID, QUEST_ID, ANSW,"
                       " case when instr(ANSW, '`') > 0 then substr(ANSW, 1, instr(ANSW, '`') - 1)"
                       " else ANSW end as ANSW_ from form_quest"),

        // Questions, columns in the order of the question directory file.
        QStringLiteral(
            "create table quest ("
            " QUEST_ID integer not null, F_TYPE integer, NUMB integer, NAME text, SUBNAME text,"
            " ALLANSW text, DEFANSW text, DELETED integer default 0, DB date, DE date, ENABLED integer)"),
        QStringLiteral("create unique index quest_key on quest (QUEST_ID)"),
        QStringLiteral("create index quest_type on quest (F_TYPE, NUMB)"),

        // Acts of medical-economic expertise, columns in exchange order.
        QStringLiteral(
            "create table mee ("
            " mee_id integer primary key autoincrement,"
            " dateoper datetime, dateins datetime, guid_ text, file_id integer, in_dat date,"
            " in_numb integer, after_pay integer, LpuNpp integer, Terr text, LpuDept text,"
            " e_smo text, e_name text, d_name text, d_dr date, d_addr text, d_tel text, d_pasp text,"
            " d_paspauth text, d_npol text, d_smo text, r_type integer, r_text text,"
            " p_name text, p_dr date, p_addr text, p_tel text, p_pasp text, p_paspauth text,"
            " fdoc text, q1 text, q2 text, q3 real, q4 text, m_type integer, m_num text,"
            " m_db date, m_de date, m_add text, m_dat date, m_mkb text, m_mkb2 text, m_recom text)"),
        QStringLiteral("create index mee_in_dat on mee (in_dat, in_numb, mee_id, guid_)"),
        QStringLiteral("create index mee_guid_in_dat on mee (guid_, in_dat)"),
        QStringLiteral("create index mee_file on mee (file_id)"),

        // Loaded exchange files.
        QStringLiteral("create table files ("
                       " file_id integer primary key autoincrement,"
                       " in_dat datetime, name text, file_type text, loaded integer)"),

        // Reference directories.
        QStringLiteral("create table lpu (Npp integer, TerrName text, TerrFullName text, Name text)"),
        QStringLiteral("create index lpu_npp on lpu (Npp)"),
        QStringLiteral("create index lpu_terr_name on lpu (TerrName, Name)"),
        QStringLiteral("create table mkb (KMKB text, NMKB text)"),
        QStringLiteral("create index mkb_code on mkb (KMKB)"),
        QStringLiteral("create table mareas (reg text, region text, mrayon text)"),
        QStringLiteral("create table Fund (TerrName text, Name text)"),
        QStringLiteral("create table bdinfo (ParamName text primary key, ParamValue text)"),
    };
}

QStringList MissingIndexStatements(QSqlDatabase db)
{
    // Unique indexes are left out: existing rows might break them, and they are no matter of speed.
    static const QRegularExpression createIndex(QStringLiteral("^create index (\\w+) on "));
    QSqlQuery names(db);
    if (!names.exec(QStringLiteral("select lower(name) from sqlite_master where type='index'")))
        throw Error(names.lastError().text());
    QSet<QString> present;
    while (names.next())
        present.insert(names.value(0).toString());
    QStringList missing;
    for (const QString& statement : SchemaStatements()) {
        const QRegularExpressionMatch match = createIndex.match(statement);
        if (match.hasMatch() && !present.contains(match.captured(1).toLower()))
            missing << QString(statement).insert(match.capturedStart(1), QStringLiteral("if not exists "));
    }
    return missing;
}

void AddMissingIndexes(const QSqlDatabase& db, Progress& progress)
{
    const QStringList statements = MissingIndexStatements(db);
    if (statements.isEmpty())
        return;
    progress.Start(int(statements.size()), QStringLiteral("Построение индексов базы данных..."));
    progress.ProcessEvents();
    for (const QString& statement : statements) {
        try {
            RunLoggedSql(db, statement);
        } catch (const std::exception&) {
            // Logged by RunLoggedSql; the next start tries again.
        }
        progress.Step();
        progress.ProcessEvents();
    }
    progress.Finish();
}

void CreateSchema(QSqlDatabase db)
{
    QSqlQuery query(db);
    for (const QString& statement : SchemaStatements()) {
        if (!query.exec(statement))
            throw Error(query.lastError().text() + QStringLiteral("\n") + statement);
    }
    query.prepare(
        QStringLiteral("insert into bdinfo (ParamName, ParamValue) values ('Original_version', ?)"));
    query.addBindValue(ProgramVersion);
    if (!query.exec())
        throw Error(query.lastError().text());
}

QStringList TableColumns(QSqlDatabase db, const QString& table)
{
    QStringList names;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}
