#pragma once
// The plug-in's application object: the Qt application it runs in and the
// host window everything it shows is owned by.

#include <QString>
#include <QWindow>   // WId

#include <memory>

class QWidget;

namespace qelvan::app {

class Application {
public:
    static Application& instance();

    /// Makes sure a QApplication exists. A Qt host's own application is
    /// used; a host without one gets an application created here once and
    /// kept until the process ends (the module holding this code then stays
    /// loaded even if the host unloads it). Throws std::runtime_error when the
    /// host runs a Qt application that cannot show widgets.
    void ensureGuiApplication();

    /// Throws std::logic_error unless the calling thread runs the user
    /// interface: the thread of the process's Qt application (a Qt host's
    /// own, or the one ensureGuiApplication created on the thread of the
    /// first call). Before any application exists every thread passes; the
    /// first to create it becomes the user interface's for good.
    void checkUiThread() const;

    /// The native id of the host window the plug-in is bound to; 0 when unbound.
    WId windowHandle() const;
    /// Rebinds to `id` (0 unbinds). A Qt host's widget with that id becomes
    /// the owner; otherwise the id is wrapped as a foreign window when the
    /// windowing system allows it.
    void setWindowHandle(WId id);

    /// True once the bound host widget has been deleted (the host closed its
    /// main window during the call); false again after the next binding.
    /// Every adopted window, and every window that belongs to one, has then
    /// been hidden, which ends their modal runs, and no message box is shown.
    bool hostWindowLost() const;

    /// The bound host window as a widget of this process, or null (no
    /// binding, or a host that is not a Qt widget application).
    QWidget* hostWidget() const;
    /// The bound host window as a QWindow (host's own or foreign), or null.
    QWindow* hostWindow() const;

    /// Makes the parentless top-level `window` owned by the bound host
    /// window: it stays above it, minimises with it and has no taskbar entry
    /// of its own. It is made the host's transient, not its child, so the
    /// host deleting its window never deletes ours under a running modal
    /// loop. Keeps the window's flags. Does nothing when unbound.
    void adopt(QWidget* window) const;

    /// The application title: the host executable's file name up to its
    /// first dot, first letter as it is, the rest in lower case.
    QString title() const;

private:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    struct Impl;
    std::unique_ptr<Impl> d;
};

/// Binds the application object to a host window for the life of the
/// object and restores the previous binding afterwards.
class WindowBinding {
public:
    explicit WindowBinding(WId host);
    ~WindowBinding();
    WindowBinding(const WindowBinding&) = delete;
    WindowBinding& operator=(const WindowBinding&) = delete;

private:
    WId m_previous;
};

/// The title rule applied to an executable's path.
QString titleFromExecutable(const QString& path);

} // namespace qelvan::app
