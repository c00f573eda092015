/*
 * Copies an open query's records into a ResultSet, rounds the three amount columns to the cent,
 * and, when those cents miss the summary row by no more than rounding can explain, adds a closing
 * 尾差 line that holds the differences. The helpers map database field types and cells onto the
 * result's column types and cells. amountColumns pairs each amount field with its member of
 * SummaryTotals, so one loop handles all three. The closing row starts with an empty cell per
 * column; it gets a difference in each amount column found and a caption in a date column, or in
 * the first column when neither date field exists.
 */
#include "RoundingLine.h"

#include "db/Query.h"
#include "format/CompensatedSum.h"
#include "format/NumberFormat.h"

#include <cmath>

namespace qelvan::ui {

namespace {

// The member pointer lets the loop read `row.*total` for the field it is rounding.
struct AmountColumn {
    const char* field;
    double sales::SummaryTotals::*total;
};

const AmountColumn amountColumns[] = {
    {"JE0000", &sales::SummaryTotals::amount},
    {"SE0000", &sales::SummaryTotals::tax},
    {"BHSJE0", &sales::SummaryTotals::net},
};

// Rounded on the decimal digits, as the grid's cells and footers round what
// they show (2.675 shows as 2.68): a line holds exactly what it shows.
double toCent(double value)
{
    return format::formatPlain(u"0.00", value).toDouble();
}

ColumnType columnTypeOf(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Float: return ColumnType::Float;
    case db::FieldType::Integer: return ColumnType::Integer;
    case db::FieldType::String: break;
    }
    // String, and any type value not listed above, falls to Text.
    return ColumnType::Text;
}

Cell cellOf(const db::CellRef& cell)
{
    if (const double* d = std::get_if<double>(&cell))
        return *d;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&cell))
        return *i;
    // The view does not own its characters, so the text is copied out as UTF-8.
    if (const QStringView* text = std::get_if<QStringView>(&cell))
        return text->toUtf8().toStdString();
    // Any other alternative yields a default-constructed Cell.
    return {};
}

} // namespace

QString roundingLineCaption()
{
    return QStringLiteral("尾差");
}

ResultSet linesAddingUpToTheRow(const db::Query& lines, const sales::SummaryTotals& row)
{
    ResultSet result;
    for (int f = 0; f < lines.fieldCount(); ++f)
        result.columns.push_back({lines.fieldName(f).toStdString(), columnTypeOf(lines.fieldType(f))});
    const int count = lines.recordCount();
    // The extra slot is for the possible closing line.
    result.rows.reserve(size_t(count) + 1);
    for (int r = 0; r < count; ++r) {
        std::vector<Cell> cells;
        cells.reserve(result.columns.size());
        for (int f = 0; f < lines.fieldCount(); ++f)
            cells.push_back(cellOf(lines.cell(r, f)));
        result.rows.push_back(std::move(cells));
    }

    std::vector<Cell> closing(result.columns.size());
    bool differs = false;
    // ANDed over the columns, so one column off by more than rounding suppresses the line for
    // every column.
    bool rounding = true;
    for (const AmountColumn& column : amountColumns) {
        const int field = lines.fieldIndex(QLatin1String(column.field));
        // A missing amount field leaves its closing cell empty and plays no part in `differs` or
        // `rounding`.
        if (field < 0)
            continue;
        // Forced to Float because integer cells are turned into doubles below.
        result.columns[size_t(field)].type = ColumnType::Float;
        format::CompensatedSum shown;
        for (std::vector<Cell>& cells : result.rows) {
            Cell& cell = cells[size_t(field)];
            if (const double* value = std::get_if<double>(&cell))
                cell = toCent(*value);
            else if (const std::int64_t* whole = std::get_if<std::int64_t>(&cell))
                cell = double(*whole);
            else
                continue;
            shown.add(std::get<double>(cell));
        }
        // Example: the row holds 10.004, which rounds to 10.00, and three lines each show 3.33,
        // summing to 9.99. The difference is 0.01. The outer toCent clears the binary noise of the
        // subtraction (10 − 9.99 is not exactly 0.01).
        const double difference = toCent(toCent(row.*column.total) - shown.value());
        // Rounding moves each line by half a cent at most; more than that,
        // and the lines are not those the row added up.
        rounding = rounding && std::fabs(difference) <= 0.005 * (count + 1);
        closing[size_t(field)] = difference;
        differs = differs || difference != 0;
    }
    if (!rounding || !differs)
        return result;

    int captionField = -1;
    // YWRQ00 is preferred; the `if` stops CKRQ00 from replacing a date already found.
    for (const char* date : {"YWRQ00", "CKRQ00"})
        if (captionField < 0)
            captionField = lines.fieldIndex(QLatin1String(date));
    if (captionField < 0)
        captionField = 0;
    closing[size_t(captionField)] = roundingLineCaption().toStdString();
    // That column now holds a string in the closing row, so it is marked Text.
    result.columns[size_t(captionField)].type = ColumnType::Text;
    result.rows.push_back(std::move(closing));
    return result;
}

} // namespace qelvan::ui
