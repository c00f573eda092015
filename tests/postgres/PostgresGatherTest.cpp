// 全部公司 over several branch servers with the project's extension on the
// host server (packaging/postgresql), through QPSQL and QODBC: every branch
// gets its piece at once, the rows are the one statement's to the cent, and
// a branch that fails, locks, goes silent or ends its session is named and
// leaves nothing running, and the next statement gives the right rows.

#include "OwnLink.h"

#include "SalesStatements.h"
#include "db/ResultCollector.h"

#include <qelvan/backends.h>

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace qelvan::test;
using qelvan::ColumnType;
using qelvan::GatheredStatement;

constexpr const char* kWindowConnection = "qelvan-pg-gather-window";

class PostgresGather : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (serverFolder().isEmpty())
            GTEST_SKIP() << "no PostgreSQL servers (scripts/postgres start)";
        own = std::make_unique<OwnLink>();
        if (ask(own->host, QStringLiteral("SELECT extname FROM pg_extension WHERE extname = 'qelvan_gather'")).isEmpty())
            GTEST_SKIP() << "the extension qelvan_gather is not installed (scripts/postgres load)";
        second = QStringLiteral("FZ") + own->pid;
        down = QStringLiteral("FD") + own->pid;
        secondSessions = QStringLiteral("qelvan-fz-") + own->pid;
        windowSessions = QStringLiteral("qelvan-gather-") + own->pid;
        const QString schema = own->schema;
        const QString fx = own->link.toLower(), fz = second.toLower(), fd = down.toLower();
        // A second link to the same branch database (a server of its own to
        // the extension, with its own sessions), and a link whose server is down.
        for (const QString& statement : {
                 QStringLiteral("DROP SERVER IF EXISTS %1 CASCADE").arg(fz),
                 QStringLiteral("DROP SERVER IF EXISTS %1 CASCADE").arg(fd),
                 QStringLiteral("DROP SCHEMA IF EXISTS \"%1@%2\" CASCADE").arg(schema, fx),
                 QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '%2', port '%3', "
                                "dbname '%4', fetch_size '10000', use_remote_estimate 'false', application_name '%5', "
                                "connect_timeout '5')")
                     .arg(fz, serverFolder(), QString::number(own->companyPort), own->companyDatabase, secondSessions),
                 QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '%2', port '1', "
                                "dbname 'none', connect_timeout '5')").arg(fd, serverFolder()),
                 QStringLiteral("CREATE USER MAPPING FOR PUBLIC SERVER %1 OPTIONS (user '%2')")
                     .arg(fz, setting("QELVAN_TEST_PG_USER")),
                 QStringLiteral("CREATE USER MAPPING FOR PUBLIC SERVER %1 OPTIONS (user '%2')")
                     .arg(fd, setting("QELVAN_TEST_PG_USER")),
                 // The branch's schema through both links, for the one statement.
                 QStringLiteral("CREATE SCHEMA \"%1@%2\"").arg(schema, fx),
                 QStringLiteral("IMPORT FOREIGN SCHEMA %1 FROM SERVER %2 INTO \"%1@%2\"").arg(schema, fx),
                 QStringLiteral("CREATE SCHEMA \"%1@%2\"").arg(schema, fz),
                 QStringLiteral("IMPORT FOREIGN SCHEMA %1 FROM SERVER %2 INTO \"%1@%2\"").arg(schema, fz),
             }) {
            QString error;
            ask(own->host, statement, &error);
            ASSERT_TRUE(error.isEmpty()) << statement.toStdString() << ": " << error.toStdString();
        }

        if (QLatin1String(GetParam()) == QLatin1String("QODBC")) {
            if (psqlOdbcDriver().isEmpty() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
                GTEST_SKIP() << "psqlODBC or Qt's ODBC driver is not installed (scripts/setup)";
            window = connectOdbcWithoutDataSource(QString::fromLatin1(kWindowConnection), demoDatabase(),
                                                  QStringLiteral("SET application_name TO '%1'").arg(windowSessions));
        } else {
            window = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QString::fromLatin1(kWindowConnection));
            window.setHostName(serverFolder());
            window.setPort(setting("QELVAN_TEST_PG_PORT").toInt());
            window.setUserName(setting("QELVAN_TEST_PG_USER"));
            window.setDatabaseName(demoDatabase());
            window.setConnectOptions(QStringLiteral("application_name=%1").arg(windowSessions));
            window.open();
        }
        ASSERT_TRUE(window.isOpen()) << window.lastError().text().toStdString();
        db = qelvan::wrapQtSqlConnection(kWindowConnection);
        links = dynamic_cast<qelvan::LinkAware*>(db.get());
        ASSERT_NE(links, nullptr);
    }

    void TearDown() override
    {
        links = nullptr;
        db.reset();
        window = QSqlDatabase();
        QSqlDatabase::removeDatabase(QString::fromLatin1(kWindowConnection));
        if (own) {
            for (const QString& server : {second, down})
                ask(own->host, QStringLiteral("DROP SERVER IF EXISTS %1 CASCADE").arg(server.toLower()));
            ask(own->host, QStringLiteral("DROP SCHEMA IF EXISTS \"%1@%2\" CASCADE").arg(own->schema, own->link.toLower()));
            ask(own->host, QStringLiteral("DROP SCHEMA IF EXISTS \"%1@%2\" CASCADE").arg(own->schema, second.toLower()));
        }
        own.reset();
    }

    // 全部公司 as the statement builder makes it: a piece per link, the
    // companies of one link in one piece (each view its own part).
    static GatheredStatement headOffice(const std::vector<std::pair<QString, QStringList>>& companiesByLink,
                                        const QDate& start, const QDate& end,
                                        const std::function<QString(QString)>& adapt = {})
    {
        GatheredStatement s;
        for (const auto& [link, codes] : companiesByLink) {
            QStringList parts;
            for (const QString& code : codes)
                parts << qelvan::sales::productTotalsStatement(QStringList{code}, link, start, end);
            const QString piece = parts.join(QLatin1String(" UNION ALL "));
            s.pieces.push_back({link.toStdString(), (adapt ? adapt(piece) : piece).toStdString()});
        }
        s.columns = {{"SPDM00", ColumnType::Text}, {"SL0000", ColumnType::Float}, {"JE0000", ColumnType::Float},
                     {"SE0000", ColumnType::Float}};
        const QString outer = qelvan::sales::summaryOfProductTotals(QStringLiteral("QELVAN_PIECES"));
        s.outer = (adapt ? adapt(outer) : outer).toStdString();
        return s;
    }

    // The companies of this test's own branch: two behind FX (the stored
    // amounts' view), one behind FZ (the unit prices'), their own names and
    // product table with every odd row.
    GatheredStatement ownHeadOffice(const QDate& start, const QDate& end, bool withDown = false) const
    {
        std::vector<std::pair<QString, QStringList>> byLink{
            {own->link, {QStringLiteral("135021020000"), QStringLiteral("135021000000")}},
            {second, {QStringLiteral("135021030000")}}};
        if (withDown)
            byLink.push_back({down, {QStringLiteral("135021990000")}});
        const QString schema = own->schema.toUpper();
        return headOffice(byLink, start, end, [&](QString text) {
            return text.replace(QLatin1String("NEW."), schema + QLatin1Char('.'))
                .replace(QLatin1String("GSTJYGL1"), schema + QLatin1String(".GSTJYGL1"));
        });
    }

    qelvan::ResultSet gathered(const GatheredStatement& s, const qelvan::ProgressCallback* progress = nullptr)
    {
        qelvan::db::ResultCollector rows;
        links->streamGathered(s, rows, progress);
        return rows.take();
    }

    // What runs of ours on the branch, through either link.
    QStringList busyOnTheBranch() const
    {
        return OwnLink::busy(own->company, own->companySessions) + OwnLink::busy(own->company, secondSessions);
    }

    // The links whose connection the extension keeps in the window's session.
    QString connections() const
    {
        const qelvan::ResultSet r = db->execute("SELECT array_to_string(qelvan.connections(), ',')");
        return r.rows.empty() || r.rows[0][0].index() != 3 ? QString()
                                                           : QString::fromStdString(std::get<std::string>(r.rows[0][0]));
    }

    std::unique_ptr<OwnLink> own;
    QString second, down, secondSessions, windowSessions;
    QSqlDatabase window;
    std::unique_ptr<qelvan::Database> db;
    qelvan::LinkAware* links = nullptr;
};

TEST_P(PostgresGather, EveryBranchAtOnceGivesTheOneStatementsRowsToTheCent)
{
    // The demo's head office: every company of every link of its list.
    std::map<QString, QStringList> demo;
    {
        QSqlDatabase host = own->host;
        for (const QString& row : ask(host, QStringLiteral("SELECT dblink || '|' || gsdm00 FROM xttgssz0 WHERE "
                                                           "coalesce(dblink, '') <> '' ORDER BY 1")))
            demo[row.section(QLatin1Char('|'), 0, 0).toUpper()] << row.section(QLatin1Char('|'), 1);
    }
    ASSERT_GE(demo.size(), 2u);
    const std::vector<std::pair<QString, QStringList>> demoByLink(demo.begin(), demo.end());

    struct Case {
        const char* name;
        GatheredStatement statement;
        size_t atLeast;
    } cases[] = {
        {"demo, a month", headOffice(demoByLink, {2024, 2, 1}, {2024, 2, 29}), 5},
        {"demo, a year", headOffice(demoByLink, {2023, 3, 16}, {2024, 3, 15}), 5},
        {"demo, a day without sales", headOffice(demoByLink, {2001, 1, 1}, {2001, 1, 1}), 0},
        {"odd rows, a day", ownHeadOffice({2004, 5, 12}, {2004, 5, 12}), 7},
        {"odd rows, three days", ownHeadOffice({2004, 5, 11}, {2004, 5, 13}), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList one = shapes::rowsToTheCent(db->execute(c.statement.asOneStatement()));
        EXPECT_GE(size_t(one.size()), c.atLeast);
        EXPECT_EQ(shapes::rowsToTheCent(gathered(c.statement)), one);
    }
    // It went through the extension: a connection per link kept for the session.
    const QStringList kept = connections().split(QLatin1Char(','));
    for (const auto& [link, codes] : demoByLink)
        EXPECT_TRUE(kept.contains(link.toLower())) << kept.join(',').toStdString();
    EXPECT_TRUE(kept.contains(second.toLower())) << kept.join(',').toStdString();
}

TEST_P(PostgresGather, LinksOpenedAheadAreThereForTheFirstStatement)
{
    links->prepareLinks({own->link.toStdString(), second.toStdString(), down.toStdString()});
    // The next statement waits for them; the link that is down is left for the statement that needs it.
    QStringList opened = connections().split(QLatin1Char(','));
    opened.sort();
    EXPECT_EQ(opened, (QStringList{own->link.toLower(), second.toLower()}));
    const GatheredStatement s = ownHeadOffice({2004, 5, 12}, {2004, 5, 12});
    EXPECT_EQ(shapes::rowsToTheCent(gathered(s)), shapes::rowsToTheCent(db->execute(s.asOneStatement())));
}

TEST_P(PostgresGather, AFailingBranchIsNamedWithItsCompaniesAndNothingElseRuns)
{
    const GatheredStatement good = ownHeadOffice({2004, 5, 11}, {2004, 5, 13});
    const QStringList expected = shapes::rowsToTheCent(gathered(good));
    ASSERT_EQ(expected.size(), 7);

    // A branch raising its own error in its view.
    {
        QString error;
        ask(own->company, QStringLiteral("CREATE FUNCTION %1.boom() RETURNS numeric LANGUAGE plpgsql AS "
                                         "$$BEGIN RAISE EXCEPTION '分公司的视图出错了'; END$$").arg(own->schema), &error);
        ask(own->company, QStringLiteral("CREATE VIEW %1.xsvgjfp0_boom AS SELECT spdm00, sl0000, %1.boom() djia00, "
                                         "gsdw00, ywry00, ckrq00 FROM %1.xsvgjfp0").arg(own->schema), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    GatheredStatement raising = good;
    QString piece = QString::fromStdString(raising.pieces[1].statement);
    raising.pieces[1].statement = piece.replace(QLatin1String(".XSVGJFP0@"), QLatin1String(".XSVGJFP0_BOOM@")).toStdString();

    const struct Case {
        const char* name;
        GatheredStatement statement;
        QString begins;
    } cases[] = {
        {"raises", raising, QStringLiteral("数据库链接“%1”（公司 135021030000）出错：分公司的视图出错了").arg(second)},
        {"down", ownHeadOffice({2004, 5, 11}, {2004, 5, 13}, true),
         QStringLiteral("无法连接数据库链接“%1”（公司 135021990000）的服务器：").arg(down)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const qelvan::ResultSet r = gathered(c.statement);
            ADD_FAILURE() << "no error, " << r.rows.size() << " rows";
        } catch (const qelvan::DatabaseError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(c.begins)) << e.what();
        }
        EXPECT_TRUE(within(3000, [&] { return busyOnTheBranch().isEmpty(); })) << busyOnTheBranch().join('\n').toStdString();
        // The next statement: the right rows, not what the failed one left behind.
        EXPECT_EQ(shapes::rowsToTheCent(gathered(good)), expected);
    }

    // The branch ends the sessions the extension keeps between two
    // statements: the statement runs on new ones. During a statement
    // (locked), once: the piece runs again on a new session; twice: the
    // statement fails naming the link. Then the right rows.
    const QString endThem = QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                                           "application_name IN ('%1', '%2')").arg(own->companySessions, secondSessions);
    EXPECT_NE(ask(own->company, endThem), QStringList{QStringLiteral("0")});
    EXPECT_EQ(shapes::rowsToTheCent(gathered(good)), expected);

    own->lockSales();
    const QString database = own->companyDatabase, sessions = own->companySessions;
    const int port = own->companyPort;
    std::atomic<bool> answered{false};
    std::thread ender([&] {
        {
            // Every session of the link that works on the statement, until it has answered.
            QSqlDatabase company = connectPsql(QStringLiteral("gather-ender"), database, port);
            QElapsedTimer clock;
            clock.start();
            while (!answered && clock.elapsed() < 8000) {
                if (!OwnLink::busy(company, sessions).isEmpty())
                    ask(company, endThem);
                QThread::msleep(20);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("gather-ender"));
    });
    try {
        gathered(good);
        ADD_FAILURE() << "no error";
    } catch (const qelvan::DatabaseError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("数据库链接“%1”").arg(own->link))) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("中断了连接"))) << e.what();
    }
    answered = true;
    ender.join();
    own->unlockSales();
    EXPECT_EQ(shapes::rowsToTheCent(gathered(good)), expected);
}

// 取消 while one branch is locked, and while one has gone silent (its
// session stopped: it neither answers nor reads): StatementCancelled, the
// branch's statement ends, the next statement gives the right rows.
TEST_P(PostgresGather, CancelWithABranchLockedOrSilentLeavesNothingRunning)
{
    const GatheredStatement good = ownHeadOffice({2004, 5, 11}, {2004, 5, 13});
    const QStringList expected = shapes::rowsToTheCent(gathered(good));
    ASSERT_EQ(expected.size(), 7);
    // The newest session of the link: the extension's, which the last statement used.
    const QString sessionPid = QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = '%1' "
                                              "ORDER BY backend_start DESC LIMIT 1");

    for (const char* fault : {"locked", "silent"}) {
        SCOPED_TRACE(fault);
        pid_t stopped = 0;
        if (std::string(fault) == "locked") {
            own->lockSales();
        } else {
            const QStringList pids = ask(own->company, sessionPid.arg(secondSessions));
            ASSERT_EQ(pids.size(), 1);
            stopped = pid_t(pids[0].toInt());
            ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
        }
        QElapsedTimer clock;
        clock.start();
        const qelvan::ProgressCallback progress = [&] { return clock.elapsed() < 300; };
        EXPECT_THROW(gathered(good, &progress), qelvan::StatementCancelled);
        if (stopped)
            ::kill(stopped, SIGCONT);
        else
            own->unlockSales();
        EXPECT_TRUE(within(3000, [&] { return busyOnTheBranch().isEmpty(); })) << busyOnTheBranch().join('\n').toStdString();
        EXPECT_TRUE(within(3000, [&] { return OwnLink::busy(own->host, windowSessions).isEmpty(); }));
        EXPECT_EQ(shapes::rowsToTheCent(gathered(good)), expected);
    }

    // Silent without 取消: an error naming the link within the deadline the DBA sets.
    db->execute("SELECT set_config('qelvan.branch_timeout', '1s', false)");
    const QStringList pids = ask(own->company, sessionPid.arg(secondSessions));
    ASSERT_EQ(pids.size(), 1);
    ASSERT_EQ(::kill(pid_t(pids[0].toInt()), SIGSTOP), 0);
    try {
        gathered(good);
        ADD_FAILURE() << "no error";
    } catch (const qelvan::DatabaseError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("数据库链接“%1”（公司 135021030000）的服务器没有应答").arg(second)))
            << e.what();
    }
    ::kill(pid_t(pids[0].toInt()), SIGCONT);
    EXPECT_EQ(shapes::rowsToTheCent(gathered(good)), expected);
}

// A branch whose server takes the connection and never answers (a listener
// that does not accept: the host's connect waits for the server's first
// word). 取消 stops the connect with the statement, so the host session is
// free for the next statement at once; without 取消 the connect ends after
// the foreign server's connect_timeout, naming the link.
TEST_P(PostgresGather, ABranchThatNeverAnswersItsConnectIsLeftBehindAtOnce)
{
    const GatheredStatement good = ownHeadOffice({2004, 5, 11}, {2004, 5, 13});
    const QStringList expected = shapes::rowsToTheCent(gathered(good));
    ASSERT_EQ(expected.size(), 7);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const QString hung = QStringLiteral("FH") + own->pid;
    const auto server = [&](int connectTimeout) {
        for (const QString& statement :
             {QStringLiteral("DROP SERVER IF EXISTS %1 CASCADE").arg(hung.toLower()),
              QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '127.0.0.1', port '%2', "
                             "dbname 'none', connect_timeout '%3')")
                  .arg(hung.toLower(), QString::number(ntohs(address.sin_port)), QString::number(connectTimeout)),
              QStringLiteral("CREATE USER MAPPING FOR PUBLIC SERVER %1 OPTIONS (user '%2')")
                  .arg(hung.toLower(), setting("QELVAN_TEST_PG_USER"))}) {
            QString error;
            ask(own->host, statement, &error);
            ASSERT_TRUE(error.isEmpty()) << statement.toStdString() << ": " << error.toStdString();
        }
    };
    GatheredStatement withHung = ownHeadOffice({2004, 5, 11}, {2004, 5, 13}, true);
    withHung.pieces.back().link = hung.toStdString();

    server(60);
    QElapsedTimer clock;
    clock.start();
    const qelvan::ProgressCallback progress = [&] { return clock.elapsed() < 300; };
    EXPECT_THROW(gathered(withHung, &progress), qelvan::StatementCancelled);
    // Not "the last statement has not ended": the host session left the connect.
    try {
        EXPECT_EQ(shapes::rowsToTheCent(gathered(good)), expected);
    } catch (const qelvan::DatabaseError& e) {
        ADD_FAILURE() << e.what();
    }

    server(2);
    try {
        gathered(withHung);
        ADD_FAILURE() << "no error";
    } catch (const qelvan::DatabaseError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("无法连接数据库链接“%1”（公司 135021990000）的服务器：").arg(hung)))
            << e.what();
    }
    EXPECT_EQ(shapes::rowsToTheCent(gathered(good)), expected);
    ::close(listener);
    ask(own->host, QStringLiteral("DROP SERVER IF EXISTS %1 CASCADE").arg(hung.toLower()));
}

// A clerk who is not a superuser never reaches a branch on the host
// server's own credentials: the mapping must hold a password, and the
// branch must ask for it (this test's servers trust every local user).
TEST_P(PostgresGather, AClerkWhoIsNotASuperuserConnectsOnlyWithAPassword)
{
    if (QLatin1String(GetParam()) != QLatin1String("QPSQL"))
        GTEST_SKIP() << "the host server's rule, the same whatever the window's driver";
    const QString clerk = QStringLiteral("qelvan_clerk_") + own->pid;
    const QString server = own->link.toLower();
    const QString gather = QStringLiteral("SELECT * FROM qelvan.gather(ARRAY['%1'], ARRAY['SELECT 1'], 'a numeric') "
                                          "AS P(a numeric)").arg(own->link);
    for (const QString& statement :
         {QStringLiteral("CREATE ROLE %1").arg(clerk), QStringLiteral("GRANT USAGE ON SCHEMA qelvan TO %1").arg(clerk),
          QStringLiteral("GRANT EXECUTE ON FUNCTION qelvan.gather(text[], text[], text) TO %1").arg(clerk),
          QStringLiteral("GRANT USAGE ON FOREIGN SERVER %1 TO %2").arg(server, clerk)}) {
        QString error;
        ask(own->host, statement, &error);
        ASSERT_TRUE(error.isEmpty()) << statement.toStdString() << ": " << error.toStdString();
    }
    struct Case {
        const char* name;
        QString mapping;
        const char* refusal;
    } cases[] = {
        {"the public mapping, no password", QString(), "a non-superuser must give a password"},
        {"a password the branch does not ask for",
         QStringLiteral("CREATE USER MAPPING FOR %1 SERVER %2 OPTIONS (user '%3', password 'not asked')")
             .arg(clerk, server, setting("QELVAN_TEST_PG_USER")),
         "did not ask for the user mapping's password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.mapping.isEmpty())
            ask(own->host, c.mapping);
        ask(own->host, QStringLiteral("SET ROLE %1").arg(clerk));
        QString error;
        const QStringList rows = ask(own->host, gather, &error);
        ask(own->host, QStringLiteral("RESET ROLE"));
        EXPECT_TRUE(rows.isEmpty());
        EXPECT_TRUE(error.contains(QStringLiteral("qelvan_gather: link %1: could not establish connection").arg(own->link)))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.refusal))) << error.toStdString();
    }
    for (const QString& statement :
         {QStringLiteral("DROP USER MAPPING IF EXISTS FOR %1 SERVER %2").arg(clerk, server),
          QStringLiteral("DROP OWNED BY %1").arg(clerk), QStringLiteral("DROP ROLE %1").arg(clerk)})
        ask(own->host, statement);
}

// The host server itself stops answering (the network to it gone) during
// one company's summary: 取消 gives the window back all the same, the
// next statement says in Chinese why it cannot run, and once the server
// is back the connection works again.
TEST_P(PostgresGather, CancelReturnsWhenTheHostServerDoesNotAnswer)
{
    const QStringList pids = ask(own->host, QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = '%1'")
                                                .arg(windowSessions));
    ASSERT_EQ(pids.size(), 1);
    const pid_t session = pid_t(pids[0].toInt());
    const std::string summary =
        qelvan::sales::summaryStatement(QStringLiteral("135021020000"), own->link, {2004, 5, 12}, {2004, 5, 12},
                                        qelvan::SqlDialect::PostgreSQL)
            .replace(QLatin1String("GSTJYGL1"), own->schema + QLatin1String(".GSTJYGL1"))
            .toStdString();
    ASSERT_EQ(::kill(session, SIGSTOP), 0);
    QElapsedTimer clock;
    clock.start();
    const qelvan::ProgressCallback progress = [&] { return clock.elapsed() < 200; };
    auto* cancellable = dynamic_cast<qelvan::Cancellable*>(db.get());
    ASSERT_NE(cancellable, nullptr);
    // Returns although the server cannot end the statement before it is back.
    EXPECT_THROW(cancellable->executeWithProgress(summary, progress), qelvan::StatementCancelled);
    try {
        db->execute("SELECT 1");
        ADD_FAILURE() << "the connection was used while its statement runs";
    } catch (const qelvan::DatabaseError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("还没有结束"))) << e.what();
    }
    ::kill(session, SIGCONT);
    EXPECT_TRUE(within(5000, [&] {
        try {
            return shapes::rowsToTheCent(db->execute(summary)) == shapes::oneDayOfStoredAmounts();
        } catch (const qelvan::DatabaseError&) {
            return false;
        }
    }));
}

INSTANTIATE_TEST_SUITE_P(Drivers, PostgresGather, ::testing::Values("QPSQL", "QODBC"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
