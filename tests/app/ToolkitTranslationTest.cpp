/*
 * Tests ToolkitTranslation, a scoped object that, for Chinese locales only, installs Qt's own
 * qtbase catalog and leaves the host's translators, language, layout direction and default locale
 * as they were once it is destroyed. toolkitTranslationName picks the catalog name from a locale.
 * The checks read the OK button of a real message box, shown through showMessage and closed by a
 * zero-delay timer. HostTranslator and HostWindow play a host's translator and a window that
 * retitles itself on LanguageChange, so the tests can check translator order and count language
 * changes. The fixture creates the GUI application once per suite.
 */
#include "app/Application.h"
#include "app/MessageBox.h"
#include "app/ToolkitTranslation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qelvan::app;

namespace {

QString toolkitOk()
{
    // The message box tests show this lookup is the one its OK button text comes from, so a direct
    // call tells which translator currently wins.
    return QCoreApplication::translate("QPlatformTheme", "OK");
}

// A Qt host's own translator: gives the OK button its own text.
class HostTranslator : public QTranslator {
public:
    explicit HostTranslator(QString ok) : m_ok(std::move(ok)) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // An empty result means no translation here, so the lookup falls through to the next
        // translator.
        return qstrcmp(context, "QPlatformTheme") == 0 && qstrcmp(source, "OK") == 0 ? m_ok : QString();
    }

private:
    QString m_ok;
};

// A host window that retranslates itself on a language change, as a Qt
// host's windows do.
class HostWindow : public QWidget {
public:
    HostWindow() { setWindowTitle(toolkitOk()); }
    // Counts LanguageChange events so a test can prove none were sent.
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            ++changes;
            setWindowTitle(toolkitOk());
        }
        QWidget::changeEvent(event);
    }
};

// The OK button's text of a real message box, read while it runs.
QString okButtonOfAMessageBox()
{
    QString text;
    // The zero timer fires inside the message box's modal loop; closing the box lets showMessage
    // return. With no modal box found, text stays empty.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->button(QMessageBox::Ok)->text();
            box->close();
        }
    });
    showMessage({nullptr, QStringLiteral("系统提示"), QStringLiteral("无记录可供打印！"), MessageIcon::Information});
    return text;
}

class ToolkitTranslationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Application::instance().ensureGuiApplication(); }
};

TEST(ToolkitTranslationName, FollowsTheLanguageAndScriptOfTheLocale)
{
    struct Case {
        const char* locale;
        const char* name;
    };
    const Case cases[] = {
        {"zh_CN", "qtbase_zh_CN"}, {"zh_SG", "qtbase_zh_CN"}, {"zh", "qtbase_zh_CN"},
        {"zh_TW", "qtbase_zh_TW"}, {"zh_HK", "qtbase_zh_TW"}, {"en_US", ""},
        {"C", ""},                 {"ja_JP", ""},             {"bo_CN", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // The catalog follows language and script, not country: zh_SG maps to simplified, zh_HK to
        // traditional, and bo_CN gets nothing despite China.
        EXPECT_EQ(toolkitTranslationName(QLocale(QString::fromLatin1(c.locale))), QString::fromLatin1(c.name));
    }
}

TEST_F(ToolkitTranslationTest, ChineseLocaleGivesChineseButtonsAndDialogsForTheCallOnly)
{
    // English before any install, as the baseline.
    ASSERT_EQ(okButtonOfAMessageBox(), QStringLiteral("OK"));
    {
        const ToolkitTranslation chinese(QLocale(QLocale::Chinese, QLocale::China));
        ASSERT_TRUE(chinese.isInstalled());
        EXPECT_EQ(okButtonOfAMessageBox(), QStringLiteral("确定"));
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
        EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("打印"));
    }
    // English again as soon as the scope ends.
    EXPECT_EQ(okButtonOfAMessageBox(), QStringLiteral("OK"));
    {
        const ToolkitTranslation traditional(QLocale(QLocale::Chinese, QLocale::Taiwan));
        ASSERT_TRUE(traditional.isInstalled());
        EXPECT_EQ(toolkitOk(), QStringLiteral("確定"));
    }
}

TEST_F(ToolkitTranslationTest, HostTranslatorsAndLanguageAreAsTheyWereWhenTheCallEnds)
{
    HostTranslator first(QStringLiteral("Host OK 1"));
    HostTranslator second(QStringLiteral("Host OK 2"));
    // The translator installed last is asked first, so second wins, as the title check below
    // shows.
    ASSERT_TRUE(QCoreApplication::installTranslator(&first));
    ASSERT_TRUE(QCoreApplication::installTranslator(&second));
    HostWindow host;
    host.show();
    // Delivers the posted LanguageChange so the title is up to date before the state is recorded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    const QLocale locale;
    ASSERT_EQ(host.windowTitle(), QStringLiteral("Host OK 2"));

    {
        const ToolkitTranslation chinese(QLocale(QLocale::Chinese, QLocale::China));
        ASSERT_TRUE(chinese.isInstalled());
        EXPECT_EQ(okButtonOfAMessageBox(), QStringLiteral("确定"));
    }
    // Back at once, without waiting for the host's event loop.
    EXPECT_EQ(host.windowTitle(), QStringLiteral("Host OK 2"));
    EXPECT_EQ(okButtonOfAMessageBox(), QStringLiteral("Host OK 2"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), direction);
    EXPECT_EQ(QLocale(), locale);
    // Both host translators still installed, in their order.
    EXPECT_TRUE(QCoreApplication::removeTranslator(&second));
    EXPECT_EQ(toolkitOk(), QStringLiteral("Host OK 1"));
    EXPECT_TRUE(QCoreApplication::removeTranslator(&first));
    EXPECT_EQ(toolkitOk(), QStringLiteral("OK"));
}

TEST_F(ToolkitTranslationTest, OtherLocalesAreLeftAlone)
{
    HostTranslator hosts(QStringLiteral("Ack"));
    ASSERT_TRUE(QCoreApplication::installTranslator(&hosts));
    HostWindow host;
    host.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Reset after the install's own change, so only changes caused by the loop are counted.
    host.changes = 0;
    for (const QLocale& user : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German),
                                QLocale::c(), QLocale(QLocale::Japanese)}) {
        SCOPED_TRACE(user.name().toStdString());
        const ToolkitTranslation none(user);
        EXPECT_FALSE(none.isInstalled());
        EXPECT_EQ(okButtonOfAMessageBox(), QStringLiteral("Ack"));
    }
    // Flushes anything posted; a count of zero means no ToolkitTranslation for these locales sent
    // a language change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(host.changes, 0);
    QCoreApplication::removeTranslator(&hosts);
}

} // namespace
