#pragma once
// Command line of the demo host.

#include <QString>

struct HostOptions {
    QString database;      ///< the embedded VUQ database file
    QString sqlDriver;     ///< when set: VUQ is this Qt SQL driver's connection (QPSQL, QODBC) instead
    QString sqlHost;       ///< with sqlDriver: server host or socket folder
    int sqlPort = 0;       ///< with sqlDriver: server port, 0 for the driver's default
    QString sqlDatabase;   ///< with sqlDriver: database name (for QODBC the data source name)
    QString sqlUser;       ///< with sqlDriver: user name
    QString company;       ///< code of the signed-in company
    QString plugin;        ///< path of libqelvan.so
    QString screenshot;    ///< when set: show the window, save a PNG of the screen there, exit
    bool runQuery = false; ///< with screenshot: run the summary before the picture
    bool print = false;    ///< with runQuery: press Print and picture the report preview instead
    bool previewBottom = false; ///< with print: scroll the preview down to the bottom of the page first
    QString command;       ///< with runQuery: open this window of the summary (lines, comparison, chart) and picture it
    bool message = false;  ///< with screenshot: press Print before any query and picture its message box
    bool exportDialog = false; ///< with runQuery: press Ctrl+E and picture the file dialog
    bool wholeScreen = false;  ///< with screenshot: picture the whole screen, not only the windows
    int days = 1;          ///< with runQuery: how many days up to today the summary covers
    QString choose;        ///< with runQuery: the company list's item to query (e.g. 全部公司); the first when empty
    int delayMs = 1500;    ///< with screenshot: how long to let the window settle
};

/// Parses the application's arguments; exits with usage text on errors.
HostOptions parseHostOptions();
