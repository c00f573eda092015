/*
 * Runs the modal print preview over a PreparedReport: a toolbar built from the command table, a
 * scrolling PageView showing one page, and a find bar that starts hidden. Each command and box
 * runs through engineGuarded, changes a little state (m_page, m_zoom, the find state), and then
 * calls showPage or applyZoom, which push that state into the page box, the zoom box and the view.
 * Fitted zooms are recomputed on resize, and opening a file replaces the report and drops the find
 * state.
 */
#include "PreviewWindow.h"

#include "EngineMessage.h"
#include "PageView.h"
#include "PdfExport.h"
#include "PreparedFile.h"
#include "PreviewPlacement.h"
#include "ReportError.h"
#include "ReportHooks.h"
#include "ReportPrinter.h"
#include "SaveProgress.h"

#include "app/FileDialog.h"
#include "app/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace qelvan::report {

namespace {

const QString kPreparedFilter = QStringLiteral("报表文件 (*.qrp)");
const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");

// Combo rows: whole page, page width, then the steps.
constexpr int kWholePageRow = 0;
// Row 2 + i is kZoomSteps[i]; applyZoom and zoomToRow both rely on this numbering and on the order
// in which buildUi adds the items.
constexpr int kPageWidthRow = 1;

QString askFile(app::FileDialogMode mode, QWidget* owner, const QString& caption, const QString& filter,
                QString* selectedFilter, bool extensionRequired = false)
{
    app::FileDialogRequest request;
    request.mode = mode;
    request.owner = owner;
    request.caption = caption;
    request.filter = filter;
    request.extensionRequired = extensionRequired;
    return app::askFileName(request, selectedFilter);
}

} // namespace

// The zoom starts from the one remembered by the last preview.
PreviewWindow::PreviewWindow(PreparedReport report, QWidget* owner, const QString& title)
    : QDialog(owner), m_report(std::move(report)), m_title(title), m_zoom(lastPreviewZoom())
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - %1").arg(title));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(true);
    // buildUi must come first: placeOver measures the toolbar it creates, and setReport and
    // showPage use the view and the boxes it makes.
    buildUi();
    placeOver(owner);
    m_view->setReport(&m_report);
    showPage();
    applyZoom();
}

PreviewWindow::~PreviewWindow() = default;

QAction* PreviewWindow::addCommand(const PreviewCommandSpec& spec)
{
    // The action is added to the dialog below, so its shortcut works whether or not the action has
    // a toolbar button.
    auto* action = new QAction(spec.text, this);
    action->setObjectName(spec.objectName);
    if (!spec.key.isEmpty()) {
        action->setShortcut(spec.key);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(spec.tip, spec.key.toString(QKeySequence::NativeText)));
    } else {
        action->setToolTip(spec.tip);
    }
    // Every command runs guarded: an exception left in a slot would unwind
    // through the preview's modal loop and end the host.
    connect(action, &QAction::triggered, this,
            [this, command = spec.command] { engineGuarded(this, [&] { run(command); }); });
    QWidget::addAction(action);
    return action;
}

void PreviewWindow::run(PreviewCommand command)
{
    using C = PreviewCommand;
    switch (command) {
    case C::WholePage: setZoom({PreviewZoom::Mode::WholePage, 100}); break;
    case C::PageWidth: setZoom({PreviewZoom::Mode::PageWidth, 100}); break;
    case C::Zoom100: setZoom({PreviewZoom::Mode::Percent, 100}); break;
    case C::ZoomOut: zoomOut(); break;
    case C::ZoomIn: zoomIn(); break;
    case C::FirstPage: goToPage(0); break;
    // Neighbouring pages are asked for unchecked: goToPage clamps, so PreviousPage on page 0 stays
    // on 0 and NextPage on the last page stays there.
    case C::PreviousPage: goToPage(m_page - 1); break;
    case C::NextPage: goToPage(m_page + 1); break;
    case C::LastPage: goToPage(pageCount() - 1); break;
    case C::Open: openFile(); break;
    case C::Save: saveFile(); break;
    case C::ExportPdf: exportPdfFile(); break;
    case C::Print: print(); break;
    case C::Find:
        // Selecting the old text lets typing replace it, while Return repeats the last search.
        m_findBar->show();
        m_findEdit->setFocus();
        m_findEdit->selectAll();
        break;
    case C::FindNext: findNext(); break;
    case C::FindPrevious: findPrevious(); break;
    case C::Help: showHelp(); break;
    case C::Close: reject(); break;
    }
}

void PreviewWindow::buildUi()
{
    auto* toolbar = m_toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("previewToolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_zoomBox = new QComboBox(toolbar);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->setAccessibleName(QStringLiteral("缩放"));
    m_zoomBox->setToolTip(QStringLiteral("缩放"));
    m_zoomBox->addItem(QStringLiteral("整页"));
    m_zoomBox->addItem(QStringLiteral("页宽"));
    for (int step : kZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(step));
    // activated fires only on a user's choice, and applyZoom sets the row with signals blocked, so
    // showing a zoom never loops back into setZoom.
    connect(m_zoomBox, qOverload<int>(&QComboBox::activated), this, [this](int row) {
        engineGuarded(this, [&] { zoomToRow(row); });
    });

    // All actions are made first, in table order, so the toolbar loop below can place them in its
    // own order; actions.at throws for a toolbar command that the table lacks.
    std::map<PreviewCommand, QAction*> actions;
    for (const PreviewCommandSpec& spec : previewCommands())
        actions[spec.command] = addCommand(spec);

    m_pageBox = new QSpinBox(toolbar);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setAccessibleName(QStringLiteral("页码"));
    m_pageBox->setToolTip(QStringLiteral("页码"));
    m_pageTotal = new QLabel(toolbar);
    connect(m_pageBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int n) {
        // showPage sets this box with its signals blocked; the check also skips a value that
        // already names the current page.
        if (n - 1 != m_page)
            engineGuarded(this, [&] { goToPage(n - 1); });
    });

    for (const ToolbarPlace& place : previewToolbar()) {
        switch (place.kind) {
        case ToolbarPlace::Kind::Command: {
            QAction* action = actions.at(place.command);
            toolbar->addAction(action);
            // A screen reader reads the caption, not the tooltip with its key.
            if (QWidget* button = toolbar->widgetForAction(action)) {
                button->setAccessibleName(action->text());
                button->setAccessibleDescription(previewCommand(place.command).tip);
            }
            break;
        }
        case ToolbarPlace::Kind::Separator: toolbar->addSeparator(); break;
        case ToolbarPlace::Kind::ZoomBox: toolbar->addWidget(m_zoomBox); break;
        case ToolbarPlace::Kind::PageBox:
            toolbar->addWidget(m_pageBox);
            toolbar->addWidget(m_pageTotal);
            break;
        }
    }

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_view = new PageView;
    m_scroll->setWidget(m_view);

    m_findBar = new QWidget(this);
    m_findBar->setObjectName(QStringLiteral("findBar"));
    auto* findLayout = new QHBoxLayout(m_findBar);
    findLayout->setContentsMargins(6, 2, 6, 2);
    m_findEdit = new QLineEdit(m_findBar);
    m_findEdit->setObjectName(QStringLiteral("findText"));
    m_findEdit->setAccessibleName(QStringLiteral("查找内容"));
    m_findResult = new QLabel(m_findBar);
    auto* prevButton = new QPushButton(QStringLiteral("上一个"), m_findBar);
    auto* nextButton = new QPushButton(QStringLiteral("下一个"), m_findBar);
    auto* closeButton = new QPushButton(QStringLiteral("隐藏"), m_findBar);
    // In a dialog, push buttons are auto-default, so Return in the find text would also click one
    // of them; with this off, only returnPressed acts on Return.
    prevButton->setAutoDefault(false);
    nextButton->setAutoDefault(false);
    closeButton->setAutoDefault(false);
    findLayout->addWidget(new QLabel(QStringLiteral("查找："), m_findBar));
    findLayout->addWidget(m_findEdit, 1);
    findLayout->addWidget(prevButton);
    findLayout->addWidget(nextButton);
    findLayout->addWidget(m_findResult);
    findLayout->addWidget(closeButton);
    // A changed text starts a new search, and the same text again moves to the next match, so
    // repeated Return steps through the matches.
    const auto findOrNext = [this] {
        engineGuarded(this, [this] {
            if (m_findEdit->text() != m_needle)
                find(m_findEdit->text());
            else
                findNext();
        });
    };
    connect(m_findEdit, &QLineEdit::returnPressed, this, findOrNext);
    connect(nextButton, &QPushButton::clicked, this, findOrNext);
    connect(prevButton, &QPushButton::clicked, this, [this] { engineGuarded(this, [this] { findPrevious(); }); });
    connect(closeButton, &QPushButton::clicked, this, [this] { engineGuarded(this, [this] { hideFindBar(); }); });
    m_findBar->hide();
    // The bar's widgets are filtered so that eventFilter sees Esc in them before the Close
    // action's shortcut does.
    for (QWidget* part : {static_cast<QWidget*>(m_findEdit), static_cast<QWidget*>(prevButton),
                          static_cast<QWidget*>(nextButton), static_cast<QWidget*>(closeButton)})
        part->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_findBar);
}

// The matches are let go with the bar: highlights left on the page would
// mark text nobody is looking for any more, and print nowhere.
void PreviewWindow::hideFindBar()
{
    m_findBar->hide();
    // m_needle is cleared too, so the same text entered again runs a fresh search instead of
    // findNext.
    m_find.clear();
    m_needle.clear();
    updateMatchLabel();
    showPage();
    m_scroll->setFocus();
}

// Esc closes the preview, except in the find bar (its text or one of its
// buttons, as after clicking 下一个): there it puts the bar away, as a find
// bar does, and the preview stays.
bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool inFindBar = watched->isWidgetType() && m_findBar->isAncestorOf(static_cast<QWidget*>(watched));
    // Accepting ShortcutOverride keeps Close's Esc shortcut from firing; the bar is hidden only on
    // the KeyPress that follows, so one press hides it once. Esc with any modifier goes on as
    // usual.
    if (inFindBar && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            key->accept();
            if (event->type() == QEvent::KeyPress)
                hideFindBar();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PreviewWindow::placeOver(const QWidget* window)
{
    // The preview centres over the owner's top-level window, on the screen under that window's
    // centre, else the window's own screen. With no owner, over stays empty and the preview
    // centres on the primary screen's area.
    const QWidget* top = window ? window->window() : nullptr;
    const QRect over = top ? top->frameGeometry() : QRect();
    const QScreen* screen = top ? QGuiApplication::screenAt(over.center()) : nullptr;
    if (!screen)
        screen = top ? top->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the toolkit's default geometry is kept.
    if (!screen)
        return;
    // Measured with the fonts and style the preview will be shown with; the
    // window adds no margins around the toolbar.
    ensurePolished();
    // Placed explicitly: without a window manager the toolkit would leave the
    // preview at the screen's corner, and with one, over its owner, the host.
    setGeometry(previewGeometry(screen->availableGeometry(), over, m_toolbar->sizeHint().width()));
}

void PreviewWindow::goToPage(int page)
{
    // An empty report has no page to go to, and m_page stays as it is.
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 0, pageCount() - 1);
    // Going to the page already shown does nothing once the view is visible; before that, the page
    // is still pushed through showPage.
    if (page == m_page && m_view->isVisible())
        return;
    m_page = page;
    showPage();
}

void PreviewWindow::showPage()
{
    {
        // Blocked so that setting the value does not call back into goToPage. An empty report gets
        // the range 0..0, and the value m_page + 1 is clamped into it.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setRange(pageCount() > 0 ? 1 : 0, pageCount());
        m_pageBox->setValue(m_page + 1);
    }
    m_pageTotal->setText(QStringLiteral(" / %1 ").arg(pageCount()));
    m_view->setPage(m_page);
    std::vector<Highlight> highlights;
    const std::vector<TextMatch>& matches = m_find.matches();
    // Only this page's matches are highlighted, with the current match marked by its index in the
    // whole list.
    for (size_t i = 0; i < matches.size(); ++i)
        if (matches[i].page == m_page)
            highlights.push_back({matches[i].item, int(i) == m_find.index()});
    m_view->setHighlights(std::move(highlights));
    // Pages may differ in paper size, so the fitted zoom is recomputed for each page shown.
    applyZoom();
}

void PreviewWindow::setZoom(PreviewZoom zoom)
{
    // Only a fixed percent is clamped, since the fit modes compute their own; every choice is
    // remembered for the next preview.
    if (zoom.mode == PreviewZoom::Mode::Percent)
        zoom.percent = clampZoomPercent(zoom.percent);
    m_zoom = zoom;
    rememberPreviewZoom(zoom);
    applyZoom();
}

int PreviewWindow::effectivePercent() const
{
    if (m_zoom.mode == PreviewZoom::Mode::Percent)
        return m_zoom.percent;
    // The fit modes fit the page into the viewport less a gap on each side; the scroll bar's width
    // goes along so that fittingPercent can allow for one.
    const QSize room = m_scroll->maximumViewportSize() - QSize(2 * PageView::kGap, 2 * PageView::kGap);
    return fittingPercent(m_zoom.mode, m_view->pageSizeAt100(), room,
                          m_scroll->verticalScrollBar()->sizeHint().width());
}

void PreviewWindow::applyZoom()
{
    {
        const QSignalBlocker block(m_zoomBox);
        if (m_zoom.mode == PreviewZoom::Mode::WholePage)
            m_zoomBox->setCurrentIndex(kWholePageRow);
        else if (m_zoom.mode == PreviewZoom::Mode::PageWidth)
            m_zoomBox->setCurrentIndex(kPageWidthRow);
        else {
            const auto it = std::find(kZoomSteps.begin(), kZoomSteps.end(), m_zoom.percent);
            // A percent that is not one of the steps leaves the combo on whatever row it showed
            // before.
            if (it != kZoomSteps.end())
                m_zoomBox->setCurrentIndex(2 + int(it - kZoomSteps.begin()));
        }
    }
    m_view->setZoom(effectivePercent() / 100.0);
}

void PreviewWindow::zoomToRow(int row)
{
    PreviewZoom z;
    if (row == kWholePageRow)
        z.mode = PreviewZoom::Mode::WholePage;
    else if (row == kPageWidthRow)
        z.mode = PreviewZoom::Mode::PageWidth;
    else if (row >= 2 && size_t(row - 2) < kZoomSteps.size())
        z.percent = kZoomSteps[size_t(row - 2)];
    else
        return;
    setZoom(z);
}

void PreviewWindow::zoomIn()
{
    // Steps from the percent in effect, so from a fit mode the zoom becomes a fixed percent next
    // to the fitted one.
    setZoom({PreviewZoom::Mode::Percent, zoomStepAbove(effectivePercent())});
}

void PreviewWindow::zoomOut()
{
    setZoom({PreviewZoom::Mode::Percent, zoomStepBelow(effectivePercent())});
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_zoom.mode != PreviewZoom::Mode::Percent)
        applyZoom();
}

int PreviewWindow::find(const QString& text)
{
    // m_needle records the text searched, and findOrNext compares the edit's text against it; the
    // edit is set only when the text came from elsewhere.
    m_needle = text;
    if (m_findEdit->text() != text)
        m_findEdit->setText(text);
    m_find.reset(findText(m_report, text), m_page);
    showMatch();
    return matchCount();
}

void PreviewWindow::findNext()
{
    // Without matches there is nothing to step to, and the view stays as it is.
    if (matchCount() == 0)
        return;
    m_find.next();
    showMatch();
}

void PreviewWindow::findPrevious()
{
    if (matchCount() == 0)
        return;
    m_find.previous();
    showMatch();
}

void PreviewWindow::showMatch()
{
    if (const auto match = currentMatch()) {
        m_page = match->page;
        showPage();
        // Bring the match into view.
        const PreparedItem& item = m_view->page().items[match->item];
        // Millimetres to pixels is the logical dots per inch over 25.4, times the zoom. For
        // example, 96 dpi at 100% gives about 3.78 px/mm, so an item centred 100 mm down lands 377
        // px below the gap.
        const double scale = m_view->logicalDpiY() / 25.4 * effectivePercent() / 100.0;
        const int x = PageView::kGap + int(item.rect.center().x() * scale);
        const int y = PageView::kGap + int(item.rect.center().y() * scale);
        m_scroll->ensureVisible(x, y, 50, 50);
    } else {
        // With no current match, the page is still redrawn so that highlights from an earlier
        // search go.
        showPage();
    }
    updateMatchLabel();
}

void PreviewWindow::updateMatchLabel()
{
    m_findResult->setText(findStatusText(m_needle, m_find));
}

bool PreviewWindow::openFile()
{
    const QString path = askFile(app::FileDialogMode::Open, this, QStringLiteral("打开报表"), kPreparedFilter, nullptr);
    if (path.isEmpty())
        return false;
    // m_report is assigned only when loading returns, so a failed load leaves the report and the
    // view as they were.
    if (!engineGuarded(this, [&] { m_report = loadPrepared(path); }))
        return false;
    // The old matches point at pages of the replaced report, so they are dropped.
    m_find.clear();
    m_needle.clear();
    updateMatchLabel();
    m_page = 0;
    m_view->setReport(&m_report);
    showPage();
    return true;
}

bool PreviewWindow::saveFile()
{
    QString filter = kPreparedFilter;
    const QString path = askFile(app::FileDialogMode::Save, this, QStringLiteral("保存报表"),
                                 kPreparedFilter + QStringLiteral(";;") + kPdfFilter, &filter);
    if (path.isEmpty())
        return false;
    // The format follows the path's suffix, compared without regard to case: 'a.PDF' writes a PDF,
    // and anything else writes a report file.
    return writeFile(path, QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0);
}

bool PreviewWindow::exportPdfFile()
{
    const QString path =
        askFile(app::FileDialogMode::Save, this, QStringLiteral("导出PDF"), kPdfFilter, nullptr, true);
    if (path.isEmpty())
        return false;
    return writeFile(path, true);
}

bool PreviewWindow::writeFile(const QString& path, bool pdf)
{
    SaveProgress progress(this, pdf ? QStringLiteral(" PDF 文件") : QStringLiteral("报表文件"));
    bool written = false;
    engineGuarded(this, [&] {
        written = pdf ? exportPdf(m_report, path, m_title, progress.callback())
                      : savePrepared(m_report, path, progress.callback());
    });
    return written;
}

bool PreviewWindow::print()
{
    bool printed = false;
    // An empty report title falls back to the window title, and the page being shown is passed
    // along.
    engineGuarded(this, [&] { printed = printReport(m_report, this, m_title.isEmpty() ? windowTitle() : m_title, m_page); });
    return printed;
}

QString PreviewWindow::helpText()
{
    // The keys named here are written by hand, apart from the command table, so a changed shortcut
    // needs changing here as well.
    return QStringLiteral(
        "翻页：PageUp 上一页，PageDown 下一页，Home 第一页，End 最后一页；也可在页码框输入页码。\n"
        "缩放：缩放框选择“整页”“页宽”或比例；Ctrl++ 放大，Ctrl+- 缩小，Ctrl+0 恢复 100%。"
        "下次预览沿用最后选择的缩放。\n"
        "打开（Ctrl+O）：打开保存过的报表文件（*.qrp）。\n"
        "保存（Ctrl+S）：保存为报表文件（*.qrp），或选择 PDF 文件类型导出为 PDF。\n"
        "导出PDF（Ctrl+E）：直接导出为 PDF 文件。\n"
        "打印（Ctrl+P）：在打印对话框中选择打印机、页码范围和份数后打印。\n"
        "查找（Ctrl+F）：输入文字后按回车，所有相符的文字都加上底色；F3 下一个，Shift+F3 上一个；"
        "隐藏查找栏（Esc）时底色随之去掉。\n"
        "关闭（Esc）：关闭预览。");
}

void PreviewWindow::showHelp()
{
    app::MessageRequest request;
    request.owner = this;
    request.caption = QStringLiteral("预览帮助");
    request.text = helpText();
    request.icon = app::MessageIcon::Information;
    app::showMessage(request);
}

} // namespace qelvan::report
