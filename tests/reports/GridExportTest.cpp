/*
 * Tests the export of a grid to an xlsx sheet and its helpers: how titles split by "|" become
 * title rows and merges, how a caption becomes a sheet name, which values of a date column become
 * dates, and how a free file name is chosen. TableSource hands ExportGrid plain columns, rows and
 * footers. The fixture exports into a test folder with a NullProgress and reads the first sheet
 * back with ReadXlsx, so each check is made on the written file. StoppingProgress raises the stop
 * flag after a given number of steps, to check that a stopped export leaves no file behind.
 */
#include "XlsxReadBack.h"

#include "framework/Error.h"
#include "framework/Progress.h"
#include "reports/GridExport.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// A grid given as plain values.
class TableSource : public GridExportSource
{
public:
    QList<ExportColumn> columns() const override { return cols; }
    // declaredRows, when zero or more, overrides the real count, so a test can claim more rows
    // than it holds without building them.
    int rowCount() override { return declaredRows >= 0 ? declaredRows : int(rows.size()); }
    void forEachRow(const RowVisitor& visit) override
    {
        // Stops at the first row the visitor refuses.
        for (const QVector<QVariant>& row : rows)
            if (!visit(row))
                return;
    }
    QList<QStringList> footers() const override { return footerRows; }

    QList<ExportColumn> cols;
    QList<QVector<QVariant>> rows;
    QList<QStringList> footerRows;
    // -1 means no count is declared.
    int declaredRows = -1;
};

// Stops the export after a number of steps, as the progress window's break command does.
class StoppingProgress : public NullProgress
{
public:
    explicit StoppingProgress(int after) : m_after(after) {}
    void Step(bool) override
    {
        // Counts down once per step; the step that brings the count to zero raises the stop flag,
        // so StoppingProgress(10) stops at the tenth step.
        if (--m_after == 0)
            SetStopFlag(true);
    }
    // Lowers the flag again when the object goes away.
    ~StoppingProgress() override { SetStopFlag(false); }

private:
    int m_after;
};

// Columns with the given titles and no display format.
QList<ExportColumn> titled(const QStringList& titles)
{
    QList<ExportColumn> columns;
    for (const QString& title : titles)
        columns << ExportColumn{title, {}};
    return columns;
}

TEST(TitleMergeTest, NeighbouringTitlesMergeAsTheGridShowsThem)
{
    struct Case
    {
        QStringList titles;
        QList<TitleMerge> merges;
    };
    // Each merge is read as {first row, first column, last row, last column}. "A|B","A|C" merge A
    // over columns 0 and 1. A one-level "D" beside two-level titles spans rows 0 and 1 of its
    // column. "X|Y|Z","X|Y|W","X|V" merge X over 0..2, Y over 0..1 in row 1, and V down rows 1..2.
    // Equal lower texts under different upper ones, and equal single-level titles, do not merge.
    const QList<Case> cases = {
        {{"A|B", "A|C"}, {{0, 0, 0, 1}}},
        {{"A|B", "A|C", "D"}, {{0, 0, 0, 1}, {0, 2, 1, 2}}},
        {{"X|Y|Z", "X|Y|W", "X|V"}, {{0, 0, 0, 2}, {1, 0, 1, 1}, {1, 2, 2, 2}}},
        {{"A|B", "C|B"}, {}},
        {{"A", "A"}, {}},
        {{"Номер", "Заявитель"}, {}},
    };
    for (const Case& c : cases) {
        NullProgress none;
        const QList<QStringList> levels = TitleLevels(titled(c.titles));
        EXPECT_EQ(TitleMerges(levels), c.merges) << c.titles.join(u',').toStdString();
    }
    // A shorter title gets an empty text in the rows below it.
    EXPECT_EQ(TitleLevels(titled({"A|B", "D"})), (QList<QStringList>{{"A", "D"}, {"B", ""}}));
    // A title row that no column has a text in is left out.
    EXPECT_EQ(TitleLevels(titled({"A|B|", "C|D"})), (QList<QStringList>{{"A", "C"}, {"B", "D"}}));
    // "A||B" has an empty middle level that no column fills, so it is left out and B moves up.
    EXPECT_EQ(TitleLevels(titled({"A||B", "C"})), (QList<QStringList>{{"A", "C"}, {"B", ""}}));
    // When every title is empty, one title row is still kept.
    EXPECT_EQ(TitleLevels(titled({"", ""})), (QList<QStringList>{{"", ""}}));
}

TEST(SheetNameTest, TheCaptionWithoutWhatASheetNameMayNotHoldCutTo31Characters)
{
    // Brackets, colon, asterisk, question mark, both slashes and the enclosing apostrophes are
    // dropped, and the rest is cut to 31 characters; when nothing is left the name is "Лист1".
    const struct
    {
        QString caption;
        QString name;
    } cases[] = {
        {QStringLiteral("Реестр обращений граждан"), QStringLiteral("Реестр обращений граждан")},
        {QStringLiteral("Реестр актов медико-экономической экспертизы"),
         QStringLiteral("Реестр актов медико-экономическ")},
        {QStringLiteral("Анкеты [2024]: поликлиника/стационар?*\\"),
         QStringLiteral("Анкеты 2024 поликлиникастациона")},
        {QStringLiteral("'Рабочие места'"), QStringLiteral("Рабочие места")},
        {QStringLiteral("[]:*?/"), QStringLiteral("Лист1")},
        {QString(), QStringLiteral("Лист1")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SheetName(c.caption), c.name) << c.caption.toStdString();
}

TEST(GridDateValueTest, TheIsoTextsOfADateColumnBecomeDates)
{
    const QDateTime withTime(QDate(2024, 3, 5), QTime(10, 11, 12), Qt::UTC);
    // ISO date texts, with a blank or a T before the time, become values: a zero time gives a date
    // alone, any other time a UTC date-time. Impossible days or hours, day-first texts, other
    // words and a null value all give a null QVariant, and a date stays a date.
    const struct
    {
        QVariant value;
        QVariant date;
    } cases[] = {
        {QStringLiteral("2024-03-05"), QDate(2024, 3, 5)},
        {QStringLiteral("2024-03-05 00:00:00"), QDate(2024, 3, 5)},
        {QStringLiteral("2024-03-05 10:11:12"), withTime},
        {QStringLiteral("2024-03-05T10:11:12"), withTime},
        {QDate(2024, 3, 5), QDate(2024, 3, 5)},
        {QStringLiteral("2024-02-30"), QVariant()},
        {QStringLiteral("2024-03-05 25:00:00"), QVariant()},
        {QStringLiteral("05.03.2024"), QVariant()},
        {QStringLiteral("Не учитывать жалобу"), QVariant()},
        {QStringLiteral("abcd-03-05"), QVariant()},
        {QVariant(), QVariant()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridDateValue(c.value), c.date) << c.value.toString().toStdString();
}

class GridExportTest : public ::testing::Test
{
protected:
    // Keeps the count ExportGrid returns in written; value(0) gives an empty sheet when the file
    // holds none.
    ReadSheet exportAndRead(bool allRows = true)
    {
        NullProgress progress;
        written = ExportGrid(source, path, allRows, 1, 1, progress);
        return ReadXlsx(path).sheets.value(0);
    }

    TestProgramFolder folder;
    TableSource source;
    QString path = folder.file("reports/export.xlsx");
    int written = 0;
};

TEST_F(GridExportTest, TitlesRowsAndFootersArriveWithTheirKinds)
{
    // A thousand characters, to show that a long text arrives whole.
    const QString longText = QString(999, QChar(u'я')) + u'!';
    source.cols = {{QStringLiteral("Обращение|Номер"), QStringLiteral("#,##0.00")},
                   {QStringLiteral("Обращение|Текст"), {}},
                   {QStringLiteral("Дата"), {}}};
    // A text that looks like a formula stays text, "0123" keeps its leading zero, CR LF becomes
    // LF, and a null value leaves its cell empty.
    source.rows = {{12.5, QStringLiteral("=СУММ(A1:A9)"), QStringLiteral("01.02.2024")},
                   {3.0, longText, QStringLiteral("0123")},
                   {QVariant(), QStringLiteral("строка 1\r\nстрока 2"), QString()}};
    source.footerRows = {{QStringLiteral("15,5"), QStringLiteral("Итого"), QStringLiteral("0")}};
    // The Russian locale lets the footer's "15,5" read as a number with a decimal comma; the C
    // locale is restored right after, so other tests do not run under it.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const ReadSheet sheet = exportAndRead();
    QLocale::setDefault(QLocale::c());
    // Only data rows are counted: three, without the title rows or the footer.
    EXPECT_EQ(written, 3);
    EXPECT_EQ(sheet.text("A1"), QStringLiteral("Обращение"));
    EXPECT_EQ(sheet.text("A2"), QStringLiteral("Номер"));
    EXPECT_EQ(sheet.text("C1"), QStringLiteral("Дата"));
    // "Обращение" spans A and B in row 1, and the one-level "Дата" spans both title rows, so data
    // starts in row 3.
    EXPECT_EQ(sheet.merges, (QStringList{QStringLiteral("A1:B1"), QStringLiteral("C1:C2")}));
    EXPECT_EQ(sheet.kind("A3"), QStringLiteral("number"));
    EXPECT_EQ(sheet.text("A3"), QStringLiteral("12.5"));
    EXPECT_EQ(sheet.kind("B3"), QStringLiteral("text"));
    EXPECT_EQ(sheet.text("B3"), QStringLiteral("=СУММ(A1:A9)"));
    EXPECT_EQ(sheet.text("B4"), longText);
    EXPECT_EQ(sheet.kind("C4"), QStringLiteral("text"));
    EXPECT_EQ(sheet.text("C4"), QStringLiteral("0123"));
    EXPECT_EQ(sheet.text("B5"), QStringLiteral("строка 1\nстрока 2"));
    EXPECT_EQ(sheet.kind("A5"), QStringLiteral("empty"));
    // Footers: a non-zero number as a number, anything else as text.
    EXPECT_EQ(sheet.kind("A6"), QStringLiteral("number"));
    EXPECT_EQ(sheet.text("A6"), QStringLiteral("15.5"));
    EXPECT_EQ(sheet.text("B6"), QStringLiteral("Итого"));
    EXPECT_EQ(sheet.kind("C6"), QStringLiteral("text"));
    // Columns fitted: the long text's column is wider than the number's.
    EXPECT_GT(sheet.widths.value(2), sheet.widths.value(1));
}

TEST_F(GridExportTest, TheLookIsTahoma8WithBordersAGreyTitleBlockAndTheDisplayFormats)
{
    source.cols = {{QStringLiteral("Сумма"), QStringLiteral("#,##0.00")}, {QStringLiteral("Имя"), {}}};
    source.rows = {{1.0, QStringLiteral("а")}};
    const ReadSheet sheet = exportAndRead();
    const QString styles = ReadXlsx(path).stylesXml;
    EXPECT_TRUE(styles.contains(QStringLiteral("<name val=\"Tahoma\"/>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<sz val=\"8\"/>")));
    // A column's display format reaches the styles.
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("FFC0C0C0")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<left style=\"thin\">")));
    // Title, formatted number and plain text cells have three different looks.
    const QSet<int> looks = {sheet.cells.value(QStringLiteral("A1")).style,
                             sheet.cells.value(QStringLiteral("A2")).style,
                             sheet.cells.value(QStringLiteral("B2")).style};
    // A title cell, a cell with a number format and a plain text cell each get a style of their
    // own.
    EXPECT_EQ(looks.size(), 3);
}

// The number format of a cell's style.
QString numberFormat(const ReadBook& book, int style)
{
    // Records each numFmt's id and format code, lists the xf elements inside cellXfs in their
    // order by their numFmtId, and indexes that list with the style. A built-in format has no
    // numFmt and gives an empty text.
    QXmlStreamReader xml(book.stylesXml);
    QMap<int, QString> formats;
    QList<int> xfs;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"numFmt")
            formats.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                           xml.attributes().value(QStringLiteral("formatCode")).toString());
        else if (xml.isStartElement() && xml.name() == u"cellXfs")
            inCellXfs = true;
        else if (xml.isEndElement() && xml.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf")
            xfs << xml.attributes().value(QStringLiteral("numFmtId")).toInt();
    }
    return formats.value(xfs.value(style));
}

TEST_F(GridExportTest, DatesAreWrittenAsDatesShownDayMonthYear)
{
    source.cols = titled({QStringLiteral("Дата"), QStringLiteral("Изменено"), QStringLiteral("Текст")});
    source.rows = {{QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC),
                    QStringLiteral("05.03.2024")}};
    const ReadSheet sheet = exportAndRead();
    const ReadBook book = ReadXlsx(path);
    EXPECT_EQ(sheet.kind("A2"), QStringLiteral("number"));
    // A date is written as its serial day count, 45356, with a day-first format; the date-time at
    // noon is half a day more, 45356.5, with a format that shows the time.
    EXPECT_EQ(sheet.text("A2"), QStringLiteral("45356"));
    EXPECT_EQ(numberFormat(book, sheet.cells.value(QStringLiteral("A2")).style),
              QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(sheet.kind("B2"), QStringLiteral("number"));
    EXPECT_DOUBLE_EQ(sheet.text("B2").toDouble(), 45356.5);
    EXPECT_EQ(numberFormat(book, sheet.cells.value(QStringLiteral("B2")).style),
              QStringLiteral("dd.mm.yyyy hh:mm:ss"));
    // A text stays a text, whatever it looks like.
    EXPECT_EQ(sheet.kind("C2"), QStringLiteral("text"));
    // The sheet without a name given keeps the default one.
    EXPECT_EQ(book.sheetNames, QStringList{QStringLiteral("Лист1")});
}

TEST_F(GridExportTest, TheSheetIsNamedAsGiven)
{
    source.cols = titled({QStringLiteral("Номер")});
    source.rows = {{1.0}};
    NullProgress progress;
    // The name given passes through the same cleaning as a caption: the colon and the brackets go.
    ASSERT_EQ(ExportGrid(source, path, true, 1, 1, progress, QStringLiteral("Реестр: обращения [все]")), 1);
    EXPECT_EQ(ReadXlsx(path).sheetNames, QStringList{QStringLiteral("Реестр обращения все")});
}

TEST_F(GridExportTest, MarkedRowsAreWrittenWithoutFooters)
{
    source.cols = titled({QStringLiteral("Номер")});
    source.rows = {{3.0}, {1.0}, {2.0}};
    source.footerRows = {{QStringLiteral("6")}};
    // With allRows false, the three rows the source yields are written in their order, and the
    // footer row is left out.
    const ReadSheet sheet = exportAndRead(false);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(sheet.text("A2"), QStringLiteral("3"));
    EXPECT_EQ(sheet.text("A4"), QStringLiteral("2"));
    EXPECT_FALSE(sheet.cells.contains(QStringLiteral("A5")));
}

TEST_F(GridExportTest, StoppingLeavesNoFile)
{
    source.cols = titled({QStringLiteral("Номер")});
    for (int i = 0; i < 100; ++i)
        source.rows << QVector<QVariant>{double(i)};
    // Stopped at the tenth step, the export returns -1 and leaves neither the file nor its ".part"
    // file.
    StoppingProgress progress(10);
    EXPECT_EQ(ExportGrid(source, path, true, 1, 1, progress), -1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}

TEST_F(GridExportTest, MoreRowsThanASheetHoldsAreRefusedClearly)
{
    source.cols = titled({QStringLiteral("Номер")});
    // SheetRowLimit data rows plus the title row come to one more than a sheet holds; the error
    // names the limit 1048576, and no file is written.
    source.declaredRows = SheetRowLimit; // with the title row one more than fits
    NullProgress progress;
    try {
        ExportGrid(source, path, true, 1, 1, progress);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("1048576"))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(GridExportTest, NoRowsWriteNoFile)
{
    source.cols = titled({QStringLiteral("Номер")});
    NullProgress progress;
    // With no rows the export returns 0 and writes no file.
    EXPECT_EQ(ExportGrid(source, path, true, 1, 1, progress), 0);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ExportFilePathTest, AFileHeldOpenGetsTheNextNumberedName)
{
    TestProgramFolder folder;
    const QString reports = folder.file("reports");
    folder.writeFile(QStringLiteral("reports/Реестр.xlsx"), "old");
    // Not held: replaced.
    EXPECT_EQ(ExportFilePath(reports, QStringLiteral("Реестр")), folder.file("reports/Реестр.xlsx"));
    EXPECT_FALSE(QFile::exists(folder.file("reports/Реестр.xlsx")));

    // A ".~lock.<name>#" file beside a report marks it as held, so "Реестр" and "Реестр1" are
    // passed over; "Реестр2" is the first name not held, and its old file is removed.
    for (const char* held : {"Реестр", "Реестр1"}) {
        const QString name = QString::fromUtf8(held) + QStringLiteral(".xlsx");
        folder.writeFile(QStringLiteral("reports/") + name, "open");
        folder.writeFile(QStringLiteral("reports/.~lock.") + name + u'#', "lock");
    }
    folder.writeFile(QStringLiteral("reports/Реестр2.xlsx"), "old");
    EXPECT_EQ(ExportFilePath(reports, QStringLiteral("Реестр")), folder.file("reports/Реестр2.xlsx"));
    EXPECT_TRUE(QFile::exists(folder.file("reports/Реестр.xlsx")));
    EXPECT_FALSE(QFile::exists(folder.file("reports/Реестр2.xlsx")));
    // A caption cannot lead out of the folder.
    EXPECT_EQ(ExportFilePath(reports, QStringLiteral("../Реестр?")), folder.file("reports/.. Реестр.xlsx"));
}

} // namespace
