#include "FileDialog.h"

#include "MessageBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeView>

namespace qelvan::app {

namespace {

FileDialogHook& hook()
{
    static FileDialogHook instance;
    return instance;
}

// The first "*.ext" of a filter such as "CSV 文件 (*.csv)".
QString extensionOf(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;*?()]+)"));
    return pattern.match(filter).captured(1);
}

// The path as a save completes it with `filter`'s first extension.
QString withFilterExtension(const QString& path, const QString& filter, bool required)
{
    const QString extension = extensionOf(filter);
    if (path.isEmpty() || extension.isEmpty())
        return path;
    // As the dialog itself would: only a name without any dot gets one,
    // unless nothing but that kind of file is written.
    const QFileInfo file(path);
    if (required ? file.suffix().compare(extension, Qt::CaseInsensitive) == 0
                 : file.fileName().contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + extension;
}

// Qt's own dialog takes a typed name holding '"' for a list of quoted names
// ("a" "b") and would save under the quoted part, in the folder it shows,
// without a word: such a name is turned down here and the dialog stays open.
// The names the window proposes never hold one.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        // Only Qt's own dialog has the line; a system dialog reads names itself.
        const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name && name->text().contains(QLatin1Char('"'))) {
            MessageRequest refusal;
            refusal.owner = this;
            refusal.caption = windowTitle();
            refusal.text = QStringLiteral("文件名不能包含双引号（\"）。");
            refusal.icon = MessageIcon::Information;
            showMessage(refusal);
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

void setFileDialogHook(FileDialogHook h) { hook() = std::move(h); }

QString askFileName(const FileDialogRequest& request, QString* selectedFilter)
{
    QString chosenFilter = selectedFilter ? *selectedFilter : QString();
    QString path;
    if (hook()) {
        path = hook()(request);
    } else if (request.mode == FileDialogMode::Open) {
        path = QFileDialog::getOpenFileName(request.owner, request.caption, QString(), request.filter, &chosenFilter);
    } else {
        // The dialog checks for a file to replace before any extension would
        // be added: the extension is added, and asked about, below.
        SaveDialog dialog(request.owner, request.caption, request.proposedName, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The list's type column is as wide as its texts: Chinese types such
        // as "Excel 2007 电子表格" were cut to "Ex…表格" at Qt's default width.
        if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
            list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        if (!chosenFilter.isEmpty())
            dialog.selectNameFilter(chosenFilter);
        if (dialog.exec() == QDialog::Accepted) {
            path = dialog.selectedFiles().value(0);
            chosenFilter = dialog.selectedNameFilter();
        }
    }
    if (!hook())
        returnActivation(request.owner);
    if (selectedFilter)
        *selectedFilter = chosenFilter;
    if (request.mode == FileDialogMode::Open || path.isEmpty())
        return path;

    const QString filter = chosenFilter.isEmpty() ? request.filter.section(QStringLiteral(";;"), 0, 0) : chosenFilter;
    const QString completed = withFilterExtension(path, filter, request.extensionRequired);
    if (completed == path || !QFileInfo::exists(completed))
        return completed;
    MessageRequest question;
    question.owner = request.owner;
    question.caption = request.caption;
    question.text = QStringLiteral("“%1”已存在。\n您想要替换它吗？").arg(QFileInfo(completed).fileName());
    question.icon = MessageIcon::Warning;
    return askQuestion(question) ? completed : QString();
}

} // namespace qelvan::app
