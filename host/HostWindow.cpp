/*
 * Builds the demo host's main window: a menu and toolbar action that opens the sales summary, a
 * grey central work area, and a status line naming the company and the database. openSalesSummary
 * packs the twelve values from parameters() into a counted string array and calls the plug-in's
 * showdll with this window's native id and the session. Any exception from that call ends in an
 * error box. The work area's screen geometry is read at each call, so moving or resizing the host
 * changes where the plug-in's window goes.
 */
#include "HostWindow.h"

#include <qelvan/counted_string.h>

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

HostWindow::HostWindow(HostOptions options, qelvan::Session& session)
    : m_options(std::move(options)), m_session(session), m_plugin(m_options.plugin)
{
    setWindowTitle(QStringLiteral("业务管理系统（演示）"));

    auto* open = new QAction(QStringLiteral("商品销售汇总(&S)"), this);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(open, &QAction::triggered, this, &HostWindow::openSalesSummary);
    auto* quit = new QAction(QStringLiteral("退出(&X)"), this);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* menu = menuBar()->addMenu(QStringLiteral("销售查询(&Q)"));
    menu->addAction(open);
    menu->addSeparator();
    menu->addAction(quit);
    QToolBar* tools = addToolBar(QStringLiteral("工具"));
    tools->setMovable(false);
    tools->addAction(open);

    m_workArea = new QLabel(QStringLiteral("工作区"));
    static_cast<QLabel*>(m_workArea)->setAlignment(Qt::AlignCenter);
    m_workArea->setAutoFillBackground(true);
    QPalette p = m_workArea->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    m_workArea->setPalette(p);
    setCentralWidget(m_workArea);

    // With no SQL driver the status line names the embedded database file; otherwise it names the
    // driver and the server database, e.g. "QODBC erp".
    const QString database = m_options.sqlDriver.isEmpty()
                                 ? m_options.database
                                 : QStringLiteral("%1 %2").arg(m_options.sqlDriver, m_options.sqlDatabase);
    statusBar()->showMessage(QStringLiteral("公司 %1    数据库 %2").arg(m_options.company, database));
    resize(1024, 700);
}

std::vector<std::string> HostWindow::parameters() const
{
    // The working area in screen pixels: where the plug-in's window goes.
    const QRect area(m_workArea->mapToGlobal(QPoint(0, 0)), m_workArea->size());
    // Twelve elements, as showdll reads them: 0 is the company, 1 to 7 are carried (user code,
    // user name and five empty strings), then 8 is the height, 9 the width, 10 the top and 11 the
    // left edge.
    return {
        m_options.company.toStdString(),
        "0001",                       // user code, carried
        "演示用户",                   // user name, carried
        "", "", "", "", "",
        std::to_string(area.height()),
        std::to_string(area.width()),
        std::to_string(area.top()),
        std::to_string(area.left()),
    };
}

void HostWindow::openSalesSummary()
{
    try {
        const qelvan::CountedStringArray params(parameters());
        // The call runs the plug-in's window modally and returns when the user leaves it;
        // highIndex is the element count minus one, here 11.
        m_plugin.showdll()(nullptr, std::uintptr_t(winId()), &m_session, nullptr, params.data(), params.highIndex());
    } catch (const std::exception& e) {
        // Failures raised before the plug-in's window runs, such as rejected parameters or a
        // nested call, reach the user in this box.
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
    }
}
