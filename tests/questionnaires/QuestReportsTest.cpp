/*
 * Checks what BuildQuestionnaireReport writes for each kind of questionnaire report. Each test
 * builds a report over rows added through the fixture and reads the workbook back cell by cell.
 * The helpers above the tests address cells by column letters and row, list a row's texts and find
 * the last used column. The texts test checks the question-number, caption and answer-list
 * functions on their own. The per-question reports (51, 56, 58, 4) give one line per facility, a
 * subtotal per territory and a total, each with a count and a share per answer. The fixed reports
 * (8, 9, 55) and the satisfaction reports (54, 59) have their own layouts.
 */
#include "QuestReportsFixture.h"
#include "framework/Error.h"
#include "reports/XlsxReadBack.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Five answers, the last numbered 99. answer() picks them by that number.
const QString Answers5 = QStringLiteral("1. Удовлетворен(а)|2. Скорее удовлетворен(а)|3. Скорее не "
                                        "удовлетворен(а)|4. Не удовлетворен(а)|99. Затрудняюсь "
                                        "ответить");

// The first row of the lines: below the header band of the per-question templates.
constexpr int FirstLine = 8;

// Reads a cell given as column letters plus row, so ("A", 8) reads A8.
QString cell(const ReadSheet& sheet, const QString& column, int row)
{
    return sheet.text(column + QString::number(row));
}

// Texts of a row from column A on, as many as asked.
QStringList rowTexts(const ReadSheet& sheet, int row, int count)
{
    // Columns are numbered from 1, so a count of 3 reads A, B and C.
    QStringList texts;
    for (int column = 1; column <= count; ++column)
        texts << sheet.text(ColumnName(column) + QString::number(row));
    return texts;
}

// The last column any cell of the sheet uses.
int lastColumn(const ReadSheet& sheet)
{
    // Cells of kind "empty" are present in the sheet but hold no value, so they are skipped, as
    // are refs that do not parse. A sheet without values gives 0.
    int last = 0;
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
        int row = 0;
        int column = 0;
        if (ParseCellRef(it.key(), row, column) && it.value().kind != QLatin1String("empty"))
            last = std::max(last, column);
    }
    return last;
}

TEST(QuestReportTextsTest, QuestionNumbersAndAnswerCaptions)
{
    const struct
    {
        QuestInfo question;
        QString number;
    } numbers[] = {
        {{2003, 3, 30, QStringLiteral("3. Удовлетворены ли Вы?"), {}, {}}, QStringLiteral("3")},
        {{7104, 7, 40, QStringLiteral("4. Сроки ожидания:"), QStringLiteral("а) приема врача"), {}},
         QStringLiteral("4а")},
        {{7105, 7, 42, QStringLiteral("4. Сроки ожидания:"), QStringLiteral("исследований"), {}},
         QStringLiteral("42")},
    };
    // The number is the name's leading number, plus the sub-name's letter when the sub-name starts
    // like "а)": 7104 gives "4а". 7105's sub-name has no such letter, so its NUMB 42 is shown
    // instead.
    for (const auto& c : numbers)
        EXPECT_EQ(QuestionNumberText(c.question), c.number) << c.question.questId;
    // AnswerCaption drops the leading spaces and the "99. " number.
    EXPECT_EQ(AnswerCaption(QStringLiteral(" 99. Затрудняюсь ответить")),
              QStringLiteral("Затрудняюсь ответить"));
    EXPECT_EQ(AnswerCaption(QStringLiteral("1. До 20 минут")), QStringLiteral("До 20 минут"));
    // QuestAnswerItems splits on | and drops the backticks that end an item.
    EXPECT_EQ(QuestAnswerItems(QStringLiteral("1. Да`|2. Нет``")), (QStringList{"1. Да", "2. Нет"}));
}

class QuestReportsTest : public QuestReportsFixture
{
protected:
    // answer(1) to answer(4) are the first four items; answer(99) is the fifth.
    QString answer(int k) const { return Answers5.split(QLatin1Char('|')).at(k == 99 ? 4 : k - 1); }

    // Questionnaires of kind 7 answering question 7111 with the answers given by their numbers.
    void addAnswers(const QString& terr, const QString& lpu, const QList<int>& numbers)
    {
        // One questionnaire per number, each with the default date and the fixture's own
        // workplace.
        for (const int k : numbers)
            addForm(7, 1, terr, lpu, {{7111, answer(k)}});
    }
};

TEST_F(QuestReportsTest, QuestionReportCountsSharesAndOrdersFacilitiesSubtotalsAndTotal)
{
    addQuestion(7111, 7, 110, QStringLiteral("9. Насколько Вы удовлетворены в целом?"), {}, Answers5);
    addAnswers(QStringLiteral("Бета"), QStringLiteral("Больница"), {2, 2, 4, 4, 4, 99, 99});
    // An answer followed by a backtick and more text still counts as answer 1, so Больница has 8
    // questionnaires in all.
    addForm(7, 1, QStringLiteral("Бета"), QStringLiteral("Больница"),
            {{7111, answer(1) + QStringLiteral("`Подробно")}});
    addAnswers(QStringLiteral("Альфа"), QStringLiteral("Поликлиника №2"), {1, 3, 99});
    addAnswers(QStringLiteral("Альфа"), QStringLiteral("Поликлиника №1"), {1, 1, 1, 2});
    // Not counted: after the period, an empty answer, another workplace, another kind.
    addForm(7, 1, QStringLiteral("Альфа"), QStringLiteral("Поликлиника №1"), {{7111, answer(1)}},
            QStringLiteral("2024-04-01"));
    // An empty answer is not counted.
    addForm(7, 1, QStringLiteral("Альфа"), QStringLiteral("Поликлиника №1"), {{7111, QString()}});
    addForm(7, 1, QStringLiteral("Альфа"), QStringLiteral("Поликлиника №1"), {{7111, answer(1)}},
            QStringLiteral("2024-03-10"), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    // Kind 10 is not read by report 51, even though it answers 7111.
    addForm(10, 1, QStringLiteral("Альфа"), QStringLiteral("Поликлиника №1"), {{7111, answer(1)}});

    const QStringList results = build(request(51, {7111}));
    ASSERT_EQ(results.size(), 1);
    // The file is named after question number 9 and the period.
    EXPECT_EQ(QFileInfo(results[0]).fileName(),
              QStringLiteral("Поликлиника 9 с 01.03.2024 по 01.04.2024.xlsx"));
    const ReadSheet sheet = ReadXlsx(results[0]).sheets.value(0);

    // Поликлиника №1 has 4 questionnaires: three "1." give 75 and one "2." gives 25. The one dated
    // 2024-04-01 is left out, because the period's end date is exclusive.
    EXPECT_EQ(rowTexts(sheet, FirstLine, 12),
              (QStringList{"Поликлиника №1", "4", "3", "75", "1", "25", "0", "0", "0", "0", "0", "0"}));
    // Facilities of a territory come in name order, №1 before №2. Shares keep two decimals, so 1
    // of 3 is 33.33.
    EXPECT_EQ(rowTexts(sheet, FirstLine + 1, 12), (QStringList{"Поликлиника №2", "3", "1", "33.33", "0", "0",
                                                               "1", "33.33", "0", "0", "1", "33.33"}));
    // The subtotal adds the territory's facilities: 4 "1." of 7 is 57.14.
    EXPECT_EQ(rowTexts(sheet, FirstLine + 2, 12), (QStringList{"Итого Альфа", "7", "4", "57.14", "1", "14.29",
                                                               "1", "14.29", "0", "0", "1", "14.29"}));
    // Больница: 1, 2, 0, 3 and 2 of 8 give 12.5, 25, 0, 37.5 and 25.
    EXPECT_EQ(rowTexts(sheet, FirstLine + 3, 12),
              (QStringList{"Больница", "8", "1", "12.5", "2", "25", "0", "0", "3", "37.5", "2", "25"}));
    EXPECT_EQ(cell(sheet, "A", FirstLine + 4), QStringLiteral("Итого Бета"));
    // The total adds both territories: 5 of 15 is 33.33 and 1 of 15 is 6.67.
    EXPECT_EQ(rowTexts(sheet, FirstLine + 5, 12), (QStringList{"Итого по области", "15", "5", "33.33", "3",
                                                               "20", "1", "6.67", "3", "20", "3", "20"}));
    // Nothing follows the total line.
    EXPECT_EQ(cell(sheet, "A", FirstLine + 6), QString());

    // Five answers fill twelve columns; the template's columns of a sixth answer are gone.
    EXPECT_EQ(lastColumn(sheet), 12);
    // Row 6 holds the captions without their numbers, one per answer pair. Joining and then
    // removing the commas concatenates the non-empty ones in order.
    EXPECT_EQ(
        rowTexts(sheet, 6, 12).mid(2).join(QLatin1Char(',')).remove(QLatin1Char(',')),
        QStringLiteral("Удовлетворен(а)Скорее удовлетворен(а)Скорее не удовлетворен(а)Не удовлетворен(а)"
                       "Затрудняюсь ответить"));
    // A2 is the request's client.
    EXPECT_EQ(cell(sheet, "A", 2), QStringLiteral("Филиал фонда"));
    EXPECT_TRUE(cell(sheet, "A", 1).endsWith(QStringLiteral("(в поликлинике)")));
    // A4 is the question's name.
    EXPECT_EQ(cell(sheet, "A", 4), QStringLiteral("9. Насколько Вы удовлетворены в целом?"));
}

TEST_F(QuestReportsTest, AnswerTextsWithQuotesAreComparedAsValues)
{
    // Answers with quotes and trailing punctuation are stored and matched as plain values.
    addQuestion(8001, 10, 1, QStringLiteral("1. Вопрос"), QStringLiteral("а) в поликлинике"),
                QStringLiteral("1. Да, 'очень'|2. Нет\"), 1=1 --"));
    addForm(10, 1, QStringLiteral("Альфа"), QStringLiteral("МО"), {{8001, QStringLiteral("1. Да, 'очень'")}});
    addForm(10, 1, QStringLiteral("Альфа"), QStringLiteral("МО"),
            {{8001, QStringLiteral("2. Нет\"), 1=1 --")}});

    const QStringList results = build(request(56, {8001}));
    ASSERT_EQ(results.size(), 1);
    // "1а" takes the number from the name and the letter from the sub-name.
    EXPECT_EQ(QFileInfo(results[0]).fileName(),
              QStringLiteral("Поликлиника 1а с 01.03.2024 по 01.04.2024.xlsx"));
    const ReadSheet sheet = ReadXlsx(results[0]).sheets.value(0);
    // One questionnaire of each answer out of 2 gives 50 each.
    EXPECT_EQ(rowTexts(sheet, FirstLine, 6), (QStringList{"МО", "2", "1", "50", "1", "50"}));
    // In A4 the sub-name follows the name on a new line.
    EXPECT_EQ(cell(sheet, "A", 4), QStringLiteral("1. Вопрос\nа) в поликлинике"));
}

TEST_F(QuestReportsTest, QuestionWithEightAnswersGetsAColumnPairForEach)
{
    // Eight answers, "1. Ответ 1" to "8. Ответ 8".
    QStringList items;
    for (int k = 1; k <= 8; ++k)
        items << QString::number(k) + QStringLiteral(". Ответ ") + QString::number(k);
    addQuestion(8402, 12, 2, QStringLiteral("2. Восемь ответов"), {}, items.join(QLatin1Char('|')));
    addForm(12, 1, QStringLiteral("Альфа"), QStringLiteral("МО"), {{8402, items[0]}});
    addForm(12, 1, QStringLiteral("Альфа"), QStringLiteral("МО"), {{8402, items[7]}});

    const QStringList results = build(request(58, {8402}));
    ASSERT_EQ(results.size(), 1);
    const ReadSheet sheet = ReadXlsx(results[0]).sheets.value(0);
    // 2 + 8 × 2 = 18 columns: name, total and one pair per answer.
    EXPECT_EQ(lastColumn(sheet), 18);
    // Answer 8's caption is at Q6, merged over Q6:R6, one pair after answer 7's at O6.
    EXPECT_EQ(cell(sheet, "Q", 6), QStringLiteral("Ответ 8"));
    EXPECT_EQ(cell(sheet, "O", 6), QStringLiteral("Ответ 7"));
    EXPECT_TRUE(sheet.merges.contains(QStringLiteral("Q6:R6")));
    EXPECT_EQ(sheet.widths.value(18), sheet.widths.value(14)) << "the repeated columns keep their width";
    EXPECT_GT(sheet.widths.value(1), sheet.widths.value(18));
    // One questionnaire each of answers 1 and 8 gives 50 in columns D and R.
    EXPECT_EQ(rowTexts(sheet, FirstLine, 18), (QStringList{"МО", "2", "1", "50", "0", "0", "0", "0", "0", "0",
                                                           "0", "0", "0", "0", "0", "0", "1", "50"}));
}

TEST_F(QuestReportsTest, SatisfactionIndexColumnFollowsTheAnswersOfQuestion2003)
{
    addQuestion(2003, 3, 30, QStringLiteral("3. Удовлетворены ли Вы качеством?"), {},
                QStringLiteral("1. Да, полностью|2. Больше да, чем нет|3. Больше нет, чем да|4. Затрудняюсь "
                               "ответить|5. Не удовлетворен"));
    // The items are read back from the stored list, so the answers below match it exactly.
    const QStringList items = QuestAnswerItems(
        db.scalar(QStringLiteral("select ALLANSW from quest where QUEST_ID=2003")).toString());
    for (const int k : {1, 1, 2, 4})
        addForm(3, 1, QStringLiteral("Альфа"), QStringLiteral("МО-1"), {{2003, items[k - 1]}});
    // "иное" is not one of the question's answers.
    addForm(3, 1, QStringLiteral("Альфа"), QStringLiteral("МО-2"), {{2003, QStringLiteral("иное")}});

    const QStringList results = build(request(4, {2003}));
    ASSERT_EQ(results.size(), 1);
    const ReadSheet sheet = ReadXlsx(results[0]).sheets.value(0);
    // Question 2003 adds an index column after the 12 columns of five answers, so M is column 13.
    EXPECT_EQ(lastColumn(sheet), 13);
    EXPECT_EQ(cell(sheet, "M", FirstLine), QStringLiteral("75")) << "(200 + 75 + 25) / 4";
    EXPECT_EQ(sheet.kind(QStringLiteral("M%1").arg(FirstLine + 1)), QStringLiteral("empty"))
        << "no answer of the list: no index";
    // The Альфа subtotal index is also 75, since the "иное" questionnaire adds nothing to it.
    EXPECT_EQ(cell(sheet, "M", FirstLine + 2), QStringLiteral("75"));
}

TEST_F(QuestReportsTest, NoDataInThePeriodGivesTheMessageAndNoFile)
{
    addQuestion(7111, 7, 110, QStringLiteral("9. Вопрос"), {}, Answers5);
    addAnswers(QStringLiteral("Альфа"), QStringLiteral("МО"), {1});
    TFormReportXls2k engine(prompts);
    // The path the workbook would get; it must not exist after the failed builds.
    const QString expected =
        engine.ResultPath(QStringLiteral("Поликлиника 9 с 01.05.2024 по 01.06.2024"), false);
    // With no questionnaire in May 2024, reports 51, 54 and 8 each throw Error with
    // QuestNoDataText. ADD_FAILURE fires if a build returns instead.
    for (const int number : {51, 54, 8}) {
        try {
            build(request(number, {7111}, QDate(2024, 5, 1), QDate(2024, 6, 1)));
            ADD_FAILURE() << "report " << number << " built without data";
        } catch (const Error& e) {
            EXPECT_EQ(e.text(), QuestNoDataText) << number;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(expected));
}

TEST_F(QuestReportsTest, PeriodOfAWholeMonthIsLabelledWithItsName)
{
    addQuestion(7111, 7, 110, QStringLiteral("9. Вопрос"), {}, Answers5);
    // The questionnaire is dated on the period's first day, so the first day is included and both
    // cases have data.
    addForm(7, 1, QStringLiteral("Альфа"), QStringLiteral("МО"), {{7111, answer(1)}},
            QStringLiteral("2024-03-01"));
    const struct
    {
        QDate begin;
        QDate end;
        QString label;
    } cases[] = {{QDate(2024, 3, 1), QDate(2024, 4, 1), QStringLiteral("за март 2024 г.")},
                 {QDate(2024, 3, 1), QDate(2024, 3, 15), QStringLiteral("с 01.03.2024 по 15.03.2024")}};
    // From the 1st to the 1st of the next month gives the month's name in A3; any other period
    // gives both dates.
    for (const auto& c : cases) {
        const QStringList results = build(request(51, {7111}, c.begin, c.end));
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(ReadXlsx(results[0]).sheets.value(0).text(QStringLiteral("A3")), c.label);
    }
}

TEST_F(QuestReportsTest, EachChosenQuestionGetsItsOwnWorkbook)
{
    addQuestion(7103, 7, 30, QStringLiteral("3. Организация"), {}, Answers5);
    addQuestion(7104, 7, 40, QStringLiteral("4. Сроки"), QStringLiteral("а) приема участкового врача"),
                Answers5);
    addForm(7, 1, QStringLiteral("Альфа"), QStringLiteral("МО"), {{7103, answer(1)}, {7104, answer(2)}});
    // Results follow the order the questions were asked in, so 7104 ("4а") comes first.
    const QStringList results = build(request(51, {7104, 7103}));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(QFileInfo(results[0]).fileName(),
              QStringLiteral("Поликлиника 4а с 01.03.2024 по 01.04.2024.xlsx"));
    EXPECT_EQ(QFileInfo(results[1]).fileName(),
              QStringLiteral("Поликлиника 3 с 01.03.2024 по 01.04.2024.xlsx"));
}

// A progress display whose user presses "Прервать (F10)" as soon as the first line is written.
class StoppingProgress : public NullProgress
{
public:
    // Start records whether the stage's text ends in " (2/2)". Step sets the stop flag only in
    // that stage.
    void Start(int, const QString& text) override { m_writing = text.endsWith(QStringLiteral(" (2/2)")); }
    void Step(bool) override
    {
        if (m_writing)
            SetStopFlag(true);
    }

private:
    // Set by Start, read by Step.
    bool m_writing = false;
};

TEST_F(QuestReportsTest, F10WhileTheLinesAreWrittenStopsEveryReportAndKeepsTheLastResult)
{
    addQuestion(1001, 1, 10, QStringLiteral("1. Вопрос"), {}, Answers5);
    addQuestion(2003, 3, 30, QStringLiteral("3. Удовлетворены ли Вы?"), {}, Answers5);
    // Questionnaires of the kinds the reports below read, so each report has data to write.
    addForm(1, 1, QStringLiteral("Альфа"), QStringLiteral("МО"), {{1001, answer(1)}});
    addForm(3, 1, QStringLiteral("Альфа"), QStringLiteral("МО"),
            {{2003, answer(2)}, {2011, QStringLiteral("2. Нет")}});
    addForm(6, 1, QStringLiteral("Альфа"), QStringLiteral("СМП"),
            {{6001, QStringLiteral("1. Удовлетворительно")}});
    addForm(7, 1, QStringLiteral("Бета"), QStringLiteral("МО"),
            {{7103, QStringLiteral("1. Да")}, {7104, answer(1)}});
    addForm(10, 1, QStringLiteral("Бета"), QStringLiteral("МО"), {{8028, QStringLiteral("1. Удовл-ен(а)")}});

    // Report 1 is per question, so its title needs question 1001.
    const QuestInfo question = ReadQuestInfo(db.db(), 1001);
    auto readAll = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Only report 1 is given a question list.
    for (const int number : {1, 7, 8, 9, 54, 55, 59}) {
        const QuestReportRequest asked = request(number, number == 1 ? QList<int>{1001} : QList<int>{});
        TFormReportXls2k engine(prompts);
        const QString path =
            engine.ResultPath(QuestReportTitle(asked, number == 1 ? &question : nullptr), false);
        // The stop flag is cleared before and after each build, so a stop left by one build cannot
        // end the next.
        auto buildStopped = [&] {
            SetStopFlag(false);
            StoppingProgress progress;
            const QStringList results = BuildQuestionnaireReport(db.db(), engine, asked, progress);
            SetStopFlag(false);
            return results;
        };
        // The file is removed first so the check below cannot find a file left by another report.
        QFile::remove(path); // reports 8 and 55 share their title
        // A stopped build returns no paths and leaves no file.
        EXPECT_TRUE(buildStopped().isEmpty()) << number;
        EXPECT_FALSE(QFileInfo::exists(path)) << number;
        // Stopped over an earlier result, the report leaves that result as it was.
        ASSERT_EQ(build(asked), QStringList{path}) << number;
        const QByteArray earlier = readAll(path);
        ASSERT_FALSE(earlier.isEmpty()) << number;
        EXPECT_TRUE(buildStopped().isEmpty()) << number;
        // The second stopped build leaves the earlier file byte for byte.
        EXPECT_EQ(readAll(path), earlier) << number;
    }
}

// Reports 54 and 59 over a territory with two facilities (one has no day hospital questionnaires,
// the other only those) and a second territory; questionnaires of insurers and of the fund.
TEST_F(QuestReportsTest, FirstLevelSatisfactionHasFourLinesPerFacilitySubtotalAndTotal)
{
    // Polyclinic, insurer: two counted answers share one respondent; 7112 does not count.
    addForm(7, 1, QStringLiteral("Альфа"), QStringLiteral("МО-1"),
            {{7103, QStringLiteral("1. Да")},
             {7111, QStringLiteral("2. Скорее")},
             {7112, QStringLiteral("1. Да")}});
    // Hospital, fund: two thirds "4." and one third "99.".
    addForm(9, 1, QStringLiteral("Альфа"), QStringLiteral("МО-1"),
            {{7301, QStringLiteral("4. Нет")},
             {7302, QStringLiteral("4. Нет")},
             {7303, QStringLiteral("99. Не знаю")}},
            QStringLiteral("2024-03-10"), fundGuid);
    // Day hospital, insurer: 1 "3." and then a half each of "2." and "99.".
    addForm(8, 1, QStringLiteral("Альфа"), QStringLiteral("МО-2"), {{7201, QStringLiteral("3. Скорее нет")}});
    addForm(8, 1, QStringLiteral("Альфа"), QStringLiteral("МО-2"),
            {{7201, QStringLiteral("2. Скорее да")}, {7202, QStringLiteral("99. Не знаю")}});
    addForm(7, 1, QStringLiteral("Бета"), QStringLiteral("МО-3"), {{7101, QStringLiteral("1. Да")}},
            QStringLiteral("2024-03-10"), fundGuid);

    // Report 54 is built with no question list.
    const QStringList results = build(request(54));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(QFileInfo(results[0]).fileName(),
              QStringLiteral("Удовлетворенность КМП по анкетам 1-го уровня c 01.03.2024 по 01.04.2024.xlsx"));
    const ReadSheet sheet = ReadXlsx(results[0]).sheets.value(0);
    const int first = 6;
    // Line n is sheet row 5 + n, read over 16 columns.
    auto line = [&](int n) { return rowTexts(sheet, first + n - 1, 16); };
    const QString all =
        QStringLiteral("Количество опрошенных застрахованных по вопросам КМП всего, в том числе:");
    const QString hospital = QStringLiteral("при получении медицинской помощи в стационаре");
    const QString day = QStringLiteral("при получении медицинской помощи в дневном стационаре");
    const QString polyclinic = QStringLiteral("при получении медицинской помощи в поликлинике");

    EXPECT_EQ(sheet.text(QStringLiteral("A2")), QStringLiteral("за март 2024 г."));
    // Column A numbers the lines from 1, and column D gives the line's place 1 to 4 within its
    // block.
    EXPECT_EQ(line(1), (QStringList{"1", "МО-1", all, "1", "1", "1", "0", "0", "0", "0", "1", "0", "1", "0",
                                    "0", "0"}));
    EXPECT_EQ(line(2), (QStringList{"2", "МО-1", hospital, "2", "0", "0", "0", "0", "0", "0", "1", "0", "1",
                                    "0", "0", "0"}));
    EXPECT_EQ(line(3), (QStringList{"3", "МО-1", day, "3", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                    "0", "0"}));
    EXPECT_EQ(line(4), (QStringList{"4", "МО-1", polyclinic, "4", "1", "1", "0", "0", "0", "0", "0", "0", "0",
                                    "0", "0", "0"}));
    EXPECT_EQ(line(7), (QStringList{"7", "МО-2", day, "3", "2", "0", "0", "1", "1", "0", "0", "0", "0", "0",
                                    "0", "0"}));
    // The Альфа subtotal adds МО-1 and МО-2 line by line.
    EXPECT_EQ(line(9), (QStringList{"9", "Итого Альфа", all, "1", "3", "1", "0", "1", "1", "0", "1", "0", "1",
                                    "0", "0", "0"}));
    EXPECT_EQ(line(12).mid(0, 6), (QStringList{"12", "Итого Альфа", polyclinic, "4", "1", "1"}));
    EXPECT_EQ(line(13).mid(0, 2), (QStringList{"13", "МО-3"}));
    EXPECT_EQ(line(17).mid(0, 2), (QStringList{"17", "Итого Бета"}));
    // The total also counts Бета's fund questionnaire: K is 2 and L is 1 here, against 1 and 0 for
    // Альфа.
    EXPECT_EQ(line(21), (QStringList{"21", "Итого по области", all, "1", "3", "1", "0", "1", "1", "0", "2",
                                     "1", "1", "0", "0", "0"}));
    EXPECT_EQ(line(24).mid(0, 3), (QStringList{"24", "Итого по области", polyclinic}));
    // Nothing follows the total's four lines.
    EXPECT_EQ(line(25).first(), QString());
}

TEST_F(QuestReportsTest, SecondLevelSatisfactionCountsOneQuestionPerKind)
{
    addForm(10, 1, QStringLiteral("Альфа"), QStringLiteral("МО-1"),
            {{8028, QStringLiteral("1. Удовл-ен(а)")}, {8001, QStringLiteral("4. Не считается")}});
    addForm(12, 1, QStringLiteral("Альфа"), QStringLiteral("МО-1"),
            {{8405, QStringLiteral("99. Затрудняюсь")}}, QStringLiteral("2024-03-10"), fundGuid);
    addForm(11, 1, QStringLiteral("Альфа"), QStringLiteral("МО-1"),
            {{8207, QStringLiteral("4. Не удовл-ен(а)")}});

    const QStringList results = build(request(59));
    ASSERT_EQ(results.size(), 1);
    const ReadSheet sheet = ReadXlsx(results[0]).sheets.value(0);
    auto line = [&](int n) { return rowTexts(sheet, 5 + n, 16).mid(3); };
    EXPECT_EQ(line(1), (QStringList{"1", "2", "1", "1", "0", "0", "0", "1", "0", "0", "0", "0", "1"}));
    EXPECT_EQ(line(2), (QStringList{"2", "0", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1"}));
    EXPECT_EQ(line(3), (QStringList{"3", "1", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(line(4), (QStringList{"4", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
}

TEST_F(QuestReportsTest, FixedReportsShareCountedAnswersByFacility)
{
    // Report 8: column 1 counts "Нет" of 2011..2013, column 2 answers holding "1" of 2001/2003.
    addForm(3, 1, QStringLiteral("Альфа"), QStringLiteral("МО"),
            {{2011, QStringLiteral("2. Нет")},
             {2012, QStringLiteral("1. Да`15")},
             {2013, QStringLiteral("2. Нет")},
             {2001, QStringLiteral("1. Да")}});
    addForm(3, 1, QStringLiteral("Альфа"), QStringLiteral("МО"), {{2011, QStringLiteral("1. Да`30")}});
    // Report 9: 6001 weighs "3." a quarter.
    addForm(6, 1, QStringLiteral("Альфа"), QStringLiteral("СМП"),
            {{6001, QStringLiteral("3. Затрудняюсь ответить")}, {6002, QStringLiteral("2. Позже 20 минут")}});
    addForm(6, 1, QStringLiteral("Альфа"), QStringLiteral("СМП"),
            {{6001, QStringLiteral("1. Удовлетворительно")}});

    // Report 8 puts its facility line at row 6.
    const ReadSheet form8 = ReadXlsx(build(request(8)).value(0)).sheets.value(0);
    // The first questionnaire answers "Нет" twice and the second adds a "Да", giving 2 "Нет" of 4
    // answers of 2011..2013.
    EXPECT_EQ(rowTexts(form8, 6, 4), (QStringList{"МО", "50", "100", "0"}))
        << "2 of 4; 1 of 1; nothing asked";
    // With one facility in one territory, the total line sits at row 8.
    EXPECT_EQ(form8.text(QStringLiteral("A8")), QStringLiteral("Итого по области"));
    // Report 55: the first indicator of the three generations together, then of each.
    addForm(7, 1, QStringLiteral("Альфа"), QStringLiteral("МО"),
            {{7104, QStringLiteral("1. Удовлетворен(а)")},
             {7105, QStringLiteral("3. Скорее не удовлетворен(а)")}});
    addForm(10, 1, QStringLiteral("Альфа"), QStringLiteral("МО"),
            {{8040, QStringLiteral("2. Скорее удовл-ен(а)")}});
    const ReadSheet form55 = ReadXlsx(build(request(55)).value(0)).sheets.value(0);
    EXPECT_EQ(form55.text(QStringLiteral("A6")), QStringLiteral("МО"));
    EXPECT_EQ(form55.text(QStringLiteral("B6")), QStringLiteral("57")) << "(2 + 1 + 1) of (4 + 2 + 1)";
    EXPECT_EQ(form55.text(QStringLiteral("J6")), QStringLiteral("50"));
    EXPECT_EQ(form55.text(QStringLiteral("R6")), QStringLiteral("50"));
    EXPECT_EQ(form55.text(QStringLiteral("Z6")), QStringLiteral("100"));
    EXPECT_EQ(form55.text(QStringLiteral("AG6")), QStringLiteral("0"));

    // Report 9 puts its facility line at row 6, like report 8.
    const ReadSheet form9 = ReadXlsx(build(request(9)).value(0)).sheets.value(0);
    EXPECT_EQ(rowTexts(form9, 6, 3), (QStringList{"СМП", "62", "25"})) << "1.25 of 2 is 62.5; 0.25 of 1";
}

} // namespace
