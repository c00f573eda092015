// A host without a Qt application of its own, on the public headers: its
// first call creates the application on the thread that makes it, and that
// thread runs the user interface from then on. A call from any other thread
// is refused at once instead of never returning.

#include <qelvan/counted_string.h>
#include <qelvan/showdll.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Every statement answers with no rows: the window opens with an empty list.
class EmptyDatabase final : public qelvan::Database {
public:
    qelvan::ResultSet execute(std::string_view) override { return {}; }
};

// One step of the test after another, across the two threads.
class Turns {
public:
    void pass(int next)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_turn = next;
        m_changed.notify_all();
    }
    void await(int turn)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_turn == turn; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_turn = 0;
};

qelvan::CountedStringArray parameters(const std::string& height)
{
    return qelvan::CountedStringArray(
        std::vector<std::string>{"A1", "", "", "", "", "", "", "", height, "700", "0", "0"});
}

TEST(HostWithoutQt, TheThreadOfTheFirstCallRunsTheUserInterface)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    qelvan::SimpleSession session;
    session.add("VUQ", std::make_unique<EmptyDatabase>());
    Turns turns;
    std::string firstError;
    bool windowRan = false;
    std::string windowError;

    std::thread ui([&] {
        // The first call creates the application here, then fails on its geometry.
        try {
            const auto bad = parameters("12a");
            showdll(nullptr, 0, &session, nullptr, bad.data(), bad.highIndex());
        } catch (const std::invalid_argument& e) {
            firstError = e.what();
        }
        turns.pass(1);
        turns.await(2);
        // This thread's calls work: the window opens and is closed from its own run.
        QTimer::singleShot(0, [&] {
            if (QWidget* window = QApplication::activeModalWidget()) {
                windowRan = true;
                window->close();
            }
        });
        try {
            const auto good = parameters("400");
            showdll(nullptr, 0, &session, nullptr, good.data(), good.highIndex());
        } catch (const std::exception& e) {
            windowError = e.what();
        }
    });

    turns.await(1);
    EXPECT_NE(firstError.find("12a"), std::string::npos) << firstError;
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    std::string refused;
    try {
        const auto good = parameters("400");
        showdll(nullptr, 0, &session, nullptr, good.data(), good.highIndex());
    } catch (const std::invalid_argument& e) {
        refused = std::string("wrong kind of error: ") + e.what();
    } catch (const std::logic_error& e) {
        refused = e.what();
    }
    EXPECT_NE(refused.find("thread"), std::string::npos) << refused;
    turns.pass(2);
    ui.join();
    EXPECT_TRUE(windowRan);
    EXPECT_EQ(windowError, "");
}

} // namespace
