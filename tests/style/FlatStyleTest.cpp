// The flat buttons on the window's coloured panel: the button that has the
// keyboard is framed so that it can be told at a glance (WCAG 2.x: a focus
// indicator at least 3 : 1 against what is beside it, and not a hairline).

#include "style/FlatStyle.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

double luminance(const QColor& c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(FlatStyle, TheKeyboardsButtonIsFramedSolidTwoPixelsWideAtThreeToOne)
{
    const QColor panelColour(98, 151, 168);
    QFrame panel;
    panel.resize(200, 40);
    qelvan::style::applyFlatLook(&panel, panelColour);
    auto* button = new QToolButton(&panel);
    button->setText(QStringLiteral("查询"));
    button->setGeometry(10, 6, 65, 28);
    qelvan::style::applyFlatLook(button, Qt::white);
    panel.show();
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    QApplication::processEvents();

    const QImage picture = panel.grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    const auto at = [&](int x, int y) { return picture.pixelColor(QPoint(int(x * scale), int(y * scale))); };
    // Down the left edge and along the top edge, the two outermost pixels of
    // the button, wherever sampled: no gaps as a dotted line leaves.
    for (int inset = 0; inset < 2; ++inset) {
        SCOPED_TRACE(inset);
        for (int y = 8; y < 32; y += 3)
            EXPECT_GE(contrast(at(10 + inset, y), panelColour), 3.0) << "left edge at y " << y;
        for (int x = 14; x < 72; x += 3)
            EXPECT_GE(contrast(at(x, 6 + inset), panelColour), 3.0) << "top edge at x " << x;
    }
    // Without the keyboard, no frame.
    button->clearFocus();
    QApplication::processEvents();
    EXPECT_LT(contrast(panel.grab().toImage().pixelColor(QPoint(int(10 * scale), int(20 * scale))), panelColour), 1.1);
}

} // namespace
