#include "framework/ProgramFolder.h"
#include "framework/Progress.h"
#include "mee/MeePrintouts.h"
#include "reports/ReportPrompts.h"
#include "reports/TFormReportXls2k.h"
#include "reports/XlsxReadBack.h"

#include "MeeFixture.h"

#include <QFileInfo>
#include <QLocale>

namespace {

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
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        ProvisionProgramFolder();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        MeeFixture::TearDown();
    }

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
        QVariantMap values;
        EXPECT_TRUE(ReadMeeActRow(key, values));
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
        QStringList texts;
        for (const ReadCell& cell : sheet.cells)
            texts << cell.text;
        return texts.join(QLatin1Char('\n'));
    }

    NoPrompts prompts;
};

TEST_F(MeePrintoutTest, EveryPlaceholderIsFilledAndTheChoiceUnderlined)
{
    QString path;
    const ReadSheet sheet = print(addFullAct(), &path);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/reports/2025_02/МЭЭ 7 от 05.02.2025 ИВАНОВ ИВАН.xlsx")))
        << path.toStdString();
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
        EXPECT_FALSE(it.value().text.contains(QLatin1Char('#')))
            << it.key().toStdString() << " " << it.value().text.toStdString();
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
    const qsizetype underline = sheet.sheetXml.indexOf(QStringLiteral("<u/>"));
    EXPECT_TRUE(sheet.sheetXml.mid(underline, 200).contains(QStringLiteral(">после расчета<")));
    EXPECT_TRUE(sheet.text(QStringLiteral("A6")).startsWith(QStringLiteral("Заявление подано: до расчета")));
}

TEST_F(MeePrintoutTest, AnOutPatientCardPrintsBlanksForTheCaseHistory)
{
    const ReadSheet sheet = print(addFullAct({{"m_type", 1}, {"r_type", 0}, {"after_pay", 0}, {"q3", 0}}));
    const QString blanks(12, QLatin1Char(' '));
    const QString text = allText(sheet);
    EXPECT_TRUE(text.contains(QStringLiteral("амбулаторная карта № ") + blanks +
                              QStringLiteral(" в период с ") + blanks + QStringLiteral(" по ") + blanks));
    EXPECT_TRUE(text.contains(QStringLiteral("Реквизиты обращения застрахованного гражданина: заявление")));
    EXPECT_TRUE(text.contains(QStringLiteral("(руб.): \n")) || !text.contains(QStringLiteral("(руб.): 0")));
    const qsizetype underline = sheet.sheetXml.indexOf(QStringLiteral("<u/>"));
    EXPECT_TRUE(sheet.sheetXml.mid(underline, 200).contains(QStringLiteral(">до расчета<")));
}

TEST_F(MeePrintoutTest, ASecondPrintoutReplacesTheFirst)
{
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
        EXPECT_EQ(MeeActPrintCheck([&row](const QString& column) { return row.value(column); }), c.message);
    }
}

} // namespace
