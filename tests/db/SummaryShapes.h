#pragma once
// Sales lines that tell the summary's two shapes apart if anything does: the
// window's statement (lines joined to their names, then grouped) and the
// grouped one (lines grouped by product where they are, then joined and
// grouped again). Products listed twice under one name, under two names,
// not at all, with a NULL name; lines with NULL codes, amounts, prices and
// dates; returns, a product whose sales and returns cancel out, other clerks
// and companies, the ends of the days. The same rows go into the embedded
// engine and into PostgreSQL.

#include <qelvan/session.h>

#include <QDate>
#include <QString>
#include <QStringList>

#include <cmath>
#include <variant>

namespace qelvan::test::shapes {

/// GSTJYGL1's rows (SPDM00, SPMC00).
inline const char* productRows()
{
    return "('P001', '甲品'), ('P002', '乙品'), ('P002', '乙品'), ('P003', '丙品'), ('P003', '丙品（新）'), "
           "('P005', NULL), (NULL, '无代码'), ('P006', '丁品'), ('P007', '戊品')";
}

/// XSVXSFP0's rows (SPDM00, SL0000, JE0000, SE0000, GSDW00, YWRY00, YWRQ00).
inline const char* amountRows()
{
    return "('P001', 2, 234.56, 34.08, '135021020000', '1000', '2004-05-12 09:30:00'), "
           "('P001', 3, 351.84, 51.12, '135021020000', '1000', '2004-05-12 00:00:00'), "
           "('P001', 1, 117.28, 17.04, '135021020000', '1000', '2004-05-13 00:00:00'), "
           "('P001', 5, 585.01, 85.03, '135021020000', '1000', '2004-05-11 23:59:59'), "
           "('P001', 4, 468.00, 68.00, '135021020000', '2000', '2004-05-12 10:00:00'), "
           "('P001', 9, 900.00, 90.00, '135021000000', '1000', '2004-05-12 10:00:00'), "
           "('P001', 1, 1.00, 0.15, '135021020000', '1000', NULL), "
           "('P002', 10, 1000.10, 145.31, '135021020000', '1000', '2004-05-12 18:00:00'), "
           "('P002', -2, -200.02, -29.06, '135021020000', '1000', '2004-05-12 19:00:00'), "
           "('P003', 1, 50.50, 7.34, '135021020000', '1000', '2004-05-12 08:00:00'), "
           "('P003', 4, 202.00, 29.35, '135021020000', '1000', '2004-05-12 23:59:59'), "
           "('P004', 7, 700.00, 100.00, '135021020000', '1000', '2004-05-12 12:00:00'), "
           "('P005', 3, 30.30, 4.40, '135021020000', '1000', '2004-05-12 12:00:00'), "
           "('P006', 1, 50.00, 5.00, '135021020000', '1000', '2004-05-12 12:00:00'), "
           "('P006', -1, -50.00, -5.00, '135021020000', '1000', '2004-05-12 13:00:00'), "
           "('P007', 2, NULL, NULL, '135021020000', '1000', '2004-05-12 12:00:00'), "
           "('P007', 1, 10.00, NULL, '135021020000', '1000', '2004-05-12 14:00:00'), "
           "(NULL, 1, 10.00, 1.00, '135021020000', '1000', '2004-05-12 12:00:00')";
}

/// XSVGJFP0's rows (SPDM00, SL0000, DJIA00, GSDW00, YWRY00, CKRQ00).
inline const char* priceRows()
{
    return "('P001', 2, 100.50, '135021030000', '1000', '2004-05-12 11:00:00'), "
           "('P001', 3, 200.25, '135021030000', '1000', '2004-05-12 00:00:00'), "
           "('P001', 1, 50.00, '135021030000', '1000', '2004-05-13 00:00:00'), "
           "('P002', 4, 25.10, '135021030000', '1000', '2004-05-12 23:59:59'), "
           "('P002', -1, 25.10, '135021030000', '1000', '2004-05-12 09:00:00'), "
           "('P002', 4, 25.00, '135021030000', '9999', '2004-05-12 09:00:00'), "
           "('P003', 1, NULL, '135021030000', '1000', '2004-05-12 09:00:00'), "
           "('P003', 2, 33.30, '135021030000', '1000', '2004-05-12 10:00:00'), "
           "('P004', 5, 1.00, '135021030000', '1000', '2004-05-12 10:00:00'), "
           "('P005', 1, 9.99, '135021030000', '1000', '2004-05-11 10:00:00'), "
           "('P006', 2, 12.00, '135021030000', '1000', '2004-05-12 10:00:00'), "
           "('P006', -2, 12.00, '135021030000', '1000', '2004-05-12 11:00:00')";
}

struct Case {
    const char* code;   ///< the stored-amount company or the unit-price company
    QDate start;
    QDate end;
};

/// A day, three days and a range without sales, for both views.
inline const Case kCases[] = {
    {"135021020000", {2004, 5, 12}, {2004, 5, 12}}, {"135021020000", {2004, 5, 11}, {2004, 5, 13}},
    {"135021020000", {2003, 1, 1}, {2003, 12, 31}}, {"135021030000", {2004, 5, 12}, {2004, 5, 12}},
    {"135021030000", {2004, 5, 11}, {2004, 5, 13}}, {"135021030000", {2003, 1, 1}, {2003, 12, 31}},
};

/// The stored-amount company's summary of 2004-05-12, as the window's
/// statement makes it of the names: a product listed twice counts twice,
/// one with two names shows twice, one without a name row is left out, a
/// NULL name is an empty one, sales and returns that cancel out have no
/// average price, a NULL tax leaves the tax and the net amount empty.
inline QStringList oneDayOfStoredAmounts()
{
    return {
        "P001|甲品|5.00|586.40|85.20|117.28|501.20",
        "P002|乙品|16.00|1600.16|232.50|100.01|1367.66",
        "P003|丙品|5.00|252.50|36.69|50.50|215.81",
        "P003|丙品（新）|5.00|252.50|36.69|50.50|215.81",
        "P005||3.00|30.30|4.40|10.10|25.90",
        "P006|丁品|0.00|0.00|0.00||0.00",
        "P007|戊品|3.00|10.00||3.33|",
    };
}

/// Each row of a summary as "SPDM00|SPMC00|SL0000|JE0000|SE0000|DJIA00|BHSJE0",
/// numbers to the cent (NULL empty), sorted: the database chooses the order.
inline QStringList rowsToTheCent(const ResultSet& result)
{
    QStringList rows;
    for (const std::vector<Cell>& row : result.rows) {
        QStringList cells;
        for (const char* name : {"SPDM00", "SPMC00", "SL0000", "JE0000", "SE0000", "DJIA00", "BHSJE0"}) {
            const int column = result.columnIndex(name);
            const Cell& cell = column < 0 ? Cell() : row[size_t(column)];
            if (const auto* text = std::get_if<std::string>(&cell))
                cells << QString::fromStdString(*text);
            else if (const auto* number = std::get_if<double>(&cell))
                cells << QString::number(std::abs(*number) < 0.005 ? 0.0 : *number, 'f', 2);   // no "-0.00"
            else if (const auto* integer = std::get_if<std::int64_t>(&cell))
                cells << QString::number(double(*integer), 'f', 2);
            else
                cells << QString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

} // namespace qelvan::test::shapes
