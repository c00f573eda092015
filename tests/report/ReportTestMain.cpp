#include "ReportFixture.h"

#include <QApplication>

#include <gtest/gtest.h>

// The preview and the fonts need an application object; every report test
// shares one, with the formats and the clock pinned.
int main(int argc, char** argv)
{
    // Test discovery runs this without the test environment; never try a
    // display. The preview is sized to the screen: the offscreen screen is
    // the smallest the plug-in is made for, 1024 by 768, and fonts are chosen
    // as on a Chinese desktop (wider than a C locale's fallbacks).
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("FC_LANG", "zh-cn");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QELVAN_SOURCE_DIR "/tests/report/screen-1024x768.json");
    QApplication app(argc, argv);
    qelvan::report::test::pinEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
