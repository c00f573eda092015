#pragma once
// 图表: a chart of the shown summary. Ctrl+T or the grid's context menu open
// a modal window over the plug-in's window with the ten products of the
// largest amounts including tax as bars, the rest summed as 其他, each with
// its share of the whole, in the window's Song face; the picture can be
// saved as PNG through the same safe save as the exports.

#include "ChartBars.h"
#include "ShownSummary.h"

#include <QDialog>
#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QChart;
class QBarSet;
class QChartView;
class QGraphicsSimpleTextItem;
class QPushButton;

namespace qelvan::db {
class Query;
}
namespace qelvan::grid {
class DataGrid;
}

namespace qelvan::ui {

/// The chart over the plug-in's window.
class ChartWindow : public QDialog {
    Q_OBJECT
public:
    ChartWindow(QWidget& owner, const std::vector<ChartBar>& bars, const ShownSummary& shown);

    /// Asks for a file name (through the file-dialog seam) and saves the
    /// chart there as PNG, all at once; failures show in the error box.
    void savePicture();
    /// The chart as the window shows it, as PNG.
    QByteArray picture() const;
    /// The amounts at the bar ends, top down, as the grid shows amounts.
    QStringList amountLabels() const;

    QChart* chart;
    QChartView* view;
    QPushButton* saveButton;
    QPushButton* closeButton;

private:
    void placeAmountLabels();

    ShownSummary m_shown;
    QBarSet* m_bars = nullptr;                              // bottom up; owned by the chart
    std::vector<QGraphicsSimpleTextItem*> m_amountLabels;   // one per bar; owned by the chart
};

class SummaryChart : public QObject {
    Q_OBJECT
public:
    /// `window` owns the command and carries its shortcut, also offered in
    /// `grid`'s menu; the chart is of the rows `grid` shows of `summary`.
    SummaryChart(QWidget& window, grid::DataGrid& grid, const db::Query& summary,
                 std::function<ShownSummary()> shown);

    /// Without rows it only says so.
    void showChart();

    QAction* action;   ///< 图表, Ctrl+T

private:
    QWidget& m_window;
    grid::DataGrid& m_grid;
    const db::Query& m_summary;
    std::function<ShownSummary()> m_shown;
};

/// The shown rows as the chart takes them: names (codes where a name is
/// empty) and amounts including tax, in the grid's order.
std::vector<ChartProduct> chartProducts(const grid::DataGrid& grid);

/// "无记录可供制图！"
QString noRowsToChartMessage();

} // namespace qelvan::ui
