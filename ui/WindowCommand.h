#pragma once
// The one way the window's commands are made: a key that works anywhere in
// the window, and a handler that runs guarded, so an exception becomes an
// error box instead of leaving the host's event loop.

#include <QKeySequence>
#include <QString>

#include <functional>

class QAction;
class QObject;
class QWidget;

namespace qelvan::ui {

/// A command `text` on `key` in `window`, running `run`; the action belongs
/// to `owner`, whose life bounds the connection. While a watched statement
/// runs, the command is refused with "正在查询，请等查询结束后再试".
QAction* addWindowCommand(QWidget& window, QObject& owner, const QString& text, const QKeySequence& key,
                          std::function<void()> run);

} // namespace qelvan::ui
