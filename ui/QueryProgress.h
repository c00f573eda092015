#pragma once
// The progress box of a long query: the window's thread waits for its
// statements (run there, or on a thread of the database's own while a server
// works), and this box keeps the window answering and lets the user stop
// them, from the statement's progress callback.

#include "db/Query.h"

#include <QElapsedTimer>
#include <QPointer>

#include <chrono>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace qelvan::ui {

/// Watches the statements run while the window is open (it is the default
/// watch of the database layer then: the Query button's, and those of the
/// commands on the shown rows). Once one has run for
/// `delay` (half a second), shows a small application-modal box over the
/// window, "正在查询，请稍候……" with the time so far and a 取消 button (Esc
/// and closing the box cancel as well), and handles the application's
/// events every few tens of milliseconds from the statement's progress
/// callback, on the window's thread, so the box answers and paints. Being
/// modal, it leaves nothing else of the window or the host to click while
/// the statement runs. Cancelling stops the statement (the query fails with
/// "查询已取消"); until the database has stopped it the box stays, saying
/// "正在取消查询……". The box closes when the statement ends, however it
/// ends. It goes as well when something else hides it or the window (the
/// host closing its window, or ours), and the statement is then stopped.
class QueryProgress final : public db::StatementWatch {
public:
    explicit QueryProgress(QWidget& window, std::chrono::milliseconds delay = std::chrono::milliseconds(500));
    ~QueryProgress() override;
    QueryProgress(const QueryProgress&) = delete;
    QueryProgress& operator=(const QueryProgress&) = delete;

    void started() override;
    bool proceed() override;
    void finished() noexcept override;

    /// The box while it shows, else null.
    QDialog* box() const;

private:
    void showBox();
    void hideBox() noexcept;
    void cancel();
    void showTime(qint64 elapsedMs);

    QWidget& m_window;
    const qint64 m_delayMs;
    QElapsedTimer m_clock;
    qint64 m_lastPumpMs = 0;
    bool m_running = false;
    bool m_cancelled = false;
    bool m_shown = false;
    bool m_windowShown = false;   // the window was on screen when the box came
    bool m_cursorSet = false;
    QPointer<QDialog> m_box;
    QPointer<QLabel> m_text;
    QPointer<QLabel> m_time;
    QPointer<QPushButton> m_cancelButton;
};

} // namespace qelvan::ui
