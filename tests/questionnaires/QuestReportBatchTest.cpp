/*
 * Drives the orvela-batch program end to end over the fixture's database folder. Each test checks
 * the exit code, the standard output and the error text. SetUp adds three questions that share one
 * answer list, two of kind 7 and one of kind 10, and one kind-7 questionnaire that answers both
 * kind-7 questions. Each test passes its arguments through batch() and reads back the workbooks at
 * the paths the program prints.
 */
#include "QuestReportsFixture.h"
#include "reports/XlsxReadBack.h"
#include "support/ProgramRun.h"

namespace {

class QuestReportBatchTest : public QuestReportsFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, before any rows are added to db.
        QuestReportsFixture::SetUp();
        const QString answers = QStringLiteral("1. Да|2. Нет|99. Затрудняюсь ответить");
        // 7103 and 7111 are kind 7, numbered 30 and 110. 8028 is kind 10, so the form51 cases
        // below refuse it.
        addQuestion(7103, 7, 30, QStringLiteral("3. Организация"), {}, answers);
        addQuestion(7111, 7, 110, QStringLiteral("9. В целом"), {}, answers);
        addQuestion(8028, 10, 280, QStringLiteral("11. В целом"), {}, answers);
        // The only questionnaire answers 7103 with "Да" and 7111 with "Нет". It gets addForm's
        // default date, which lies inside the march period.
        addForm(7, 1, QStringLiteral("Альфа"), QStringLiteral("МО"),
                {{7103, QStringLiteral("1. Да")}, {7111, QStringLiteral("2. Нет")}});
    }

    // Runs orvela-batch over the fixture's program folder.
    BatchRun batch(const QStringList& args)
    {
        return RunBatch(QStringLiteral(ORVELA_BATCH_PROGRAM), db.path(), args);
    }

    // Shared period arguments, 1 March to 1 April 2024 in dd.MM.yyyy form, appended to every run.
    const QStringList march{"--from", "01.03.2024", "--to", "01.04.2024"};
};

TEST_F(QuestReportBatchTest, BuildsAWorkbookPerQuestionAndPrintsTheirPaths)
{
    // Questions are given comma separated. The printed paths follow that order, so 7111 (question
    // "9.") comes before 7103 ("3.").
    const BatchRun run =
        batch(QStringList{"report", "form51"} + march + QStringList{"--question", "7111,7103"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // trimmed drops the final newline, so split gives exactly one entry per workbook.
    const QStringList paths = run.output.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(paths.size(), 2);
    EXPECT_TRUE(paths[0].endsWith(QStringLiteral("/Поликлиника 9 с 01.03.2024 по 01.04.2024.xlsx")));
    EXPECT_TRUE(paths[1].endsWith(QStringLiteral("/Поликлиника 3 с 01.03.2024 по 01.04.2024.xlsx")));
    const ReadSheet sheet = ReadXlsx(paths[0]).sheets.value(0);
    EXPECT_EQ(sheet.text(QStringLiteral("A2")),
              QStringLiteral("Тестовое рабочее место (сводный отчет по 2 рабочим местам)"));
    // Row 8 is the first facility line: name, total, then a count and a share per answer. Column E
    // is therefore the count of the second answer.
    EXPECT_EQ(sheet.text(QStringLiteral("A8")), QStringLiteral("МО"));
    EXPECT_EQ(sheet.text(QStringLiteral("E8")), QStringLiteral("1")) << "one answer \"Нет\"";

    // A number that no appeal report has names the questionnaire report.
    const BatchRun satisfaction = batch(QStringList{"report", "54"} + march);
    ASSERT_EQ(satisfaction.exitCode, 0) << satisfaction.errors.toStdString();
    EXPECT_TRUE(satisfaction.output.contains(QStringLiteral("по анкетам 1-го уровня c 01.03.2024")));
}

TEST_F(QuestReportBatchTest, AReportOfOneWorkplaceNamesIt)
{
    // A second questionnaire, this one of the fund workplace, answering 7111 with "Да".
    addForm(7, 1, QStringLiteral("Альфа"), QStringLiteral("МО фонда"), {{7111, QStringLiteral("1. Да")}},
            QStringLiteral("2024-03-11"), fundGuid);
    // Limiting --workplaces to fundGuid leaves SetUp's questionnaire out. Row 8 then holds only
    // "МО фонда", and the header names that workplace's client.
    const BatchRun run = batch(QStringList{"report", "form51"} + march +
                               QStringList{"--question", "7111", "--workplaces", fundGuid});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const ReadSheet sheet = ReadXlsx(run.output.trimmed()).sheets.value(0);
    EXPECT_EQ(sheet.text(QStringLiteral("A2")), QStringLiteral("Филиал фонда"));
    EXPECT_EQ(sheet.text(QStringLiteral("A8")), QStringLiteral("МО фонда"));
}

TEST_F(QuestReportBatchTest, RefusesWrongArgumentsAndReportsMissingData)
{
    // Each case gives the arguments, the expected exit code and a text the errors must contain.
    // Report names match regardless of case: "FORM51" reaches the same question checks as "form51"
    // above.
    const struct
    {
        QStringList args;
        int exitCode;
        QString message;
    } cases[] = {
        {QStringList{"report", "FORM99"} + march, 2, "Неизвестный отчет: FORM99"},
        {QStringList{"report", "FORM51"} + march, 2, "Укажите вопросы (--question)"},
        {QStringList{"report", "FORM51"} + march + QStringList{"--question", "8028"}, 2,
         "Вопрос 8028 не относится к анкетам отчета"},
        {QStringList{"report", "FORM51"} + march + QStringList{"--question", "1;drop"}, 2,
         "Нет вопроса 1;drop"},
        {QStringList{"report", "FORM8"} + march + QStringList{"--question", "7111"}, 2,
         "Вопросы указываются только для отчетов по вопросам анкет"},
        {QStringList{"report", "FORM8", "--from", "01.04.2024", "--to", "01.03.2024"}, 2,
         "Даты указаны некорректно"},
        {QStringList{"report", "FORM8"} + march + QStringList{"--workplaces", "{nobody}"}, 2,
         "Неизвестное рабочее место: {nobody}"},
        {QStringList{"report", "FORM8"} + march + QStringList{"--out", "x.xlsx"}, 2,
         "Лишние аргументы: --out x.xlsx"},
        {QStringList{"report", "FORM56", "--from", "01.03.2024", "--to", "01.04.2024", "--question", "8028"},
         1, QuestNoDataText},
    };
    // Argument errors exit with 2. The FORM56 case exits with 1 because 8028 is a kind-10 question
    // and the only questionnaire is of kind 7, so the period has no data. In every case standard
    // output stays empty.
    for (const auto& c : cases) {
        const BatchRun run = batch(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
        EXPECT_TRUE(run.output.isEmpty()) << run.output.toStdString();
    }
}

} // namespace
