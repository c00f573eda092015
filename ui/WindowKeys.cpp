/*
 * Holds each kept key list in a function-local static built on first use, and pairs them with help
 * captions for the help list and the command-table check.
 */
#include "WindowKeys.h"

namespace qelvan::ui {

const QList<QKeySequence>& queryKeys()
{
    static const QList<QKeySequence> keys{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                                          QKeySequence(Qt::Key_F5)};
    return keys;
}

const QKeySequence& keepOpenKey()
{
    static const QKeySequence key(Qt::Key_Escape);
    return key;
}

const QList<QKeySequence>& calendarKeys()
{
    static const QList<QKeySequence> keys{QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)};
    return keys;
}

const QKeySequence& printKey()
{
    static const QKeySequence key(Qt::CTRL | Qt::Key_P);
    return key;
}

const QList<QKeySequence>& pressKeys()
{
    // The same two keys as the first two of queryKeys: the window's key handler gives them to a
    // focused button before it treats them as 查询.
    static const QList<QKeySequence> keys{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    return keys;
}

std::vector<KeptKeys> keptKeys()
{
    return {
        {QStringLiteral("查询"), queryKeys()},
        {QStringLiteral("打印"), {printKey()}},
        {QStringLiteral("日历（在日期框中）"), calendarKeys()},
        {QStringLiteral("不关闭窗口（请用“退出”）"), {keepOpenKey()}},
    };
}

} // namespace qelvan::ui
