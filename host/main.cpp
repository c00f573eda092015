// The demo host: stands for the business application that signs a clerk in,
// holds the database session and calls the plug-in.

#include "HostOptions.h"
#include "HostWindow.h"
#include "Screenshot.h"

#include <qelvan/backends.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTimer>
#include <QTranslator>

namespace {

// The host's own connection to a database server; the plug-in is handed it
// through the session and never closes it.
std::unique_ptr<qelvan::Database> openServer(const HostOptions& options)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(options.sqlDriver, QStringLiteral("vuq"));
    if (!db.isValid())
        throw qelvan::DatabaseError("没有安装 Qt 的数据库驱动 " + options.sqlDriver.toStdString());
    db.setHostName(options.sqlHost);
    if (options.sqlPort > 0)
        db.setPort(options.sqlPort);
    db.setDatabaseName(options.sqlDatabase);
    db.setUserName(options.sqlUser);
    if (!db.open())
        throw qelvan::DatabaseError("无法连接数据库服务器：" + db.lastError().text().toStdString());
    return qelvan::wrapQtSqlConnection("vuq");
}

// Whether the command line asks only for the help text.
bool asksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // The help needs no display: it is printed (and the program ends) before
    // the window system is reached.
    if (asksForHelp(argc, argv)) {
        QCoreApplication app(argc, argv);
        parseHostOptions();
    }
    QApplication app(argc, argv);
    // The host's own boxes speak the clerk's Chinese too, buttons and all,
    // as the plug-in's do while it is called.
    QTranslator toolkit;
    if (QLocale().language() == QLocale::Chinese
        && toolkit.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkit);
    const HostOptions options = parseHostOptions();

    qelvan::SimpleSession session;
    try {
        session.add("VUQ", options.sqlDriver.isEmpty() ? qelvan::openEmbeddedDatabase(options.database.toStdString(), true)
                                                       : openServer(options));
    } catch (const std::exception& e) {
        if (!options.screenshot.isEmpty()) {
            qCritical("%s", e.what());
            return 1;
        }
        QMessageBox::critical(nullptr, QStringLiteral("VUQ"), QString::fromUtf8(e.what()));
        return 1;
    }

    HostWindow window(options, session);
    window.show();

    if (!options.screenshot.isEmpty()) {
        QTimer::singleShot(300, &window, [&] {
            armScreenshot(options);
            window.openSalesSummary();
            QApplication::quit();
        });
    }
    return app.exec();
}
