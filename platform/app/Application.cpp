#include "Application.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <dlfcn.h>

namespace qelvan::app {

namespace {

// Keeps the module that holds this code loaded until the process ends: the
// application created below must not lose its code to an unload.
void pinThisModule()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&pinThisModule), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

struct Application::Impl {
    WId handle = 0;
    QPointer<QWidget> widget;                // the host's; may be deleted by the host at any time
    QPointer<QWindow> window;                // host's own window, not owned
    std::unique_ptr<QWindow> foreignWindow;  // wrapper around a non-Qt window
    QMetaObject::Connection hostWatch;
    bool hostLost = false;
    mutable std::vector<QPointer<QWidget>> adopted;

    // The host deleted its window: end every modal run of ours, so each
    // returns and the call unwinds to its cleanup.
    void closeOurWindows()
    {
        hostLost = true;
        const auto ours = [this](QWidget* w) {
            for (; w; w = w->parentWidget())
                if (std::find(adopted.begin(), adopted.end(), w) != adopted.end())
                    return true;
            return false;
        };
        std::vector<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && ours(w))
                open.emplace_back(w);
        // Hiding a dialog ends its exec() (a message box's, the preview's,
        // the window's); the loops return as the stack unwinds.
        for (const QPointer<QWidget>& w : open)
            if (w)
                w->hide();
    }

    void watch(QObject* host)
    {
        hostWatch = QObject::connect(host, &QObject::destroyed, [this] { closeOurWindows(); });
    }
};

Application::Application() : d(std::make_unique<Impl>()) {}

Application::~Application()
{
    d->foreignWindow.reset();
}

Application& Application::instance()
{
    static Application app;
    return app;
}

void Application::checkUiThread() const
{
    const QCoreApplication* core = QCoreApplication::instance();
    if (core && QThread::currentThread() != core->thread())
        throw std::logic_error("showdll: called from a thread that does not run the user interface; call it from the "
                               "thread of the host's Qt application (or, in a host without Qt, the thread of the "
                               "first call, which created the plug-in's application)");
}

void Application::ensureGuiApplication()
{
    if (auto* core = QCoreApplication::instance()) {
        if (!qobject_cast<QApplication*>(core))
            throw std::runtime_error("The host's Qt application cannot show windows (it is not a QApplication).");
        return;
    }
    // argc must outlive the application: Qt keeps a reference to it.
    static int argc = 1;
    static char name[] = "qelvan";
    static char* argv[] = {name, nullptr};
    // Deliberately never deleted: a host without Qt keeps the application for
    // the life of the process, as it would a toolkit it linked itself. Qt
    // cannot be torn down from exit handlers, where a static owner would do it
    // after Qt's own global state is gone.
    new QApplication(argc, argv);
    pinThisModule();
}

WId Application::windowHandle() const
{
    return d->handle;
}

void Application::setWindowHandle(WId id)
{
    QObject::disconnect(d->hostWatch);
    d->hostLost = false;
    d->adopted.clear();
    d->foreignWindow.reset();
    d->widget = nullptr;
    d->window = nullptr;
    d->handle = id;
    if (id == 0 || !QGuiApplication::instance())
        return;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        d->widget = QWidget::find(id);
    if (d->widget) {
        d->window = d->widget->windowHandle();
        d->watch(d->widget);
        return;
    }
    for (QWindow* w : QGuiApplication::allWindows()) {
        if (w->handle() && w->winId() == id) {
            d->window = w;
            d->watch(w);
            return;
        }
    }
    // A window of another toolkit: own it through the windowing system
    // where that is possible; elsewhere our windows simply stay unowned.
    d->foreignWindow.reset(QWindow::fromWinId(id));
    d->window = d->foreignWindow.get();
}

QWidget* Application::hostWidget() const
{
    return d->widget;
}

QWindow* Application::hostWindow() const
{
    return d->window;
}

bool Application::hostWindowLost() const
{
    return d->hostLost;
}

void Application::adopt(QWidget* window) const
{
    if (!window || !window->isWindow() || !d->window)
        return;
    d->adopted.erase(std::remove_if(d->adopted.begin(), d->adopted.end(),
                                    [](const QPointer<QWidget>& w) { return w.isNull(); }),
                     d->adopted.end());
    d->adopted.emplace_back(window);
    window->winId();   // creates the native window so it can be made transient
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(d->window);
}

QString titleFromExecutable(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString Application::title() const
{
    QString path;
    if (QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return titleFromExecutable(path);
}

WindowBinding::WindowBinding(WId host) : m_previous(Application::instance().windowHandle())
{
    Application::instance().setWindowHandle(host);
}

WindowBinding::~WindowBinding()
{
    Application::instance().setWindowHandle(m_previous);
}

} // namespace qelvan::app
