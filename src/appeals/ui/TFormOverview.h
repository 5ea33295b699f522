#pragma once

#include "appeals/ComplOverview.h"

#include <QWidget>

#include <functional>

class QChartView;
class QPrinter;

// "Обзор за период": the charts of ComplOverview side by side. A click on a bar or a slice hands
// the appeals it counts to the opener (the appeals register); each chart is saved as a picture
// (PNG or SVG by the name's ending) or copied to the clipboard; the whole window prints on one page.
class TFormOverview : public QWidget
{
    Q_OBJECT

public:
    using AppealsOpener = std::function<void(const SqlCondition& appeals, const TerrLpuFilter& filter)>;

    TFormOverview(const ComplReportRequest& request, const QList<OverviewChart>& charts, AppealsOpener opener,
                  QWidget* parent = nullptr);

    QList<QChartView*> ChartViews() const { return m_views; }
    const QList<OverviewChart>& Charts() const { return m_charts; }

    // The chart as a PNG or an SVG file by the path's ending; raises Error when it cannot be written.
    void SaveChart(int chart, const QString& path) const;
    void CopyChart(int chart) const;
    // Every chart on one page of the printer.
    void Print(QPrinter& printer) const;

private:
    QChartView* buildChart(int index);
    QWidget* buildChartPanel(int index);
    void open(int chart, int series, int category) const;
    void askAndSave(int chart);
    void askAndPrint();
    void guarded(const std::function<void()>& action);

    ComplReportRequest m_request;
    QList<OverviewChart> m_charts;
    AppealsOpener m_opener;
    QList<QChartView*> m_views;
};
