// The preview's logic without its window: zoom steps and fitting, the find
// cursor, the command table its toolbar is built from, and where it opens.

#include "report/FindCursor.h"
#include "report/PreviewCommands.h"
#include "report/PreviewPlacement.h"
#include "report/PreviewZoom.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace qelvan::report;

TEST(PreviewZoomSteps, StepInAndOutAndStopAtTheEnds)
{
    const struct {
        int percent, above, below;
    } cases[] = {{100, 125, 75}, {110, 125, 100}, {25, 50, 25}, {10, 25, 25}, {400, 400, 300}, {999, 400, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(zoomStepAbove(c.percent), c.above);
        EXPECT_EQ(zoomStepBelow(c.percent), c.below);
    }
    // Typed percentages are held within 25 to 400, while fittingPercent below goes down to 10.
    EXPECT_EQ(clampZoomPercent(5), 25);
    EXPECT_EQ(clampZoomPercent(4000), 400);
}

TEST(PreviewZoomSteps, FittingAPageIntoTheRoom)
{
    const QSizeF a4(794, 1123);   // pixels at 100 %
    // The 16 pixels come off the width only: width gives (800 − 16) / 794 ≈ 98.7 %, height gives
    // 600 / 1123 ≈ 53.4 %, and the smaller, 53, wins.
    EXPECT_EQ(fittingPercent(PreviewZoom::Mode::WholePage, a4, QSize(800, 600), 16), 53);   // height decides
    // 810 − 16 = 794 pixels fits the page width exactly at 100 %.
    EXPECT_EQ(fittingPercent(PreviewZoom::Mode::PageWidth, a4, QSize(810, 600), 16), 100);  // bar kept aside
    EXPECT_EQ(fittingPercent(PreviewZoom::Mode::WholePage, a4, QSize(20, 20), 16), 10);     // never below 10
    // An empty page size gives 100.
    EXPECT_EQ(fittingPercent(PreviewZoom::Mode::WholePage, QSizeF(), QSize(800, 600), 16), 100);
}

TEST(FindCursor, StartsOnTheShownPageAndGoesRound)
{
    FindCursor cursor;
    // With no text the status is empty; with a text that has no matches it says that text was not
    // found.
    EXPECT_EQ(findStatusText(QString(), cursor), QString());
    EXPECT_EQ(findStatusText(QStringLiteral("甲"), cursor), QStringLiteral("找不到“甲”"));

    const std::vector<TextMatch> matches = {{0, 3}, {2, 1}, {2, 5}, {4, 0}};
    const struct {
        int page;
        int first;
    } starts[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {5, 0}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.page);
        cursor.reset(matches, s.page);
        EXPECT_EQ(cursor.index(), s.first);
    }
    // From page 4 the cursor is at index 3. next wraps to index 0, and two steps back go 0 → 3 →
    // 2, the match {2, 5}.
    cursor.reset(matches, 4);
    cursor.next();
    EXPECT_EQ(cursor.current(), (TextMatch{0, 3}));
    cursor.previous();
    cursor.previous();
    EXPECT_EQ(cursor.current(), (TextMatch{2, 5}));
    // The status counts from 1, so index 2 is shown as the third of four.
    EXPECT_EQ(findStatusText(QStringLiteral("甲"), cursor), QStringLiteral("第 3 处，共 4 处"));
    cursor.clear();
    EXPECT_FALSE(cursor.current().has_value());
}

// Every command can be reached: on the toolbar, or by its shortcut; names
// and shortcuts are never shared.
TEST(PreviewCommandTable, EveryCommandOnceAndReachable)
{
    std::set<QString> names;
    std::set<QString> keys;
    std::set<PreviewCommand> onToolbar;
    for (const ToolbarPlace& place : previewToolbar()) {
        if (place.kind == ToolbarPlace::Kind::Command) {
            EXPECT_TRUE(onToolbar.insert(place.command).second);
        }
    }
    for (const PreviewCommandSpec& spec : previewCommands()) {
        SCOPED_TRACE(spec.objectName.toStdString());
        EXPECT_FALSE(spec.text.isEmpty());
        EXPECT_FALSE(spec.tip.isEmpty());
        EXPECT_TRUE(names.insert(spec.objectName).second);
        if (!spec.key.isEmpty()) {
            EXPECT_TRUE(keys.insert(spec.key.toString()).second);
        }
        // A command that is not on the toolbar must have a shortcut.
        EXPECT_TRUE(onToolbar.count(spec.command) || !spec.key.isEmpty());
        // Everything but the two fitted zooms (the zoom box's first rows)
        // is reached from the keyboard; 导出PDF used to have no key.
        if (spec.command != PreviewCommand::WholePage && spec.command != PreviewCommand::PageWidth) {
            EXPECT_FALSE(spec.key.isEmpty());
        }
        // previewCommand looks a command up in the same table the loop walks.
        EXPECT_EQ(previewCommand(spec.command).objectName, spec.objectName);
    }
}

TEST(PreviewPlacement, CentredOnTheWindowInUseSizedToTheScreenAndKeptOnIt)
{
    struct Case {
        const char* name;
        QRect available;
        QRect over;
        int neededWidth;
        QRect geometry;
    };
    // 0.9 of 1024 × 768 truncates to 921 × 691, and centring gives (1024 − 921) / 2 = 51 and (768
    // − 691) / 2 = 38.
    const QRect xga(0, 0, 1024, 768);
    // For the window in the middle the centre is 900 + 200 / 2 = 1000 and 500 + 100 / 2 = 550.
    // That gives a left of 1000 − 1728 / 2 = 136 and a top of 550 − 972 / 2 = 64. In the corner,
    // 1800 − 864 = 936 would put the right edge at 2664, so x moves to 1920 − 1728 = 192.
    const Case cases[] = {
        {"no window: the screen's centre", xga, QRect(), 600, QRect(51, 38, 921, 691)},
        {"over the plug-in's window", xga, QRect(0, 100, 800, 500), 600, QRect(0, 5, 921, 691)},
        {"a small window in a corner: kept on the screen", QRect(0, 0, 1920, 1080), QRect(1700, 0, 200, 100), 600,
         QRect(192, 0, 1728, 972)},
        {"a small window in the middle", QRect(0, 0, 1920, 1080), QRect(900, 500, 200, 100), 600,
         QRect(136, 64, 1728, 972)},
        {"widened for the toolbar", xga, QRect(), 990, QRect(17, 38, 990, 691)},
        {"never wider than the screen", xga, QRect(), 1500, QRect(0, 38, 1024, 691)},
        {"second screen, free area below a panel", QRect(1280, 30, 1280, 770), QRect(1300, 40, 400, 300), 600,
         QRect(1280, 30, 1152, 693)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect geometry = previewGeometry(c.available, c.over, c.neededWidth);
        EXPECT_EQ(geometry, c.geometry) << geometry.x() << "," << geometry.y() << " " << geometry.width() << "x"
                                        << geometry.height();
        // Every result must lie inside the available area, including the offset area on the second
        // screen.
        EXPECT_TRUE(c.available.contains(geometry));
    }
}

} // namespace
