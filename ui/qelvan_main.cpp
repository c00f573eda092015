#include "qelvan_main.h"

#include "ButtonPictures.h"
#include "DatePicker.h"
#include "PeriodPresets.h"
#include "QueryProgress.h"
#include "SummaryCommands.h"
#include "SummaryGrid.h"
#include "WindowCommand.h"
#include "WindowKeys.h"
#include "ui_qelvan_main.h"

#include "CommonFunc.h"
#include "SalesStatements.h"
#include "qelvan_dm.h"

#include "app/Clock.h"
#include "app/ErrorBox.h"
#include "format/DateFormat.h"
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

QString currentText(const qelvan::db::Query& query, const char* field)
{
    return query.eof() ? QString() : query.asString(QString::fromLatin1(field));
}

// A head office's list ends with this item: the summary of all its
// companies. Marked in the item's data, so that a company of that name
// stays a company.
const int allCompaniesRole = Qt::UserRole;

bool isAllCompaniesItem(const QComboBox& list, int index)
{
    return list.itemData(index, allCompaniesRole).toBool();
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
    using namespace qelvan::sales;
    const QDate today = qelvan::app::today();
    dtp_qssj->setDate(today);
    dtp_zzsj->setDate(today);

    const QString code = dll_params.value(0);
    qelvan::db::Query& temp = *m_dm.qry_temp;
    OpenQuery(temp, headOfficeProbeStatement(code));
    if (temp.recordCount() != 0) {
        cob_gsmc->clear();
        OpenQuery(temp, attachedCompaniesStatement(code));
        while (!temp.eof()) {
            cob_gsmc->addItem(temp.asString(QStringLiteral("GSJC00")));
            temp.next();
        }
        if (cob_gsmc->count() >= 2)
            cob_gsmc->addItem(QStringLiteral("全部公司"), QVariant(true));
        cob_gsmc->setCurrentIndex(0);
    } else {
        cob_gsmc->clear();
        OpenQuery(temp, ownCompanyStatement(code));
        cob_gsmc->addItem(currentText(temp, "GSJC00"));
        cob_gsmc->setCurrentIndex(0);
    }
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
    const QString name = cob_gsmc->itemText(index);
    const bool all = isAllCompaniesItem(*cob_gsmc, index);
    if (all) {
        // The list as the company table holds it now, each company by code
        // and link; those without a link are named in the status bar.
        const qelvan::sales::ListedCompanies listed = m_summaries.listedCompanies(dll_params.value(0));
        if (listed.linked.empty()) {
            MsgInfo(QStringLiteral("所列公司都没有数据库链接，无法汇总！"));
            return;
        }
        m_summary = m_summaries.summarise(*m_dm.qry_xstgjfp1, listed, dtp_qssj->date(), dtp_zzsj->date());
    } else {
        const std::optional<qelvan::sales::Company> company = m_summaries.lookUpCompany(name);
        if (!company)
            return;   // no link: the grid keeps what it shows
        m_summary = m_summaries.summarise(*m_dm.qry_xstgjfp1, {*company}, name, dtp_qssj->date(), dtp_zzsj->date());
    }
    m_queriedChoice = name;
    m_queriedAll = all;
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
        return;
    }
    using qelvan::format::formatShortDate;
    QString text = QStringLiteral("%1  %2 至 %3  %4 种商品")
                       .arg(m_summary->name, formatShortDate(m_summary->start), formatShortDate(m_summary->end))
                       .arg(m_summary->productCount());
    if (!m_summary->leftOut.empty()) {
        QStringList names;
        for (const qelvan::sales::Company& company : m_summary->leftOut)
            names << (company.name.isEmpty() ? company.code : company.name);
        text += QStringLiteral("  未包括（没有数据库链接）：") + names.join(QStringLiteral("、"));
    }
    const int chosen = cob_gsmc->currentIndex();
    if (cob_gsmc->itemText(chosen) != m_queriedChoice || isAllCompaniesItem(*cob_gsmc, chosen) != m_queriedAll ||
        dtp_qssj->date() != m_summary->start || dtp_zzsj->date() != m_summary->end)
        text += QStringLiteral("（不是当前所选的公司或日期，按“查询”更新）");
    summaryStatus->setText(text);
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
    setVariable(QStringLiteral("gsmc"), m_summary->name);
    setVariable(QStringLiteral("cxrq"), m_summary->dateRange());
    setVariable(QStringLiteral("SLHJ"), dbg_xstgjfp2->footerText(QStringLiteral("dbg_xstgjfp2SL0000")));
    setVariable(QStringLiteral("JEHJ"), dbg_xstgjfp2->footerText(QStringLiteral("dbg_xstgjfp2JE0000")));
    setVariable(QStringLiteral("SEHJ"), dbg_xstgjfp2->footerText(QStringLiteral("dbg_xstgjfp2SE0000")));
    setVariable(QStringLiteral("BHSJEHJ"), dbg_xstgjfp2->footerText(QStringLiteral("dbg_xstgjfp2BHSJE0")));
    frReportYKDJ.showReport();
}

void TFm_Main::Sb_ExitClick()
{
    reject();
}
