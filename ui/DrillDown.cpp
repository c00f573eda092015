#include "DrillDown.h"

#include "CompanyLink.h"
#include "ModalWindow.h"
#include "SummaryColumns.h"
#include "TableWindow.h"
#include "WindowCommand.h"

#include "CommonFunc.h"
#include "SalesStatements.h"

#include "app/ErrorBox.h"
#include "db/Query.h"
#include "grid/DataGrid.h"
#include "grid/GridModel.h"

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QWidget>

namespace qelvan::ui {

namespace {

QString cellText(const grid::DataGrid& grid, int viewRow, const char* field)
{
    const grid::GridModel& model = *grid.model();
    return model.data(model.index(viewRow, model.columnIndex(QLatin1String(field))), grid::GridModel::ValueRole)
        .toString();
}

} // namespace

QString noLinesToShowMessage()
{
    return QStringLiteral("无记录可供查看明细！");
}

std::vector<grid::ColumnSpec> salesLineColumns(bool storedAmounts)
{
    grid::ColumnSpec when;
    when.kind = grid::ColumnKind::Text;
    when.caption = QStringLiteral("日期时间");
    when.fieldName = storedAmounts ? QStringLiteral("YWRQ00") : QStringLiteral("CKRQ00");
    when.objectName = when.fieldName;
    when.width = 150;
    when.alignment = Qt::AlignLeft | Qt::AlignVCenter;

    std::vector<grid::ColumnSpec> columns{when, summaryColumn(QStringLiteral("SL0000"))};
    if (!storedAmounts) {
        // The view's own price, before tax; shown as the summary shows prices.
        grid::ColumnSpec price = summaryColumn(QStringLiteral("DJIA00"));
        price.caption = QStringLiteral("单价(不含税)");
        columns.push_back(price);
    }
    for (const char* field : {"JE0000", "BHSJE0", "SE0000"})
        columns.push_back(summaryColumn(QLatin1String(field)));
    return columns;
}

DrillDown::DrillDown(QWidget& window, grid::DataGrid& grid, const db::Query& summary,
                     std::function<ShownSummary()> shown)
    : QObject(&window), m_window(window), m_grid(grid), m_summary(summary), m_shown(std::move(shown))
{
    action = addWindowCommand(m_window, *this, QStringLiteral("明细..."), QKeySequence(Qt::CTRL | Qt::Key_D),
                              [this] { showCurrentProduct(); });
    action->setObjectName(QStringLiteral("drillDownAction"));
    m_grid.addContextAction(action);
    connect(m_grid.view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        app::guarded([this, row = index.row()] { showProduct(row); });
    });
}

void DrillDown::showCurrentProduct()
{
    showProduct(m_grid.currentRow());
}

void DrillDown::showProduct(int viewRow)
{
    if (m_summary.isEmpty() || viewRow < 0 || viewRow >= m_grid.model()->rowCount()) {
        MsgInfo(noLinesToShowMessage());
        return;
    }
    const QString product = cellText(m_grid, viewRow, "SPDM00");
    const QString name = cellText(m_grid, viewRow, "SPMC00");
    const ShownSummary shown = m_shown();
    const std::optional<CompanyLink> company = lookUpCompany(shown.company);
    if (!company) {
        MsgInfo(noLinkMessage(shown.company));
        return;
    }
    const QString statement =
        sales::salesLinesStatement(company->code, company->link, shown.start, shown.end, product);

    TableWindow window(m_window, QStringLiteral("商品销售明细"), salesLineColumns(sales::storesAmounts(company->code)));
    window.setObjectName(QStringLiteral("salesLines"));
    OpenQuery(window.rows(), statement);
    window.setHeading(QStringLiteral("公司：%1　　日期：%2　　商品：%3 %4")
                          .arg(shown.company, shown.dateRange(), product, name));
    TableExportNames names;
    names.title = QStringLiteral("商品销售明细 %1 %2").arg(product, name);
    names.company = shown.company;
    names.dateRange = shown.dateRange();
    names.fileLabel = shown.company + QLatin1Char('_') + product;
    names.start = shown.start;
    names.end = shown.end;
    window.setExportNames(std::move(names));
    runModal(window);
}

} // namespace qelvan::ui
