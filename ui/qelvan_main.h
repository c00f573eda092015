#pragma once
// The sales summary window: date range, company list, the summary grid with
// its totals, and the Query, Print and Exit buttons. Commands beyond the
// buttons (copies, exports, the analysis windows) come from one table
// (SummaryCommands.h) and run on the Summary of the rows on screen; the
// status bar says whose rows and which days those are.

#include "SummaryDataLink.h"

#include "SalesSummary.h"

#include "report/Report.h"

#include <QDialog>

#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QStatusBar;
class QToolButton;
class Tdm;

namespace Ui {
class TFm_Main;
}

namespace qelvan::ui {
class DatePicker;
class QueryProgress;
class SummaryCommands;
class SummaryGrid;
}

class TFm_Main : public QDialog {
    Q_OBJECT
public:
    /// Builds the declared component tree over the data module `data`, which
    /// must outlive the window. Borderless; the caller places it.
    explicit TFm_Main(Tdm& data, QWidget* owner = nullptr);
    ~TFm_Main() override;

    /// Geometry of the client area; the window has no frame, so these are
    /// the window's own size and screen position.
    void setClientHeight(int height);
    void setClientWidth(int width);
    void setTop(int top);
    void setLeft(int left);

    // The handlers. Errors propagate; the window's own event entry points
    // run them inside the standard error box's guard.
    void FormShow();
    void SB_locateClick();
    void SP_printClick();
    void Sb_ExitClick();

    // The components, named as declared.
    QFrame* Panel2;
    QToolButton* SB_locate;
    QToolButton* SP_print;
    QToolButton* Sb_Exit;
    QStatusBar* StatusBar1;
    QFrame* Panel4;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    qelvan::ui::DatePicker* dtp_qssj;
    qelvan::ui::DatePicker* dtp_zzsj;
    QComboBox* cob_gsmc;
    QFrame* gjpanel;
    qelvan::ui::SummaryGrid* dbg_xstgjfp2;
    /// Owner left unset: the preview belongs to the bound host window.
    qelvan::report::Report frReportYKDJ;
    qelvan::ui::SummaryDataLink* frDBDataSet1;

    /// Copies, exports and the analysis windows on the rows shown: keys of
    /// the window, the grid's menu, and the help (the status bar's tip).
    qelvan::ui::SummaryCommands* commands;
    /// In the status bar: the company, the days and the number of products
    /// of the rows on screen, for 全部公司 the listed companies it leaves out
    /// (no link), marked when the selection differs from them.
    QLabel* summaryStatus;
    /// Beside the pickers, one per period of PeriodPresets.h: a click sets
    /// both dates (nothing is queried).
    QList<QToolButton*> periodButtons;
    /// 打印 from the keyboard (WindowKeys.h), anywhere in the window.
    QAction* printAction;

    /// The summary of the rows on screen: null before any query and once a
    /// query fails (the grid then shows no rows).
    const qelvan::sales::Summary* summary() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyLook();
    void addPeriodButtons();
    void showSummaryStatus();

    std::unique_ptr<Ui::TFm_Main> ui;
    Tdm& m_dm;
    std::unique_ptr<qelvan::ui::SummaryDataLink> m_link;
    /// The progress box a long statement gets.
    std::unique_ptr<qelvan::ui::QueryProgress> m_progress;
    qelvan::sales::SummaryService m_summaries;
    /// Set when a summary opens; gone as soon as its rows are.
    std::optional<qelvan::sales::Summary> m_summary;
    /// The company list's item the summary was asked for: what it stands for and its text.
    qelvan::sales::CompanyScope m_queriedScope;
    QString m_queriedText;
};

/// The window while a showdll call runs; null otherwise.
extern TFm_Main* Fm_Main;
