#pragma once
// 与上年同期比较: the summary on screen beside the same days a year earlier.
// The summary's rows, and a summary of the same companies for those days
// moved back one year (29 February to 28 February), show per product both
// quantities and amounts, the changes and the changes in percent, with
// totals, in a modal window over the plug-in's window.

#include "SummaryCommand.h"

#include "grid/GridColumn.h"

#include <vector>

namespace qelvan::ui {

/// Opens the comparison for the context's summary; before any summary it
/// only asks for one. A summary without rows compares (last year may have
/// had sales); where neither period has a row it only says so.
void compareWithLastYear(const CommandContext& context);

/// The comparison grid's columns, codes and names as the summary grid has them.
std::vector<grid::ColumnSpec> comparisonColumns();

/// "请先查询！"
QString queryFirstMessage();

/// "无记录可供比较！"
QString noRowsToCompareMessage();

} // namespace qelvan::ui
