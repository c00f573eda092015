// A Qt host on the installed packages whose database is its own and crosses
// the libraries' boundaries the way a real host's does:
//   - the host catches, by type, a DatabaseError and a StatementCancelled
//     thrown inside libqelvan_db (an unknown database name, a statement its
//     progress callback stops);
//   - the plug-in (libqelvan) finds the host's Cancellable with dynamic_cast,
//     runs the window's statements through it (libqelvan_db's default
//     streamWithProgress calling the host's executeWithProgress, which calls
//     the bundled backend's), and shows the DatabaseError the host throws.
// All of it rests on one definition of each contract type, in libqelvan_db;
// the process maps that library once.
//
//   packaged_host VUQ_DB     prints one line per check, exit 0 when all hold

#include <qelvan/backends.h>
#include <qelvan/counted_string.h>
#include <qelvan/session.h>
#include <qelvan/showdll.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char hostFailure[] = "主机的数据库连接已断开";

class HostDatabase final : public qelvan::Database, public qelvan::Cancellable {
public:
    explicit HostDatabase(std::unique_ptr<qelvan::Database> inner) : m_inner(std::move(inner)) {}

    qelvan::ResultSet execute(std::string_view statement) override
    {
        refuseSales(statement);
        return m_inner->execute(statement);
    }

    qelvan::ResultSet executeWithProgress(std::string_view statement,
                                          const qelvan::ProgressCallback& progress) override
    {
        ++watched;
        refuseSales(statement);
        return bundled().executeWithProgress(statement, progress);
    }

    qelvan::Cancellable& bundled()
    {
        auto* cancellable = dynamic_cast<qelvan::Cancellable*>(m_inner.get());
        if (!cancellable)
            throw std::logic_error("the bundled embedded database is not Cancellable");
        return *cancellable;
    }

    int watched = 0;

private:
    // The sales of every company are behind the link this host has lost.
    static void refuseSales(std::string_view statement)
    {
        if (statement.find("XSVXSFP0") != std::string_view::npos)
            throw qelvan::DatabaseError(hostFailure);
    }

    std::unique_ptr<qelvan::Database> m_inner;
};

bool check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    return ok;
}

int mappedCopies(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> files;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains(library))
            files.insert(line.mid(line.lastIndexOf(' ') + 1));
    for (const QByteArray& file : files)
        std::printf("mapped: %s\n", file.constData());
    return int(files.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s VUQ_DB\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    bool ok = true;

    auto owned = std::make_unique<HostDatabase>(qelvan::openEmbeddedDatabase(argv[1], /*readOnly=*/true));
    HostDatabase& db = *owned;
    qelvan::SimpleSession session;
    session.add("VUQ", std::move(owned));

    try {
        session.database("NOT_THERE");
        ok &= check(false, "an unknown database name throws DatabaseError");
    } catch (const qelvan::DatabaseError&) {
        ok &= check(true, "an unknown database name throws DatabaseError");
    }
    try {
        db.bundled().executeWithProgress(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000000) SELECT COUNT(*) FROM n",
            [] { return false; });
        ok &= check(false, "a stopped statement throws StatementCancelled");
    } catch (const qelvan::StatementCancelled& e) {
        ok &= check(std::string(e.what()) == "查询已取消", "a stopped statement throws StatementCancelled");
    }

    // In the window: 查询, the host's error in the plug-in's box, then 退出.
    QString shownError;
    bool queried = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownError = box->text();
            box->done(QMessageBox::Ok);
            return;
        }
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* query = top->findChild<QAbstractButton*>(QStringLiteral("SB_locate"));
            auto* exit = top->findChild<QAbstractButton*>(QStringLiteral("Sb_Exit"));
            if (!query || !exit || !top->isVisible())
                continue;
            if (!queried) {
                queried = true;
                // Queued: the click returns only once its error box is closed,
                // and this timer does not fire again until its slot returns.
                QMetaObject::invokeMethod(query, &QAbstractButton::click, Qt::QueuedConnection);
            } else {
                driver.stop();
                exit->click();
            }
            return;
        }
    });
    driver.start(100);
    QTimer::singleShot(120000, [] {
        std::printf("FAILED: the window is still open after two minutes\n");
        std::fflush(stdout);
        std::_Exit(1);
    });
    const qelvan::CountedStringArray params(std::vector<std::string>{
        "135021000000", "", "", "", "", "", "", "", "490", "780", "100", "100"});
    showdll(nullptr, 0, &session, nullptr, params.data(), params.highIndex());

    ok &= check(db.watched > 0, "the plug-in ran its statements through the host's Cancellable");
    std::printf("error box: %s\n", shownError.toUtf8().constData());
    ok &= check(shownError == QString::fromUtf8(hostFailure) + QLatin1Char('.'),
                "the plug-in showed the DatabaseError the host threw");
    ok &= check(mappedCopies("libqelvan_db.so") == 1, "one libqelvan_db in the process");
    return ok ? 0 : 1;
}
