// The window over the embedded engine and the demo data, checked against
// sums computed here from the raw sales lines.

#include "WindowFixture.h"

#include "DemoCatalog.h"
#include "DemoGenerator.h"
#include "DrillDown.h"
#include "SummaryCommands.h"
#include "ModalWindow.h"
#include "RoundingLine.h"
#include "SalesStatements.h"
#include "TableWindow.h"
#include "YearComparison.h"

#include "format/NumberFormat.h"
#include "grid/DataGrid.h"
#include "report/PreviewWindow.h"
#include "report/ReportHooks.h"
#include "report/Variables.h"

#include <QDir>
#include <QLabel>
#include <QTableView>

#include <qelvan/backends.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <set>

using namespace qelvan::test;
namespace demo = qelvan::demo;

namespace {

// End of the generated demo data, and also the base from which the cancelling sale's date is
// taken.
const QDate endDate(2004, 5, 31);

// Running totals of one product: quantity, amount with tax, and tax.
struct ProductSum {
    double quantity = 0;
    double amount = 0;
    double tax = 0;
};

// Reads every sales line of one view and sums it per product the plain way.
std::map<std::string, ProductSum> sumsFromRawLines(const QString& dir, const std::string& code, const QDate& from,
                                                   const QDate& to)
{
    // Decides which view is read: one that stores amount and tax per line, or one that stores a
    // unit price from which both are worked out.
    const bool amounts = qelvan::sales::storesAmounts(QUtf8StringView(code));
    std::string linkFile;
    // Maps the company code to its link name, then the link name to the database file holding that
    // company's lines.
    for (const demo::DemoCompany& c : demo::kDemoCompanies)
        if (c.code == code)
            for (const demo::DemoLink& l : demo::kDemoLinks)
                if (l.name == c.link)
                    linkFile = std::string(l.fileName);

    // Runs one statement read-only and returns every row as text, with a NULL cell as an empty
    // string; it gives no rows when the file or statement can't be opened.
    auto rows = [](const QString& file, const char* sql) {
        std::vector<std::vector<std::string>> out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    std::vector<std::string> row;
                    for (int i = 0; i < sqlite3_column_count(st); ++i) {
                        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                        row.emplace_back(t ? t : "");
                    }
                    out.push_back(std::move(row));
                }
            }
            // Finalize and close run on every path, including a failed prepare.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    };

    // Only products listed in GSTJYGL1 of vuq.db are counted, and lines of any other product are
    // skipped.
    std::set<std::string> named;
    for (const auto& r : rows(dir + QStringLiteral("/vuq.db"), "SELECT SPDM00 FROM GSTJYGL1"))
        named.insert(r[0]);

    // Both selects give the same seven column positions: product, quantity, amount or price, tax
    // or 0, company, YWRY00 and the date. That lets the loop below read them alike.
    const char* sql = amounts ? "SELECT SPDM00, SL0000, JE0000, SE0000, GSDW00, YWRY00, YWRQ00 FROM XSVXSFP0"
                              : "SELECT SPDM00, SL0000, DJIA00, 0, GSDW00, YWRY00, CKRQ00 FROM XSVGJFP0";
    // ISO dates compare as strings in date order, so the range check can use plain string
    // comparison.
    const std::string first = from.toString(Qt::ISODate).toStdString();
    const std::string last = to.toString(Qt::ISODate).toStdString();
    std::map<std::string, ProductSum> sums;
    for (const auto& r : rows(dir + QLatin1Char('/') + QString::fromStdString(linkFile), sql)) {
        // The first ten characters are the date without any time part.
        const std::string day = r[6].substr(0, 10);
        // A line counts only for this company, with YWRY00 1000, a day inside the range and a
        // listed product.
        if (r[4] != code || r[5] != "1000" || day < first || day > last || !named.count(r[0]))
            continue;
        ProductSum& s = sums[r[0]];
        const double quantity = std::stod(r[1]);
        s.quantity += quantity;
        if (amounts) {
            s.amount += std::stod(r[2]);
            s.tax += std::stod(r[3]);
        } else {
            // For price-derived lines the amount is quantity times price times 1.17, and the tax
            // is quantity times price times 0.17. For example, 2 at 10.00 gives 23.40 and 3.40,
            // kept unrounded.
            s.amount += quantity * std::stod(r[2]) * 1.17;
            s.tax += quantity * std::stod(r[2]) * 0.17;
        }
    }
    return sums;
}

class DemoDataSummaryTest : public WindowFixture {
protected:
    // The demo data is generated once for the whole suite into a temporary directory, with seed 7
    // and endDate fixed, so every test reads the same data.
    static void SetUpTestSuite()
    {
        WindowFixture::SetUpTestSuite();
        dir = new QTemporaryDir;
        demo::DemoOptions options;
        options.outDir = dir->path().toStdString();
        options.seed = 7;
        options.endDate = endDate;
        demo::generateDemoData(options);
    }
    static void TearDownTestSuite()
    {
        // Deleting the directory object removes it together with the generated files.
        delete dir;
        dir = nullptr;
    }

    void SetUp() override
    {
        WindowFixture::SetUp();
        // Each test registers the demo's vuq.db under VUQ in the session before the window is
        // opened.
        session.add("VUQ", qelvan::openEmbeddedDatabase((dir->path() + QStringLiteral("/vuq.db")).toStdString(), true));
    }

    // Chooses the company by its short name, or 全部公司 when the code matches no demo company (as
    // with an empty code). It then sets both dates and runs the query, failing the test if any box
    // appears.
    void query(const std::string& code, const QDate& from, const QDate& to)
    {
        QString name = QStringLiteral("全部公司");
        for (const demo::DemoCompany& c : demo::kDemoCompanies)
            if (c.code == code)
                name = QString::fromUtf8(c.shortName.data(), qsizetype(c.shortName.size()));
        window->cob_gsmc->setCurrentIndex(window->cob_gsmc->findText(name));
        // findText gives -1 for a missing name, which leaves a different current text and stops
        // the test here.
        ASSERT_EQ(window->cob_gsmc->currentText(), name);
        window->dtp_qssj->setDate(from);
        window->dtp_zzsj->setDate(to);
        window->SB_locate->click();
        // boxes.front() is read only in the message, which is built only on failure, when boxes is
        // not empty.
        ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    }

    QVariant value(int row, const char* field) const
    {
        // Reads the grid's stored value rather than its display text, so numbers compare
        // unrounded.
        const auto* model = window->dbg_xstgjfp2->model();
        return model->data(model->index(row, model->columnIndex(QLatin1String(field))),
                           qelvan::grid::GridModel::ValueRole);
    }

    int rowOf(const std::string& product) const
    {
        // Linear search on product code, returning -1 when the product has no row.
        for (int r = 0; r < gridRows(); ++r)
            if (value(r, "SPDM00").toString().toStdString() == product)
                return r;
        return -1;
    }

    static QTemporaryDir* dir;
};

QTemporaryDir* DemoDataSummaryTest::dir = nullptr;

// Clears the modal hook when the test leaves its scope, even after a failed ASSERT, so no later
// test gets a hook that captures this test's locals.
struct ModalHookReset {
    ~ModalHookReset() { qelvan::ui::setModalHook({}); }
};

TEST_F(DemoDataSummaryTest, SumsMatchTheRawSalesLines)
{
    dll_params[0] = QString::fromUtf8(demo::kDefaultCompanyCode.data(), qsizetype(demo::kDefaultCompanyCode.size()));
    open();
    // One company of each kind: stored amounts and price-derived lines.
    for (const std::string code : {"135021000000", "135021030000"}) {
        SCOPED_TRACE(code);
        const QDate from(2004, 3, 1), to(2004, 5, 20);
        query(code, from, to);
        const auto expected = sumsFromRawLines(dir->path(), code, from, to);
        // More than five products makes sure the range holds real data, and the row count must
        // equal the product count exactly.
        ASSERT_GT(expected.size(), 5u);
        ASSERT_EQ(size_t(gridRows()), expected.size());

        ProductSum total;
        for (const auto& [product, sum] : expected) {
            SCOPED_TRACE(product);
            const int row = rowOf(product);
            ASSERT_GE(row, 0);
            EXPECT_NEAR(value(row, "SL0000").toDouble(), sum.quantity, 1e-6);
            EXPECT_NEAR(value(row, "JE0000").toDouble(), sum.amount, 1e-6);
            EXPECT_NEAR(value(row, "SE0000").toDouble(), sum.tax, 1e-6);
            // BHSJE0 must be the amount less tax, and DJIA00 the amount per unit.
            EXPECT_NEAR(value(row, "BHSJE0").toDouble(), sum.amount - sum.tax, 1e-6);
            EXPECT_NEAR(value(row, "DJIA00").toDouble(), sum.amount / sum.quantity, 1e-6);
            total.quantity += sum.quantity;
            total.amount += sum.amount;
            total.tax += sum.tax;
        }
        // Expected footers: quantity, amount, amount less tax and tax, each to two places, joined
        // by | with a leading space before the quantity.
        const QString footer = QLatin1Char(' ') + QString::number(total.quantity, 'f', 2) + QLatin1Char('|') +
                               QString::number(total.amount, 'f', 2) + QLatin1Char('|') +
                               QString::number(total.amount - total.tax, 'f', 2) + QLatin1Char('|') +
                               QString::number(total.tax, 'f', 2);
        EXPECT_EQ(footers(), footer);
    }
}

TEST_F(DemoDataSummaryTest, ProductWhoseQuantitiesCancelShowsNoPrice)
{
    dll_params[0] = QString::fromUtf8(demo::kDefaultCompanyCode.data(), qsizetype(demo::kDefaultCompanyCode.size()));
    open();
    // The query runs from three days before the cancelling day through that day.
    const QDate day = demo::demoCancellingDate(endDate);
    for (const demo::DemoCancellingSale& sale : demo::kCancellingSales) {
        const std::string code(sale.company);
        SCOPED_TRACE(code);
        query(code, day.addDays(-3), day);
        const int row = rowOf(std::string(demo::kCancellingProductCode));
        ASSERT_GE(row, 0);
        // Quantities summing to zero leave no price value and an empty price cell, while the
        // amount is still a value.
        EXPECT_FALSE(value(row, "DJIA00").isValid());
        EXPECT_EQ(value(row, "SL0000").toDouble(), 0.0);
        EXPECT_TRUE(value(row, "JE0000").isValid());
        EXPECT_EQ(window->dbg_xstgjfp2->model()->displayText(row, 2), QString());
        // Other products of the range are still listed.
        EXPECT_GT(gridRows(), 1);
    }
}

// The lines behind each product row add up to that row to the cent, in
// both views: the detail's footers are the summary's values as the summary's
// footers would show them, and the lines as shown add up to the footers.
// Lines derived from unit prices are shown to the cent while the row sums
// them unrounded: a 尾差 line takes up the difference there, and only there.
TEST_F(DemoDataSummaryTest, SalesLinesAddUpToTheirSummaryRowToTheCent)
{
    dll_params[0] = QString::fromUtf8(demo::kDefaultCompanyCode.data(), qsizetype(demo::kDefaultCompanyCode.size()));
    open();
    const ModalHookReset reset;
    const char* const amountFields[] = {"JE0000", "BHSJE0", "SE0000"};
    QStringList footers;
    QStringList shownSums;   // the lines' cells as shown, added up, per amount column
    int lines = 0;
    int closingLines = 0;
    // Runs for each modal dialog instead of showing it. Every dialog opened here is expected to be
    // a TableWindow, so the reference cast throws otherwise.
    qelvan::ui::setModalHook([&](QDialog& dialog) {
        auto& window = dynamic_cast<qelvan::ui::TableWindow&>(dialog);
        const qelvan::grid::GridModel& model = *window.grid().model();
        // Line counts add up over every drill-down of the test.
        lines += model.rowCount();
        footers.clear();
        for (const char* field : {"SL0000", "JE0000", "BHSJE0", "SE0000"})
            footers << window.grid().footerText(QLatin1String(field));
        shownSums.clear();
        for (const char* field : amountFields) {
            qint64 cents = 0;
            for (int r = 0; r < model.rowCount(); ++r) {
                QString text = model.displayText(r, model.columnIndex(QLatin1String(field)));
                // The currency sign and thousands separators are stripped so the shown text
                // parses. Each cell is rounded to whole cents before adding, so the sum is exact.
                text.remove(QStringLiteral("￥")).remove(QLatin1Char(','));
                cents += std::llround(text.toDouble() * 100);
            }
            shownSums << qelvan::format::formatFloat(u"0.00;-0.00", double(cents) / 100);
        }
        // A 尾差 line, when present, is the last row, with its caption in column 0.
        if (model.rowCount() > 0 && model.displayText(model.rowCount() - 1, 0) == QStringLiteral("尾差"))
            ++closingLines;
    });
    for (const std::string code : {"135021000000", "135021030000"}) {
        SCOPED_TRACE(code);
        closingLines = 0;
        query(code, QDate(2004, 3, 1), QDate(2004, 5, 20));
        ASSERT_GT(gridRows(), 5);
        for (int row = 0; row < gridRows(); ++row) {
            SCOPED_TRACE(value(row, "SPDM00").toString().toStdString());
            window->dbg_xstgjfp2->view()->setCurrentIndex(window->dbg_xstgjfp2->model()->index(row, 0));
            // Cleared so that a drill-down which opens no dialog leaves empty footers and fails
            // the comparison.
            footers.clear();
            window->commands->action(QStringLiteral("drillDownAction"))->trigger();
            QStringList expected;
            using qelvan::format::formatFloat;
            // The expected footers are the row's own values in the formats the summary's footers
            // use.
            expected << formatFloat(u" 0.00", value(row, "SL0000").toDouble());
            for (const char* field : amountFields)
                expected << formatFloat(u"0.00;-0.00", value(row, field).toDouble());
            EXPECT_EQ(footers.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
            // The quantity footer is left out, since only the three amount columns are summed as
            // shown.
            EXPECT_EQ(shownSums.join(QLatin1Char('|')).toStdString(), footers.mid(1).join(QLatin1Char('|')).toStdString());
        }
        // Stored amounts are whole cents already.
        if (code == "135021000000")
            EXPECT_EQ(closingLines, 0);
        else
            EXPECT_GT(closingLines, gridRows() / 2);
    }
    // Over both companies, the drill-downs together must show more than 500 lines.
    EXPECT_GT(lines, 500);
    EXPECT_TRUE(boxes.empty());
}

// Both periods of the comparison are the raw lines' sums, last year's over
// the same days a year earlier; products of either period are listed.
TEST_F(DemoDataSummaryTest, ComparisonIsBothPeriodsOfTheRawLinesAsShown)
{
    dll_params[0] = QString::fromUtf8(demo::kDefaultCompanyCode.data(), qsizetype(demo::kDefaultCompanyCode.size()));
    open();
    const ModalHookReset reset;
    for (const std::string code : {"135021000000", "135021030000"}) {
        SCOPED_TRACE(code);
        // 2004 is a leap year and 2003 has no 29 February, so last year's range ends on the 28th.
        const QDate from(2004, 2, 15), to(2004, 2, 29);
        query(code, from, to);
        const auto now = sumsFromRawLines(dir->path(), code, from, to);
        const auto before = sumsFromRawLines(dir->path(), code, QDate(2003, 2, 15), QDate(2003, 2, 28));
        // The expected row set is the union of both periods' products.
        std::set<std::string> products;
        for (const auto& [product, sum] : now)
            products.insert(product);
        for (const auto& [product, sum] : before)
            products.insert(product);
        int compared = 0;
        // The comparison window's rows are checked inside the hook, while it is open.
        qelvan::ui::setModalHook([&](QDialog& dialog) {
            const qelvan::db::Query& rows = dynamic_cast<qelvan::ui::TableWindow&>(dialog).rows();
            ASSERT_EQ(size_t(rows.recordCount()), products.size());
            for (int r = 0; r < rows.recordCount(); ++r) {
                const std::string product = rows.text(r, rows.fieldIndex(QStringLiteral("SPDM00"))).toStdString();
                SCOPED_TRACE(product);
                auto number = [&](const char* field) { return rows.number(r, rows.fieldIndex(QLatin1String(field))); };
                const ProductSum thisYear = now.count(product) ? now.at(product) : ProductSum();
                const ProductSum lastYear = before.count(product) ? before.at(product) : ProductSum();
                // Amounts as the window shows them, to the cent, and the change theirs.
                auto cents = [](double amount) { return std::fabs(amount * 100 - std::round(amount * 100)) < 1e-6; };
                EXPECT_NEAR(number("SL0000"), thisYear.quantity, 1e-6);
                // Half a cent of tolerance allows for the shown amount being rounded to the cent.
                EXPECT_NEAR(number("JE0000"), thisYear.amount, 0.005 + 1e-9);
                EXPECT_TRUE(cents(number("JE0000")));
                EXPECT_NEAR(number("SNSL00"), lastYear.quantity, 1e-6);
                EXPECT_NEAR(number("SNJE00"), lastYear.amount, 0.005 + 1e-9);
                EXPECT_TRUE(cents(number("SNJE00")));
                // The change is taken from the two amounts as shown.
                EXPECT_NEAR(number("JEZJ00"), number("JE0000") - number("SNJE00"), 1e-6);
                ++compared;
            }
        });
        window->commands->action(QStringLiteral("yearComparisonAction"))->trigger();
        // Every expected product was reached, which also shows that the hook ran.
        EXPECT_EQ(size_t(compared), products.size());
        // More than five products last year makes sure the earlier period holds data too.
        EXPECT_GT(before.size(), 5u);
    }
    EXPECT_TRUE(boxes.empty());
}

// 全部公司 over the demo's head office: each product row is the sum of its
// six linked companies' own summaries, the price worked out from the sums,
// the footers theirs, and 云台县营销部, without a link, named as left out.
// 明细 of a row lists every company's lines adding up to it; the comparison
// with last year and the print-out are of these very rows.
TEST_F(DemoDataSummaryTest, AllCompaniesAddUpToEachCompanysOwnSummary)
{
    dll_params[0] = QString::fromUtf8(demo::kDefaultCompanyCode.data(), qsizetype(demo::kDefaultCompanyCode.size()));
    open();
    const QDate from(2004, 3, 1), to(2004, 5, 20);
    // Keyed by code and name together, so a product appears once however many companies sold it.
    std::map<QString, std::array<double, 3>> expected;   // SPDM00|SPMC00: quantity, amount, tax
    QStringList names;
    for (const demo::DemoCompany& c : demo::kDemoCompanies) {
        // Only companies attached to Z1 that have a link are queried one by one; one without a
        // link is the one the status below names as left out.
        if (c.attachedTo != "Z1" || c.link.empty())
            continue;
        names << QString::fromUtf8(c.shortName.data(), qsizetype(c.shortName.size()));
        query(std::string(c.code), from, to);
        for (int r = 0; r < gridRows(); ++r) {
            std::array<double, 3>& sums = expected[value(r, "SPDM00").toString() + QLatin1Char('|') + value(r, "SPMC00").toString()];
            sums[0] += value(r, "SL0000").toDouble();
            sums[1] += value(r, "JE0000").toDouble();
            sums[2] += value(r, "SE0000").toDouble();
        }
    }
    ASSERT_EQ(names.size(), 6);
    ASSERT_EQ(window->cob_gsmc->itemText(window->cob_gsmc->count() - 1), QStringLiteral("全部公司"));
    // An empty code matches no demo company, so query picks 全部公司.
    query("", from, to);
    // Each product key of the companies' summaries must be exactly one row here.
    ASSERT_EQ(size_t(gridRows()), expected.size());
    std::array<double, 3> total{};
    for (int r = 0; r < gridRows(); ++r) {
        const QString key = value(r, "SPDM00").toString() + QLatin1Char('|') + value(r, "SPMC00").toString();
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(expected.count(key));
        const std::array<double, 3>& sums = expected.at(key);
        EXPECT_NEAR(value(r, "SL0000").toDouble(), sums[0], 1e-6);
        EXPECT_NEAR(value(r, "JE0000").toDouble(), sums[1], 1e-6);
        EXPECT_NEAR(value(r, "SE0000").toDouble(), sums[2], 1e-6);
        EXPECT_NEAR(value(r, "BHSJE0").toDouble(), sums[1] - sums[2], 1e-6);
        EXPECT_NEAR(value(r, "DJIA00").toDouble(), sums[1] / sums[0], 1e-6);
        for (size_t c = 0; c < 3; ++c)
            total[c] += sums[c];
    }
    using qelvan::format::formatFloat;
    // The footers are the totals of the per-company sums, in the same formats as the grid's
    // footers.
    EXPECT_EQ(footers(), formatFloat(u" 0.00", total[0]) + QLatin1Char('|') + formatFloat(u"0.00;-0.00", total[1]) +
                             QLatin1Char('|') + formatFloat(u"0.00;-0.00", total[1] - total[2]) + QLatin1Char('|') +
                             formatFloat(u"0.00;-0.00", total[2]));
    EXPECT_EQ(window->summaryStatus->text(),
              QStringLiteral("全部公司（6家）  2004-03-01 至 2004-05-20  %1 种商品  未包括（没有数据库链接）：云台县营销部")
                  .arg(gridRows()));

    const ModalHookReset reset;
    QStringList lineFooters, rowFooters, heading;
    std::set<QString> lineCompanies;
    qelvan::ui::setModalHook([&](QDialog& dialog) {
        auto& table = dynamic_cast<qelvan::ui::TableWindow&>(dialog);
        heading << table.heading->text();
        // Drill-downs are the dialogs named salesLines, and the only other dialog opened below is
        // the comparison.
        if (dialog.objectName() != QLatin1String("salesLines")) {
            // The comparison's current period: the rows on screen, amounts to the cent.
            const qelvan::db::Query& rows = table.rows();
            // The comparison must hold exactly the rows on screen.
            ASSERT_EQ(rows.recordCount(), gridRows());
            for (int r = 0; r < rows.recordCount(); ++r) {
                // Each comparison row is matched to its grid row by product code.
                const int row = rowOf(rows.text(r, rows.fieldIndex(QStringLiteral("SPDM00"))).toStdString());
                EXPECT_NEAR(rows.number(r, rows.fieldIndex(QStringLiteral("SL0000"))), value(row, "SL0000").toDouble(), 1e-6);
                EXPECT_NEAR(rows.number(r, rows.fieldIndex(QStringLiteral("JE0000"))), value(row, "JE0000").toDouble(),
                            0.005 + 1e-9);
            }
            return;
        }
        const qelvan::db::Query& lines = table.rows();
        ASSERT_EQ(lines.fieldName(0), QStringLiteral("GSJC00"));
        for (int r = 0; r < lines.recordCount(); ++r)
            if (lines.text(r, 1) != qelvan::ui::roundingLineCaption())   // the 尾差 line is nobody's
                lineCompanies.insert(lines.text(r, 0));
        QStringList cells;
        for (const char* field : {"SL0000", "JE0000", "BHSJE0", "SE0000"})
            cells << table.grid().footerText(QLatin1String(field));
        lineFooters << cells.join(QLatin1Char('|'));
    });
    for (int r = 0; r < gridRows(); ++r) {
        window->dbg_xstgjfp2->view()->setCurrentIndex(window->dbg_xstgjfp2->model()->index(r, 0));
        window->commands->action(QStringLiteral("drillDownAction"))->trigger();
        // Built in the same order and formats as the hook's footers, so the two lists compare
        // entry by entry.
        rowFooters << formatFloat(u" 0.00", value(r, "SL0000").toDouble()) + QLatin1Char('|') +
                          formatFloat(u"0.00;-0.00", value(r, "JE0000").toDouble()) + QLatin1Char('|') +
                          formatFloat(u"0.00;-0.00", value(r, "BHSJE0").toDouble()) + QLatin1Char('|') +
                          formatFloat(u"0.00;-0.00", value(r, "SE0000").toDouble());
    }
    EXPECT_EQ(lineFooters, rowFooters);
    // The lines together must cover every linked company and no others.
    EXPECT_EQ(lineCompanies, std::set<QString>(names.begin(), names.end()));
    window->commands->action(QStringLiteral("yearComparisonAction"))->trigger();
    // One heading for each drill-down, plus one for the comparison, which comes last.
    ASSERT_EQ(heading.size(), gridRows() + 1);
    EXPECT_TRUE(heading.back().startsWith(QStringLiteral("公司：全部公司（6家）"))) << heading.back().toStdString();

    // Print: the company is the six companies, the totals the footers.
    QTemporaryDir work;
    // The print runs with the working directory set to a temporary one holding a copy of the
    // layout file, and the previous directory is put back afterwards.
    const QString previous = QDir::currentPath();
    QFile::copy(QStringLiteral(QELVAN_SOURCE_DIR "/demo/vuq_xstgjfp1.frf"), work.filePath(QStringLiteral("vuq_xstgjfp1.frf")));
    QDir::setCurrent(work.path());
    int previews = 0;
    // Counts the preview instead of showing it, and the hook is cleared right after the click.
    qelvan::report::setPreviewHook([&](qelvan::report::PreviewWindow&) { ++previews; });
    window->SP_print->click();
    qelvan::report::setPreviewHook({});
    QDir::setCurrent(previous);
    EXPECT_EQ(previews, 1);
    using qelvan::report::variable;
    // The report's variables hold the company text and the totals, and the totals must equal the
    // grid's footers.
    EXPECT_EQ(variable(QStringLiteral("gsmc")).toString(), QStringLiteral("全部公司（6家，未包括：云台县营销部）"));
    EXPECT_EQ(QStringList({variable(QStringLiteral("SLHJ")).toString(), variable(QStringLiteral("JEHJ")).toString(),
                           variable(QStringLiteral("BHSJEHJ")).toString(), variable(QStringLiteral("SEHJ")).toString()})
                  .join(QLatin1Char('|')),
              footers());
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
}

// A link of the list that fails stops 全部公司 with the link named, and
// leaves no sums on screen.
TEST_F(DemoDataSummaryTest, ALinkThatFailsStopsAllCompaniesAndIsNamed)
{
    QTemporaryDir broken;
    // Copies the data without LNK2.db, so that one link can't be opened.
    for (const char* file : {"vuq.db", "LNK1.db", "LNK3.db"})
        ASSERT_TRUE(QFile::copy(dir->filePath(QLatin1String(file)), broken.filePath(QLatin1String(file))));
    // LNK2.db is gone: the nightly copy of 青溪县营销部's database did not arrive.
    session.add("VUQ", qelvan::openEmbeddedDatabase(broken.filePath(QStringLiteral("vuq.db")).toStdString(), true));
    dll_params[0] = QString::fromUtf8(demo::kDefaultCompanyCode.data(), qsizetype(demo::kDefaultCompanyCode.size()));
    open();
    // A company whose link works still queries, so the grid has rows before the 全部公司 attempt.
    query("135021000000", QDate(2004, 5, 1), QDate(2004, 5, 20));
    ASSERT_GT(gridRows(), 0);

    // The last item is 全部公司.
    window->cob_gsmc->setCurrentIndex(window->cob_gsmc->count() - 1);
    window->SB_locate->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("数据库链接“LNK2”"))) << boxes[0].text.toStdString();
    // The failure clears the grid, the summary and the status rather than leaving the earlier
    // company's sums.
    EXPECT_EQ(gridRows(), 0);
    EXPECT_EQ(window->summary(), nullptr);
    EXPECT_EQ(window->summaryStatus->text(), QString());
}

} // namespace
