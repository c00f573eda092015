/*
 * Builds the chart window. The grid's rows become ChartProducts; ChartWindow lays out the
 * resulting bars as a horizontal bar series, with product names on a category axis and amounts on
 * a value axis. The series' own labels are hidden; the amounts are separate text items on the
 * chart, which placeAmountLabels moves whenever the plot area changes. Bars are appended bottom
 * up, so m_bars and m_amountLabels run bottom up and amountLabels reverses them. Saving builds a
 * file-dialog request and writes a PNG grab of the view through saveFileAtomically.
 */
#include "SummaryChart.h"

#include "ModalWindow.h"
#include "SummaryColumns.h"

#include "CommonFunc.h"

#include "app/ErrorBox.h"
#include "app/FileDialog.h"
#include "export/ExportError.h"
#include "export/SafeSave.h"
#include "export/TableExport.h"
#include "format/NumberFormat.h"
#include "grid/DataGrid.h"
#include "grid/GridModel.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qelvan::ui {

namespace {

const QColor barColour(98, 151, 168);   // the window's panels
const QColor restColour(170, 170, 170);

QString chartTitle(const ChartBars& chart, const sales::Summary& summary)
{
    // The two-argument arg fills %2 with the shortened name and %3 with the date range.
    return QStringLiteral("%1 种商品的金额(含税)　%2　%3")
        .arg(chart.productCount)
        .arg(shortChartText(summary.name), summary.dateRange());
}

QString axisLabelFormat(double min, double max, int ticks)
{
    // As many decimals as the ticks' step has, so that no two ticks read the
    // same (a range of 0 to 1 in whole numbers gave 0 0 0 1 1 1). The step
    // is 1, 2 or 5 times a power of ten once the range is made nice.
    const double step = ticks > 1 ? (max - min) / (ticks - 1) : max - min;
    int decimals = 0;
    if (step > 0 && step < 1)
        decimals = std::min(int(std::ceil(-std::log10(step) - 1e-9)), 6);
    return QStringLiteral("%'.%1f").arg(decimals);   // grouped by thousands, as amounts are
}

} // namespace

QString noRowsToChartMessage()
{
    return QStringLiteral("无记录可供制图！");
}

std::vector<ChartProduct> chartProducts(const grid::DataGrid& grid)
{
    const grid::GridModel& model = *grid.model();
    const int code = model.columnIndex(QStringLiteral("SPDM00"));
    const int name = model.columnIndex(QStringLiteral("SPMC00"));
    const int amount = model.columnIndex(QStringLiteral("JE0000"));
    std::vector<ChartProduct> products;
    for (int r = 0; r < model.rowCount(); ++r) {
        auto value = [&](int column) { return model.data(model.index(r, column), grid::GridModel::ValueRole); };
        products.push_back({value(code).toString(), value(name).toString(), value(amount).toDouble()});
    }
    return products;
}

ChartWindow::ChartWindow(QWidget& owner, const ChartBars& bars, const sales::Summary& summary)
    : QDialog(&owner), m_summary(summary)
{
    setObjectName(QStringLiteral("summaryChart"));
    setWindowTitle(QStringLiteral("商品销售图表"));
    setFont(owner.font());
    const QFont song = owner.font();
    QFont titleFont = song;
    titleFont.setPixelSize(16);
    titleFont.setBold(true);

    // Horizontal bars read top down, but the first category is drawn at the
    // bottom: the top bar goes in last.
    auto* amounts = new QBarSet(QStringLiteral("金额(含税)"));
    amounts->setColor(barColour);
    amounts->setLabelFont(song);
    amounts->setLabelColor(Qt::black);   // the theme's is white, for labels inside bars
    // A set has one colour; selected bars are the only ones drawn in another,
    // which sets the rests apart from the products.
    amounts->setSelectedColor(restColour);
    QStringList categories = chartCategories(bars.bars);
    // Bars A, B, C (top down) are appended as C, B, A, so category 0 is C at the bottom; the names
    // are reversed to match.
    std::reverse(categories.begin(), categories.end());
    for (auto bar = bars.bars.rbegin(); bar != bars.bars.rend(); ++bar) {
        *amounts << bar->amount;
        if (bar->rest)
            amounts->selectBar(amounts->count() - 1);
    }

    // The series' own labels print a bare number ("1234567.89"); the amounts
    // are written here as the grid writes them and placed at the bar ends.
    auto* series = new QHorizontalBarSeries;
    series->append(amounts);
    series->setLabelsVisible(false);

    chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(chartTitle(bars, summary));
    chart->setTitleFont(titleFont);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* names = new QBarCategoryAxis;
    names->append(categories);
    names->setLabelsFont(song);
    chart->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
    auto* values = new QValueAxis;
    values->setLabelsFont(song);
    values->setTitleText(bars.noShares.isEmpty()
                             ? QStringLiteral("金额(含税)（元）")
                             : QStringLiteral("金额(含税)（元）　　") + bars.noShares);
    values->setTitleFont(song);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
    // Room for the labels at the bar ends; zero always in sight.
    double low = 0, high = 0;
    for (const ChartBar& bar : bars.bars) {
        low = std::min(low, bar.amount);
        high = std::max(high, bar.amount);
    }
    // All amounts zero would give an empty range; 0 to 1 is used instead.
    if (low == 0 && high == 0)
        high = 1;
    // Example: a top amount of 800 gives 1000 before nice numbers, which leaves room for its
    // label.
    values->setRange(low * 1.25, high * 1.25);
    values->applyNiceNumbers();
    // The format is computed after applyNiceNumbers, because that call can change min, max and
    // tickCount.
    values->setLabelFormat(axisLabelFormat(values->min(), values->max(), values->tickCount()));

    const QString amountFormat = summaryColumn(QStringLiteral("JE0000")).displayFormat;
    m_bars = amounts;
    for (int i = 0; i < amounts->count(); ++i) {
        // Each label is parented to the chart; label i belongs to bar i of m_bars, counted bottom
        // up.
        auto* label = new QGraphicsSimpleTextItem(format::formatFloat(amountFormat, amounts->at(i)), chart);
        label->setFont(song);
        m_amountLabels.push_back(label);
    }
    // Positions depend on the laid-out plot area, so labels are placed whenever that area changes.
    connect(chart, &QChart::plotAreaChanged, this, [this] { placeAmountLabels(); });

    view = new QChartView(chart, this);
    view->setObjectName(QStringLiteral("chartView"));
    view->setRenderHint(QPainter::Antialiasing);

    saveButton = new QPushButton(QStringLiteral("保存图片..."), this);
    // Enter goes to 关闭, the default button, rather than to saving.
    saveButton->setAutoDefault(false);
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, [this] { app::guarded([this] { savePicture(); }); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Ctrl+S clicks the button, so the shortcut takes the same guarded path as the button.
    auto* save = new QAction(this);
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, saveButton, &QPushButton::click);
    addAction(save);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    // Below this the names turn to ellipses and the amounts run into each other.
    setMinimumSize(600, 400);
    // At least 760 by 480; otherwise 60 pixels smaller than the owner each way.
    resize(qMax(760, owner.width() - 60), qMax(480, owner.height() - 60));
    placeOver(*this, owner);
}

QStringList ChartWindow::amountLabels() const
{
    QStringList texts;
    // Walking backwards turns the bottom-up order into top down.
    for (auto label = m_amountLabels.rbegin(); label != m_amountLabels.rend(); ++label)
        texts << (*label)->text();
    return texts;
}

void ChartWindow::placeAmountLabels()
{
    // The bar series is the only series added, at index 0.
    QAbstractSeries* series = chart->series().value(0);
    for (size_t i = 0; i < m_amountLabels.size(); ++i) {
        QGraphicsSimpleTextItem* label = m_amountLabels[i];
        const double amount = m_bars->at(int(i));
        // On horizontal bars the value lies on x and the category index on y, so (amount, i) is
        // the end of bar i.
        const QPointF end = chart->mapToPosition(QPointF(amount, double(i)), series);
        const QRectF box = label->boundingRect();
        const double gap = 4;
        // A negative bar ends on the left, so its label sits to the left of that end; labels keep
        // 4 pixels from the bar.
        const double x = amount < 0 ? end.x() - gap - box.width() : end.x() + gap;
        label->setPos(x, end.y() - box.height() / 2);
    }
}

QByteArray ChartWindow::picture() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Grabs the view as it stands, so the PNG has the size and layout shown on screen.
    view->grab().save(&buffer, "PNG");
    return bytes;
}

void ChartWindow::savePicture()
{
    app::FileDialogRequest request;
    request.mode = app::FileDialogMode::Save;
    request.owner = this;
    request.caption = QStringLiteral("保存图片");
    request.proposedName = exporting::proposedFileName(m_summary.name + QStringLiteral("_图表"), m_summary.start,
                                                       m_summary.end, QStringLiteral("png"));
    request.filter = QStringLiteral("PNG 图片 (*.png)");
    const QString path = app::askFileName(request);
    if (path.isEmpty())
        return;
    try {
        exporting::saveFileAtomically(path, picture());
    } catch (const exporting::ExportError& e) {
        app::showError(e.message());
    }
}

void showSummaryChart(const CommandContext& context)
{
    // Without a summary, or with no products, only the message shows and no window opens.
    if (!context.summary || context.summary->productCount() == 0) {
        MsgInfo(noRowsToChartMessage());
        return;
    }
    // The window lives on the stack; runModal returns once it is closed.
    ChartWindow window(context.window, chartBars(chartProducts(context.grid)), *context.summary);
    runModal(window);
}

} // namespace qelvan::ui
