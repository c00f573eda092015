#pragma once
// 图表: a chart of the summary on screen, in a modal window over the
// plug-in's window: the products of the largest amounts including tax as
// bars, returns below zero, the rest summed as 其他, each with its share of
// the whole where shares mean something (ChartBars.h), in the window's Song
// face; the picture can be saved as PNG through the same safe save as the
// exports.

#include "ChartBars.h"
#include "SummaryCommand.h"

#include "SalesSummary.h"

#include <QDialog>

#include <vector>

class QChart;
class QBarSet;
class QChartView;
class QGraphicsSimpleTextItem;
class QPushButton;

namespace qelvan::grid {
class DataGrid;
}

namespace qelvan::ui {

/// The chart over the plug-in's window.
class ChartWindow : public QDialog {
    Q_OBJECT
public:
    ChartWindow(QWidget& owner, const ChartBars& bars, const sales::Summary& summary);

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

    sales::Summary m_summary;
    QBarSet* m_bars = nullptr;                              // bottom up; owned by the chart
    std::vector<QGraphicsSimpleTextItem*> m_amountLabels;   // one per bar; owned by the chart
};

/// The chart of the context's rows over its window; without rows it only
/// says so.
void showSummaryChart(const CommandContext& context);

/// The shown rows as the chart takes them: codes, names and amounts
/// including tax, in the grid's order.
std::vector<ChartProduct> chartProducts(const grid::DataGrid& grid);

/// "无记录可供制图！"
QString noRowsToChartMessage();

} // namespace qelvan::ui
