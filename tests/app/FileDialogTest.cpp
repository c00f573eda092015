// The one file-dialog seam: a save completes a name typed without its
// extension from the chosen filter, and never replaces a file of the
// completed name without a question.

#include "app/Application.h"
#include "app/FileDialog.h"
#include "app/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace qelvan::app;

namespace {

class FileDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Application::instance().ensureGuiApplication(); }
    void SetUp() override
    {
        for (const char* name : {"汇总.csv", "报表.qrp", "报表.pdf"}) {
            QFile f(dir.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        setQuestionHook([this](const MessageRequest& r) {
            questions.push_back(r.text.toStdString());
            return answer;
        });
    }
    void TearDown() override
    {
        setMessageHook({});
        setQuestionHook({});
        setFileDialogHook({});
    }
    QString path(const char* name) const { return name ? dir.filePath(QString::fromUtf8(name)) : QString(); }

    QTemporaryDir dir;
    bool answer = false;
    std::vector<std::string> questions;
};

TEST_F(FileDialog, ASaveGetsTheChosenFiltersExtensionAndAsksBeforeReplacing)
{
    const QString csv = QStringLiteral("CSV 文件 (*.csv)");
    const QString preview = QStringLiteral("报表文件 (*.qrp);;PDF 文件 (*.pdf)");
    struct Case {
        const char* name;
        FileDialogMode mode;
        QString filter;
        QString chosen;      // the filter chosen in the dialog
        const char* typed;
        bool answer;
        const char* result;  // null: nothing
        const char* question;
        bool required = false;   // only the filter's kind of file is written
    };
    const Case cases[] = {
        {"existing, answered no", FileDialogMode::Save, csv, {}, "汇总", false, nullptr, "“汇总.csv”已存在。\n您想要替换它吗？"},
        {"existing, answered yes", FileDialogMode::Save, csv, {}, "汇总", true, "汇总.csv", "“汇总.csv”已存在。\n您想要替换它吗？"},
        {"typed with its extension: the dialog asked", FileDialogMode::Save, csv, {}, "汇总.csv", false, "汇总.csv", nullptr},
        {"new", FileDialogMode::Save, csv, {}, "新", false, "新.csv", nullptr},
        {"the first filter", FileDialogMode::Save, preview, {}, "报表", true, "报表.qrp", "“报表.qrp”已存在。\n您想要替换它吗？"},
        {"the chosen filter", FileDialogMode::Save, preview, QStringLiteral("PDF 文件 (*.pdf)"), "报表", false, nullptr,
         "“报表.pdf”已存在。\n您想要替换它吗？"},
        {"a name with a dot is as typed", FileDialogMode::Save, csv, {}, "汇总.2024", false, "汇总.2024", nullptr},
        {"opening", FileDialogMode::Open, preview, {}, "报表", false, "报表", nullptr},
        {"cancelled", FileDialogMode::Save, csv, {}, nullptr, false, nullptr, nullptr},
        {"only PDF written: another ending gets it too", FileDialogMode::Save, QStringLiteral("PDF 文件 (*.pdf)"), {},
         "报表.qrp", false, "报表.qrp.pdf", nullptr, true},
        {"only PDF written: its own ending in any case", FileDialogMode::Save, QStringLiteral("PDF 文件 (*.pdf)"), {},
         "报表.PDF", false, "报表.PDF", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        answer = c.answer;
        setFileDialogHook([&](const FileDialogRequest&) { return path(c.typed); });
        FileDialogRequest request;
        request.mode = c.mode;
        request.caption = QStringLiteral("导出到CSV");
        request.filter = c.filter;
        request.extensionRequired = c.required;
        QString chosen = c.chosen;
        EXPECT_EQ(askFileName(request, &chosen).toStdString(), path(c.result).toStdString());
        EXPECT_EQ(questions, c.question ? std::vector<std::string>{c.question} : std::vector<std::string>{});
    }
}

// The system's dialog returns the name as typed (its own question is about
// that name), and the extension and its question come after it.
TEST_F(FileDialog, TheDialogsTypedNameIsCompletedAndAskedAbout)
{
    bool typed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        dialog->setDirectory(dir.path());
        name->setText(QStringLiteral("汇总"));
        typed = true;
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    watchdog.start(5000);
    FileDialogRequest request;
    request.caption = QStringLiteral("导出到CSV");
    request.proposedName = dir.filePath(QStringLiteral("提议.csv"));
    request.filter = QStringLiteral("CSV 文件 (*.csv)");
    answer = true;
    EXPECT_EQ(askFileName(request), dir.filePath(QStringLiteral("汇总.csv")));
    EXPECT_TRUE(typed);
    EXPECT_EQ(questions, std::vector<std::string>{"“汇总.csv”已存在。\n您想要替换它吗？"});
}

// Qt's own dialog reads a name holding a double quote as a list of quoted
// names ("a" "b") and would save under the quoted part, in whatever folder
// it shows, without a word. The user is told while the dialog stays open;
// other odd names save as typed.
TEST_F(FileDialog, ANameWithDoubleQuotesIsToldAndTheDialogStaysOpen)
{
    std::vector<std::string> messages;
    setMessageHook([&](const MessageRequest& r) { messages.push_back(r.text.toStdString()); });
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("导出")));
    const QString folder = dir.filePath(QStringLiteral("导出"));
    struct Case {
        const char* name;
        QString typed;
        QString result;       // empty: nothing chosen
        const char* message;  // null: none
    };
    const Case cases[] = {
        {"double quotes, as a path", dir.filePath(QStringLiteral("导出/销售 \"汇总\".csv")), {},
         "文件名不能包含双引号（\"）。"},
        {"double quotes, a name", QStringLiteral("\"汇总\""), {}, "文件名不能包含双引号（\"）。"},
        {"blanks, Chinese and a single quote", QStringLiteral("全部 公司's 汇总"),
         folder + QStringLiteral("/全部 公司's 汇总.csv"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            dialog->setDirectory(folder);
            name->setText(c.typed);
            QMetaObject::invokeMethod(dialog, "accept");
            stayedOpen = dialog->isVisible();
            if (stayedOpen)
                dialog->reject();
        });
        FileDialogRequest request;
        request.caption = QStringLiteral("导出到CSV");
        request.proposedName = QStringLiteral("提议.csv");
        request.filter = QStringLiteral("CSV 文件 (*.csv)");
        EXPECT_EQ(askFileName(request).toStdString(), c.result.toStdString());
        EXPECT_EQ(stayedOpen, c.result.isEmpty());
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

// The save dialog's list shows each file's whole type ("Excel 2007 电子表格",
// not "Ex…表格"): the type column is as wide as its longest text.
TEST_F(FileDialog, TheSaveDialogsTypeColumnIsNotCut)
{
    QFile workbook(dir.filePath(QStringLiteral("汇总.xlsx")));
    ASSERT_TRUE(workbook.open(QIODevice::WriteOnly));
    int needed = -1;
    int given = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        auto* model = qobject_cast<QFileSystemModel*>(view->model());
        ASSERT_NE(model, nullptr);
        const QModelIndex folder = model->index(dir.path());
        // The folder is read, and the types looked up, off the window's thread.
        const bool read = QTest::qWaitFor([&] {
            if (model->rowCount(folder) < 1)
                return false;
            for (int r = 0; r < model->rowCount(folder); ++r)
                if (model->index(r, 2, folder).data().toString().isEmpty())
                    return false;
            return true;
        }, 5000);
        EXPECT_TRUE(read);
        QTest::qWait(100);
        needed = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(2);
        given = view->header()->sectionSize(2);
        dialog->reject();
    });
    FileDialogRequest request;
    request.caption = QStringLiteral("导出到Excel");
    request.proposedName = dir.filePath(QStringLiteral("提议.xlsx"));
    request.filter = QStringLiteral("Excel 表格 (*.xlsx)");
    EXPECT_EQ(askFileName(request), QString());
    ASSERT_GT(needed, 0);
    EXPECT_GE(given, needed);

// After the file dialog and the replace question (是), the window that asked
// is the active one again with its focus where it was, so its keys work at
// once (Ctrl+T did nothing in 4 of 6 tries until the window was clicked).
TEST_F(FileDialog, TheOwnerHasTheKeysAgainAfterTheReplaceQuestion)
{
    setQuestionHook({});
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A person: the file's name typed in the dialog, then 是.
    bool asked = false;
    QTimer person;
    person.setInterval(20);
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog->isVisible()) {
            dialog->setDirectory(dir.path());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("汇总.csv"));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
            asked = true;
            QMetaObject::invokeMethod(box->button(QMessageBox::Yes), "click", Qt::QueuedConnection);
        }
    });
    person.start();
    FileDialogRequest request;
    request.owner = &window;
    request.caption = QStringLiteral("导出到CSV");
    request.filter = QStringLiteral("CSV 文件 (*.csv)");
    EXPECT_EQ(askFileName(request), dir.filePath(QStringLiteral("汇总.csv")));
    person.stop();
    EXPECT_TRUE(asked);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

} // namespace
