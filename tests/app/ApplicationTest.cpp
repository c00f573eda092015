/*
 * Tests the application's error-box helpers and its binding to a host window. The helper tests
 * cover the full stop added to a message, the title taken from an executable path, and a guard
 * that turns any exception into an error box and returns. The binding tests check that bindings
 * nest and restore, that boxes and adopted windows sit over the host, and what happens when the
 * host deletes its window. CapturedBoxes records boxes through the message hook instead of showing
 * them, and the Binding fixture creates the GUI application before its tests run.
 */
#include "app/Application.h"
#include "app/ErrorBox.h"
#include "app/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWindow>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qelvan::app;

namespace {

struct CapturedBoxes {
    CapturedBoxes()
    {
        setMessageHook([this](const MessageRequest& r) { shown.push_back(r); });
    }
    // The hook's lambda captures this, so it is cleared here to keep it from outliving `shown`.
    ~CapturedBoxes() { setMessageHook({}); }
    std::vector<MessageRequest> shown;
};

TEST(ErrorBox, FullStopFollowsTheLastCharacter)
{
    struct Case {
        const char* message;
        const char* shown;
    };
    // A full stop follows a letter, a digit, a CJK character, '/' or a full-width '！', but not
    // '.', '!', ')' or '-', and an empty message stays empty.
    const Case cases[] = {
        {"", ""},
        {"Table not found", "Table not found."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},               // '!' sorts before '.'
        {"(LNK1)", "(LNK1)"},
        {"a-", "a-"},
        {"path/", "path/."},              // '/' sorts after '.'
        {"Value 12", "Value 12."},
        {"表或视图不存在", "表或视图不存在."},
        {"请选择公司名称！", "请选择公司名称！."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(withFullStop(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown));
    }
}

TEST(ErrorBox, TitleIsTheExecutableNameUpToItsFirstDot)
{
    struct Case {
        const char* path;
        const char* title;
    };
    // The title is the file name up to its first dot, so BUSINESS.EXE becomes Business and
    // vUQ.main.bin becomes vuq. A name that starts with a dot gives an empty title.
    const Case cases[] = {
        {"/opt/erp/BUSINESS.EXE", "Business"},
        {"/usr/bin/qelvan-host", "qelvan-host"},
        {"/srv/vUQ.main.bin", "vuq"},
        {"C", "C"},
        {"/x/.hidden", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(titleFromExecutable(QString::fromUtf8(c.path)), QString::fromUtf8(c.title));
    }
}

TEST(ErrorBox, GuardShowsTheErrorAndReturns)
{
    CapturedBoxes boxes;
    bool after = false;
    guarded([] { throw std::runtime_error("ORA-12154: could not resolve LNK9"); });
    // A thrown value that is not an exception still gives an error box, and its text is not empty.
    guarded([] { throw 42; });
    // A call that does not throw runs and shows nothing, which is why exactly two boxes are
    // expected.
    guarded([&] { after = true; });

    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ORA-12154: could not resolve LNK9."));
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(boxes.shown[0].caption, Application::instance().title());
    // The caption is the application's title, which for this test binary is app_test.
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("app_test"));
    EXPECT_EQ(boxes.shown[1].icon, MessageIcon::Error);
    EXPECT_FALSE(boxes.shown[1].text.isEmpty());
    EXPECT_TRUE(after);
}

class Binding : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Application::instance().ensureGuiApplication(); }
};

TEST_F(Binding, IsRestoredWhenTheCallEnds)
{
    QWidget outer;
    QWidget inner;
    // This is the handle in force before any binding, and it must be back once both bindings end.
    const WId before = Application::instance().windowHandle();
    {
        const WindowBinding first(outer.winId());
        EXPECT_EQ(Application::instance().hostWidget(), &outer);
        {
            const WindowBinding second(inner.winId());
            EXPECT_EQ(Application::instance().hostWidget(), &inner);
        }
        EXPECT_EQ(Application::instance().windowHandle(), outer.winId());
        EXPECT_EQ(Application::instance().hostWidget(), &outer);
    }
    EXPECT_EQ(Application::instance().windowHandle(), before);
}

TEST_F(Binding, BoxesWithoutOwnerBelongToTheHostWindow)
{
    QWidget host;
    host.show();
    const WindowBinding binding(host.winId());

    QWindow* ownerOfBox = nullptr;
    // The starting value is not null, so the nullptr check fails if the timer never finds a box.
    QWidget* parentOfBox = reinterpret_cast<QWidget*>(1);
    bool wasWindow = false;
    // This runs inside showMessage's modal loop, and closing the box ends that loop.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            ownerOfBox = box->windowHandle()->transientParent();
            parentOfBox = box->parentWidget();
            wasWindow = box->isWindow();
            box->close();
        }
    });
    showMessage({nullptr, QStringLiteral("系统提示"), QStringLiteral("text"), MessageIcon::Information});

    EXPECT_EQ(ownerOfBox, host.windowHandle());
    EXPECT_EQ(parentOfBox, nullptr);   // not the host's child: the host may delete its window at any time
    EXPECT_TRUE(wasWindow);
}

TEST_F(Binding, AdoptedWindowsStayTopLevelOverTheHost)
{
    QWidget host;
    const WindowBinding binding(host.winId());
    QWidget window(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    Application::instance().adopt(&window);
    window.show();
    EXPECT_EQ(window.windowHandle()->transientParent(), host.windowHandle());
    EXPECT_EQ(window.parentWidget(), nullptr);
    EXPECT_TRUE(window.isWindow());
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
}

// The host deletes its window while one of ours runs modally: our windows
// (and the windows they own) are hidden, which ends their modal runs, no box
// is shown any more, and nothing of ours is deleted by the host.
TEST_F(Binding, HostDeletingItsWindowEndsOurModalRuns)
{
    QPointer<QWidget> host = new QWidget;
    host->show();
    CapturedBoxes boxes;
    {
        const WindowBinding binding(host->winId());
        QDialog window;
        Application::instance().adopt(&window);
        QDialog owned(&window);   // a dialog of our window's, as a file dialog would be
        bool ownedWasOpen = false;
        QTimer::singleShot(0, [&] {
            owned.open();
            ownedWasOpen = owned.isVisible();
            delete host.data();
        });
        // The watchdog rejects the window after 3 s so a failure cannot hang the test. If it is
        // still active afterwards, the host's deletion ended the run.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &window, &QDialog::reject);
        watchdog.start(3000);
        window.exec();
        EXPECT_TRUE(watchdog.isActive());
        EXPECT_TRUE(ownedWasOpen);
        EXPECT_FALSE(owned.isVisible());
        EXPECT_TRUE(Application::instance().hostWindowLost());
        // Once the host window is lost, showMessage shows nothing, not even through the hook.
        showMessage({nullptr, QStringLiteral("系统提示"), QStringLiteral("too late"), MessageIcon::Information});
        EXPECT_TRUE(boxes.shown.empty());
    }
    EXPECT_TRUE(host.isNull());
    // The lost state clears when the binding ends.
    EXPECT_FALSE(Application::instance().hostWindowLost());
}

} // namespace
