/*
 * Shows each OverviewChart as a panel in a two-column grid, as a pie or as bars depending on its
 * pie flag, with save and copy buttons under it and a print button at the top. m_views is filled
 * in the same order as m_charts, so one chart index addresses both lists in the buttons,
 * SaveChart, CopyChart and Print. A click on a slice or a bar goes through open(), which finds the
 * matching OverviewValue and passes its appeals condition and the request's filter to the opener.
 * Saving and printing run through guarded, so a thrown std::exception appears in an error box
 * instead of leaving the slot.
 */
#include "appeals/ui/TFormOverview.h"

#include "framework/Error.h"
#include "framework/OutputFile.h"
#include "framework/ui/FileDialogs.h"
#include "framework/ui/sMsg.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include <QValueAxis>
#include <algorithm>

namespace {

// One slice per value. The slice stores its category index as a dynamic property, so a click can
// map the slice back to its value; pie clicks always use series 0.
QPieSeries* pieOf(const OverviewChart& chart)
{
    auto* series = new QPieSeries;
    for (const OverviewValue& value : chart.values) {
        QPieSlice* slice = series->append(chart.categories[value.category], value.value);
        slice->setProperty("category", value.category);
    }
    return series;
}

// One bar set per series name and one bar per category, in category order, so the category index
// that the clicked signal reports equals the index in chart.categories.
QBarSeries* barsOf(const OverviewChart& chart)
{
    auto* series = new QBarSeries;
    for (int s = 0; s < chart.series.size(); ++s) {
        auto* set = new QBarSet(chart.series[s]);
        for (int category = 0; category < chart.categories.size(); ++category)
            *set << chart.valueAt(s, category);
        series->append(set);
    }
    return series;
}

} // namespace

// Only exceptions derived from std::exception are caught; any other kind propagates.
void TFormOverview::guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        ErrorBox(errorText(e), QMessageBox::Ok, this);
    }
}

TFormOverview::TFormOverview(const ComplReportRequest& request, const QList<OverviewChart>& charts,
                             AppealsOpener opener, QWidget* parent)
    : QWidget(parent), m_request(request), m_charts(charts), m_opener(std::move(opener))
{
    setObjectName(QStringLiteral("TFormOverview"));
    // End is the day after the period, so the title shows End minus one day: Begin 01.03, End
    // 01.04 gives "01.03 - 31.03".
    setWindowTitle(QStringLiteral("Обзор за период %1 - %2")
                       .arg(request.filter.Begin.toString(QStringLiteral("dd.MM.yyyy")),
                            request.filter.End.addDays(-1).toString(QStringLiteral("dd.MM.yyyy"))));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(request.client, this), 1);
    auto* print = new QPushButton(QStringLiteral("Печать..."), this);
    print->setObjectName(QStringLiteral("ButtonPrint"));
    connect(print, &QPushButton::clicked, this, [this] { guarded([this] { askAndPrint(); }); });
    top->addWidget(print);
    layout->addLayout(top);
    auto* grid = new QGridLayout;
    // Chart i goes to row i/2 and column i%2; for example, chart 3 lands at row 1, column 1.
    for (int i = 0; i < m_charts.size(); ++i)
        grid->addWidget(buildChartPanel(i), i / 2, i % 2);
    layout->addLayout(grid, 1);
    resize(1200, 900);
}

QWidget* TFormOverview::buildChartPanel(int index)
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildChart(index), 1);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Сохранить рисунок..."), panel);
    save->setObjectName(QStringLiteral("ButtonSave%1").arg(index));
    connect(save, &QPushButton::clicked, this,
            [this, index] { guarded([this, index] { askAndSave(index); }); });
    auto* copy = new QPushButton(QStringLiteral("Копировать"), panel);
    copy->setObjectName(QStringLiteral("ButtonCopy%1").arg(index));
    // Copying is not wrapped in guarded, unlike saving and printing.
    connect(copy, &QPushButton::clicked, this, [this, index] { CopyChart(index); });
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(copy);
    layout->addLayout(buttons);
    return panel;
}

QChartView* TFormOverview::buildChart(int index)
{
    const OverviewChart& data = m_charts[index];
    auto* chart = new QChart;
    chart->setTitle(data.title);
    chart->setAnimationOptions(QChart::NoAnimation);
    if (data.pie) {
        QPieSeries* series = pieOf(data);
        connect(series, &QPieSeries::clicked, this,
                [this, index](QPieSlice* slice) { open(index, 0, slice->property("category").toInt()); });
        chart->addSeries(series);
        chart->legend()->setAlignment(Qt::AlignRight);
    } else {
        QBarSeries* series = barsOf(data);
        // The set's position in barSets() is its series index, because barsOf appends the sets in
        // series order.
        connect(series, &QBarSeries::clicked, this, [this, index, series](int category, QBarSet* set) {
            open(index, int(series->barSets().indexOf(set)), category);
        });
        chart->addSeries(series);
        auto* categories = new QBarCategoryAxis;
        categories->append(data.categories);
        chart->addAxis(categories, Qt::AlignBottom);
        series->attachAxis(categories);
        auto* values = new QValueAxis;
        values->setLabelFormat(data.amounts ? QStringLiteral("%.2f") : QStringLiteral("%d"));
        chart->addAxis(values, Qt::AlignLeft);
        series->attachAxis(values);
        // An axis over no value at all would have no range.
        double highest = 1;
        for (const OverviewValue& value : data.values)
            highest = std::max(highest, value.value);
        values->setRange(0, highest);
        values->applyNiceNumbers();
        // The legend appears only when there is more than one series.
        chart->legend()->setVisible(data.series.size() > 1);
    }
    auto* view = new QChartView(chart, this);
    view->setObjectName(QStringLiteral("Chart%1").arg(index));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(400, 260);
    // The constructor builds the charts from index 0 upward, so m_views[i] holds the view of
    // m_charts[i].
    m_views << view;
    return view;
}

void TFormOverview::open(int chart, int series, int category) const
{
    // With no opener, clicks do nothing. Otherwise the first value matching series and category is
    // used, and a value whose condition text is empty opens nothing.
    if (!m_opener)
        return;
    for (const OverviewValue& value : m_charts[chart].values) {
        if (value.series == series && value.category == category && !value.appeals.text.isEmpty()) {
            m_opener(value.appeals, m_request.filter);
            return;
        }
    }
}

void TFormOverview::SaveChart(int chart, const QString& path) const
{
    QChartView* view = m_views[chart];
    // The picture is drawn to the temporary path, and commit() runs only after a successful write;
    // on failure Error is thrown before commit.
    ResultFile result(path, FileAccess::Private);
    bool written = false;
    // The suffix is compared without regard to case, so "a.SVG" gives an SVG; any other suffix, or
    // none, gives a PNG.
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setFileName(result.temporaryPath());
        svg.setSize(view->size());
        // The view box matches the widget's rectangle, so the SVG has the on-screen size in
        // pixels.
        svg.setViewBox(view->rect());
        svg.setTitle(m_charts[chart].title);
        QPainter painter;
        written = painter.begin(&svg);
        if (written) {
            view->render(&painter);
            written = painter.end();
        }
    } else {
        written = view->grab().save(result.temporaryPath(), "PNG");
    }
    if (!written)
        throw Error(QStringLiteral("Не удалось записать файл ") + path);
    result.commit();
}

void TFormOverview::CopyChart(int chart) const
{
    QApplication::clipboard()->setPixmap(m_views[chart]->grab());
}

void TFormOverview::Print(QPrinter& printer) const
{
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    const int columns = 2;
    // Rows are rounded up: five views give three rows, and each cell is half the page wide and a
    // third of it high.
    const int rows = int((m_views.size() + columns - 1) / columns);
    const QSize cell(page.width() / columns, page.height() / rows);
    for (int i = 0; i < m_views.size(); ++i) {
        const QRect target(page.left() + (i % columns) * cell.width(),
                           page.top() + (i / columns) * cell.height(), cell.width(), cell.height());
        // An empty source rectangle renders the whole view; KeepAspectRatio fits it into the cell
        // without stretching.
        m_views[i]->render(&painter, target, QRect(), Qt::KeepAspectRatio);
    }
}

void TFormOverview::askAndSave(int chart)
{
    ProgramFileDialog dialog(this, QStringLiteral("Сохранить рисунок"), QString(),
                             QStringLiteral("Рисунок PNG (*.png);;Рисунок SVG (*.svg)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // A cancelled dialog, or one with no selected file, saves nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveChart(chart, dialog.selectedFiles().first());
}

void TFormOverview::askAndPrint()
{
    // The page is landscape at high resolution, and the charts are printed only when the print
    // dialog is accepted.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        Print(printer);
}
