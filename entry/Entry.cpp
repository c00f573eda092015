#include "Entry.h"

#include "Parameters.h"
#include "WindowGeometry.h"

#include "qelvan_dm.h"
#include "qelvan_main.h"

#include "app/Application.h"
#include "app/ToolkitTranslation.h"
#include "db/Query.h"

#include <atomic>
#include <memory>
#include <stdexcept>

namespace qelvan::entry {

namespace {

// Owns one of the call's objects and publishes it in its global for exactly
// as long as it exists.
template <typename T>
class Published {
public:
    Published(T*& global, std::unique_ptr<T> object) : m_global(global), m_object(std::move(object))
    {
        m_global = m_object.get();
    }
    ~Published()
    {
        m_global = nullptr;
        m_object.reset();
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;
    T* operator->() const { return m_object.get(); }
    T& operator*() const { return *m_object; }

private:
    T*& m_global;
    std::unique_ptr<T> m_object;
};

// One call at a time. A nested call (a host timer or a second menu click
// during the modal run) or a concurrent one is refused before it touches
// anything: the running call's parameters, session and window stay its own.
std::atomic<bool> g_callRunning{false};

class OneCallAtATime {
public:
    OneCallAtATime()
    {
        if (g_callRunning.exchange(true))
            throw std::logic_error("showdll: a call is already running; calls cannot be nested or concurrent");
    }
    ~OneCallAtATime() { g_callRunning = false; }
    OneCallAtATime(const OneCallAtATime&) = delete;
    OneCallAtATime& operator=(const OneCallAtATime&) = delete;
};

} // namespace

void showdll(WId hostWindow, Session* session, const char* const* params, std::int32_t highIndex)
{
    const OneCallAtATime running;
    app::Application& application = app::Application::instance();
    application.checkUiThread();
    if (!session)
        throw std::invalid_argument("showdll: the host session is null");
    // Step 1: our own copies of the host's strings, held for the call.
    const QStringList texts = readParameters(params, highIndex);

    application.ensureGuiApplication();
    // Step 2; restored last, after the window and the data module are gone.
    const app::WindowBinding binding(hostWindow);
    // Qt's own texts (buttons, file and print dialogs) in the user's Chinese
    // for the call; a Qt host's translators are as before when it returns.
    const app::ToolkitTranslation toolkitTexts;

    db::setDefaultSession(session);
    const Published<Tdm> module(dm, std::make_unique<Tdm>());
    // Not a child of the host's window: the host deleting its window must not
    // delete ours under the running call (the binding closes ours instead).
    const Published<TFm_Main> window(Fm_Main, std::make_unique<TFm_Main>(*module));
    application.adopt(&*window);

    // Step 7, as given where it can be a client area at all (docs/robustness.md).
    RequestedGeometry requested;
    requested.height = parameterToInt(texts.at(8), "parameter 8, client height");
    requested.width = parameterToInt(texts.at(9), "parameter 9, client width");
    requested.top = parameterToInt(texts.at(10), "parameter 10, top");
    requested.left = parameterToInt(texts.at(11), "parameter 11, left");
    const QRect placed = placeWindow(requested, window->size(), availableScreenAreas());
    window->setClientHeight(placed.height());
    window->setClientWidth(placed.width());
    window->setTop(placed.top());
    window->setLeft(placed.left());

    dll_params = texts;

    window->exec();
}

} // namespace qelvan::entry
