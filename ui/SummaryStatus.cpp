/*
 * Builds the status bar's text and tooltip for the summary on screen from its name, dates, product
 * count, left-out companies and the companies it holds.
 */
#include "SummaryStatus.h"

#include "SalesSummary.h"

#include "format/DateFormat.h"

#include <QStringList>

namespace qelvan::ui {

QString summaryStatusText(const sales::Summary& summary, bool stale)
{
    using format::formatShortDate;
    QString text = QStringLiteral("%1  %2 至 %3  %4 种商品")
                       .arg(summary.name, formatShortDate(summary.start), formatShortDate(summary.end))
                       .arg(summary.productCount());
    // Only a summary that left companies out lists them, each by its shown name, joined with 、,
    // before any stale note.
    if (!summary.leftOut.empty()) {
        QStringList names;
        for (const sales::Company& company : summary.leftOut)
            names << company.shownName();
        text += QStringLiteral("  未包括（没有数据库链接）：") + names.join(QStringLiteral("、"));
    }
    if (stale)
        text += QStringLiteral("（不是当前所选的公司或日期，按“查询”更新）");
    return text;
}

QString summaryStatusTip(const sales::Summary& summary, const QString& help)
{
    if (summary.companies.size() < 2)
        return QString();
    return QStringLiteral("包括：") + summary.companyNames() + QStringLiteral("\n\n") + help;
}

} // namespace qelvan::ui
