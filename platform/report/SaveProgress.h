#pragma once
// The box of a long save: a PDF or a prepared-report file of thousands of
// pages takes a minute or more, and without it the preview would sit frozen
// with no way out.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

namespace qelvan::report {

/// Hand it to a writer as its progress (done, total) callback. Once the
/// save has run for half a second, shows an application-modal box over
/// `owner`, "正在保存……" with the page done of all and 取消 (Esc and closing
/// the box cancel as well), and handles the application's events every few
/// tens of milliseconds so the box answers. Returns false once the user
/// cancelled, or something else hid the box (the host closing its window).
class SaveProgress {
public:
    SaveProgress(QWidget* owner, const QString& what);
    ~SaveProgress();
    SaveProgress(const SaveProgress&) = delete;
    SaveProgress& operator=(const SaveProgress&) = delete;

    bool operator()(int done, int total);
    /// This as a writer's callback, valid while this lives.
    std::function<bool(int, int)> callback()
    {
        return [this](int done, int total) { return (*this)(done, total); };
    }

    /// The box while it shows, else null.
    QProgressDialog* box() const;

private:
    QWidget* m_owner;
    QString m_what;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    bool m_shown = false;
    bool m_cancelled = false;
    QPointer<QProgressDialog> m_box;
};

namespace detail {
/// Test seam: how long a save runs before its box shows (500 ms).
void setSaveProgressDelay(int ms);
} // namespace detail

} // namespace qelvan::report
