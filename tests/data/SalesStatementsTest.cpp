/*
 * Pins the exact SQL text that the sales statement builders return. Every quoted value has its
 * single quotes doubled. Link names go into the text unquoted after "@", so a name that is not a
 * plain identifier throws LinkNameError. A company's code picks one of two views: stored amounts
 * (XSVXSFP0, dated by YWRQ00) or amounts derived from quantity and price (XSVGJFP0, dated by
 * CKRQ00). For several companies, each link and view is read once as product totals, and those
 * totals are summed again in a way that depends on the dialect.
 */
#include "SalesStatements.h"

#include <gtest/gtest.h>

using namespace qelvan::sales;

namespace {

// Each case traces one code through the quoting. "A'1" becomes 'A''1'. "'' OR ''='" has each of
// its five quotes doubled inside one wrapping pair, so it stays a single literal. An empty code
// gives ''.
TEST(SalesStatements, QuotesAreDoubledInsideQuotedValues)
{
    struct Case {
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"135021000000", "SELECT GSJC00,GSDM00,DBLINK FROM XTTGSSZ0 WHERE GSDM00='135021000000'"},
        {"A'1", "SELECT GSJC00,GSDM00,DBLINK FROM XTTGSSZ0 WHERE GSDM00='A''1'"},
        {"'' OR ''='", "SELECT GSJC00,GSDM00,DBLINK FROM XTTGSSZ0 WHERE GSDM00=''''' OR ''''='''"},
        {"", "SELECT GSJC00,GSDM00,DBLINK FROM XTTGSSZ0 WHERE GSDM00=''"},
    };
    // SCOPED_TRACE labels any failing comparison with its code, so each case can be told apart in
    // the output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ownCompanyListStatement(QString::fromUtf8(c.code)), QString::fromUtf8(c.expected));
    }
    // The head office probe puts the quoted code inside its subquery, and the same doubling
    // applies there.
    EXPECT_EQ(headOfficeProbeStatement(QStringLiteral("A1")),
              QStringLiteral("SELECT SJZBDM FROM XTTGSSZ0 WHERE SJZBDM IN (SELECT ZBDM00 FROM XTTGSSZ0 WHERE "
                             "GSDM00='A1')"));
    // A code in UTF-8 text keeps its characters unchanged; only the quote is doubled.
    EXPECT_EQ(listedCompaniesStatement(QStringLiteral("王'记")),
              QStringLiteral("SELECT GSJC00,GSDM00,DBLINK FROM XTTGSSZ0 WHERE SJZBDM IN (SELECT ZBDM00 FROM "
                             "XTTGSSZ0 WHERE GSDM00='王''记')"));
}

// The accepted names show the allowed characters: letters, digits, "_", "$", "#" and ".". The
// rejected ones show what breaks the rule: an empty name, a space, ";", a quote, "--", non-ASCII
// letters and "@".
TEST(SalesStatements, LinkNamesMustBePlainIdentifiers)
{
    struct Case {
        const char* link;
        bool plain;
    };
    const Case cases[] = {
        {"LNK1", true},        {"lnk_2$#", true},      {"SALES.EXAMPLE.COM", true}, {"", false},
        {"LNK1 A", false},     {"LNK1;DROP", false},   {"LNK'1", false},            {"LNK1--", false},
        {"链接", false},       {"LNK1@X", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(isPlainIdentifier(QString::fromUtf8(c.link)), c.plain);
    }
    // A bad link makes the builder throw rather than return any text.
    EXPECT_THROW(summaryStatement(QStringLiteral("135021000000"), QStringLiteral("LNK1 A,X"), QDate(2004, 5, 12),
                                  QDate(2004, 5, 12)),
                 LinkNameError);
}

// EXPECT_EQ compares the whole text, so even the two spaces after FROM must stay. DJIA00 divides
// by NULLIF(quantity total, 0), so a zero quantity gives NULL. BHSJE0 is the amount total minus
// the tax total.
TEST(SalesStatements, StoredAmountCompaniesReadTheAmountView)
{
    // The expected text is split where the link, code and dates enter it. TRUNC on both bounds
    // makes the range inclusive, so 2004-05-12 to 2004-05-12 selects that one day.
    const QString expected = QStringLiteral(
        "SELECT A.SPDM00,SUM(SL0000) SL0000,SUM(JE0000) JE0000,SUM(SE0000) SE0000, "
        "SUM(JE0000)/NULLIF(SUM(SL0000),0) DJIA00,SUM(JE0000)-SUM(SE0000) BHSJE0,B.SPMC00 FROM  NEW.XSVXSFP0@"
        "LNK1"
        " A,GSTJYGL1 B"
        " WHERE A.SPDM00=B.SPDM00"
        " AND A.GSDW00='"
        "135021020000"
        "' AND A.YWRY00='1000'"
        " AND TRUNC(A.YWRQ00)>=TO_DATE('"
        "2004-05-12"
        "','YYYY-MM-DD')"
        " AND TRUNC(A.YWRQ00)<=TO_DATE('"
        "2004-05-12"
        "','YYYY-MM-DD')"
        " GROUP BY A.SPDM00,B.SPMC00");
    EXPECT_EQ(summaryStatement(QStringLiteral("135021020000"), QStringLiteral("LNK1"), QDate(2004, 5, 12),
                               QDate(2004, 5, 12)),
              expected);
    // These three codes are the ones shown reading the stored-amount view.
    for (const char* code : {"135021000000", "135021020000", "135021230000"})
        EXPECT_TRUE(storesAmounts(QLatin1String(code))) << code;
}

// The price view derives each line's amount as SL0000*DJIA00*1.17 and its tax as
// SL0000*DJIA00*0.17. For example, 2 units at 100 give an amount of 234, a tax of 34 and a net of
// 200.
TEST(SalesStatements, OtherCompaniesReadThePriceView)
{
    const QString expected = QStringLiteral(
        "SELECT A.SPDM00,SUM(SL0000) SL0000,SUM(SL0000*DJIA00*1.17) JE0000,SUM(SL0000*DJIA00*0.17) SE0000, "
        "SUM(SL0000*DJIA00*1.17)/NULLIF(SUM(SL0000),0) DJIA00,SUM(SL0000*DJIA00*1.17)-SUM(SL0000*DJIA00*0.17) "
        "BHSJE0,B.SPMC00 FROM  NEW.XSVGJFP0@"
        "LNK2"
        " A,GSTJYGL1 B"
        " WHERE A.SPDM00=B.SPDM00"
        " AND A.GSDW00='"
        "135021000001"
        "' AND A.YWRY00='1000'"
        " AND TRUNC(A.CKRQ00)>=TO_DATE('"
        "2003-12-01"
        "','YYYY-MM-DD')"
        " AND TRUNC(A.CKRQ00)<=TO_DATE('"
        "2004-01-31"
        "','YYYY-MM-DD')"
        " GROUP BY A.SPDM00,B.SPMC00");
    // The range crosses a year end, and both bounds are written as yyyy-MM-dd.
    EXPECT_EQ(summaryStatement(QStringLiteral("135021000001"), QStringLiteral("LNK2"), QDate(2003, 12, 1),
                               QDate(2004, 1, 31)),
              expected);
    // Codes compare exactly: case and padding matter.
    for (const char* code : {"135021000001", " 135021000000", "135021000000 ", "A135021000000"})
        EXPECT_FALSE(storesAmounts(QLatin1String(code))) << code;
    // The company code is quoted in the price view too, so "13'5" becomes '13''5'.
    EXPECT_TRUE(summaryStatement(QStringLiteral("13'5"), QStringLiteral("L"), QDate(2004, 1, 1), QDate(2004, 1, 1))
                    .contains(QStringLiteral("A.GSDW00='13''5'")));
}

// The lines of one product under the very conditions of its summary row;
// the totals they make are checked against the summary on the demo data.
TEST(SalesStatements, SalesLinesOfOneProductKeepTheSummarysConditions)
{
    // The lines keep the summary's view, company, YWRY00 and date conditions. They add the product
    // code and are ordered by date. In the stored-amount view each line's JE0000 and SE0000 are
    // read as stored.
    EXPECT_EQ(salesLinesStatement(QStringLiteral("135021020000"), QStringLiteral("LNK1"), QDate(2004, 5, 1),
                                  QDate(2004, 5, 12), QStringLiteral("11010101")),
              QStringLiteral("SELECT A.YWRQ00 YWRQ00,A.SL0000 SL0000,A.JE0000 JE0000,A.SE0000 SE0000,"
                             "A.JE0000-A.SE0000 BHSJE0 FROM  NEW.XSVXSFP0@LNK1 A,GSTJYGL1 B"
                             " WHERE A.SPDM00=B.SPDM00 AND A.SPDM00='11010101'"
                             " AND A.GSDW00='135021020000' AND A.YWRY00='1000'"
                             " AND TRUNC(A.YWRQ00)>=TO_DATE('2004-05-01','YYYY-MM-DD')"
                             " AND TRUNC(A.YWRQ00)<=TO_DATE('2004-05-12','YYYY-MM-DD') ORDER BY A.YWRQ00"));
    // Price-view lines derive their amounts line by line. The leap day 2004-02-29 is written as
    // is, and the product code is quoted as well.
    EXPECT_EQ(salesLinesStatement(QStringLiteral("135021030000"), QStringLiteral("LNK2"), QDate(2004, 2, 29),
                                  QDate(2004, 2, 29), QStringLiteral("1'1")),
              QStringLiteral("SELECT A.CKRQ00 CKRQ00,A.SL0000 SL0000,A.DJIA00 DJIA00,"
                             "A.SL0000*A.DJIA00*1.17 JE0000,A.SL0000*A.DJIA00*0.17 SE0000,"
                             "A.SL0000*A.DJIA00*1.17-A.SL0000*A.DJIA00*0.17 BHSJE0 FROM  NEW.XSVGJFP0@LNK2 A,GSTJYGL1 B"
                             " WHERE A.SPDM00=B.SPDM00 AND A.SPDM00='1''1'"
                             " AND A.GSDW00='135021030000' AND A.YWRY00='1000'"
                             " AND TRUNC(A.CKRQ00)>=TO_DATE('2004-02-29','YYYY-MM-DD')"
                             " AND TRUNC(A.CKRQ00)<=TO_DATE('2004-02-29','YYYY-MM-DD') ORDER BY A.CKRQ00"));
    // The lines statement checks the link just as the summary does.
    EXPECT_THROW(salesLinesStatement(QStringLiteral("135021000000"), QStringLiteral("LNK1 A"), QDate(2004, 5, 12),
                                     QDate(2004, 5, 12), QStringLiteral("11010101")),
                 LinkNameError);
}

// 全部公司: each company server reads its companies of one view in one
// statement (postgres_fdw runs one scan per server at a time), and the
// lines of several companies say whose they are.
TEST(SalesStatements, SeveralCompaniesAreReadOncePerLinkAndView)
{
    const QDate day(2004, 5, 12);
    // The list holds a duplicate and two companies with the same short name. The duplicate must be
    // read once, and the two same-named companies must be told apart by their codes.
    const std::vector<Company> companies{
        {QStringLiteral("135021000000"), QStringLiteral("LNK1"), QStringLiteral("江州")},
        {QStringLiteral("135021030000"), QStringLiteral("LNK2"), QStringLiteral("青溪")},
        {QStringLiteral("135021020000"), QStringLiteral("LNK1"), QStringLiteral("城区")},
        {QStringLiteral("135021000000"), QStringLiteral("LNK1"), QStringLiteral("江州")},   // listed twice
        {QStringLiteral("135021040000"), QStringLiteral("LNK1"), QStringLiteral("江州")},   // another 江州
    };
    // Product totals take a quoted IN list and group by product code alone. They leave out the
    // name table, which is joined once over all the pieces.
    EXPECT_EQ(productTotalsStatement(QStringList{QStringLiteral("135021000000"), QStringLiteral("13'5")},
                                     QStringLiteral("LNK1"), day, day),
              QStringLiteral("SELECT A.SPDM00,SUM(SL0000) SL0000,SUM(JE0000) JE0000,SUM(SE0000) SE0000 FROM  "
                             "NEW.XSVXSFP0@LNK1 A WHERE A.GSDW00 IN ('135021000000','13''5') AND A.YWRY00='1000'"
                             " AND TRUNC(A.YWRQ00)>=TO_DATE('2004-05-12','YYYY-MM-DD')"
                             " AND TRUNC(A.YWRQ00)<=TO_DATE('2004-05-12','YYYY-MM-DD') GROUP BY A.SPDM00"));
    // The embedded engine sums the lines by product without sorting them.
    EXPECT_EQ(productTotalsStatement(QStringList{QStringLiteral("135021000000"), QStringLiteral("13'5")},
                                     QStringLiteral("LNK1"), day, day, qelvan::SqlDialect::Embedded),
              QStringLiteral("SELECT KEY SPDM00,SUM1 SL0000,SUM2 JE0000,SUM3 SE0000 FROM GROUPED_SUMS((SELECT "
                             "SUMS_BY(A.SPDM00,SL0000,JE0000,SE0000) FROM  NEW.XSVXSFP0@LNK1 A WHERE A.GSDW00 IN "
                             "('135021000000','13''5') AND A.YWRY00='1000'"
                             " AND TRUNC(A.YWRQ00)>=TO_DATE('2004-05-12','YYYY-MM-DD')"
                             " AND TRUNC(A.YWRQ00)<=TO_DATE('2004-05-12','YYYY-MM-DD')))"));
    // Under PostgreSQL, a one-element list gives the same text as the overload that takes one
    // code.
    EXPECT_EQ(productTotalsStatement(QStringList{QStringLiteral("135021030000")}, QStringLiteral("LNK2"), day, day,
                                     qelvan::SqlDialect::PostgreSQL),
              productTotalsStatement(QStringLiteral("135021030000"), QStringLiteral("LNK2"), day, day));
    // The expected pieces are built in first-appearance order. The first LNK1 piece holds both
    // stored-amount companies. 135021040000 is a separate LNK1 piece because it reads the price
    // view, and the duplicate adds no piece.
    auto totalsOn = [&](qelvan::SqlDialect dialect) {
        const auto totals = [&](QStringList codes, const char* link) {
            return productTotalsStatement(codes, QLatin1String(link), day, day, dialect);
        };
        // UNION ALL keeps a product's rows from every piece, so the outer query sums all of them.
        return totals({QStringLiteral("135021000000"), QStringLiteral("135021020000")}, "LNK1") + " UNION ALL " +
               totals({QStringLiteral("135021030000")}, "LNK2") + " UNION ALL " +
               totals({QStringLiteral("135021040000")}, "LNK1");
    };
    const QString pieces = totalsOn(qelvan::SqlDialect::PostgreSQL);
    // In both dialects, the list overload must equal the product totals wrapped by
    // summaryOfProductTotals.
    for (const qelvan::SqlDialect dialect : {qelvan::SqlDialect::PostgreSQL, qelvan::SqlDialect::Embedded})
        EXPECT_EQ(summaryStatement(companies, day, day, dialect), summaryOfProductTotals(totalsOn(dialect), dialect));
    // The outer sums reuse the single-company price and net formulas, applied to the totals.
    const QString columns = "SELECT A.SPDM00,SUM(A.SL0000) SL0000,SUM(A.JE0000) JE0000,SUM(A.SE0000) SE0000, "
                            "SUM(A.JE0000)/NULLIF(SUM(A.SL0000),0) DJIA00,SUM(A.JE0000)-SUM(A.SE0000) BHSJE0,B.SPMC00 ";
    // Under PostgreSQL, the name table is joined after the union, and rows are grouped by product
    // and name.
    EXPECT_EQ(summaryOfProductTotals(pieces, qelvan::SqlDialect::PostgreSQL),
              columns + "FROM (" + pieces + ") A,GSTJYGL1 B WHERE A.SPDM00=B.SPDM00 GROUP BY A.SPDM00,B.SPMC00");
    // The embedded engine sums product and name again without its sort,
    // each product's totals as they came where there is one row of them.
    EXPECT_EQ(summaryOfProductTotals(pieces, qelvan::SqlDialect::Embedded),
              "SELECT KEY SPDM00,SUM1 SL0000,SUM2 JE0000,SUM3 SE0000, SUM2/NULLIF(SUM1,0) DJIA00,SUM2-SUM3 BHSJE0,"
              "KEY2 SPMC00 FROM GROUPED_SUMS((SELECT SUMS_AGAIN_BY(A.SPDM00,B.SPMC00,A.SL0000,A.JE0000,A.SE0000) "
              "FROM (" + pieces + ") A CROSS JOIN GSTJYGL1 B WHERE A.SPDM00=B.SPDM00)) ORDER BY KEY,KEY2");
    // `window` gives one company's own summary statement, as the window issues it for a single
    // company.
    auto window = [&](const char* code, const char* link) {
        return summaryStatement(QLatin1String(code), QLatin1String(link), day, day);
    };
    // Oracle does not use product totals. It unions each company's own statement in list order,
    // without the duplicate, and the outer query sums by product and name.
    EXPECT_EQ(summaryStatement(companies, day, day, qelvan::SqlDialect::Oracle),
              "SELECT SPDM00,SUM(SL0000) SL0000,SUM(JE0000) JE0000,SUM(SE0000) SE0000, "
              "SUM(JE0000)/NULLIF(SUM(SL0000),0) DJIA00,SUM(JE0000)-SUM(SE0000) BHSJE0,SPMC00 FROM (" +
                  window("135021000000", "LNK1") + " UNION ALL " + window("135021030000", "LNK2") + " UNION ALL " +
                  window("135021020000", "LNK1") + " UNION ALL " + window("135021040000", "LNK1") +
                  ") A GROUP BY SPDM00,SPMC00");
    // A failing piece is named to the clerk by its companies' short names.
    std::vector<std::string> named;
    // Each gathered piece carries its link and its companies' short names, joined as one text.
    for (const qelvan::LinkPiece& piece : gatheredSummary(companies, day, day, qelvan::SqlDialect::PostgreSQL).pieces)
        named.push_back(piece.link + ": " + piece.companies);
    // A short name shared by two companies gets its code in brackets; unique names stand alone.
    EXPECT_EQ(named, (std::vector<std::string>{"LNK1: 江州（135021000000）、城区", "LNK2: 青溪", "LNK1: 江州（135021040000）"}));
    // One company, however often listed, is the window's own statement.
    EXPECT_EQ(summaryStatement({companies[0], companies[3]}, day, day, qelvan::SqlDialect::Oracle),
              window("135021000000", "LNK1"));

    // Several companies put GSJC00 first. Any price-view company brings CKRQ00 and DJIA00.
    EXPECT_EQ(salesLineFields(companies).join(QLatin1Char(',')),
              QStringLiteral("GSJC00,CKRQ00,SL0000,DJIA00,JE0000,BHSJE0,SE0000"));
    // When every company reads stored amounts, the date is YWRQ00 and DJIA00 is absent.
    EXPECT_EQ(salesLineFields({companies[0], companies[2]}).join(QLatin1Char(',')),
              QStringLiteral("GSJC00,YWRQ00,SL0000,JE0000,BHSJE0,SE0000"));
    // A single company needs no GSJC00 column.
    EXPECT_EQ(salesLineFields({companies[1]}).join(QLatin1Char(',')),
              QStringLiteral("CKRQ00,SL0000,DJIA00,JE0000,BHSJE0,SE0000"));
    // Each piece is one SELECT, aligned to the price-view column names. Stored-amount rows alias
    // YWRQ00 as CKRQ00 and give NULL for DJIA00. A piece of several companies names each one
    // through a CASE on GSDW00, and a piece of one company uses a literal. ORDER BY applies to the
    // whole union.
    EXPECT_EQ(salesLinesStatement({companies[0], companies[1], companies[2], companies[4]}, day, day,
                                  QStringLiteral("11010101")),
              QStringLiteral(
                  "SELECT CASE A.GSDW00 WHEN '135021000000' THEN '江州（135021000000）' WHEN '135021020000' THEN '城区' "
                  "END GSJC00,A.YWRQ00 CKRQ00,A.SL0000 SL0000,NULL DJIA00,A.JE0000 JE0000,A.SE0000 SE0000,"
                  "A.JE0000-A.SE0000 BHSJE0 FROM  NEW.XSVXSFP0@LNK1 A,GSTJYGL1 B WHERE A.SPDM00=B.SPDM00"
                  " AND A.SPDM00='11010101' AND A.GSDW00 IN ('135021000000','135021020000') AND A.YWRY00='1000'"
                  " AND TRUNC(A.YWRQ00)>=TO_DATE('2004-05-12','YYYY-MM-DD')"
                  " AND TRUNC(A.YWRQ00)<=TO_DATE('2004-05-12','YYYY-MM-DD')"
                  " UNION ALL SELECT '青溪' GSJC00,A.CKRQ00 CKRQ00,A.SL0000 SL0000,A.DJIA00 DJIA00,"
                  "A.SL0000*A.DJIA00*1.17 JE0000,A.SL0000*A.DJIA00*0.17 SE0000,"
                  "A.SL0000*A.DJIA00*1.17-A.SL0000*A.DJIA00*0.17 BHSJE0 FROM  NEW.XSVGJFP0@LNK2 A,GSTJYGL1 B"
                  " WHERE A.SPDM00=B.SPDM00 AND A.SPDM00='11010101' AND A.GSDW00='135021030000' AND A.YWRY00='1000'"
                  " AND TRUNC(A.CKRQ00)>=TO_DATE('2004-05-12','YYYY-MM-DD')"
                  " AND TRUNC(A.CKRQ00)<=TO_DATE('2004-05-12','YYYY-MM-DD')"
                  " UNION ALL SELECT '江州（135021040000）' GSJC00,A.CKRQ00 CKRQ00,A.SL0000 SL0000,A.DJIA00 DJIA00,"
                  "A.SL0000*A.DJIA00*1.17 JE0000,A.SL0000*A.DJIA00*0.17 SE0000,"
                  "A.SL0000*A.DJIA00*1.17-A.SL0000*A.DJIA00*0.17 BHSJE0 FROM  NEW.XSVGJFP0@LNK1 A,GSTJYGL1 B"
                  " WHERE A.SPDM00=B.SPDM00 AND A.SPDM00='11010101' AND A.GSDW00='135021040000' AND A.YWRY00='1000'"
                  " AND TRUNC(A.CKRQ00)>=TO_DATE('2004-05-12','YYYY-MM-DD')"
                  " AND TRUNC(A.CKRQ00)<=TO_DATE('2004-05-12','YYYY-MM-DD') ORDER BY CKRQ00,GSJC00"));

    std::vector<Company> badLink = companies;
    // A link holding a space and a comma is added to the list.
    badLink.push_back({QStringLiteral("135021050000"), QStringLiteral("LNK2 A,X"), QStringLiteral("石门")});
    // One bad link anywhere in the list makes the whole summary throw.
    EXPECT_THROW(summaryStatement(badLink, day, day, qelvan::SqlDialect::PostgreSQL), LinkNameError);
    EXPECT_THROW(salesLinesStatement(badLink, day, day, QStringLiteral("11010101")), LinkNameError);
    // An empty list has no statement and throws invalid_argument.
    EXPECT_THROW(summaryStatement(std::vector<Company>{}, day, day, qelvan::SqlDialect::Oracle), std::invalid_argument);
}

} // namespace
