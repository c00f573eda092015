#include "grid/TabSeparatedText.h"

#include <gtest/gtest.h>

namespace {

// Tabs and line breaks inside a cell would split it when pasted.
TEST(TabSeparatedText, OneLinePerRowWithTabsAndBreaksInCellsBlanked)
{
    const QStringList captions = {QStringLiteral("代码"), QStringLiteral("名称\t(全)")};
    const QStringList cells = {QStringLiteral("01"), QStringLiteral("甲\n乙\r"), QStringLiteral("02"), QString()};
    const QString text = qelvan::grid::tabSeparatedText(
        captions, {1, 0}, [&](int row, int column) { return cells[row * 2 + column]; });
    EXPECT_EQ(text, QStringLiteral("代码\t名称 (全)\n02\t\n01\t甲 乙 \n"));
    EXPECT_EQ(qelvan::grid::tabSeparatedText(captions, {}, {}), QStringLiteral("代码\t名称 (全)\n"));
}

} // namespace
