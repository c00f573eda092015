/*
 * Turns each declared summary field into a grid ColumnSpec, in the order summaryFields gives them,
 * and maps the field kind onto the grid's column kind. summaryColumn rebuilds that whole list and
 * picks one spec by field name.
 */
#include "SummaryColumns.h"

#include "SummaryFields.h"

namespace qelvan::ui {

std::vector<grid::ColumnSpec> summaryColumns()
{
    std::vector<grid::ColumnSpec> columns;
    for (const sales::SummaryField& field : sales::summaryFields()) {
        grid::ColumnSpec spec;
        // Prefixed object name for the summary grid; summaryColumn swaps it for the bare field
        // name.
        spec.objectName = QStringLiteral("dbg_xstgjfp2") + field.name();
        switch (field.kind) {
        case sales::FieldKind::Text: spec.kind = grid::ColumnKind::Text; break;
        case sales::FieldKind::Number: spec.kind = grid::ColumnKind::Plain; break;
        case sales::FieldKind::Currency: spec.kind = grid::ColumnKind::Currency; break;
        }
        spec.caption = QString::fromUtf8(field.caption);
        spec.fieldName = field.name();
        spec.width = field.width;
        spec.alignment = (field.alignLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        // An empty format on a currency column means the locale's currency pattern.
        spec.displayFormat = QString::fromUtf8(field.displayFormat);
        spec.summary = field.summed() ? grid::Summary::Sum : grid::Summary::None;
        // Fields that are not summed get no footer sum and a fixed two-decimal footer format.
        spec.footerFormat = QString::fromUtf8(field.summed() ? field.footerFormat : "0.00;-0.00");
        columns.push_back(std::move(spec));
    }
    return columns;
}

grid::ColumnSpec summaryColumn(const QString& field)
{
    // Taken by value, so renaming objectName changes only the copy returned; with no match, a
    // default spec is returned.
    for (grid::ColumnSpec spec : summaryColumns()) {
        if (spec.fieldName == field) {
            spec.objectName = spec.fieldName;
            return spec;
        }
    }
    return {};
}

} // namespace qelvan::ui
