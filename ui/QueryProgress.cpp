#include "QueryProgress.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace qelvan::ui {

namespace {

// How often the box's events are handled while it shows: often enough that
// it answers at once, rarely enough to cost the statement nothing to speak of.
constexpr qint64 kPumpMs = 30;

// Esc, 取消 and closing the box ask to cancel; the box stays until the
// statement has ended, so that nothing else can be clicked while a server
// is still stopping it.
class ProgressBox final : public QDialog {
public:
    ProgressBox(QWidget* owner, std::function<void()> cancel)
        : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_cancel(std::move(cancel))
    {
    }
    void reject() override { m_cancel(); }

private:
    std::function<void()> m_cancel;
};

} // namespace

QueryProgress::QueryProgress(QWidget& window, std::chrono::milliseconds delay)
    : m_window(window), m_delayMs(delay.count())
{
}

QueryProgress::~QueryProgress()
{
    hideBox();
    delete m_box.data();
}

QDialog* QueryProgress::box() const
{
    return m_shown ? m_box.data() : nullptr;
}

void QueryProgress::started()
{
    m_running = true;
    m_cancelled = false;
    m_shown = false;
    m_clock.start();
}

bool QueryProgress::proceed()
{
    if (!m_running)
        return !m_cancelled;
    const qint64 now = m_clock.elapsed();
    if (m_cancelled && !m_shown)
        return false;
    if (!m_shown) {
        if (now < m_delayMs)
            return true;
        showBox();
        m_lastPumpMs = now - kPumpMs;
    }
    if (now - m_lastPumpMs >= kPumpMs) {
        m_lastPumpMs = now;
        showTime(now);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Hidden by someone else (the host closing its window, or ours):
        // stop as well.
        if (!m_box || !m_box->isVisible() || (m_windowShown && !m_window.isVisible()))
            m_cancelled = true;
    }
    return !m_cancelled;
}

void QueryProgress::finished() noexcept
{
    m_running = false;
    hideBox();
}

void QueryProgress::showBox()
{
    if (!m_box) {
        auto* box = new ProgressBox(&m_window, [this] { cancel(); });
        box->setObjectName(QStringLiteral("QueryProgressBox"));
        box->setWindowTitle(QStringLiteral("系统提示"));
        box->setAccessibleName(QStringLiteral("正在查询"));
        box->setWindowModality(Qt::ApplicationModal);
        box->setFont(m_window.font());
        m_text = new QLabel(box);
        m_time = new QLabel(box);
        auto* busy = new QProgressBar(box);
        busy->setRange(0, 0);   // no end is known: it only shows that work goes on
        busy->setTextVisible(false);
        m_cancelButton = new QPushButton(QStringLiteral("取消"), box);
        m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
        m_cancelButton->setAccessibleName(QStringLiteral("取消查询"));
        m_cancelButton->setAutoDefault(false);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_cancelButton);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(m_text);
        layout->addWidget(m_time);
        layout->addWidget(busy);
        layout->addLayout(buttons);
        box->setMinimumWidth(260);
        QObject::connect(m_cancelButton, &QPushButton::clicked, box, &QDialog::reject);
        m_box = box;
    }
    m_text->setText(QStringLiteral("正在查询，请稍候……"));
    m_cancelButton->setEnabled(true);
    showTime(m_clock.elapsed());
    m_shown = true;
    m_windowShown = m_window.isVisible();
    // The query's busy cursor would sit over the 取消 button as well.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        m_cursorSet = true;
    }
    m_box->show();
    m_box->activateWindow();
}

void QueryProgress::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    // A server may take a moment to stop; until it has, the box says so.
    m_text->setText(QStringLiteral("正在取消查询……"));
    m_cancelButton->setEnabled(false);
}

void QueryProgress::hideBox() noexcept
{
    if (m_cursorSet) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    if (m_shown && m_box)
        m_box->hide();
    m_shown = false;
}

void QueryProgress::showTime(qint64 elapsedMs)
{
    if (m_time)
        m_time->setText(QStringLiteral("已用时 %1 秒").arg(elapsedMs / 1000));
}

} // namespace qelvan::ui
