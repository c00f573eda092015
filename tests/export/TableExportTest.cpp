/*
 * Drives writeCsv and writeXlsx end to end on a TableSnapshot built by summary() and column(),
 * then reads the files back: CSV through the strict parseCsv below, workbooks through the external
 * xlsx2csv and python3 (zipfile, openpyxl) tools started by run(). Tests whose tools or small file
 * system are unavailable skip rather than fail. The other tests check refusals: an empty table,
 * unwritable paths, a read-only folder and a full disk must throw ExportError and leave existing
 * files byte for byte. Some tests change process-wide state (the default QLocale, the C locale,
 * folder permissions) and put it back before returning or through a destructor.
 */
#include "export/ExcelFormat.h"
#include "export/TableExport.h"

#include "../FullDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

#include <clocale>
#include <locale.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace qelvan::exporting;

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Defaults make a text column with no display pattern and no footer; footerText keeps its default
// and is set by callers where needed.
ExportColumn column(const char16_t* caption, ColumnKind kind, const char16_t* pattern = u"",
                    FooterKind footer = FooterKind::None, const char16_t* footerPattern = u"")
{
    ExportColumn c;
    c.caption = QString::fromUtf16(caption);
    c.kind = kind;
    c.displayPattern = QString::fromUtf16(pattern);
    c.footer = footer;
    c.footerPattern = QString::fromUtf16(footerPattern);
    return c;
}

// The sales summary as the grid shows it. Declared widths are left at zero
// so the sheet's widths come from the captions and the contents alone.
TableSnapshot summary()
{
    TableSnapshot s;
    s.title = QStringLiteral("销售汇总");
    s.company = QStringLiteral("红河/烟草公司");
    s.dateRange = QStringLiteral("2004-05-12  至  2004-05-13");
    s.columns = {
        column(u"商品代码", ColumnKind::Text),
        column(u"商品名称", ColumnKind::Text),
        column(u"单价", ColumnKind::Number, u"￥,0.000000;-￥,0.000000"),
        column(u"数量（条）", ColumnKind::Number, u"", FooterKind::Sum, u" 0.00"),
        column(u"金额(含税)", ColumnKind::Number, u"￥,0.00;-￥,0.00", FooterKind::Sum, u"0.00;-0.00"),
        column(u"金额(不含税)", ColumnKind::Number, u"￥,0.00;-￥,0.00", FooterKind::Sum, u"0.00;-0.00"),
        column(u"税额", ColumnKind::Number, u",0.00;-,0.00", FooterKind::Sum, u"0.00;-0.00"),
    };
    s.columns[0].footerText = QStringLiteral("合计");
    // Cells are text, a double or std::monostate for an empty cell: the fourth row leaves its name
    // and price empty, and the second name carries a comma and quotes that CSV has to quote.
    s.rows = {
        {QStringLiteral("10000001"), QStringLiteral("云烟（软珍品）"), 12.5, 120.0, 1500.0, 1282.05, 217.95},
        {QStringLiteral("10000002"), QStringLiteral("红河,\"硬\" 特制"), 0.1, 3.0, 0.3, 0.26, 0.04},
        {QStringLiteral("10000003"), QStringLiteral("退货"), 8.25, -2.0, -16.5, -14.1, -2.4},
        {QStringLiteral("10000004"), std::monostate{}, std::monostate{}, 1234567.0, 9876543.21, 8441489.92, 1435053.29},
    };
    return s;
}

// Only double cells are added; text and empty cells are skipped, which gives the value each SUM
// footer should show.
double columnSum(const TableSnapshot& s, size_t column)
{
    double sum = 0;
    for (const ExportRow& row : s.rows)
        if (const double* v = std::get_if<double>(&row[column]))
            sum += *v;
    return sum;
}

// RFC 4180 records; fails the test on a bare quote inside an unquoted field.
std::vector<QStringList> parseCsv(const QString& text)
{
    // quoted means inside a quoted section; wasQuoted means the current field began with a quote,
    // so a second quote after it closes is reported.
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one literal quote and both characters are
            // consumed.
            if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            // A quote may only open a field, at its very start; any later quote outside quotes
            // fails the test.
            EXPECT_TRUE(field.isEmpty() && !wasQuoted) << "quote inside a field at " << i;
            quoted = wasQuoted = true;
        } else if (ch == u',') {
            record << field;
            field.clear();
            wasQuoted = false;
        } else if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            record << field;
            records.push_back(record);
            record.clear();
            field.clear();
            wasQuoted = false;
            ++i;
        } else {
            EXPECT_NE(ch, u'\n') << "bare line feed outside quotes at " << i;
            field += ch;
        }
    }
    // The text must not end inside quotes and must end with CRLF, so nothing is pending; a
    // trailing unterminated record is never returned.
    EXPECT_FALSE(quoted);
    EXPECT_TRUE(field.isEmpty() && record.isEmpty()) << "last line without CRLF";
    return records;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file yields an empty array, so comparisons against expected content fail
    // instead of crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT here only returns from writeFile; the calling test carries on with a fatal failure
    // recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Waits up to 60 seconds; a timeout or non-zero exit is recorded, but whatever stdout holds is
    // still returned.
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(CsvExport, RoundTripsTextAndNumbers)
{
    // A locale with a decimal comma must not leak into the file.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("汇总.csv"));
    // Replacing a longer file must not leave its tail behind.
    writeFile(path, QByteArray(100000, 'x'));

    TableSnapshot s = summary();
    // Traced against the expected rows: 0.1 + 0.2 shows 0.300000 in the six-decimal price, 1e20
    // prints all its digits in the general quantity, 1e-7 and -0.0 show 0.00 with no minus, and
    // NaN leaves the cell empty.
    s.rows.push_back({QStringLiteral("多行\r\n名称"), QStringLiteral(" 空格 "), 0.1 + 0.2, 1e20, 1e-7, -0.0,
                      std::numeric_limits<double>::quiet_NaN()});
    // A row with one cell: the six missing columns are written empty, as the expected "short row"
    // record shows.
    s.rows.push_back({QStringLiteral("short row")});
    // Text a spreadsheet would run as a formula, in any column; numbers are
    // never touched.
    s.rows.push_back({QStringLiteral("=1+1"), QStringLiteral("=HYPERLINK(\"http://example.invalid/x\",\"点我\")"),
                      QStringLiteral("@A1"), 1427.5499999999997, QStringLiteral("-5"), -0.004, -1427.555});
    // 1.0000000000000002 shows 1.000000, 123456789012345678 keeps 15 significant digits as
    // 123456789012346000, and 2.675 shows 2.68 although the stored double lies just below 2.675.
    s.rows.push_back({QStringLiteral("+1"), QStringLiteral("\t=1"), 1.0000000000000002, 123456789012345678.0, 2.675,
                      -2.675, 0.1 + 0.2});
    writeCsv(s, path);
    // Put the default locale back so later tests format with the C locale.
    QLocale::setDefault(QLocale::c());

    const QByteArray bytes = readAll(path);
    // The file must start with the UTF-8 byte order mark; parsing starts after its three bytes.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const auto records = parseCsv(QString::fromUtf8(bytes.mid(3)));

    // Numbers as the grid shows them: the price with six decimals, the
    // quantity in its general form, money with two.
    const std::vector<QStringList> expected = {
        {"商品代码", "商品名称", "单价", "数量（条）", "金额(含税)", "金额(不含税)", "税额"},
        {"10000001", "云烟（软珍品）", "12.500000", "120", "1500.00", "1282.05", "217.95"},
        {"10000002", "红河,\"硬\" 特制", "0.100000", "3", "0.30", "0.26", "0.04"},
        {"10000003", "退货", "8.250000", "-2", "-16.50", "-14.10", "-2.40"},
        {"10000004", "", "", "1234567", "9876543.21", "8441489.92", "1435053.29"},
        {"多行\r\n名称", " 空格 ", "0.300000", "100000000000000000000", "0.00", "0.00", ""},
        {"short row", "", "", "", "", "", ""},
        {"'=1+1", "'=HYPERLINK(\"http://example.invalid/x\",\"点我\")", "'@A1", "1427.55", "'-5", "0.00", "-1427.56"},
        {"'+1", "'\t=1", "1.000000", "123456789012346000", "2.68", "-2.68", "0.30"},
    };
    // One caption record plus eight data rows.
    ASSERT_EQ(records.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(records[r], expected[r]);
    }
    // Neutralised cells are quoted too, as OWASP advises.
    EXPECT_TRUE(bytes.contains("\r\n\"'=1+1\",\"'=HYPERLINK("));
}

TEST(XlsxExport, ReadsBackRowsNumbersAndTotals)
{
    const QString xlsx2csv = QStandardPaths::findExecutable(QStringLiteral("xlsx2csv"));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (xlsx2csv.isEmpty() || python.isEmpty())
        GTEST_SKIP() << "xlsx2csv or python3 is not installed";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("汇总.xlsx"));
    TableSnapshot s = summary();
    s.rows[3][0] = 10000004.0;   // a code that arrives as a number stays text
    writeXlsx(s, path);

    // --all prints a "-------- n - name" line before each sheet, --ignore-formats float gives raw
    // numbers instead of formatted ones, and CRLF line ends let parseCsv read the rest.
    const QString text = run(xlsx2csv, {QStringLiteral("--all"), QStringLiteral("--ignore-formats"),
                                        QStringLiteral("float"), QStringLiteral("--lineterminator"),
                                        QStringLiteral("\\r\\n"), path});
    const qsizetype firstLineEnd = text.indexOf(QStringLiteral("\r\n"));
    // The sheet is named after the company with its slash replaced by an underscore.
    EXPECT_EQ(text.left(firstLineEnd), QStringLiteral("-------- 1 - 红河_烟草公司"));
    const auto records = parseCsv(text.mid(firstLineEnd + 2));
    // A title row, the caption row, the data rows and one totals row.
    ASSERT_EQ(records.size(), 2 + s.rows.size() + 1);

    // The title row joins title, company and date range with two spaces; here the company keeps
    // its slash.
    EXPECT_EQ(records[0].value(0), QStringLiteral("销售汇总  红河/烟草公司  2004-05-12  至  2004-05-13"));
    QStringList captions;
    for (const ExportColumn& c : s.columns)
        captions << c.caption;
    EXPECT_EQ(records[1], captions);

    for (size_t r = 0; r < s.rows.size(); ++r) {
        for (size_t c = 0; c < s.columns.size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            const QString cell = records[2 + r].value(int(c));
            const CellValue& value = s.rows[r][c];
            if (const double* number = std::get_if<double>(&value)) {
                bool ok = false;
                // EXPECT_DOUBLE_EQ allows a few units in the last place, since the reader prints
                // its own text for each number.
                EXPECT_DOUBLE_EQ(cell.toDouble(&ok), *number);
                EXPECT_TRUE(ok) << cell.toStdString();
            } else if (const QString* t = std::get_if<QString>(&value)) {
                EXPECT_EQ(cell, *t);
            } else {
                EXPECT_EQ(cell, QString());
            }
        }
    }

    // Column A carries the footer text, columns B and C have no footer and stay empty, and D to G
    // must match columnSum.
    const QStringList& totals = records.back();
    EXPECT_EQ(totals.value(0), QStringLiteral("合计"));
    EXPECT_EQ(totals.value(1), QString());
    EXPECT_EQ(totals.value(2), QString());
    for (size_t c = 3; c < s.columns.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(totals.value(int(c)).toDouble(), columnSum(s, c), 1e-6);
    }

    // What the reader does not show: formulas, formats, frozen rows, widths.
    auto part = [&](const char* name) {
        // Prints one member of the workbook's zip archive to stdout, to inspect parts the CSV
        // reader does not show.
        return run(python, {QStringLiteral("-c"),
                            QStringLiteral("import sys,zipfile;sys.stdout.buffer.write("
                                           "zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
                            path, QString::fromLatin1(name)});
    };
    const QString sheet = part("xl/worksheets/sheet1.xml");
    // Data occupies sheet rows 3 to 6, so each Sum footer column D to G sums exactly those four
    // rows.
    for (const char* formula : {"<f>SUM(D3:D6)</f>", "<f>SUM(E3:E6)</f>", "<f>SUM(F3:F6)</f>", "<f>SUM(G3:G6)</f>"})
        EXPECT_TRUE(sheet.contains(QLatin1String(formula))) << formula;
    // ySplit 2 with a frozen pane keeps the title and caption rows in view.
    EXPECT_TRUE(sheet.contains(QLatin1String("ySplit=\"2\"")) && sheet.contains(QLatin1String("state=\"frozen\"")));
    // Text written row by row is stored in the cell itself.
    static const QRegularExpression codeAsText(QStringLiteral("<c r=\"A6\" s=\"\\d+\" t=\"inlineStr\">"));
    EXPECT_TRUE(codeAsText.match(sheet).hasMatch());

    const QString styles = part("xl/styles.xml");
    // The surrounding quotes make the two footer codes match a whole formatCode attribute value,
    // not the tail of a longer code.
    for (const char16_t* code : {u"￥#,##0.000000;-￥#,##0.000000", u"￥#,##0.00;-￥#,##0.00", u"#,##0.00;-#,##0.00",
                                 u"\" 0.00\"", u"\"0.00;-0.00\""}) {
        const QString expected = QString::fromUtf16(code);
        EXPECT_TRUE(styles.contains(expected)) << expected.toStdString();
    }

    static const QRegularExpression colWidth(QStringLiteral("<col min=\"(\\d+)\" max=\"\\d+\" width=\"([0-9.]+)\""));
    int seen = 0;
    // One col element is expected per column; min is 1-based, so it is shifted to index s.columns.
    for (auto it = colWidth.globalMatch(sheet); it.hasNext(); ++seen) {
        const auto m = it.next();
        const int c = m.captured(1).toInt() - 1;
        ASSERT_LT(c, int(s.columns.size()));
        const double width = m.captured(2).toDouble();
        SCOPED_TRACE(s.columns[c].caption.toStdString());
        // Each column is at least one wider than its caption; B must fit the product name and E
        // the largest amount with grouping and the wide ￥ (14 columns).
        EXPECT_GE(width, displayWidth(s.columns[c].caption) + 1);
        if (c == 1) {
            EXPECT_GE(width, displayWidth(u"云烟（软珍品）"));
        }
        if (c == 4) {
            EXPECT_GE(width, displayWidth(u"￥9,876,543.21"));
        }
    }
    EXPECT_EQ(seen, int(s.columns.size()));
}

// Rows read one at a time from where they are write the same files as rows
// copied into the snapshot; a source without rows is refused like an empty copy.
// A number column is as wide as its widest value as shown, which need not
// be its largest one: a minus sign, or rounding up to one more digit.
TEST(XlsxExport, NumberColumnFitsItsWidestShownValue)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each case writes one number column and expects its width from the widest shown text: "-5.00"
    // (5) beats "9.00" (4), 99.999 becomes "100.00" (6), and the grouped amount with ￥ is 14.
    const struct {
        const char* name;
        const char16_t* pattern;
        std::vector<double> values;
        const char* widest;   // as the cell shows it
    } cases[] = {
        {"a small negative outgrows a larger positive", u"0.00;-0.00", {9.0, -5.0, 0.0}, "-5.00"},
        {"rounding adds a digit", u"0.00", {99.5, 99.999}, "100.00"},
        {"grouping and a wide currency sign", u"￥,0.00;-￥,0.00", {-12.0, 1234567.0, -0.0}, "￥1,234,567.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableSnapshot s;
        s.company = QStringLiteral("甲");
        s.columns = {column(u"X", ColumnKind::Number, c.pattern)};
        for (double v : c.values)
            s.rows.push_back({v});
        // Every case writes the same path, so each writeXlsx replaces the previous workbook.
        const QString path = dir.filePath(QStringLiteral("widths.xlsx"));
        writeXlsx(s, path);
        const QString sheet =
            run(python, {QStringLiteral("-c"),
                         QStringLiteral("import sys,zipfile;sys.stdout.buffer.write("
                                        "zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))"),
                         path});
        // With a single column the col element must span min 1 to max 1.
        static const QRegularExpression colWidth(QStringLiteral("<col min=\"1\" max=\"1\" width=\"([0-9.]+)\""));
        const auto m = colWidth.match(sheet);
        ASSERT_TRUE(m.hasMatch());
        // The library stores w characters as w + 182/256.
        EXPECT_DOUBLE_EQ(m.captured(1).toDouble(), displayWidth(QString::fromUtf8(c.widest)) + 2 + 182.0 / 256);
    }
}

TEST(TableExport, RowsReadOneAtATimeWriteTheSameFiles)
{
    const QString xlsx2csv = QStandardPaths::findExecutable(QStringLiteral("xlsx2csv"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TableSnapshot held = summary();
    TableSnapshot read = held;
    read.rows.clear();
    int reads = 0;
    // With rows empty, the writers pull rows 0 to sourceRows - 1 through readRow, which copies
    // them from held and counts each call.
    read.sourceRows = int(held.rows.size());
    read.readRow = [&](int row, ExportRow& cells) {
        ++reads;
        cells = held.rows[size_t(row)];
    };
    for (const char* extension : {"csv", "xlsx"}) {
        SCOPED_TRACE(extension);
        const bool csv = QLatin1String(extension) == QLatin1String("csv");
        const QString a = dir.filePath(QStringLiteral("held.") + QLatin1String(extension));
        const QString b = dir.filePath(QStringLiteral("read.") + QLatin1String(extension));
        reads = 0;
        (csv ? writeCsv : writeXlsx)(held, a);
        (csv ? writeCsv : writeXlsx)(read, b);
        // Each source row is read exactly once per file.
        EXPECT_EQ(reads, read.sourceRows);
        if (csv) {
            EXPECT_EQ(readAll(b), readAll(a));
        } else if (!xlsx2csv.isEmpty()) {
            // Workbooks are compared through xlsx2csv's text rather than bytes, and only when the
            // tool is installed.
            EXPECT_EQ(run(xlsx2csv, {b}), run(xlsx2csv, {a}));
        }
    }
    // No rows copied and none to read: the writers must refuse with the same message as an empty
    // copy.
    read.sourceRows = 0;
    try {
        writeCsv(read, dir.filePath(QStringLiteral("none.csv")));
        ADD_FAILURE() << "wrote";
    } catch (const ExportError& e) {
        EXPECT_EQ(e.message(), noRowsMessage());
    }
}

TEST(TableExport, RefusesAnEmptyTableWithoutTouchingTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TableSnapshot s = summary();
    s.rows.clear();
    // fresh does not exist yet; existing holds "old", so both a created and a replaced file are
    // checked.
    const QString fresh = dir.filePath(QStringLiteral("fresh.out"));
    const QString existing = dir.filePath(QStringLiteral("existing.out"));
    writeFile(existing, "old");

    for (auto write : {&writeXlsx, &writeCsv}) {
        for (const QString& path : {fresh, existing}) {
            try {
                write(s, path);
                ADD_FAILURE() << "no error for " << path.toStdString();
            } catch (const ExportError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("无记录可供导出！"));
            }
        }
    }
    // A refused export creates nothing and leaves an existing file unchanged.
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(readAll(existing), "old");
}

// path is the target that cannot be written; keptFile names a file whose "old" content must
// survive.
struct UnwritableCase {
    const char* name;
    QString path;
    QString keptFile;   // a file that must keep its content, if any
};

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// For every case and both writers: an ExportError naming the path in native separators with a
// non-empty reason, then either no regular file at the path or the kept file still reading "old".
void expectCleanFailures(const std::vector<UnwritableCase>& cases)
{
    for (const UnwritableCase& c : cases) {
        for (auto write : {&writeXlsx, &writeCsv}) {
            SCOPED_TRACE(c.name);
            try {
                write(summary(), c.path);
                ADD_FAILURE() << "no error";
            } catch (const ExportError& e) {
                EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(c.path))) << e.what();
                EXPECT_FALSE(e.reason().isEmpty());
            }
            if (c.keptFile.isEmpty())
                EXPECT_FALSE(QFileInfo(c.path).isFile());
            else
                EXPECT_EQ(readAll(c.keptFile), "old");
        }
    }
}

TEST(TableExport, UnwritableTargetsFailCleanly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("plain.txt")), "not a folder");
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // The folder listing taken before the attempts must be unchanged afterwards, so no partial or
    // temporary file may be left beside the targets.
    const QStringList before = entries(dir.path());

    expectCleanFailures({
        {"missing folder", dir.filePath(QStringLiteral("missing/out.file")), {}},
        {"file used as a folder", dir.filePath(QStringLiteral("plain.txt/out.file")), {}},
        {"folder as the target", dir.filePath(QStringLiteral("folder")), {}},
        {"file system without files", QStringLiteral("/proc/qelvan-export-test.out"), {}},
    });
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("plain.txt"))), "not a folder");
}

TEST(TableExport, ReadOnlyFolderKeepsItsFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    writeFile(folder + QStringLiteral("/kept.out"), "old");
    // Read and search only, so no file in the folder can be created or replaced.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    struct Restore {
        QString folder;
        // Restores write permission on scope exit, including a skip or failed ASSERT, so
        // QTemporaryDir can remove the folder.
        ~Restore() { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } restore{folder};
    // Root writes through permission bits, so the case would prove nothing.
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
        GTEST_SKIP() << "these rights ignore a read-only folder";

    const QStringList before = entries(folder);
    expectCleanFailures({
        {"new file", folder + QStringLiteral("/new.out"), {}},
        {"existing file", folder + QStringLiteral("/kept.out"), folder + QStringLiteral("/kept.out")},
    });
    EXPECT_EQ(entries(folder), before);
}

// A summary big enough that its file cannot fit into the room left.
TableSnapshot manyRows(int count)
{
    // Every row gets a distinct code, name and numbers, so the file size grows with count.
    TableSnapshot s = summary();
    s.rows.clear();
    for (int i = 0; i < count; ++i)
        s.rows.push_back({QStringLiteral("%1").arg(10000000 + i), QStringLiteral("商品 %1 号").arg(i), 12.5 + i,
                          double(i), 1000.0 * i + 0.25, 850.5 * i, 149.5 * i});
    return s;
}

// On a disk that fills up during the save (or is full before it), the old
// file keeps every byte, nothing else appears, and the reason is named.
TEST(TableExport, FullDiskKeepsTheOldFileAndSaysWhy)
{
    // 2700 bytes of old content that the failed save must leave untouched.
    const QByteArray old = QByteArray("old file\n").repeated(300);
    // About 12 KB (written at once by a buffered writer) and about 250 KB.
    for (const int rows : {150, 3000})
    for (const qint64 room : {qint64(0), qint64(8192)}) {
        for (auto write : {&writeXlsx, &writeCsv}) {
            SCOPED_TRACE(testing::Message() << (write == &writeCsv ? "CSV" : "Excel") << ", " << rows << " rows, "
                                            << room << " bytes free");
            // A fresh small file system for each of the eight combinations of rows, free room and
            // writer.
            qelvan::test::FullDisk disk;
            if (!disk.mounted())
                GTEST_SKIP() << "a small file system cannot be mounted here";
            const QString path = disk.path(QStringLiteral("汇总.out"));
            writeFile(path, old);
            // Leaves exactly room bytes free: none at all, or 8192, less than either file needs.
            ASSERT_TRUE(disk.fill(room));
            const QStringList before = disk.entries();
            try {
                write(manyRows(rows), path);
                ADD_FAILURE() << "no error";
            } catch (const ExportError& e) {
                // The message names the target path and says the disk ran out of space.
                EXPECT_EQ(e.message().toStdString(),
                          QStringLiteral("无法写入文件“%1”：磁盘空间不足").arg(path).toStdString());
            }
            EXPECT_EQ(readAll(path), old) << readAll(path).size() << " bytes";
            // No temporary or partial file may remain on the disk.
            EXPECT_EQ(disk.entries(), before);
        }
    }
}

// The workbook library prints numbers through the C library's locale, which
// a host (and the toolkit itself, from LANG) may have set to one with a
// decimal comma. The workbook must read back under any locale, and the
// host's locale must be what it was.
TEST(XlsxExport, CommaDecimalLocaleLeavesTheWorkbookValidAndTheHostUntouched)
{
    // Debian's interpreter, where python3-openpyxl installs, before any other.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    QProcess probe;
    // Skips unless that interpreter can import openpyxl.
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (python.isEmpty() || !probe.waitForFinished(60000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed to read the workbook back";
    // The current C locale, saved so the destructor below can restore it.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    struct Restore {
        std::string locale;
        ~Restore() { std::setlocale(LC_ALL, locale.c_str()); }
    } restore{before};

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("汇总.xlsx"));
    writeXlsx(summary(), path);
    // The writer must leave the global C locale as the host set it, and uselocale with a null
    // argument shows no per-thread locale left installed on this thread.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(uselocale(locale_t(nullptr)), LC_GLOBAL_LOCALE);
    // Restore now so the reading process and later checks run under the original locale.
    std::setlocale(LC_ALL, before.c_str());

    // Every value, the widths and a margin, as openpyxl reads them.
    const QString script = QStringLiteral(
        "import openpyxl, sys\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "for row in ws.iter_rows(min_row=3, values_only=True):\n"
        "    print('|'.join('' if v is None else repr(v) for v in row))\n"
        "print(all(d.width > 5 for d in ws.column_dimensions.values()), ws.page_margins.left)\n");
    const QStringList lines =
        run(python, {QStringLiteral("-c"), script, path}).trimmed().split(QLatin1Char('\n'));
    // Values such as 1282.05 read back as numbers, which requires the point to survive the comma
    // locale; whole values come back as 120 and 1500.
    EXPECT_EQ(lines, QStringList({
                         QStringLiteral("'10000001'|'云烟（软珍品）'|12.5|120|1500|1282.05|217.95"),
                         QStringLiteral("'10000002'|'红河,\"硬\" 特制'|0.1|3|0.3|0.26|0.04"),
                         QStringLiteral("'10000003'|'退货'|8.25|-2|-16.5|-14.1|-2.4"),
                         QStringLiteral("'10000004'|||1234567|9876543.21|8441489.92|1435053.29"),
                         QStringLiteral("'合计'|||'=SUM(D3:D6)'|'=SUM(E3:E6)'|'=SUM(F3:F6)'|'=SUM(G3:G6)'"),
                         QStringLiteral("True 0.7"),
                     }));
}

// Characters XML 1.0 cannot hold: the library escapes the control
// characters (_x0001_), but U+FFFE and U+FFFF went into the sheet as they
// were and no reader opened the workbook. They get the same escape; a text
// that reads like an escape keeps its underscore; a NUL (which cut the text
// in the library) and a lone surrogate read U+FFFD, as in the grid.
TEST(XlsxExport, TextsXmlCannotHoldAreEscapedAndTheWorkbookOpens)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (python.isEmpty() || !probe.waitForFinished(60000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed to read the workbook back";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("汇总.xlsx"));
    TableSnapshot s = summary();
    // U+FFFF in the company reaches both the sheet name and the title cell A1.
    s.company = QStringLiteral("红河\uFFFF公司");
    s.rows.clear();
    const QString names[] = {
        QStringLiteral("甲\uFFFE乙"), QStringLiteral("\uFFFF"), QStringLiteral("控\u0001制"),
        QStringLiteral("孤") + QChar(0xD800), QStringLiteral("_x0041_"), QStringLiteral("笑😀"),
        QStringLiteral("江州") + QChar(0) + QStringLiteral("市"),
    };
    // Each name goes into column B of its own row, sheet rows 3 to 9; the numbers fill the rest.
    for (const QString& name : names)
        s.rows.push_back({QStringLiteral("1"), name, 1.0, 1.0, 1.0, 1.0, 1.0});
    writeXlsx(s, path);
    // ascii() prints non-ASCII as escapes, so the comparison does not depend on the output
    // encoding.
    const QString script = QStringLiteral(
        "import openpyxl, sys\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "print(ascii(ws.title))\n"
        "print(ascii(ws['A1'].value))\n"
        "for row in ws.iter_rows(min_row=3, max_row=9, min_col=2, max_col=2, values_only=True):\n"
        "    print(ascii(row[0]))\n");
    // The sheet title contains no _xFFFF_ escape while the title cell does, and the following
    // lines are the seven names in order.
    EXPECT_EQ(run(python, {QStringLiteral("-c"), script, path}).trimmed().split(QLatin1Char('\n')),
              QStringList({
                  QStringLiteral("'\\u7ea2\\u6cb3\\u516c\\u53f8'"),
                  QStringLiteral("'\\u9500\\u552e\\u6c47\\u603b  \\u7ea2\\u6cb3_xFFFF_\\u516c\\u53f8  2004-05-12  \\u81f3  2004-05-13'"),
                  QStringLiteral("'\\u7532_xFFFE_\\u4e59'"),
                  QStringLiteral("'_xFFFF_'"),
                  QStringLiteral("'\\u63a7_x0001_\\u5236'"),
                  QStringLiteral("'\\u5b64\\ufffd'"),
                  QStringLiteral("'_x005F_x0041_'"),
                  QStringLiteral("'\\u7b11\\U0001f600'"),
                  QStringLiteral("'\\u6c5f\\u5dde\\ufffd\\u5e02'"),
              }));
}

} // namespace
