// The table of the window's commands: every key is taken once, counting the
// keys the window and its date pickers keep, and every command is on its key
// in the window, in the grid's menu and in the help.

#include "WindowFixture.h"

#include "SummaryCommands.h"
#include "WindowKeys.h"

#include "grid/DataGrid.h"

#include <QAction>
#include <QStatusBar>

#include <map>
#include <set>

using namespace qelvan::test;
namespace ui = qelvan::ui;

namespace {

// The platform's keys (Ctrl+C as the desktop has it) need the application.
using SummaryCommandTable = WindowFixture;
using SummaryCommandsTest = WindowFixture;

TEST_F(SummaryCommandTable, NoTwoCommandsNorAKeptKeyShareAKey)
{
    std::map<QString, QString> owners;   // key, in portable text, to what has it
    auto take = [&](const QKeySequence& key, const QString& what) {
        ASSERT_FALSE(key.isEmpty()) << what.toStdString();
        const QString text = key.toString(QKeySequence::PortableText);
        const auto [at, inserted] = owners.emplace(text, what);
        EXPECT_TRUE(inserted) << text.toStdString() << ": " << at->second.toStdString() << " and "
                              << what.toStdString();
    };
    for (const ui::KeptKeys& kept : ui::keptKeys())
        for (const QKeySequence& key : kept.keys)
            take(key, kept.what);
    std::set<QString> names;
    for (const ui::SummaryCommand& command : ui::summaryCommands()) {
        take(command.key, command.caption);
        EXPECT_TRUE(names.insert(command.name).second) << command.name.toStdString();
    }
    EXPECT_EQ(owners.size(), 14u);   // Return, Enter, F5, Ctrl+P, F4, Alt+Down, Esc and seven commands
}

TEST_F(SummaryCommandsTest, EveryCommandIsOnItsKeyInTheGridsMenuAndInTheHelp)
{
    TFm_Main& w = open();
    QStringList menu;
    for (QAction* action : w.dbg_xstgjfp2->contextActions())
        menu << action->text() + QLatin1Char(' ') + action->shortcut().toString();
    const QString help = w.StatusBar1->toolTip();
    for (const ui::SummaryCommand& command : ui::summaryCommands()) {
        SCOPED_TRACE(command.name.toStdString());
        QAction* action = w.commands->action(command.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), command.key);
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
        EXPECT_TRUE(w.actions().contains(action));
        EXPECT_TRUE(menu.contains(command.caption + QLatin1Char(' ') + command.key.toString()));
        EXPECT_TRUE(help.contains(QString(command.caption).remove(QStringLiteral("...")) + QStringLiteral("　") +
                                  command.key.toString(QKeySequence::NativeText)))
            << help.toStdString();
    }
    EXPECT_TRUE(help.contains(QStringLiteral("查询　Return、Enter、F5"))) << help.toStdString();
    EXPECT_EQ(menu.size(), int(ui::summaryCommands().size()));
}

} // namespace
