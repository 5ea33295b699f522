/*
 * Tests the MEE act printout and the appeal card printout end to end. A row is added to the
 * fixture database and read back with ReadMeeActRow or ReadComplRow. It is checked with the
 * matching PrintCheck, turned into PrintoutContent and built by BuildPrintout with a
 * TFormReportXls2k engine. The workbook is then read with ReadXlsx to inspect cell text, row
 * heights and underlined runs. Some cases inspect PrintoutContent without building a workbook, and
 * two tests run the separate batch program as a child process. The fixture makes Russian the
 * default locale for every test and puts C back afterwards.
 */
#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "mee/MeePrintouts.h"
#include "reports/ReportPrompts.h"
#include "reports/TFormReportXls2k.h"
#include "reports/XlsxReadBack.h"

#include "MeeFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Answers every yes/no/cancel question of a build with Yes and keeps each error text, which the
// tests print when a build returns no path.
class NoPrompts : public ReportPrompts
{
public:
    Answer AskYesNoCancel(const QString&, const QString&) override { return Yes; }
    void ShowError(const QString& text) override { errors << text; }
    QStringList errors;
};

class MeePrintoutTest : public MeeFixture
{
protected:
    void SetUp() override
    {
        MeeFixture::SetUp();
        // Locale-dependent formatting in this process is Russian during each test. TearDown
        // restores C before the base teardown, so the next test does not inherit it.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        ProvisionProgramFolder();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        MeeFixture::TearDown();
    }

    // Gives every column of an act a value. Entries in changes replace columns by key, because
    // QVariantMap::insert overwrites an existing key. With these defaults r_type 1 marks a
    // representative, and after_pay 1 and m_type 0 pick the variants the first test checks.
    qlonglong addFullAct(QVariantMap changes = {})
    {
        QVariantMap columns{{"in_dat", "2025-02-05"},
                            {"in_numb", 7},
                            {"after_pay", 1},
                            {"Terr", "Тверь"},
                            {"LpuNpp", 12},
                            {"e_smo", "СК Здоровье"},
                            {"e_name", "Эксперт Е.Е."},
                            {"d_name", "ИВАНОВ ИВАН"},
                            {"d_dr", "1950-04-01"},
                            {"d_addr", "ул. Садовая, 1"},
                            {"d_tel", "123-45-67"},
                            {"d_pasp", "75 01 123456"},
                            {"d_paspauth", "УВД района"},
                            {"d_npol", "6900 123"},
                            {"d_smo", "СК Здоровье"},
                            {"r_type", 1},
                            {"r_text", "заявление от 01.02.2025"},
                            {"p_name", "ИВАНОВА М."},
                            {"p_dr", "1975-06-02"},
                            {"p_addr", "ул. Лесная, 2"},
                            {"p_pasp", "75 02 654321"},
                            {"fdoc", "чек №5"},
                            {"q1", "да"},
                            {"q2", "нет"},
                            {"q3", 1500.5},
                            {"q4", "нет"},
                            {"m_type", 0},
                            {"m_num", "К-15"},
                            {"m_db", "2025-01-10"},
                            {"m_de", "2025-01-20"},
                            {"m_dat", "2025-01-09"},
                            {"m_mkb", "I10"},
                            {"m_mkb2", "J06.9"},
                            {"m_recom", "вернуть средства"}};
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            columns.insert(it.key(), it.value());
        return addAct(columns);
    }

    // Builds the printout of the act; the sheet read back from its workbook.
    ReadSheet print(qlonglong key, QString* path = nullptr)
    {
        // EXPECT is used, not ASSERT, because gtest's ASSERT macros need a function returning
        // void. After a failed step a sheet is still returned, a default ReadSheet from
        // sheets.value(0) when nothing was read, so the caller's checks fail instead of crashing.
        QVariantMap values;
        EXPECT_TRUE(ReadMeeActRow(db.db(), key, values));
        // Whatever case the printout asks for a column in, the lookup uses the lower-cased name.
        const RowField row = [&values](const QString& column) { return values.value(column.toLower()); };
        EXPECT_EQ(MeeActPrintCheck(row), QString());
        TFormReportXls2k engine(prompts);
        NullProgress progress;
        const QString result = BuildPrintout(engine, MeeActPrintout(row), progress);
        EXPECT_FALSE(result.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();
        if (path)
            *path = result;
        return ReadXlsx(result).sheets.value(0);
    }

    static QString allText(const ReadSheet& sheet)
    {
        // Cells are joined with newlines, so a cell ending in ": " followed by the next cell reads
        // as ": \n" in the checks.
        QStringList texts;
        for (const ReadCell& cell : sheet.cells)
            texts << cell.text;
        return texts.join(QLatin1Char('\n'));
    }

    NoPrompts prompts;
};

TEST_F(MeePrintoutTest, EveryPlaceholderIsFilledAndTheChoiceUnderlined)
{
    // The folder 2025_02 and the date in the file name come from in_dat 2025-02-05, and in_numb 7
    // and d_name complete the name.
    QString path;
    const ReadSheet sheet = print(addFullAct(), &path);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/reports/2025_02/МЭЭ 7 от 05.02.2025 ИВАНОВ ИВАН.xlsx")))
        << path.toStdString();
    // A '#' left in any cell means a placeholder of the #name# form that was not replaced.
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
        EXPECT_FALSE(it.value().text.contains(QLatin1Char('#')))
            << it.key().toStdString() << " " << it.value().text.toStdString();
    // The row's ISO dates must appear as dd.MM.yyyy, and q3 1500.5 as "1500,5".
    const QString text = allText(sheet);
    for (const QString& expected :
         {QStringLiteral("№ 7 от 05.02.2025"), QStringLiteral("Тверь. ГБУЗ Областная больница"),
          QStringLiteral("СК Здоровье, Эксперт Е.Е."), QStringLiteral("75 01 123456, УВД района"),
          QStringLiteral("Дата рожд. 01.04.1950, адрес ул. Садовая, 1. Тел.: 123-45-67"),
          QStringLiteral("6900 123, СК Здоровье"),
          QStringLiteral("Дата рожд. 02.06.1975, адрес ул. Лесная, 2"),
          QStringLiteral("история болезни № К-15 в период с 10.01.2025 по 20.01.2025"),
          QStringLiteral("I10 Гипертензия"), QStringLiteral("J06.9 Острая инфекция"),
          QStringLiteral("1500,5"), QStringLiteral("Тестовое рабочее место")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    // A representative applied: the insured person's reference stays empty.
    EXPECT_TRUE(text.contains(QStringLiteral("Реквизиты обращения застрахованного гражданина: \n")) ||
                text.contains(QStringLiteral("Реквизиты обращения застрахованного гражданина: ")));
    EXPECT_FALSE(text.contains(QStringLiteral("Реквизиты обращения застрахованного гражданина: заявление")));
    // "после расчета" in A6 is the one underlined run.
    EXPECT_EQ(sheet.sheetXml.count(QStringLiteral("<u/>")), 1);
    // The 200 characters after the only <u/> tag must hold the run text, which ties the underline
    // to "после расчета" (chosen by after_pay 1). A6 still begins with the other choice.
    const qsizetype underline = sheet.sheetXml.indexOf(QStringLiteral("<u/>"));
    EXPECT_TRUE(sheet.sheetXml.mid(underline, 200).contains(QStringLiteral(">после расчета<")));
    EXPECT_TRUE(sheet.text(QStringLiteral("A6")).startsWith(QStringLiteral("Заявление подано: до расчета")));
}

// A line longer than the printed column wraps in a row as high as its lines: it does not run over
// the next line, whose underlined words must stay readable.
TEST_F(MeePrintoutTest, ALongLineWrapsInItsOwnHeightAboveTheUnderlinedLine)
{
    const ReadSheet sheet =
        print(addFullAct({{"e_smo", "ООО \"Страховая медицинская организация Здоровье Приозерья\""},
                          {"e_name", "АЛЕКСАНДРОВ ГРИГОРИЙ НИКОЛАЕВИЧ"}}));
    ASSERT_TRUE(sheet.text(QStringLiteral("A5")).contains(QStringLiteral("АЛЕКСАНДРОВ ГРИГОРИЙ")));
    ASSERT_TRUE(sheet.heights.contains(5)) << "the wrapped line has a height of its own";
    // Two lines of 11 points times 1.15 give 25.3 points, the least height accepted.
    EXPECT_GE(sheet.heights.value(5), 2 * 11 * 1.15) << "two lines of the 11-point font";
    ASSERT_TRUE(sheet.text(QStringLiteral("A7")).startsWith(QStringLiteral("Застрахованный гражданин")));
    // Row 7 has no entry in heights, which marks the default height.
    EXPECT_FALSE(sheet.heights.contains(7)) << "a line that fits keeps the usual height";
    EXPECT_EQ(UnderlinedIn(sheet, QStringLiteral("A6")), QStringList{QStringLiteral("после расчета")});
}

TEST_F(MeePrintoutTest, AnOutPatientCardPrintsBlanksForTheCaseHistory)
{
    // m_type 1, r_type 0, after_pay 0 and q3 0 turn over each choice the full act makes.
    const ReadSheet sheet = print(addFullAct({{"m_type", 1}, {"r_type", 0}, {"after_pay", 0}, {"q3", 0}}));
    // The case-history number and its two dates are each printed as 12 blanks instead of К-15 and
    // the January dates.
    const QString blanks(12, QLatin1Char(' '));
    const QString text = allText(sheet);
    EXPECT_TRUE(text.contains(QStringLiteral("амбулаторная карта № ") + blanks +
                              QStringLiteral(" в период с ") + blanks + QStringLiteral(" по ") + blanks));
    EXPECT_TRUE(text.contains(QStringLiteral("Реквизиты обращения застрахованного гражданина: заявление")));
    // A zero amount passes if the label ends its cell, or at least is not followed by "0".
    EXPECT_TRUE(text.contains(QStringLiteral("(руб.): \n")) || !text.contains(QStringLiteral("(руб.): 0")));
    // after_pay 0 moves the underline to "до расчета".
    const qsizetype underline = sheet.sheetXml.indexOf(QStringLiteral("<u/>"));
    EXPECT_TRUE(sheet.sheetXml.mid(underline, 200).contains(QStringLiteral(">до расчета<")));
}

TEST_F(MeePrintoutTest, ASecondPrintoutReplacesTheFirst)
{
    // The same key is printed twice with fdoc changed in between. The paths must match, so the
    // second build overwrites the first file, and the new fdoc text proves the file holds the
    // later row.
    const qlonglong key = addFullAct();
    QString first;
    print(key, &first);
    db.exec(QStringLiteral("update mee set fdoc='квитанция' where mee_id=?"), {key});
    QString second;
    const ReadSheet sheet = print(key, &second);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(allText(sheet).contains(QStringLiteral("квитанция")));
}

TEST_F(MeePrintoutTest, RowsWithoutTheEssentialsAreNotPrinted)
{
    // Each row lacks only the field its message names, in the order date, number, name. A name of
    // blanks counts as missing.
    const struct
    {
        QVariantMap row;
        QString message;
    } cases[] = {
        {{{"in_numb", 1}, {"d_name", "А"}}, "Не указана дата акта.\r\nПечать невозможна."},
        {{{"in_dat", "2025-01-01"}, {"d_name", "А"}}, "Не указан номер акта.\r\nПечать невозможна."},
        {{{"in_dat", "2025-01-01"}, {"in_numb", 1}, {"d_name", "  "}},
         "Не указано ФИО гражданина.\r\nПечать невозможна."},
    };
    for (const auto& c : cases) {
        const QVariantMap row = c.row;
        // These lookups do not lower-case the column, because the keys are written here directly.
        EXPECT_EQ(MeeActPrintCheck([&row](const QString& column) { return row.value(column); }), c.message);
    }
}

class ComplCardPrintoutTest : public MeePrintoutTest
{
protected:
    // Every appeal gets in_dat 2025-02-14 and in_numb 5 unless columns brings its own, since
    // inserting a map overwrites existing keys.
    qlonglong addAppeal(const QVariantMap& columns)
    {
        QVariantMap all{{"in_dat", "2025-02-14"}, {"in_numb", 5}};
        all.insert(columns);
        return addRow(QStringLiteral("compl"), QStringLiteral("compl_id"), all);
    }

    // Collects the row of each underline the content declares, without building a workbook.
    static QList<int> underlinedRows(const QVariantMap& row)
    {
        QList<int> rows;
        for (const Underline& u :
             ComplCardPrintout([&row](const QString& c) { return row.value(c); }).underlines)
            rows << u.row;
        return rows;
    }
};

TEST_F(ComplCardPrintoutTest, AnOrganisationsCardLeavesTheCitizenEmpty)
{
    QVariantMap row;
    // d_type 1 makes the applicant an organisation. A4 and A5 keep only their labels although
    // d_name, d_addr and d_dr are set, and the name moves to A16.
    const qlonglong key = addAppeal({{"d_type", 1},
                                     {"d_name", "ООО РОМАШКА"},
                                     {"d_addr", "ул. Мира"},
                                     {"d_dr", "1990-01-01"},
                                     {"c_type", 0},
                                     {"c_mode", 1},
                                     {"cr_7", 1},
                                     {"c_valid", 1},
                                     {"cres", 0},
                                     {"cres_1_1", 0},
                                     {"ex_1", "Отдел"}});
    ASSERT_TRUE(ReadComplRow(db.db(), key, row));
    const RowField field = [&row](const QString& column) { return row.value(column.toLower()); };
    EXPECT_EQ(ComplCardPrintCheck(field), QString());
    TFormReportXls2k engine(prompts);
    NullProgress progress;
    const QString path = BuildPrintout(engine, ComplCardPrintout(field), progress);
    ASSERT_FALSE(path.isEmpty()) << prompts.errors.join(QLatin1Char('|')).toStdString();
    // The file is named by d_name alone and filed under 2025_02 from the default in_dat.
    EXPECT_TRUE(path.endsWith(QStringLiteral("/reports/2025_02/ООО РОМАШКА.xlsx"))) << path.toStdString();
    const ReadSheet sheet = ReadXlsx(path).sheets.value(0);
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
        EXPECT_FALSE(it.value().text.contains(QLatin1Char('#'))) << it.key().toStdString();
    EXPECT_EQ(sheet.text(QStringLiteral("A4")), QStringLiteral("Заявитель (ФИО): "));
    EXPECT_EQ(sheet.text(QStringLiteral("A5")), QStringLiteral("Дата рождения:      Адрес: "));
    EXPECT_EQ(sheet.text(QStringLiteral("A16")),
              QStringLiteral("Наименование юридического лица: ООО РОМАШКА"));
    // For an organisation A8 has nothing underlined. c_type 0 and c_mode 1 underline two words in
    // A20, and with cr_7 set A49 underlines the quality-of-care line.
    EXPECT_EQ(UnderlinedIn(sheet, QStringLiteral("A17")), QStringList{QStringLiteral("юридическое лицо")});
    EXPECT_TRUE(UnderlinedIn(sheet, QStringLiteral("A8")).isEmpty());
    EXPECT_EQ(UnderlinedIn(sheet, QStringLiteral("A20")),
              (QStringList{QStringLiteral("жалоба"), QStringLiteral("письменная")}));
    EXPECT_EQ(UnderlinedIn(sheet, QStringLiteral("A49")),
              QStringList{QStringLiteral("на качество медицинской помощи")});
    // Settled before trial with a refund of 0: A95, not A96.
    EXPECT_FALSE(UnderlinedIn(sheet, QStringLiteral("A95")).isEmpty());
    EXPECT_TRUE(UnderlinedIn(sheet, QStringLiteral("A96")).isEmpty());
    // The ex_1 value is the only underlined run in A112.
    EXPECT_EQ(UnderlinedIn(sheet, QStringLiteral("A112")), QStringList{QStringLiteral("Отдел")});

    // A second printout in the same month replaces the first.
    TFormReportXls2k again(prompts);
    // A fresh engine building the same content returns the first path again.
    EXPECT_EQ(BuildPrintout(again, ComplCardPrintout(field), progress), path);
}

TEST_F(ComplCardPrintoutTest, UnderlinesFollowTheAppeal)
{
    const struct
    {
        QVariantMap row;
        QList<int> has;
        QList<int> hasNot;
    } cases[] = {
        // A citizen, working, oral complaint on the hot line.
        {{{"d_type", 0}, {"d_status", 1}, {"c_type", 0}, {"c_mode", 0}, {"c_hotline", 1}},
         {8, 9, 14, 19, 20},
         {15, 17}},
        // A written statement without an answer date: none of A116 to A119.
        {{{"d_type", 0}, {"c_type", 1}, {"c_type1", 1}, {"c_mode", 1}, {"ares_1_1", "выделено"}},
         {15, 21, 22, 23, 84},
         {19, 116, 117, 118, 119}},
        // An answer date with a written answer.
        {{{"c_type", 4}, {"c_mode", 1}, {"out_dat", "2025-03-01"}, {"answer", 0}}, {38, 116, 118}, {119}},
        // A substantiated complaint decided in court for the insured, the court awarding the claim.
        {{{"c_type", 0}, {"c_valid", 1}, {"cres", 1}, {"cres_2", 2}, {"cres_2_2", 1}, {"c_juridical", 1}},
         {90, 92, 98, 102, 107},
         {91, 93, 95, 106}},
        // An unsubstantiated complaint.
        {{{"c_type", 0}, {"c_valid", 0}, {"cr_8_2", 1}}, {91, 93, 50, 52}, {90, 51, 95}},
    };
    // Only membership is tested: rows may hold other numbers, but none listed under hasNot.
    for (const auto& c : cases) {
        const QList<int> rows = underlinedRows(c.row);
        for (int row : c.has)
            EXPECT_TRUE(rows.contains(row)) << "A" << row;
        for (int row : c.hasNot)
            EXPECT_FALSE(rows.contains(row)) << "A" << row;
    }
}

TEST_F(ComplCardPrintoutTest, TheUnderlinedLineNamesTheReasonTicked)
{
    const struct
    {
        QVariantMap columns;
        QString cell;
        QString underlined;
    } cases[] = {
        {{{"c_type", 3}, {"cr_3", 1}}, "A29", "о выборе врача"},
        {{{"c_type", 3}, {"cr_8_3", 1}}, "A35", "о лекарственном обеспечении"},
        {{{"c_type", 0}, {"cr_4", 1}}, "A46", "на организацию работы медицинской организации"},
        {{{"c_type", 0}, {"cr_8_2", 1}}, "A52", "в стационарозамещающих условиях"},
        {{{"c_type", 0}, {"cr_11", 1}}, "A60", "на прочие причины"},
        {{{"c_type", 3}, {"aw_2_2", "1"}},
         "A71",
         "сведения у Министерства здравоохранения Велмарской области"},
        {{{"c_type", 0}, {"c_valid", 1}, {"cres", 1}, {"cres_2", 1}}, "A101", "TARVIS"},
        {{{"c_type", 4}, {"c_mode", 1}, {"out_dat", "2025-04-30"}, {"answer", 1}},
         "A119",
         "с нарушением срока"},
    };
    // Each case builds and reads back a whole workbook, so the underline is checked in the cell
    // itself. d_name supplies the name the print check needs, and in_dat comes from addAppeal.
    for (const auto& c : cases) {
        QVariantMap columns{{"d_type", 0}, {"d_name", "ПЕТРОВ"}};
        columns.insert(c.columns);
        QVariantMap row;
        ASSERT_TRUE(ReadComplRow(db.db(), addAppeal(columns), row));
        const RowField field = [&row](const QString& column) { return row.value(column.toLower()); };
        TFormReportXls2k engine(prompts);
        NullProgress progress;
        const QString path = BuildPrintout(engine, ComplCardPrintout(field), progress);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(UnderlinedIn(ReadXlsx(path).sheets.value(0), c.cell), QStringList{c.underlined})
            << c.cell.toStdString();
    }
}

TEST_F(ComplCardPrintoutTest, ValuesFollowTheirConditions)
{
    const QVariantMap row{{"d_type", 0},        {"d_name", "ПЕТРОВ"},      {"in_dat", "2025-02-14"},
                          {"cr_1", 0},          {"cr_1smo", "СК"},         {"cres", 1},
                          {"cres_2", 3},        {"cres_2_1", "Прокурор"},  {"cres_2_2", 1},
                          {"cres_2_2_1", 1500}, {"out_dat", "2025-03-01"}, {"out_numb", "17"}};
    // cr_1 0 leaves #cr_1smo# a single blank though cr_1smo is set. cres_2 3 puts cres_2_1 into
    // #cres_2_1_3# and empties #cres_2_1_2#. cres_2_2 1 prints the amount with two decimals,
    // "1500,00", and #cres_2_2_2# as "0,00".
    const PrintoutContent content = ComplCardPrintout([&row](const QString& c) { return row.value(c); });
    QMap<QString, QString> values;
    for (const auto& [name, value] : content.placeholders)
        values.insert(name, value.toString());
    EXPECT_EQ(content.placeholders.size(), 46);
    EXPECT_EQ(values.value("#cr_1smo#"), " ");
    EXPECT_EQ(values.value("#cres_2_1_3#"), "Прокурор");
    EXPECT_EQ(values.value("#cres_2_1_2#"), "");
    EXPECT_EQ(values.value("#cres_2_2_1#"), "1500,00");
    EXPECT_EQ(values.value("#cres_2_2_2#"), "0,00");
    // #out# joins out_dat as dd.MM.yyyy with out_numb after "№".
    EXPECT_EQ(values.value("#out#"), "01.03.2025, №17");
    EXPECT_EQ(values.value("#d_name0#"), "ПЕТРОВ");
    // With cres_2_2 0 the same amount becomes ten blanks, and the loop looks only at that
    // placeholder.
    QVariantMap lost = row;
    lost.insert("cres_2_2", 0);
    for (const auto& [name, value] :
         ComplCardPrintout([&lost](const QString& c) { return lost.value(c); }).placeholders) {
        if (name == QLatin1String("#cres_2_2_1#")) {
            EXPECT_EQ(value.toString(), QString(10, QLatin1Char(' ')));
        }
    }
    // The title is d_name and the subfolder is the year and month of in_dat: 2025-02-14 gives
    // 2025_02.
    EXPECT_EQ(content.title, "ПЕТРОВ");
    EXPECT_EQ(content.subfolder, "2025_02");

    // The date is checked first. A name of one blank counts as missing, and that message covers
    // both a citizen and an organisation.
    const QVariantMap noDate{{"d_name", "ПЕТРОВ"}};
    EXPECT_EQ(ComplCardPrintCheck([&noDate](const QString& c) { return noDate.value(c); }),
              "Не указана дата обращения.\r\nПечать карточки невозможна.");
    const QVariantMap noName{{"in_dat", "2025-02-14"}, {"d_name", " "}};
    EXPECT_EQ(ComplCardPrintCheck([&noName](const QString& c) { return noName.value(c); }),
              "Не указано ФИО гражданина или наименование юр. лица.\r\nПечать карточки невозможна.");
}

} // namespace

namespace {

TEST_F(MeePrintoutTest, BatchPrintsAnActByItsKey)
{
    // The batch program runs as a separate process with print card_mee, --id and --out. It must
    // finish within 60 seconds, exit 0 and print the output path. Separate channels keep standard
    // error apart for the failure message.
    const qlonglong key = addFullAct();
    const QString out = QDir(qEnvironmentVariable("ORVELA_HOME")).filePath(QStringLiteral("act.xlsx"));
    QProcess batch;
    batch.setProcessChannelMode(QProcess::SeparateChannels);
    batch.start(QStringLiteral(ORVELA_BATCH_PROGRAM),
                {QStringLiteral("print"), QStringLiteral("card_mee"), QStringLiteral("--id"),
                 QString::number(key), QStringLiteral("--out"), out});
    ASSERT_TRUE(batch.waitForFinished(60000));
    EXPECT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(batch.readAllStandardOutput()).contains(out));
    EXPECT_TRUE(
        ReadXlsx(out).sheets.value(0).text(QStringLiteral("A7")).contains(QStringLiteral("ИВАНОВ ИВАН")));

    // The same QProcess is started again: the command card with key 999 and no --out must exit 1
    // and report on standard error that the record was not found.
    batch.start(QStringLiteral(ORVELA_BATCH_PROGRAM), {QStringLiteral("print"), QStringLiteral("card"),
                                                       QStringLiteral("--id"), QStringLiteral("999")});
    ASSERT_TRUE(batch.waitForFinished(60000));
    EXPECT_EQ(batch.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(batch.readAllStandardError()).contains(QStringLiteral("не найдена")));
}

// On a machine whose locale is C the batch program prints an amount as the program's window does,
// with a decimal comma.
TEST_F(MeePrintoutTest, BatchWritesNumbersAsTheProgramDoesWhateverTheSystemLocale)
{
    const qlonglong key = addFullAct();
    const QString out = QDir(qEnvironmentVariable("ORVELA_HOME")).filePath(QStringLiteral("act.xlsx"));
    QProcess batch;
    // LANG, LC_ALL, LC_NUMERIC and LANGUAGE are set to C for the child. QLocale::setDefault in
    // SetUp affects only this process, so the comma has to come from the batch program itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANG", "LC_ALL", "LC_NUMERIC", "LANGUAGE"})
        environment.insert(QString::fromLatin1(name), QStringLiteral("C"));
    batch.setProcessEnvironment(environment);
    batch.start(QStringLiteral(ORVELA_BATCH_PROGRAM),
                {QStringLiteral("print"), QStringLiteral("card_mee"), QStringLiteral("--id"),
                 QString::number(key), QStringLiteral("--out"), out});
    ASSERT_TRUE(batch.waitForFinished(60000));
    ASSERT_EQ(batch.exitCode(), 0) << batch.readAllStandardError().toStdString();
    // q3 1500.5 must appear as "1500,5" and never with a point.
    const QString text = allText(ReadXlsx(out).sheets.value(0));
    EXPECT_TRUE(text.contains(QStringLiteral("1500,5"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("1500.5"))) << text.toStdString();
}

} // namespace
