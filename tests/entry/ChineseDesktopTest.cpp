// A Qt host on a Chinese desktop whose own translator speaks another
// language: during the call the toolkit's texts are Chinese, afterwards the
// host's are back. The user's locale is read once per process, so this test
// has a process (and a main) of its own.

#include "../data/RecordingDatabase.h"

#include "Entry.h"

#include "qelvan_main.h"

#include "app/MessageBox.h"

#include <qelvan/counted_string.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QString toolkitOk()
{
    return QCoreApplication::translate("QPlatformTheme", "OK");
}

class HostTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return qstrcmp(context, "QPlatformTheme") == 0 && qstrcmp(source, "OK") == 0 ? QStringLiteral("Va bene")
                                                                                       : QString();
    }
};

class HostWindow : public QWidget {
public:
    HostWindow() { setWindowTitle(toolkitOk()); }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            setWindowTitle(toolkitOk());
        QWidget::changeEvent(event);
    }
};

TEST(ChineseDesktop, ToolkitTextsAreChineseDuringTheCallAndTheHostsAfterwards)
{
    ASSERT_EQ(QLocale::system().language(), QLocale::Chinese);
    HostTranslator hostTranslator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&hostTranslator));
    HostWindow host;
    host.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    ASSERT_EQ(host.windowTitle(), QStringLiteral("Va bene"));

    qelvan::SimpleSession session;
    session.add("VUQ", std::make_unique<qelvan::test::RecordingDatabase>());
    const qelvan::CountedStringArray params(
        std::vector<std::string>{"A1", "", "", "", "", "", "", "", "400", "700", "0", "0"});

    QString okDuring;
    QTimer::singleShot(0, [&] {
        // A box the window shows itself: Print with nothing to print.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                okDuring = box->button(QMessageBox::Ok)->text();
                box->close();
            }
        });
        if (Fm_Main) {
            Fm_Main->SP_print->click();
            Fm_Main->Sb_Exit->click();
        }
    });
    qelvan::entry::showdll(host.winId(), &session, params.data(), params.highIndex());

    EXPECT_EQ(okDuring, QStringLiteral("确定"));
    EXPECT_EQ(toolkitOk(), QStringLiteral("Va bene"));
    EXPECT_EQ(host.windowTitle(), QStringLiteral("Va bene"));
    EXPECT_TRUE(QCoreApplication::removeTranslator(&hostTranslator));
}

} // namespace

int main(int argc, char** argv)
{
    // Before the application exists: Qt reads the user's locale once.
    qputenv("LC_ALL", "zh_CN.UTF-8");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
