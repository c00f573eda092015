#include "qelvan_main.h"

#include "ButtonPictures.h"
#include "DatePicker.h"
#include "PeriodPresets.h"
#include "QueryProgress.h"
#include "SummaryCommands.h"
#include "SummaryGrid.h"
#include "SummaryStatus.h"
#include "WindowCommand.h"
#include "WindowKeys.h"
#include "ui_qelvan_main.h"

#include "CommonFunc.h"
#include "SalesStatements.h"
#include "SummaryFields.h"
#include "qelvan_dm.h"

#include "app/Clock.h"
#include "app/ErrorBox.h"
#include "report/Variables.h"
#include "style/FlatStyle.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

TFm_Main* Fm_Main = nullptr;

namespace {

const QColor panelColour(98, 151, 168);

// Made once per process. Icons made afresh for each window would be new
// pixmaps to the style, and its pixmap cache would keep a copy for every call.
const QIcon& printIcon()
{
    static const QIcon icon = qelvan::style::flatButtonIcon(qelvan::ui::printerPicture, panelColour);
    return icon;
}

const QIcon& exitIcon()
{
    static const QIcon icon = qelvan::style::flatButtonIcon(qelvan::ui::openDoorPicture, panelColour);
    return icon;
}

using qelvan::sales::CompanyScope;

// What an item of the company box stands for: its company by code and link,
// or 全部公司. Never looked up again by the name shown.
CompanyScope scopeOf(const QComboBox& list, int index)
{
    return list.itemData(index).value<CompanyScope>();
}

} // namespace

TFm_Main::TFm_Main(Tdm& data, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      frReportYKDJ(QStringLiteral("frReportYKDJ")),
      ui(std::make_unique<Ui::TFm_Main>()),
      m_dm(data),
      m_summaries(*data.qry_temp)
{
    ui->setupUi(this);
    Panel2 = ui->Panel2;
    SB_locate = ui->SB_locate;
    SP_print = ui->SP_print;
    Sb_Exit = ui->Sb_Exit;
    StatusBar1 = ui->StatusBar1;
    Panel4 = ui->Panel4;
    Label1 = ui->Label1;
    Label2 = ui->Label2;
    Label3 = ui->Label3;
    dtp_qssj = ui->dtp_qssj;
    dtp_zzsj = ui->dtp_zzsj;
    cob_gsmc = ui->cob_gsmc;
    gjpanel = ui->gjpanel;
    dbg_xstgjfp2 = ui->dbg_xstgjfp2;

    dbg_xstgjfp2->setDataSource(m_dm.ds_xstgjfp1);
    // The rows take the keyboard; a screen reader names them as the grid.
    dbg_xstgjfp2->view()->setAccessibleName(dbg_xstgjfp2->accessibleName());
    addPeriodButtons();
    applyLook();
    // The fields first, as declared, then the rows, then the buttons a
    // clerk presses from the keyboard; 查询 has Enter and F5 everywhere.
    QWidget* const tabOrder[] = {dtp_qssj, dtp_zzsj, cob_gsmc, dbg_xstgjfp2->view(), SP_print, Sb_Exit};
    for (size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
    QWidget* previous = Sb_Exit;
    for (QToolButton* button : periodButtons) {
        setTabOrder(previous, button);
        previous = button;
    }

    m_link = std::make_unique<qelvan::ui::SummaryDataLink>(QStringLiteral("frDBDataSet1"), *m_dm.qry_xstgjfp1,
                                                           *dbg_xstgjfp2);
    frDBDataSet1 = m_link.get();
    frReportYKDJ.addDataLink(frDBDataSet1);
    commands = new qelvan::ui::SummaryCommands(*this, *dbg_xstgjfp2, m_summaries, [this] { return summary(); });

    summaryStatus = new QLabel(StatusBar1);
    summaryStatus->setObjectName(QStringLiteral("summaryStatus"));
    StatusBar1->addWidget(summaryStatus, 1);
    StatusBar1->setToolTip(commands->help());
    // A summary lasts as long as its rows: a new query closes them first,
    // and a failed one leaves them closed.
    connect(m_dm.qry_xstgjfp1, &qelvan::db::Query::closed, this, [this] {
        m_summary.reset();
        qelvan::app::guarded([this] { showSummaryStatus(); });
    });
    connect(cob_gsmc, &QComboBox::currentIndexChanged, this, [this] { qelvan::app::guarded([this] { showSummaryStatus(); }); });
    for (qelvan::ui::DatePicker* picker : {dtp_qssj, dtp_zzsj})
        connect(picker, &QDateTimeEdit::dateChanged, this, [this] { qelvan::app::guarded([this] { showSummaryStatus(); }); });
    // Every statement run while the window is open, its commands' included.
    m_progress = std::make_unique<qelvan::ui::QueryProgress>(*this);
    qelvan::db::setDefaultWatch(m_progress.get());
    // A cancelled statement is the user's own choice: said in the status bar, not in an error box.
    qelvan::app::setCancelNotice([this](const QString& message) { StatusBar1->showMessage(message); });
    connect(m_dm.qry_xstgjfp1, &qelvan::db::Query::opened, StatusBar1, &QStatusBar::clearMessage);

    using qelvan::app::guarded;
    printAction = qelvan::ui::addWindowCommand(*this, *this, SP_print->text(), qelvan::ui::printKey(),
                                               [this] { SP_printClick(); });
    printAction->setObjectName(QStringLiteral("printAction"));
    connect(SB_locate, &QToolButton::clicked, this, [this] { guarded([this] { SB_locateClick(); }); });
    connect(SP_print, &QToolButton::clicked, this, [this] { guarded([this] { SP_printClick(); }); });
    connect(Sb_Exit, &QToolButton::clicked, this, [this] { guarded([this] { Sb_ExitClick(); }); });
}

TFm_Main::~TFm_Main()
{
    if (qelvan::db::defaultWatch() == m_progress.get())
        qelvan::db::setDefaultWatch(nullptr);
    qelvan::app::setCancelNotice({});
    frReportYKDJ.removeDataLink(frDBDataSet1);
}

void TFm_Main::applyLook()
{
    namespace style = qelvan::style;
    style::installSongFontSubstitution();

    QFont song(QStringLiteral("宋体"));
    song.setPixelSize(12);
    setFont(song);

    // No palettes of our own: a palette set on a window gets a new cache key
    // each time, so the style could never reuse what it drew for the previous
    // window and the pixmap cache would grow with every call.
    for (QFrame* panel : {Panel2, Panel4})
        style::applyFlatLook(panel, panelColour);
    style::applyFlatLook(gjpanel);

    for (QToolButton* button : {SB_locate, SP_print, Sb_Exit})
        style::applyFlatLook(button, Qt::white);
    for (QToolButton* button : periodButtons)
        style::applyFlatLook(button, Qt::white);
    SP_print->setIcon(printIcon());
    Sb_Exit->setIcon(exitIcon());

    for (QLabel* label : {Label1, Label2, Label3})
        label->adjustSize();

    style::applyFlatLook(cob_gsmc);
}

void TFm_Main::addPeriodButtons()
{
    // On the tool panel, right of 退出 and above the pickers they set.
    int left = Sb_Exit->geometry().right() + 21;
    for (const qelvan::ui::PeriodPreset& preset : qelvan::ui::periodPresets()) {
        auto* button = new QToolButton(Panel2);
        button->setObjectName(preset.name);
        button->setText(preset.caption);
        button->setAccessibleName(preset.caption);
        button->setToolTip(QStringLiteral("起始时间和终止时间设为%1").arg(preset.caption));
        button->setGeometry(left, 1, 37, 28);
        // Tab reaches it; a click leaves the focus where it was, so Enter
        // there still runs 查询.
        button->setFocusPolicy(Qt::TabFocus);
        left += 37;
        connect(button, &QToolButton::clicked, this, [this, &preset] {
            const QDate today = qelvan::app::today();
            dtp_qssj->setDate(preset.start(today));
            dtp_zzsj->setDate(preset.end(today));
        });
        periodButtons.append(button);
    }
}

void TFm_Main::setClientHeight(int height)
{
    resize(width(), height);
}

void TFm_Main::setClientWidth(int width)
{
    resize(width, height());
}

void TFm_Main::setTop(int top)
{
    move(x(), top);
}

void TFm_Main::setLeft(int left)
{
    move(left, y());
}

void TFm_Main::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window is not a new show.
    if (!event->spontaneous())
        qelvan::app::guarded([this] { FormShow(); });
}

void TFm_Main::keyPressEvent(QKeyEvent* event)
{
    using namespace qelvan::ui;
    const QKeySequence pressed(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
    // A button reached with Tab is pressed with Enter, as with Space; the
    // button itself leaves Enter to the window.
    auto* button = qobject_cast<QAbstractButton*>(focusWidget());
    // A period button whose dates the pickers already hold has nothing
    // left to do: Enter after it (Space on 本月, then Enter) queries.
    const qsizetype period = periodButtons.indexOf(qobject_cast<QToolButton*>(button));
    const bool periodChosen = period >= 0 && [&] {
        const auto& preset = periodPresets()[size_t(period)];
        const QDate today = qelvan::app::today();
        return dtp_qssj->date() == preset.start(today) && dtp_zzsj->date() == preset.end(today);
    }();
    if (button && isAncestorOf(button) && !periodChosen && pressKeys().contains(pressed)) {
        button->click();
        return;
    }
    if (queryKeys().contains(pressed)) {
        qelvan::app::guarded([this] { SB_locateClick(); });
        return;
    }
    if (QKeySequence(event->key()) == keepOpenKey()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFm_Main::FormShow()
{
    const QDate today = qelvan::app::today();
    dtp_qssj->setDate(today);
    dtp_zzsj->setDate(today);

    const QString code = dll_params.value(0);
    const std::vector<qelvan::sales::CompanyListItem> items = m_summaries.companyList(code);
    cob_gsmc->clear();
    // The links are not opened ahead here: that would run on the host's
    // connection while the window waits for the clerk, when the host's own
    // code may use it.
    for (const qelvan::sales::CompanyListItem& item : items)
        cob_gsmc->addItem(item.text, QVariant::fromValue(item.scope));
    cob_gsmc->setCurrentIndex(0);
}

void TFm_Main::SB_locateClick()
{
    dtp_qssj->acceptTypedText();
    dtp_zzsj->acceptTypedText();
    if (dtp_zzsj->value() < dtp_qssj->value()) {
        dtp_zzsj->setValue(dtp_qssj->value());
        MsgInfo(QStringLiteral("终止日期不能小于起始日期！"));
        return;
    }
    if (cob_gsmc->currentText().isEmpty()) {
        MsgInfo(QStringLiteral("请选择公司名称！"));
        return;
    }
    const int index = cob_gsmc->currentIndex();
    const CompanyScope scope = scopeOf(*cob_gsmc, index);
    // The scope as the company table and the database resolve it now.
    const qelvan::sales::ResolvedScope resolved = m_summaries.resolve(scope);
    if (resolved.companies.empty()) {
        if (scope.kind() == CompanyScope::Kind::HeadOffice) {
            MsgInfo(QStringLiteral("所列公司都没有数据库链接，无法汇总！"));
            return;
        }
        // No box and the grid as it was: said where the clerk looks for whose rows these are.
        StatusBar1->showMessage(
            QStringLiteral("“%1”没有数据库链接，无法查询").arg(cob_gsmc->itemText(index)));
        return;
    }
    m_summary = m_summaries.summarise(*m_dm.qry_xstgjfp1, resolved, dtp_qssj->date(), dtp_zzsj->date());
    m_queriedScope = scope;
    m_queriedText = cob_gsmc->itemText(index);
    showSummaryStatus();
}

const qelvan::sales::Summary* TFm_Main::summary() const
{
    return m_summary ? &*m_summary : nullptr;
}

void TFm_Main::showSummaryStatus()
{
    // What the status says now replaces a notice such as 查询已取消, which
    // hides it: after a command's statement was cancelled the rows stay, and
    // a change of the selection has the status say again whose they are.
    StatusBar1->clearMessage();
    if (!m_summary) {
        summaryStatus->clear();
        summaryStatus->setToolTip(QString());
        return;
    }
    const int chosen = cob_gsmc->currentIndex();
    const bool stale = cob_gsmc->itemText(chosen) != m_queriedText ||
                       !scopeOf(*cob_gsmc, chosen).sameAs(m_queriedScope) || dtp_qssj->date() != m_summary->start ||
                       dtp_zzsj->date() != m_summary->end;
    summaryStatus->setText(qelvan::ui::summaryStatusText(*m_summary, stale));
    summaryStatus->setToolTip(qelvan::ui::summaryStatusTip(*m_summary, StatusBar1->toolTip()));
}

void TFm_Main::SP_printClick()
{
    if (m_dm.qry_xstgjfp1->isEmpty() || !m_summary) {
        MsgInfo(QStringLiteral("无记录可供打印！"));
        return;
    }
    if (!frReportYKDJ.loadFromFile(QStringLiteral("vuq_xstgjfp1.frf"))) {
        MsgInfo(QStringLiteral("没有调到报表文件(vuq_xstgjfp1.frf)！"));
        return;
    }
    // Company and dates of the rows printed: the selection may have changed
    // since without a new query.
    using qelvan::report::setVariable;
    setVariable(QStringLiteral("gsmc"), m_summary->title());
    setVariable(QStringLiteral("cxrq"), m_summary->dateRange());
    // The footers as the grid shows them, in the order of the summary row.
    for (const qelvan::sales::SummaryField* field : qelvan::sales::numericFieldsInRowOrder())
        if (field->printVariable)
            setVariable(QLatin1String(field->printVariable),
                        dbg_xstgjfp2->footerText(QStringLiteral("dbg_xstgjfp2") + field->name()));
    frReportYKDJ.showReport();
}

void TFm_Main::Sb_ExitClick()
{
    reject();
}
