#pragma once
// The engine's preview: a modal window over the prepared pages with zoom,
// page navigation, open and save of prepared reports (or PDF), printing,
// find and a short help. Everything the toolbar does is also a public
// function, so tests drive the window without clicking.

#include "FindCursor.h"
#include "PreparedReport.h"
#include "PreviewCommands.h"
#include "PreviewZoom.h"

#include <QDialog>

#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace qelvan::report {

class PageView;

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(PreparedReport report, QWidget* owner, const QString& title = {});
    ~PreviewWindow() override;

    const PreparedReport& report() const { return m_report; }
    int pageCount() const { return m_report.pageCount(); }
    int currentPage() const { return m_page; }   ///< 0-based
    void goToPage(int page);

    /// Opens at lastPreviewZoom(); every change here becomes the new last zoom.
    PreviewZoom zoom() const { return m_zoom; }
    void setZoom(PreviewZoom zoom);
    /// The zoom in percent as drawn (whole page and page width resolved).
    int effectivePercent() const;
    void zoomIn();
    void zoomOut();

    /// Highlights every item containing `text` and shows the first match on
    /// or after the current page. Returns the number of matches.
    int find(const QString& text);
    void findNext();
    void findPrevious();
    int matchCount() const { return m_find.count(); }
    std::optional<TextMatch> currentMatch() const { return m_find.current(); }

    /// Asks for a file; false when cancelled or failed (the failure is shown).
    bool openFile();
    bool saveFile();
    /// Asks for a PDF file only and writes the pages to it, ".pdf" added to
    /// a name that does not end in it.
    bool exportPdfFile();
    bool print();
    void showHelp();

    static QString helpText();

    /// Centres the preview on `window` (the screen's centre when null),
    /// sized to the free area of that window's screen and at least as wide
    /// as the toolbar needs to show every command, as far as the screen
    /// allows.
    void placeOver(const QWidget* window);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void hideFindBar();
    /// A PDF file or a prepared report, with the progress box of a long save.
    bool writeFile(const QString& path, bool pdf);
    QAction* addCommand(const PreviewCommandSpec& spec);
    void run(PreviewCommand command);
    void applyZoom();
    void zoomToRow(int row);
    void showPage();
    void showMatch();
    void updateMatchLabel();

    PreparedReport m_report;
    QString m_title;
    int m_page = 0;
    PreviewZoom m_zoom;
    FindCursor m_find;
    QString m_needle;

    QToolBar* m_toolbar = nullptr;
    QScrollArea* m_scroll = nullptr;
    PageView* m_view = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageTotal = nullptr;
    QWidget* m_findBar = nullptr;
    QLineEdit* m_findEdit = nullptr;
    QLabel* m_findResult = nullptr;
};

} // namespace qelvan::report
