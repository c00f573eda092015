/*
 * Writes the demo data as SQLite files: one file per database link holding both sales tables and
 * their indexes, then the host file with the company, product and link tables and a stamp of the
 * options. Each file is built under a ".part" name in one transaction and renamed over its target
 * only on commit, so a failed run never leaves a half-written file under the real name.
 * readDemoStamp reads the stamp back and gives options only when the host file and every link file
 * are there.
 */
#include "DemoGenerator.h"

#include "DemoCatalog.h"

#include "db/OracleDialect.h"
#include "db/SqliteHandle.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

namespace qelvan::demo {

namespace {

namespace fs = std::filesystem;
using db::bindNumber;
using db::bindText;
using db::bindTextOrNull;
using db::insertRow;

// Pads to a four-digit year and a two-digit month and day, the form readDemoStamp parses back with
// Qt::ISODate; 16 bytes hold those ten characters and the terminator for any four-digit year.
std::string dayText(const QDate& day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year(), day.month(), day.day());
    return text;
}

// Prepares one insert for the view's table: seven columns where lines store amount and tax, six
// where they store a price. It fills the insert once per line simulateSales hands over, and
// returns what simulateSales returns, which writeLink counts as the table's rows.
long long writeView(sqlite3* connection, const DemoOptions& options, std::string_view link, const SalesView& view)
{
    const db::StatementHandle insert = db::prepare(
        connection, view.amounts ? "INSERT INTO XSVXSFP0 (SPDM00,SL0000,JE0000,SE0000,GSDW00,YWRY00,YWRQ00)"
                                   " VALUES (?,?,?,?,?,?,?)"
                                 : "INSERT INTO XSVGJFP0 (SPDM00,SL0000,DJIA00,GSDW00,YWRY00,CKRQ00)"
                                   " VALUES (?,?,?,?,?,?)");
    sqlite3_stmt* stmt = insert.get();
    return simulateSales(options, link, view, [&](const SaleLine& line) {
        // The counter walks the placeholders in the order of the INSERT's column list, so the
        // binds below must keep that order for both shapes.
        int column = 1;
        bindText(stmt, column++, line.product);
        bindNumber(stmt, column++, line.quantity);
        if (view.amounts) {
            bindNumber(stmt, column++, line.amount);
            bindNumber(stmt, column++, line.tax);
        } else {
            bindNumber(stmt, column++, line.price);
        }
        bindText(stmt, column++, line.company);
        bindText(stmt, column++, line.clerk);
        bindText(stmt, column++, std::string_view(line.dateTime));
        insertRow(stmt);
    });
}

void writeLink(sqlite3* connection, const DemoOptions& options, std::string_view link, DemoSummary& summary)
{
    db::execute(connection,
                "CREATE TABLE XSVXSFP0 (SPDM00 TEXT, SL0000 REAL, JE0000 REAL, SE0000 REAL,"
                " GSDW00 TEXT, YWRY00 TEXT, YWRQ00 TEXT);"
                "CREATE TABLE XSVGJFP0 (SPDM00 TEXT, SL0000 REAL, DJIA00 REAL,"
                " GSDW00 TEXT, YWRY00 TEXT, CKRQ00 TEXT);");
    // Each table is recorded as link.table with its row count, and the count is added to the run's
    // total.
    for (const SalesView& view : kSalesViews) {
        const long long rows = writeView(connection, options, link, view);
        summary.tables.push_back({std::string(link) + "." + std::string(view.table), rows});
        summary.salesRows += rows;
    }
    // Indexes after the rows: one sort instead of a million insertions.
    // The day index serves the summaries' TRUNC(date) ranges and holds
    // every column they read, the date itself included, so that a summary
    // never fetches a line's row; the plain one serves queries written on
    // the raw date text.
    for (const SalesView& view : kSalesViews) {
        // The TRUNC expression calls a function that FreshDatabase registers on the connection;
        // without it this index cannot be created.
        const std::string table(view.table);
        const std::string date(view.dateColumn);
        const std::string amounts = view.amounts ? "SL0000, JE0000, SE0000" : "SL0000, DJIA00";
        db::execute(connection, "CREATE INDEX " + table + "_DAY ON " + table + " (GSDW00, YWRY00, TRUNC(" + date
                                    + "), SPDM00, " + amounts + ", " + date + ");CREATE INDEX " + table
                                    + "_TIME ON " + table + " (GSDW00, YWRY00, " + date + ");");
    }
}

void writeHost(sqlite3* connection, const DemoOptions& options, const QDate& first)
{
    // The product code is unique, so a code repeated in the catalogue makes its second insert
    // fail.
    db::execute(connection,
                "CREATE TABLE XTTGSSZ0 (GSDM00 TEXT, GSJC00 TEXT, ZBDM00 TEXT, SJZBDM TEXT, DBLINK TEXT);"
                "CREATE TABLE GSTJYGL1 (SPDM00 TEXT, SPMC00 TEXT, JLDW00 TEXT);"
                "CREATE UNIQUE INDEX GSTJYGL1_SPDM00 ON GSTJYGL1 (SPDM00);"
                "CREATE TABLE DB_LINKS (DB_LINK TEXT, FILE_NAME TEXT);"
                "CREATE TABLE DEMO_INFO (NAME TEXT, VALUE TEXT);");

    const db::StatementHandle company = db::prepare(connection, "INSERT INTO XTTGSSZ0 VALUES (?,?,?,?,?)");
    // An empty head office, attachment or link goes in as NULL, so the unlinked company's DBLINK
    // is NULL.
    for (const DemoCompany& row : kDemoCompanies) {
        bindText(company.get(), 1, row.code);
        bindText(company.get(), 2, row.shortName);
        bindTextOrNull(company.get(), 3, row.headOffice);
        bindTextOrNull(company.get(), 4, row.attachedTo);
        bindTextOrNull(company.get(), 5, row.link);
        insertRow(company.get());
    }

    const db::StatementHandle product = db::prepare(connection, "INSERT INTO GSTJYGL1 VALUES (?,?,?)");
    for (const DemoProduct& row : kDemoProducts) {
        // A product without a name gets no product row, which is what keeps the unnamed product
        // out of summaries.
        if (row.name.empty())
            continue;
        bindText(product.get(), 1, row.code);
        bindText(product.get(), 2, row.name);
        bindText(product.get(), 3, std::string_view(row.code.substr(0, 2) == "12" ? "盒" : "条"));
        insertRow(product.get());
    }

    const db::StatementHandle link = db::prepare(connection, "INSERT INTO DB_LINKS VALUES (?,?)");
    for (const DemoLink& row : kDemoLinks) {
        bindText(link.get(), 1, row.name);
        bindText(link.get(), 2, row.fileName);
        insertRow(link.get());
    }

    // readDemoStamp reads back seed, size and end_date; it does not read first_date.
    const db::StatementHandle info = db::prepare(connection, "INSERT INTO DEMO_INFO VALUES (?,?)");
    const std::pair<std::string, std::string> stamp[] = {
        {"seed", std::to_string(options.seed)},
        {"size", std::string(sizeName(options.size))},
        {"end_date", dayText(options.endDate)},
        {"first_date", dayText(first)},
    };
    for (const auto& [name, value] : stamp) {
        bindText(info.get(), 1, name);
        bindText(info.get(), 2, value);
        insertRow(info.get());
    }
}

// A fresh database at a temporary name next to `target`; commit() finishes
// it and renames it over the target, and anything left unfinished is removed.
class FreshDatabase {
public:
    // Removes a .part left by an earlier failed run, creates the file afresh, registers the date
    // functions the indexes need, and opens the one transaction that commit() ends.
    explicit FreshDatabase(fs::path target) : m_target(std::move(target)), m_part(m_target.string() + ".part")
    {
        std::error_code ignored;
        fs::remove(m_part, ignored);
        m_connection = db::openConnection(m_part.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (const int rc = db::registerOracleFunctions(m_connection.get()); rc != 0)
            throw std::runtime_error("cannot register the date functions (SQLite error " + std::to_string(rc) + ")");
        // A half-written file is thrown away, so durability buys nothing here.
        db::execute(m_connection.get(),
                    "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;"
                    "PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY; BEGIN;");
    }
    ~FreshDatabase()
    {
        // The connection is still set only when commit() has not run, so an exception part way
        // closes the file and deletes the .part.
        if (m_connection) {
            m_connection.reset();
            std::error_code ignored;
            fs::remove(m_part, ignored);
        }
    }
    FreshDatabase(const FreshDatabase&) = delete;
    FreshDatabase& operator=(const FreshDatabase&) = delete;

    sqlite3* connection() const { return m_connection.get(); }

    void commit()
    {
        // ANALYZE gathers planner statistics over the finished indexes; the connection closes
        // before the rename, and the rename replaces any file already at the target.
        db::execute(m_connection.get(), "COMMIT; ANALYZE;");
        m_connection.reset();
        fs::rename(m_part, m_target);
    }

private:
    fs::path m_target;
    fs::path m_part;
    db::ConnectionHandle m_connection;
};

} // namespace

std::string_view sizeName(DemoSize size)
{
    // Any size other than Large is named small; parseSize turns both names back and gives nothing
    // for any other text.
    return size == DemoSize::Large ? "large" : "small";
}

std::optional<DemoSize> parseSize(std::string_view name)
{
    if (name == "small")
        return DemoSize::Small;
    if (name == "large")
        return DemoSize::Large;
    return std::nullopt;
}

DemoSummary generateDemoData(const DemoOptions& options)
{
    // The year is kept to four digits so that dayText's fixed form holds.
    if (!options.endDate.isValid() || options.endDate.year() < 1901 || options.endDate.year() > 9999)
        throw std::runtime_error("the end date is not a valid date");
    if (options.outDir.empty())
        throw std::runtime_error("no output folder given");

    const fs::path dir(options.outDir);
    std::error_code error;
    fs::create_directories(dir, error);
    if (error)
        throw std::runtime_error("cannot create " + dir.string() + ": " + error.message());

    DemoSummary summary;
    summary.firstDate = demoFirstDate(options.size, options.endDate);

    // A host database left from an earlier run would point at link files
    // about to be replaced: it goes first and comes back last.
    fs::remove(dir / kHostFileName, error);

    // Each link file is committed before the next starts; if one fails, those already written stay
    // replaced, but the host file is already gone, so readDemoStamp finds no complete set.
    for (const DemoLink& link : kDemoLinks) {
        FreshDatabase file(dir / link.fileName);
        writeLink(file.connection(), options, link.name, summary);
        file.commit();
    }

    // The host goes last, so it exists only once every link file is in place.
    FreshDatabase host(dir / kHostFileName);
    writeHost(host.connection(), options, summary.firstDate);
    host.commit();
    return summary;
}

std::optional<DemoOptions> readDemoStamp(const std::string& dir)
{
    // A missing host file, a stamp without a known size or a seed, a missing link file, or any
    // exception (opening, reading, a seed stoull rejects) each give nothing.
    const fs::path host = fs::path(dir) / kHostFileName;
    std::error_code error;
    if (!fs::exists(host, error))
        return std::nullopt;
    try {
        const db::ConnectionHandle connection = db::openConnection(host.string(), SQLITE_OPEN_READONLY);
        const db::StatementHandle query = db::prepare(connection.get(), "SELECT NAME, VALUE FROM DEMO_INFO");
        std::map<std::string, std::string> values;
        while (db::step(query.get()))
            values[db::columnText(query.get(), 0)] = db::columnText(query.get(), 1);
        // operator[] turns a missing name into an empty value, so an absent entry fails these
        // checks instead of throwing.
        const std::optional<DemoSize> size = parseSize(values["size"]);
        if (!size || values["seed"].empty())
            return std::nullopt;
        DemoOptions options;
        options.outDir = dir;
        options.seed = std::stoull(values["seed"]);
        options.size = *size;
        options.endDate = QDate::fromString(QString::fromStdString(values["end_date"]), Qt::ISODate);
        for (const DemoLink& link : kDemoLinks)
            if (!fs::exists(fs::path(dir) / link.fileName, error))
                return std::nullopt;
        return options;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace qelvan::demo
