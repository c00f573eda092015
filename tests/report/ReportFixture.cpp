/*
 * Implements the helpers the report tests share. pinEnvironment fixes the number and date formats
 * and the clock for the whole process. summaryLink and addSummaryRows build table links whose rows
 * mirror the summary layout, and setSummaryVariables sets the variables that layout reads.
 * MessageLog and PreviewLog install their hook in the constructor and clear it in the destructor,
 * so recording lasts exactly as long as the object. TempDir, pdfText and samePages support file
 * output and comparisons between prepared reports.
 */
#include "ReportFixture.h"

#include "app/Clock.h"
#include "format/FormatSettings.h"
#include "report/ReportHooks.h"
#include "report/Variables.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qelvan::report::test {

const QString kCompany = QStringLiteral("测试商贸有限公司");
const QString kAmountTotal = QStringLiteral("2468013.57");
const QString kTaxTotal = QStringLiteral("-3.20");

void pinEnvironment()
{
    // Static, so the address handed to overrideProcessSettings stays valid after this function
    // returns.
    static format::FormatSettings settings;
    settings.decimalSeparator = QLatin1Char('.');
    settings.thousandSeparator = QLatin1Char(',');
    settings.currencyString = QStringLiteral("￥");
    settings.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    format::overrideProcessSettings(&settings);
    // The clock is the function pinnedNow itself, so every read of the time gives 3 February 2024,
    // 09:30.
    app::setClock(&pinnedNow);
}

QDateTime pinnedNow()
{
    return QDateTime(QDate(2024, 2, 3), QTime(9, 30, 0));
}

QString defaultTemplatePath()
{
    // QELVAN_SOURCE_DIR is a string literal that is joined to the path at compile time.
    return QStringLiteral(QELVAN_SOURCE_DIR "/demo/vuq_xstgjfp1.frf");
}

QStringList summaryFields()
{
    return {"SPDM00", "SPMC00", "SL0000", "JE0000", "SE0000", "DJIA00", "BHSJE0"};
}

void addSummaryRows(TableDataLink& link, int rows)
{
    for (int i = 0; i < rows; ++i) {
        // Row 0 is fixed by hand; the other rows come from i. Example for i = 1: quantity 2, price
        // 11, amount 22, tax round(22·13/113·100)/100 = 2.53, net 19.47. Prices cycle from 10 to
        // 16.
        if (i == 0) {
            link.addRow({QStringLiteral("00000001"), QStringLiteral("红塔山（软）"), 1234.5, 15431.25, -1234.5, 12.5,
                         14196.75});
            continue;
        }
        const double quantity = i + 1;
        const double price = 10 + i % 7;
        const double amount = quantity * price;
        const double tax = std::round(amount * 13 / 113 * 100) / 100;
        // Values follow summaryFields order, and the code is zero-padded to 8 digits: i = 1 gives
        // "00000002".
        link.addRow({QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i + 1),
                     quantity, amount, tax, price, amount - tax});
    }
}

std::unique_ptr<TableDataLink> summaryLink(int rows, const QString& name)
{
    auto link = std::make_unique<TableDataLink>(name, summaryFields());
    addSummaryRows(*link, rows);
    return link;
}

void setSummaryVariables()
{
    setVariable(QStringLiteral("gsmc"), kCompany);
    setVariable(QStringLiteral("cxrq"), QStringLiteral("2024-01-01  至  2024-01-31"));
    setVariable(QStringLiteral("SLHJ"), QStringLiteral(" 20100.00"));
    setVariable(QStringLiteral("JEHJ"), kAmountTotal);
    setVariable(QStringLiteral("SEHJ"), kTaxTotal);
    setVariable(QStringLiteral("BHSJEHJ"), QStringLiteral("2184082.81"));
}

QStringList textsOn(const PreparedPage& page, const QString& object)
{
    QStringList texts;
    for (const PreparedItem& item : page.items)
        if (item.object == object)
            texts << item.text;
    return texts;
}

QStringList textsOf(const PreparedReport& report, const QString& object)
{
    QStringList texts;
    for (int p = 0; p < report.pageCount(); ++p)
        texts << textsOn(report.page(p), object);
    return texts;
}

MessageLog::MessageLog()
{
    // The lambda captures this; the destructor clears the hook, so it is never called after the
    // log is gone.
    app::setMessageHook([this](const app::MessageRequest& r) { m_boxes.push_back(r); });
}

MessageLog::~MessageLog()
{
    app::setMessageHook({});
}

PreviewLog::PreviewLog(std::function<void(PreviewWindow&)> then) : m_then(std::move(then))
{
    // Counts the preview first, then passes the window to the optional callback, for example to
    // inspect or close it.
    setPreviewHook([this](PreviewWindow& w) {
        ++m_shown;
        if (m_then)
            m_then(w);
    });
}

PreviewLog::~PreviewLog()
{
    setPreviewHook({});
}

TempDir::TempDir()
{
    // QTemporaryDir creates the directory; with auto-remove off it survives this object, and
    // TempDir's destructor deletes it.
    QTemporaryDir dir;
    dir.setAutoRemove(false);
    m_path = dir.path();
}

TempDir::~TempDir()
{
    QDir(m_path).removeRecursively();
}

QString TempDir::file(const QString& name) const
{
    return m_path + QLatin1Char('/') + name;
}

QString pdfText(const QString& path)
{
    QProcess process;
    // Needs pdftotext on PATH. A timeout after 60 s, a failure to start or a nonzero exit all give
    // an empty string rather than an error.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

::testing::AssertionResult samePages(const PreparedReport& a, const PreparedReport& b)
{
    // Stops at the first difference and returns a failure describing it, with 1-based page numbers
    // and 0-based item indexes. Items must match in order, and styles are compared by value
    // through each report's own styleOf.
    if (a.pageCount() != b.pageCount())
        return ::testing::AssertionFailure() << "page count " << a.pageCount() << " vs " << b.pageCount();
    for (int p = 0; p < a.pageCount(); ++p) {
        const auto& x = a.page(p);
        const auto& y = b.page(p);
        if (x.paper != y.paper || x.items.size() != y.items.size())
            return ::testing::AssertionFailure() << "page " << p + 1 << " differs in paper or item count";
        for (size_t i = 0; i < x.items.size(); ++i) {
            const PreparedItem& u = x.items[i];
            const PreparedItem& v = y.items[i];
            if (u.rect != v.rect || u.text != v.text || u.object != v.object || a.styleOf(u) != b.styleOf(v))
                return ::testing::AssertionFailure()
                    << "page " << p + 1 << " item " << i << ": " << u.text.toStdString() << " vs "
                    << v.text.toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace qelvan::report::test
