/*
 * Runs the batch program as a child process over the fixture's program folder, then checks its
 * exit code, standard output, error text and the workbook it writes. A successful report prints
 * the path of its result file. The tests compare that path with ComplReportFilesFor for the same
 * request, or with the --out path given, then read the workbook back cell by cell. Refused command
 * lines must exit with 2 and leave no file; a report stopped by the old consultation check exits
 * with 1.
 */
#include "ComplReportsFixture.h"
#include "reports/XlsxReadBack.h"
#include "support/ProgramRun.h"

#include <QFile>

namespace {

class ComplReportBatchTest : public ComplReportsFixture
{
protected:
    // Runs orvela-batch over the fixture's program folder.
    BatchRun batch(const QStringList& args)
    {
        // ORVELA_BATCH_PROGRAM is a macro expanding to a string literal, the program run for every
        // call.
        return RunBatch(QStringLiteral(ORVELA_BATCH_PROGRAM), db.path(), args);
    }

    // The first row below the column numbers, where a list begins.
    static int firstListRow(const ReadSheet& sheet)
    {
        // Column A holds 1 in the row of column numbers, and the list starts below it. The search
        // gives up at row 99 and returns 0, which the callers' ASSERT_GT(first, 1) turns into a
        // failure.
        for (int row = 1; row < 100; ++row) {
            if (sheet.text(QStringLiteral("A%1").arg(row)) == QLatin1String("1"))
                return row + 1;
        }
        return 0;
    }
};

// With no --workplaces the report covers both workplaces. The fund's appeal is therefore listed
// too, and the header names this workplace with the count 2. The appeal of 1 April is outside, as
// the end day is excluded. The printed path must equal the file name given to request number 1,
// which ties the template name rep1 to report 1.
TEST_F(ComplReportBatchTest, ReportsAllWorkplacesIntoTheWindowsFileAndPrintsItsPath)
{
    addAppeal({{"in_dat", "2024-03-02"}, {"d_name", "Первый"}, {"Lpu", "А-клиника"}, {"c_type", 4}});
    addAppeal({{"guid_", fundGuid},
               {"in_dat", "2024-03-05"},
               {"d_name", "Второй"},
               {"Lpu", "Б-больница"},
               {"c_type", 3}});
    addAppeal({{"in_dat", "2024-04-01"}, {"d_name", "После периода"}, {"c_type", 4}});

    const BatchRun run = batch({"report", "rep1", "--from", "01.03.2024", "--to", "01.04.2024"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    TFormReportXls2k engine(prompts);
    const QString expected =
        ComplReportFilesFor(engine, request(1, QDate(2024, 3, 1), QDate(2024, 4, 1))).result;
    EXPECT_EQ(run.output.trimmed(), expected);
    const ReadSheet sheet = ReadXlsx(expected).sheets.value(0);
    const int first = firstListRow(sheet);
    ASSERT_GT(first, 1);
    EXPECT_EQ(sheet.text(QStringLiteral("B%1").arg(first)), QStringLiteral("Первый"));
    EXPECT_EQ(sheet.text(QStringLiteral("B%1").arg(first + 1)), QStringLiteral("Второй"));
    EXPECT_EQ(sheet.text(QStringLiteral("A%1").arg(first + 2)), QStringLiteral("Всего обращений"));
    // A one-month period is written as the month's name rather than as two dates.
    EXPECT_TRUE(sheet.sheetXml.contains(QStringLiteral("за март 2024 г.")));
    EXPECT_EQ(sheet.text(QStringLiteral("A2")),
              QStringLiteral("Тестовое рабочее место (сводный отчет по 2 рабочим местам)"))
        << "this workplace and the number of workplaces covered";

    // Run again: the result is replaced without a question.
    EXPECT_EQ(batch({"report", "1", "--from", "01.03.2024", "--to", "01.04.2024"}).exitCode, 0);
}

// Choosing only this workplace drops the fund's appeal. Reason 1 with a company keeps only the
// appeal whose cr_1smo equals that company. With one workplace chosen, the header names it without
// a count, and the file goes to the --out path, which is also what the program prints.
TEST_F(ComplReportBatchTest, ReasonsReportOfChosenWorkplacesIntoTheGivenFile)
{
    addAppeal({{"in_dat", "2024-03-05"},
               {"d_name", "Полис"},
               {"c_type", 3},
               {"cr_1", 1},
               {"cr_1smo", "Ингосстрах"}});
    addAppeal({{"in_dat", "2024-03-06"},
               {"d_name", "Чужой полис"},
               {"c_type", 3},
               {"cr_1", 1},
               {"cr_1smo", "Иная"}});
    addAppeal({{"guid_", fundGuid},
               {"in_dat", "2024-03-06"},
               {"d_name", "Фонд"},
               {"c_type", 3},
               {"cr_1", 1},
               {"cr_1smo", "Ингосстрах"}});
    const QString path = db.file(QStringLiteral("out/reasons.xlsx"));

    const BatchRun run =
        batch({"report", "rep1_1", "--from", "01.03.2024", "--to", "01.04.2024", "--workplaces", guid,
               "--reasons", "1", "--reasons-company", "Ингосстрах", "--out", path});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.trimmed(), path);
    const ReadSheet sheet = ReadXlsx(path).sheets.value(0);
    const int first = firstListRow(sheet);
    ASSERT_GT(first, 1);
    EXPECT_EQ(sheet.text(QStringLiteral("B%1").arg(first)), QStringLiteral("Полис"));
    EXPECT_EQ(sheet.text(QStringLiteral("A%1").arg(first + 1)), QStringLiteral("Всего обращений"));
    EXPECT_EQ(sheet.text(QStringLiteral("A2")), QStringLiteral("Тестовое рабочее место"));
}

// A 2009 consultation with both cr_3 and cr_4 set stops form 2 of the old layout. The result is
// exit code 1, the check's message on the error stream, nothing printed and no file. Ending the
// period in 2012 selects the new layout, where the same data passes and the file is written.
TEST_F(ComplReportBatchTest, TheOldConsultationCheckFailsWithItsMessageAndNoFile)
{
    addAppeal({{"in_dat", "2009-03-02"}, {"c_type", 3}, {"cr_3", 1}, {"cr_4", 1}});
    const QString path = db.file(QStringLiteral("pg11.xlsx"));
    const BatchRun run =
        batch({"report", "rep_pg1_1", "--from", "01.01.2009", "--to", "01.01.2010", "--out", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("некорректно введенных обращений за консультациями")))
        << run.errors.toStdString();
    EXPECT_TRUE(run.output.isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    EXPECT_EQ(
        batch({"report", "rep_pg1_1", "--from", "01.01.2009", "--to", "01.01.2012", "--out", path}).exitCode,
        0);
    EXPECT_TRUE(QFile::exists(path));
}

// Each case is a bad command line: a report unknown by name or number, or an impossible, reversed
// or incomplete period. Others add a stray argument, leave reasons out, give an unknown one or
// give them to a report other than 11 and 12. The rest are a company without reason 1, an unknown
// workplace, and a missing or unknown operation. Each must exit with 2, with its message first and
// the usage text after. The file check holds for every case, but only the cases carrying --out
// name that path.
TEST_F(ComplReportBatchTest, WrongCommandLinesAreRefusedWithTheirMessageAndNoFile)
{
    const QString path = db.file(QStringLiteral("bad.xlsx"));
    const QStringList period{"--from", "01.03.2024", "--to", "01.04.2024", "--out", path};
    const struct
    {
        QStringList args;
        QString message;
    } cases[] = {
        {QStringList{"report", "rep99"} + period, "Неизвестный отчет: rep99"},
        {QStringList{"report", "10"} + period, "Неизвестный отчет: 10"},
        {{"report", "rep1", "--from", "31.02.2024", "--to", "01.04.2024"}, "Даты указаны некорректно"},
        {{"report", "rep1", "--from", "01.04.2024", "--to", "01.03.2024"}, "Даты указаны некорректно"},
        {{"report", "rep1", "--from", "01.03.2024"}, "Даты указаны некорректно"},
        {QStringList{"report", "rep1"} + period + QStringList{"extra"}, "Лишние аргументы: extra"},
        {QStringList{"report", "rep1_1"} + period, "Укажите причины обращений (--reasons)"},
        {QStringList{"report", "12", "--reasons", "1Z"} + period, "Неизвестная причина: Z"},
        {QStringList{"report", "rep1", "--reasons", "1"} + period,
         "Причины указываются только для отчетов 11 и 12"},
        {QStringList{"report", "11", "--reasons", "3", "--reasons-company", "X"} + period,
         "Страховая компания указывается только с причиной 1"},
        {QStringList{"report", "rep1", "--workplaces", "{00000000-0000-0000-0000-000000000000}"} + period,
         "Неизвестное рабочее место: {00000000-0000-0000-0000-000000000000}"},
        {{"report"}, "Не указана операция"},
        {{"summary", "rep1"}, "Неизвестная операция: summary"},
    };
    for (const auto& c : cases) {
        const BatchRun run = batch(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.errors.startsWith(c.message)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("Использование:")));
        EXPECT_FALSE(QFile::exists(path));
    }
}

// The help exits with 0 and lists the report command, the company option, templates paired with
// their report numbers, and the export command.
TEST_F(ComplReportBatchTest, HelpListsTheCommandsAndReports)
{
    const BatchRun run = batch({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* text :
         {"report ШАБЛОН|НОМЕР", "--reasons-company", "rep_pg1_1 (2)", "rep1_4 (14)", "export"})
        EXPECT_TRUE(run.output.contains(text)) << text;
}

} // namespace
