#pragma once
// The keys the window and its date pickers keep for themselves, declared
// once: their handlers read them here, the help lists them, and the command
// table is checked against them so that no command takes one.

#include <QKeySequence>
#include <QList>
#include <QString>

#include <vector>

namespace qelvan::ui {

/// Enter (either key) and F5 run 查询 from anywhere in the window.
const QList<QKeySequence>& queryKeys();
/// Esc, with any modifier, is swallowed: only 退出 ends the window.
const QKeySequence& keepOpenKey();
/// F4 and Alt+Down open a date picker's calendar.
const QList<QKeySequence>& calendarKeys();
/// Ctrl+P runs 打印 from anywhere in the window.
const QKeySequence& printKey();
/// Enter (either key) on a button that has the focus (打印, 退出 and the
/// periods, reached with Tab) presses it, as Space does; these keys are
/// the button's, not the window's, so they are not among keptKeys().
const QList<QKeySequence>& pressKeys();

struct KeptKeys {
    QString what;   ///< what they do, as the help says it
    QList<QKeySequence> keys;
};

/// All of the above, in the order the help lists them.
std::vector<KeptKeys> keptKeys();

} // namespace qelvan::ui
