/*
 * Tests the pure helpers behind the export: converting grid display patterns to workbook
 * number-format codes, estimating how wide a formatted number shows, cleaning sheet names, naming
 * columns, measuring display width and proposing file names. Each test is table-driven: a case
 * array pairs an input with its expected output, and the loop wraps every check in SCOPED_TRACE so
 * a failure names the input that broke. No files, application or shared state are involved; the
 * functions are called directly.
 */
#include "export/ExcelFormat.h"
#include "export/TableExport.h"

#include <gtest/gtest.h>

using namespace qelvan::exporting;

namespace {

// A pair of UTF-16 literals so full-width characters such as ￥ stay exact; the sheet-name test
// reuses it, with pattern as the company and code as the expected name.
struct PatternCase {
    const char16_t* pattern;
    const char16_t* code;
};

TEST(ExcelNumberFormat, ConvertsDisplayPatterns)
{
    // An empty expected code stands for General, as ";;" and the three unusable patterns show; for
    // example "0.00;" fills its empty negative section with "-" and the positive section, giving
    // "0.00;-0.00".
    const PatternCase cases[] = {
        // The grid's own formats.
        {u"￥,0.000000;-￥,0.000000", u"￥#,##0.000000;-￥#,##0.000000"},
        {u"￥,0.00;-￥,0.00", u"￥#,##0.00;-￥#,##0.00"},
        {u",0.00;-,0.00", u"#,##0.00;-#,##0.00"},
        {u" 0.00", u" 0.00"},
        {u"0.00;-0.00", u"0.00;-0.00"},
        // Grouping wherever the comma stood; a trailing comma must not scale.
        {u"0.00,", u"#,##0.00"},
        {u"#,##0", u"#,##0"},
        {u"0,000.00", u"0,000.00"},
        {u",00", u"#,#00"},
        {u",.00", u".00"},
        // Empty sections show what the grid shows.
        {u"0.00;", u"0.00;-0.00"},
        {u"0.00;;'零'", u"0.00;-0.00;\"零\""},
        {u"0.0;(0.0);", u"0.0;(0.0);0.0"},
        // An empty positive section is the general form.
        {u";0", u"General;0"},
        {u";;", u""},
        {u"; ,A", u"General; \"A\""},
        // As many decimals as the number has: the general form with its
        // sign, as a workbook keeps the point of "0.##" under whole numbers.
        {u"+0.##########;-0.##########;0", u"+General;-General;0"},
        {u"0.##########' kg'", u"General \"kg\""},
        {u"0.##", u"0.##"},
        // Literal text stays literal, including characters that are codes
        // in a workbook.
        {u"0%", u"0\"%\""},
        {u"0.0E+0", u"0.0\"E\"+0"},
        {u"0 \"kg\"", u"0 \"kg\""},
        {u"'a\"b'0", u"\"a\"\\\"\"b\"0"},
        {u"0.0.0", u"0.0\".\"0"},
        // Unusable: General.
        {u"", u""},
        {u"0.00 'open", u""},
        {u"0;0;0;0", u""},
    };
    // SCOPED_TRACE takes a std::string, so the pattern is converted to get a readable trace for
    // each case.
    for (const PatternCase& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        SCOPED_TRACE(pattern.toStdString());
        EXPECT_EQ(excelNumberFormat(pattern).code, QString::fromUtf16(c.code));
    }
}

TEST(ExcelNumberFormat, EstimatesShownWidth)
{
    // The price pattern on -1234.5 shows "-￥1,234.500000", 14 characters; the + 1 counts the
    // second column of the wide ￥.
    const ExcelNumberFormat price = excelNumberFormat(u"￥,0.000000;-￥,0.000000");
    EXPECT_EQ(estimatedWidth(price, -1234.5), int(QStringLiteral("-￥1,234.500000").size()) + 1);  // ￥ is wide
    // 999.999 rounds to "1000.00" under " 0.00", so the estimate counts the digit that rounding
    // adds: 8 columns with the leading space.
    EXPECT_EQ(estimatedWidth(excelNumberFormat(u" 0.00"), 999.999), int(QStringLiteral(" 1000.00").size()));
    // An empty pattern gives General, which shows 12.5 as "12.5": 4 columns.
    EXPECT_EQ(estimatedWidth(excelNumberFormat(u""), 12.5), 4);
}

TEST(ExcelSheetName, FollowsSheetNameRules)
{
    const PatternCase cases[] = {
        {u"中烟公司", u"中烟公司"},
        {u"A/B:[公司]*?\\", u"A_B__公司____"},
        {u"'引号'", u"引号"},
        {u"a\tb", u"ab"},
        {u"", u"Sheet1"},
        {u"''", u"Sheet1"},
        {u"history", u"history_"},
        {u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三", u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"},
        // 30 letters and a character outside the basic plane: no half pair.
        {u"abcdefghijklmnopqrstuvwxyzabcd\U00020000", u"abcdefghijklmnopqrstuvwxyzabcd"},
    };
    for (const PatternCase& c : cases) {
        const QString company = QString::fromUtf16(c.pattern);
        SCOPED_TRACE(company.toStdString());
        EXPECT_EQ(excelSheetName(company), QString::fromUtf16(c.code));
    }
}

TEST(ExcelColumns, NamesAndWidths)
{
    // Bijective base 26: 25 is Z, 26 is AA, and 701 (26 + 26 × 26 - 1) is the last two-letter
    // name, ZZ.
    EXPECT_EQ(excelColumnName(0), "A");
    EXPECT_EQ(excelColumnName(25), "Z");
    EXPECT_EQ(excelColumnName(26), "AA");
    EXPECT_EQ(excelColumnName(701), "ZZ");
    EXPECT_EQ(excelColumnName(702), "AAA");

    // Wide characters count two: five wide characters make 10, five wide plus two ASCII
    // parentheses make 12, and ￥ plus "12.5" makes 6.
    EXPECT_EQ(displayWidth(u"数量（条）"), 10);
    EXPECT_EQ(displayWidth(u"金额(不含税)"), 12);
    EXPECT_EQ(displayWidth(u"￥12.5"), 6);
    // U+20000 is one surrogate pair counted as a single wide character (2) plus x (1).
    EXPECT_EQ(displayWidth(u"\U00020000x"), 3);
}

struct FileNameCase {
    const char16_t* company;
    QDate start;
    QDate end;
    const char* extension;
    const char16_t* expected;
};

TEST(ProposedFileName, IsSafeForFileSystems)
{
    const QDate start(2004, 5, 12);
    const QDate end(2004, 5, 13);
    // File-system characters are removed, surrounding spaces and dots are trimmed, control
    // characters vanish, an empty company drops its underscore, an invalid end date is left out,
    // and a leading dot on the extension is not doubled.
    const FileNameCase cases[] = {
        {u"中烟公司", start, end, "xlsx", u"中烟公司_2004-05-12_2004-05-13.xlsx"},
        {u"A/B\\C:D*E?F\"G<H>I|J", start, end, ".csv", u"ABCDEFGHIJ_2004-05-12_2004-05-13.csv"},
        {u" ..隐藏. ", start, end, "csv", u"隐藏_2004-05-12_2004-05-13.csv"},
        {u"a\tb\nc", start, start, "csv", u"abc_2004-05-12_2004-05-12.csv"},
        {u"", start, end, "xlsx", u"2004-05-12_2004-05-13.xlsx"},
        {u"/..", start, QDate(), "xlsx", u"2004-05-12.xlsx"},
    };
    for (const FileNameCase& c : cases) {
        const QString company = QString::fromUtf16(c.company);
        SCOPED_TRACE(company.toStdString());
        EXPECT_EQ(proposedFileName(company, c.start, c.end, QString::fromLatin1(c.extension)),
                  QString::fromUtf16(c.expected));
    }
}

} // namespace
