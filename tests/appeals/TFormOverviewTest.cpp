/*
 * Tests the appeals overview window by driving it the way a user does. The fixture seeds seven
 * appeals and builds the window for 2024. Its click callback creates one TFormDirCompl register on
 * first use and passes it the appeal condition and filter of whatever was clicked. clickBar and
 * clickSlice turn a bar or slice into a screen point from the chart's own geometry, and
 * registerNames reads back what the register lists. Other tests save the chart as PNG and SVG,
 * copy it, and print the window to PDF.
 */
#include "appeals/ui/TFormOverview.h"
#include "ComplReportsFixture.h"
#include "appeals/ComplOverview.h"
#include "appeals/ui/TFormDirCompl.h"
#include "framework/DataSet.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <gtest/gtest.h>

#include <memory>

namespace {

class OverviewWindowTest : public ComplReportsFixture
{
protected:
    void SetUp() override
    {
        ComplReportsFixture::SetUp();
        // The tests expect the last four rows in none of the complaint lists: one has c_valid 0
        // (but still counts under its reason), one is type 3, one has dontrprt, and one falls
        // before the requested year.
        add("ЖАЛОБА ЛПУ 1 ФЕВРАЛЬ", 0, "2024-02-03", {{"c_valid", 1}, {"Lpu", "ЛПУ 1"}, {"cr_7", 1}});
        add("ЖАЛОБА ЛПУ 1 МАРТ", 0, "2024-03-03", {{"c_valid", 1}, {"Lpu", "ЛПУ 1"}, {"cr_7", 1}});
        add("ЖАЛОБА ЛПУ 2", 0, "2024-03-04", {{"c_valid", 1}, {"Lpu", "ЛПУ 2"}, {"cr_1", 1}});
        add("НЕОБОСНОВАННАЯ", 0, "2024-03-05", {{"c_valid", 0}, {"Lpu", "ЛПУ 2"}, {"cr_7", 1}});
        add("КОНСУЛЬТАЦИЯ", 3, "2024-03-06", {{"Lpu", "ЛПУ 1"}});
        add("НЕ В ОТЧЕТЕ", 0, "2024-03-07", {{"c_valid", 1}, {"Lpu", "ЛПУ 1"}, {"dontrprt", 1}});
        add("ПРОШЛЫЙ ГОД", 0, "2023-03-07", {{"c_valid", 1}, {"Lpu", "ЛПУ 1"}});
        // The range runs from 2024-01-01 to 2025-01-01, so the 2023 appeal is outside it.
        const ComplReportRequest year = request(0, QDate(2024, 1, 1), QDate(2025, 1, 1));
        window =
            std::make_unique<TFormOverview>(year, ComplOverview(db.db(), year),
                                            [this](const SqlCondition& appeals, const TerrLpuFilter& filter) {
                                                // The register is created once on the first click
                                                // and reused, so each later click replaces its list
                                                // and registerNames always reads the latest one.
                                                if (!appealsRegister) {
                                                    appealsRegister = std::make_unique<TFormDirCompl>();
                                                    appealsRegister->resize(1200, 600);
                                                    appealsRegister->show();
                                                }
                                                appealsRegister->ShowAppeals(appeals, filter);
                                            });
        // The window must be sized, shown and given its pending events before any test maps chart
        // values to pixels, or the plot areas would not be laid out yet.
        window->resize(1400, 1000);
        window->show();
        QCoreApplication::processEvents();
    }

    // Each appeal gets a name, type and mode of 1, and its date twice: as in_dat and as
    // ForRprtDate with a midnight time appended.
    void add(const char* name, int type, const char* date, QVariantMap more)
    {
        more.insert(QStringLiteral("d_name"), QString::fromUtf8(name));
        more.insert(QStringLiteral("c_type"), type);
        more.insert(QStringLiteral("c_mode"), 1);
        more.insert(QStringLiteral("in_dat"), QString::fromLatin1(date));
        more.insert(QStringLiteral("ForRprtDate"),
                    QString(QString::fromLatin1(date) + QStringLiteral(" 00:00:00")));
        addAppeal(more);
    }

    // Assumes ChartViews is in the same order as OverviewChartKinds.
    int chartIndex(OverviewChartKind kind) const { return int(OverviewChartKinds().indexOf(kind)); }

    // Clicks the middle of the bar of a set and category, as the user does.
    void clickBar(OverviewChartKind kind, int set, int category)
    {
        QChartView* view = window->ChartViews()[chartIndex(kind)];
        auto* series = qobject_cast<QBarSeries*>(view->chart()->series().first());
        ASSERT_TRUE(series);
        const int sets = int(series->count());
        // The bars of a category share its width (barWidth of it) side by side.
        const qreal width = series->barWidth() / sets;
        // The category's bar group is centred on the category value. With barWidth 0.5 and 3 sets,
        // set 2 of category 2 gives x = 2 - 0.25 + (0.5/3) * 2.5 ≈ 2.17, the middle of the third
        // bar. Taking half the bar's value as y keeps the click inside the bar.
        const qreal x = category - series->barWidth() / 2 + width * (set + 0.5);
        const qreal y = series->barSets()[set]->at(category) / 2;
        const QPointF scene = view->chart()->mapToScene(view->chart()->mapToPosition(QPointF(x, y), series));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(scene));
        QCoreApplication::processEvents();
    }

    void clickSlice(OverviewChartKind kind, const QString& label)
    {
        QChartView* view = window->ChartViews()[chartIndex(kind)];
        auto* series = qobject_cast<QPieSeries*>(view->chart()->series().first());
        ASSERT_TRUE(series);
        QPieSlice* slice = nullptr;
        // If two slices share a label, the last one wins.
        for (QPieSlice* s : series->slices())
            slice = s->label() == label ? s : slice;
        ASSERT_TRUE(slice) << label.toStdString();
        const QRectF plot = view->chart()->plotArea();
        // The slice's start angle and span are in degrees, measured clockwise from twelve o'clock.
        // So sin gives x, and y subtracts cos because screen y grows downward. The point sits at
        // half the radius on the slice's bisector: a slice spanning 0 to 90 degrees is clicked up
        // and to the right of the centre.
        const qreal radius = std::min(plot.width(), plot.height()) * series->pieSize() / 2;
        const qreal angle = qDegreesToRadians(slice->startAngle() + slice->angleSpan() / 2);
        const QPointF point(plot.center().x() + radius / 2 * std::sin(angle),
                            plot.center().y() - radius / 2 * std::cos(angle));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->mapFromScene(view->chart()->mapToScene(point)));
        QCoreApplication::processEvents();
    }

    // Returns an empty list when nothing has been clicked yet. Sorting makes the comparison
    // independent of the register's row order, which is why the expected lists put МАРТ before
    // ФЕВРАЛЬ.
    QStringList registerNames()
    {
        QStringList result;
        if (!appealsRegister)
            return result;
        DataSet* rows = appealsRegister->GetDataSet();
        const int column = rows->fieldIndex(QStringLiteral("d_name"));
        for (int row = 0; row < rows->recordCount(); ++row)
            result << rows->value(row, column).toString();
        result.sort();
        return result;
    }

    // Declared before window, so it is destroyed after the window whose callback fills it.
    std::unique_ptr<TFormDirCompl> appealsRegister;
    std::unique_ptr<TFormOverview> window;
};

TEST_F(OverviewWindowTest, ABarClickedListsInTheRegisterTheAppealsItCounts)
{
    // The first facility bar is ЛПУ 1, and only its two valid in-year complaints are expected.
    clickBar(OverviewChartKind::TopFacilities, 0, 0);
    EXPECT_EQ(registerNames(), (QStringList{"ЖАЛОБА ЛПУ 1 МАРТ", "ЖАЛОБА ЛПУ 1 ФЕВРАЛЬ"}));

    // Category 2 is March, counting January as 0. Set 0 includes the invalid complaint but not the
    // consultation.
    clickBar(OverviewChartKind::AppealsByMonth, 0, 2); // complaints of March
    EXPECT_EQ(registerNames(), (QStringList{"ЖАЛОБА ЛПУ 1 МАРТ", "ЖАЛОБА ЛПУ 2", "НЕОБОСНОВАННАЯ"}));

    clickBar(OverviewChartKind::AppealsByMonth, 2, 2); // consultations of March
    EXPECT_EQ(registerNames(), QStringList{"КОНСУЛЬТАЦИЯ"});
}

TEST_F(OverviewWindowTest, ASliceClickedListsTheComplaintsOfItsReasonGroup)
{
    // The КМП group is expected to hold every cr_7 appeal, the one with c_valid 0 included.
    clickSlice(OverviewChartKind::ComplaintsByReason, QStringLiteral("КМП"));
    EXPECT_EQ(registerNames(), (QStringList{"ЖАЛОБА ЛПУ 1 МАРТ", "ЖАЛОБА ЛПУ 1 ФЕВРАЛЬ", "НЕОБОСНОВАННАЯ"}));
}

TEST_F(OverviewWindowTest, AChartIsSavedAsPngAndSvgAndCopied)
{
    QTemporaryDir folder;
    const int chart = chartIndex(OverviewChartKind::TopFacilities);
    const QString png = folder.filePath(QStringLiteral("обзор.png"));
    window->SaveChart(chart, png);
    const QImage image(png);
    // The PNG must match the view's pixel size, not the chart's scene size.
    EXPECT_EQ(image.size(), window->ChartViews()[chart]->size());

    const QString svg = folder.filePath(QStringLiteral("обзор.svg"));
    window->SaveChart(chart, svg);
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<svg")));
    EXPECT_TRUE(text.contains(QStringLiteral("ЛПУ 1"))) << "the facilities' names are in the picture";

    window->CopyChart(chart);
    EXPECT_EQ(QApplication::clipboard()->image().size(), window->ChartViews()[chart]->size());
}

TEST_F(OverviewWindowTest, TheWindowPrintsOnOnePage)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("обзор.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageOrientation(QPageLayout::Landscape);
    window->Print(printer);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counts page objects under three possible spellings of what follows "/Type /Page". None of
    // them matches "/Type /Pages", so the page tree node is not counted.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page>>") + bytes.count("/Type /Page "), 1);
}

} // namespace
