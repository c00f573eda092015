/*
 * Declares every option of the demo host on a QCommandLineParser, parses the running application's
 * arguments, and copies the values into a HostOptions. The database, company, plug-in path, delay,
 * days and port fall back to fixed defaults. The screenshot options are then made consistent with
 * each other: --open is limited to three window names, the message picture is dropped whenever
 * print, export or open is asked for, and those three switch on the query. A QCoreApplication must
 * exist before parseHostOptions is called, because both the plug-in default and the parsing read
 * it.
 */
#include "HostOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace {

// The demo data's head office with attached companies.
const char defaultCompany[] = "135021000000";

// The plug-in of the build or the installed prefix this program belongs to,
// else the system's by its SONAME.
QString defaultPlugin()
{
    // Paths are tried relative to the executable's folder: first the build tree's
    // ../lib/libqelvan.so, then the install prefix's library folder with the SONAME. The first
    // that exists is returned with the ".." removed, so /opt/q/bin/../lib/libqelvan.so becomes
    // /opt/q/lib/libqelvan.so. When neither exists, the bare SONAME is left to the dynamic
    // loader's search path.
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {QStringLiteral("../lib/libqelvan.so"),
                                     QStringLiteral("../" QELVAN_INSTALL_LIBDIR "/libqelvan.so.0")}) {
        if (QFileInfo::exists(bin.filePath(candidate)))
            return QDir::cleanPath(bin.filePath(candidate));
    }
    return QStringLiteral("libqelvan.so.0");
}

} // namespace

// defaultPlugin() runs while the options are built, so the file system is checked even when
// --library is given.
HostOptions parseHostOptions()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Demo host: a business application that calls the qelvan plug-in."));
    parser.addHelpOption();
    // Options given a value name take an argument, and with a default they report it when absent;
    // options without one are flags and are read only with isSet.
    const QCommandLineOption db({QStringLiteral("d"), QStringLiteral("db")},
                                QStringLiteral("Embedded database opened as VUQ."), QStringLiteral("file"),
                                QStringLiteral("vuq.db"));
    const QCommandLineOption company({QStringLiteral("c"), QStringLiteral("company")},
                                     QStringLiteral("Code of the signed-in company."), QStringLiteral("code"),
                                     QString::fromLatin1(defaultCompany));
    const QCommandLineOption plugin(QStringLiteral("library"), QStringLiteral("Path of the plug-in (default: the one installed or built "
                                                   "with this program, else libqelvan.so.0)."),
                                    QStringLiteral("file"), defaultPlugin());
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Open the plug-in, save a PNG of the screen, and exit."),
                                        QStringLiteral("png"));
    const QCommandLineOption query(QStringLiteral("query"),
                                   QStringLiteral("With --screenshot: run the summary first."));
    const QCommandLineOption print(QStringLiteral("print"),
                                   QStringLiteral("With --query: press Print and picture the report preview."));
    const QCommandLineOption previewBottom(
        QStringLiteral("preview-bottom"), QStringLiteral("With --print: scroll the preview to the bottom of the page."));
    const QCommandLineOption command(
        QStringLiteral("open"),
        QStringLiteral("With --query: open the sales lines of the first row (lines), the comparison with last year "
                       "(comparison) or the chart (chart), and picture that window."),
        QStringLiteral("window"));
    const QCommandLineOption message(QStringLiteral("message"),
                                     QStringLiteral("With --screenshot: press Print before any query and picture "
                                                    "the message box."));
    const QCommandLineOption exportDialog(QStringLiteral("export"),
                                          QStringLiteral("With --query: press Ctrl+E and picture the file dialog."));
    const QCommandLineOption wholeScreen(QStringLiteral("whole-screen"),
                                         QStringLiteral("With --screenshot: picture the whole screen."));
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("With --screenshot: milliseconds to wait before the picture."),
                                   QStringLiteral("ms"), QStringLiteral("1500"));
    const QCommandLineOption days(QStringLiteral("days"),
                                  QStringLiteral("With --query: the number of days up to today to summarise."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption choose(QStringLiteral("choose"),
                                    QStringLiteral("With --query: choose this item of the company list first "
                                                   "(e.g. 全部公司)."),
                                    QStringLiteral("item"));
    const QCommandLineOption sql(QStringLiteral("sql"),
                                 QStringLiteral("Open VUQ through this Qt SQL driver (QPSQL, QODBC) instead of --db."),
                                 QStringLiteral("driver"));
    const QCommandLineOption sqlHost(QStringLiteral("sql-host"), QStringLiteral("With --sql: server host or socket folder."),
                                     QStringLiteral("host"));
    const QCommandLineOption sqlPort(QStringLiteral("sql-port"), QStringLiteral("With --sql: server port."),
                                     QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption sqlDatabase(QStringLiteral("sql-database"),
                                         QStringLiteral("With --sql: database name (QODBC: data source name)."),
                                         QStringLiteral("name"));
    const QCommandLineOption sqlUser(QStringLiteral("sql-user"), QStringLiteral("With --sql: user name."),
                                     QStringLiteral("user"));
    parser.addOptions({db, company, plugin, screenshot, query, print, previewBottom, command, message, exportDialog,
                       wholeScreen, delay, days, choose, sql, sqlHost, sqlPort, sqlDatabase, sqlUser});
    // Qt's process() prints help or the error for an unknown option or a missing value, and ends
    // the program, so no failure reaches the code below.
    parser.process(*QCoreApplication::instance());

    HostOptions options;
    options.database = parser.value(db);
    options.sqlDriver = parser.value(sql);
    options.sqlHost = parser.value(sqlHost);
    // Non-numeric text gives 0, which the header treats as the driver's default port.
    options.sqlPort = parser.value(sqlPort).toInt();
    options.sqlDatabase = parser.value(sqlDatabase);
    options.sqlUser = parser.value(sqlUser);
    options.company = parser.value(company);
    options.plugin = parser.value(plugin);
    options.screenshot = parser.value(screenshot);
    options.print = parser.isSet(print);
    options.previewBottom = parser.isSet(previewBottom);
    options.command = parser.value(command);
    // An empty --open means no window; any value other than the three names is rejected with exit
    // code 2.
    if (!options.command.isEmpty() && options.command != QLatin1String("lines") &&
        options.command != QLatin1String("comparison") && options.command != QLatin1String("chart")) {
        fprintf(stderr, "--open takes lines, comparison or chart\n");
        ::exit(2);
    }
    options.exportDialog = parser.isSet(exportDialog);
    // The message picture wins only alone: with --message --print, message is false while print
    // and runQuery are true.
    options.message = parser.isSet(message) && !options.print && !options.exportDialog && options.command.isEmpty();
    // The query is implied by print, export and open. Because message already requires all three
    // unset, "&& !message" matters only for --query --message, which yields message true and
    // runQuery false.
    options.runQuery = (parser.isSet(query) || options.print || options.exportDialog || !options.command.isEmpty())
                       && !options.message;
    options.wholeScreen = parser.isSet(wholeScreen);
    // Non-numeric text gives a delay of 0 milliseconds.
    options.delayMs = parser.value(delay).toInt();
    // Clamped to at least one day, so "0", "-3" and "abc" all give 1.
    options.days = qMax(1, parser.value(days).toInt());
    options.choose = parser.value(choose);
    return options;
}
