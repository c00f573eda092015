// Prepared-report files (*.qrp) from anywhere the user points 打开: refused
// at once and with the reason when they are no regular file, beyond the
// limits or hold values that cannot be drawn, before anything is allocated
// or drawn for them; and every file the engine saves opens again.

#include "ReportFixture.h"

#include "report/PagePainter.h"
#include "report/PreparedFile.h"
#include "report/ReportError.h"

#include "app/SystemError.h"

#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qelvan;
using namespace qelvan::report;
using namespace qelvan::report::test;

namespace {

// The file's layout written field by field, so a test can put into it what
// the engine itself would never write.
struct RawItem {
    // One drawn item as the file stores it: its rectangle, its text, the index of its style, then
    // a fixed string that bytes() appends.
    QRectF rect{10, 10, 50, 8};
    QString text = QStringLiteral("江州(硬)");
    qint32 style = 0;
    std::optional<quint32> claimedTextBytes;   // a length with no text behind it
};

// A page holds its paper size, then an item count and the items. When claimedItems is set it is
// written as the count while the vector's items still follow, so the count and the content
// disagree.
struct RawPage {
    QSizeF paper{210, 297};
    std::vector<RawItem> items{RawItem()};
    std::optional<quint32> claimedItems;
};

// The defaults make a file with one style, one page and one item that opens and draws, as
// ValuesThatCannotBeDrawnAreRefused checks before changing anything.
struct RawFile {
    QString family = QStringLiteral("宋体");
    double pointSize = 9;
    quint32 alignment = Qt::AlignLeft | Qt::AlignVCenter;
    quint32 frameSides = FrameAll;
    double frameWidth = 0.2;
    // The spec byte and trailing padding of the hand-written text colour. A test can set these to
    // a colour kind or padding that QColor's own operator<< never writes.
    qint8 textColorSpec = QColor::Rgb;
    quint16 textColorPad = 0;
    // claimedStyles and claimedPages replace the written counts when set. The real style or pages
    // still follow, so only the count is wrong.
    std::optional<quint32> claimedStyles;
    std::vector<RawPage> pages{RawPage()};
    std::optional<quint32> claimedPages;

    // Writes the header (a four-byte tag, version 1, the style count), the single style, then the
    // page count and each page with its items, in that order.
    QByteArray bytes() const
    {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        // The stream version is pinned so that QString, QSizeF, double and QColor get the same
        // encoding on every Qt 6 build. QDataStream's default byte order is big-endian.
        s.setVersion(QDataStream::Qt_6_0);
        s << quint32(0x51525031) << quint16(1) << claimedStyles.value_or(1);
        s << family << pointSize << false << false << false << alignment << false << frameSides << frameWidth;
        s << QColor(Qt::black);
        // The text colour is spelled out in QColor's stream layout: a qint8 spec, then alpha,
        // three components and padding as quint16. This lets spec and padding take values QColor
        // would never write.
        s << textColorSpec << quint16(0xFFFF) << quint16(0x0101) << quint16(0x0202) << quint16(0x0303) << textColorPad;
        s << QColor();
        s << claimedPages.value_or(quint32(pages.size()));
        for (const RawPage& page : pages) {
            s << page.paper << page.claimedItems.value_or(quint32(page.items.size()));
            for (const RawItem& item : page.items) {
                s << item.rect;
                // QString's stream form begins with its byte length as a quint32, so writing only
                // that number leaves a length with no characters behind it. 0xFFFFFFFE is
                // 4294967294 bytes, which the reader counts as 2147483647 UTF-16 characters, the
                // figure in the first expected message.
                if (item.claimedTextBytes)
                    s << *item.claimedTextBytes;
                else
                    s << item.text;
                s << item.style << QStringLiteral("SPMC00");
            }
        }
        return out;
    }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as an empty array, which then differs from the bytes
    // saved before.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The message loadPrepared gives, or "" when the file opens.
QString openingMessage(const QString& path)
{
    // Only ReportError becomes a message; any other exception leaves the helper and fails the
    // test.
    try {
        loadPrepared(path);
        return {};
    } catch (const ReportError& e) {
        return e.message();
    }
}

void paintFirstPage(const PreparedReport& report)
{
    // Drawing page 0 at a quarter scale onto a small image runs each of its items through
    // PagePainter, so a value that loads but cannot be drawn shows up here.
    QImage image(200, 280, QImage::Format_RGB32);
    QPainter painter(&image);
    PagePainter(painter, report, 0.25).paint(report.page(0));
}

} // namespace

TEST(PreparedFile, OnlyRegularFilesAreOpenedAndNothingWaits)
{
    TempDir dir;
    const QString fifo = dir.file(QStringLiteral("report.qrp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // open would block on a FIFO until a writer appears, so the call runs on another thread with
    // ten seconds to finish. The future from std::async waits in its destructor, so a reader stuck
    // here would hang the test unless the branch below frees it.
    auto opening = std::async(std::launch::async, [&] { return openingMessage(fifo); });
    if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the reader go: a writer opening the FIFO ends its wait.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        opening.wait();
        ::close(writer);
        FAIL() << "opening a FIFO waited for a writer";
    }
    // This refusal uses the system-error wording of app::cannotOpenMessage, not the report-format
    // wording the later tests expect.
    EXPECT_EQ(opening.get(), app::cannotOpenMessage(fifo, QStringLiteral("不是普通文件")));

    const QString device = dir.file(QStringLiteral("zero.qrp"));
    // A link to a character device is followed and still refused; reading /dev/zero would never
    // reach an end.
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(device).constData()), 0);
    EXPECT_EQ(openingMessage(device), app::cannotOpenMessage(device, QStringLiteral("不是普通文件")));
}

TEST(PreparedFile, SizesAndCountsBeyondTheLimitsAreRefusedWithTheReason)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("bad.qrp"));
    // Limit refusals carry this prefix, a full-width colon, then the reason.
    const QString notOurs = QStringLiteral("文件 bad.qrp 不是可以打开的报表：");

    // 3 GiB without a disk: a text claiming nearly 4 GB, then nothing.
    {
        RawFile raw;
        raw.pages[0].items[0].claimedTextBytes = 0xFFFFFFFE;
        writeFile(path, raw.bytes());
        // While the file is small, the refusal comes from the text length: 2147483647 characters
        // against a limit of 4194304.
        EXPECT_EQ(openingMessage(path), notOurs + QStringLiteral("一段文字有 2147483647 个字符，最多 4194304 个"));
        // truncate extends the file with a hole to 3 << 30 = 3221225472 bytes. The size check now
        // fires before the content is parsed, so the reason becomes the file size against 1 GiB.
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), qint64(3) << 30), 0);
        EXPECT_EQ(openingMessage(path), notOurs + QStringLiteral("文件太大（3221225472 字节），报表文件最大 1 GiB"));
    }

    struct Case {
        const char* name;
        std::function<void(RawFile&)> make;
        const char16_t* reason;
    };
    const Case cases[] = {
        {"a million items", [](RawFile& f) { f.pages[0].claimedItems = 1'000'000; },
         u"第 1 页有 1000000 个对象，每页最多 20000 个"},
        {"a million pages", [](RawFile& f) { f.claimedPages = 1'000'000; }, u"有 1000000 页，最多 200000 页"},
        {"fifty million styles", [](RawFile& f) { f.claimedStyles = 50'000'000; }, u"有 50000000 种样式，最多 4096 种"},
        {"a font name of 2000 characters", [](RawFile& f) { f.family = QString(2000, QLatin1Char('F')); },
         u"一段文字有 2000 个字符，最多 1024 个"},
        {"a page of 24 MiB", [](RawFile& f) {
             RawItem big;
             // 3 << 20 = 3145728 characters stays under the 4194304-character text limit. At two
             // bytes each that is 6 MiB per item, and four items make 24 MiB on one page, over 16
             // MiB. The page is appended, so the message names page 2.
             big.text = QString(3 << 20, QChar(u'字'));
             f.pages.push_back(RawPage());
             f.pages[1].items = {big, big, big, big};
         }, u"第 2 页的内容超过 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawFile raw;
        c.make(raw);
        // Each case overwrites the same path, and the message is compared whole, so both the limit
        // and the number read from the file must match.
        writeFile(path, raw.bytes());
        EXPECT_EQ(openingMessage(path), notOurs + QString::fromUtf16(c.reason));
    }
}

TEST(PreparedFile, ValuesThatCannotBeDrawnAreRefused)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("bad.qrp"));
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // The file as written here opens and draws: each case changes one field.
    writeFile(path, RawFile().bytes());
    // The unchanged file must open and draw, so each refusal below comes from the one field its
    // case changes.
    ASSERT_EQ(openingMessage(path), QString());
    paintFirstPage(loadPrepared(path));

    struct Case {
        const char* name;
        std::function<void(RawFile&)> make;
    };
    // Each case moves one field outside what can be drawn. Colour kinds go out of range or away
    // from RGB, padding becomes non-zero, and alignment gains an extra flag. Frame and paper sizes
    // become zero, negative, NaN, infinite or too large. Style indices are negative or past the
    // single style written, which is index 0.
    const Case cases[] = {
        {"colour kind -1", [](RawFile& f) { f.textColorSpec = -1; }},
        {"colour kind 6", [](RawFile& f) { f.textColorSpec = 6; }},
        {"colour kind HSV", [](RawFile& f) { f.textColorSpec = QColor::Hsv; }},
        {"colour padding", [](RawFile& f) { f.textColorPad = 7; }},
        {"alignment beyond its bits", [](RawFile& f) { f.alignment |= Qt::TextWordWrap; }},
        {"frame side 16", [](RawFile& f) { f.frameSides = 16; }},
        {"frame width NaN", [nan](RawFile& f) { f.frameWidth = nan; }},
        {"frame width 100 mm", [](RawFile& f) { f.frameWidth = 100; }},
        {"point size 0", [](RawFile& f) { f.pointSize = 0; }},
        {"point size -9", [](RawFile& f) { f.pointSize = -9; }},
        {"point size 1e6", [](RawFile& f) { f.pointSize = 1e6; }},
        {"paper infinite", [inf](RawFile& f) { f.pages[0].paper = QSizeF(inf, 297); }},
        {"paper 1e300", [](RawFile& f) { f.pages[0].paper = QSizeF(1e300, 1e300); }},
        {"paper NaN", [nan](RawFile& f) { f.pages[0].paper = QSizeF(210, nan); }},
        {"paper 0", [](RawFile& f) { f.pages[0].paper = QSizeF(0, 297); }},
        {"paper negative", [](RawFile& f) { f.pages[0].paper = QSizeF(-210, 297); }},
        {"paper 6 m", [](RawFile& f) { f.pages[0].paper = QSizeF(6000, 297); }},
        {"item at NaN", [nan](RawFile& f) { f.pages[0].items[0].rect.moveLeft(nan); }},
        {"item infinitely wide", [inf](RawFile& f) { f.pages[0].items[0].rect.setWidth(inf); }},
        {"item of negative height", [](RawFile& f) { f.pages[0].items[0].rect.setHeight(-1); }},
        {"style -1", [](RawFile& f) { f.pages[0].items[0].style = -1; }},
        {"style 1 of 1", [](RawFile& f) { f.pages[0].items[0].style = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawFile raw;
        c.make(raw);
        writeFile(path, raw.bytes());
        // These refusals give the bare message with no colon and no reason, unlike the limit
        // refusals above.
        EXPECT_EQ(openingMessage(path), QStringLiteral("文件 bad.qrp 不是可以打开的报表"));
    }
}

TEST(PreparedFile, AnOpenedReportKeepsItsPagesWhenTheFileIsReplaced)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("summary.qrp"));
    PreparedReport made;
    ItemStyle framed;
    framed.frameSides = FrameAll;
    framed.fill = QColor(230, 230, 230);
    // internStyle returns the index that items use to name their style.
    const int style = made.internStyle(framed);
    for (int p = 0; p < 3; ++p) {
        // The middle page is landscape, so the check also covers paper size kept per page.
        PreparedPage& page = made.addPage(p == 1 ? QSizeF(297, 210) : QSizeF(210, 297));
        for (int i = 0; i < 40; ++i)
            page.items.push_back({QRectF(10, 10 + 6 * i, 60, 6), QStringLiteral("第%1页第%2行").arg(p + 1).arg(i + 1),
                                  style, QStringLiteral("SPMC00")});
    }
    savePrepared(made, path);
    const PreparedReport opened = loadPrepared(path);
    EXPECT_TRUE(samePages(opened, made));

    // Replaced under its name (as a save does), then saved over by the
    // report read from it: the report still reads the file it opened.
    PreparedReport other;
    other.addPage(QSizeF(100, 100));
    // The name now points at other's one-page file. opened must still give made's three pages, so
    // it cannot depend on what is now at path.
    savePrepared(other, path);
    EXPECT_TRUE(samePages(opened, made));
    // Saving opened over the path it came from and loading that again must give made's pages back.
    savePrepared(opened, path);
    EXPECT_TRUE(samePages(loadPrepared(path), made));
}

TEST(PreparedFile, WhatCouldNotBeOpenedAgainIsNotSaved)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("old.qrp"));
    PreparedReport small;
    small.addPage(QSizeF(210, 297)).items.push_back({QRectF(0, 0, 10, 10), QStringLiteral("旧"), 0, {}});
    small.internStyle(ItemStyle());
    savePrepared(small, path);
    // The old file's bytes, which every refused save below must leave unchanged.
    const QByteArray before = readFile(path);

    struct Case {
        const char* name;
        std::function<void(PreparedReport&)> make;
        const char16_t* reason;
    };
    const Case cases[] = {
        {"20,001 items on a page", [](PreparedReport& r) {
             // A style is interned so the default items' style index has something to name. That
             // leaves maxItemsPerPage + 1 = 20001 items as the only thing refused.
             r.internStyle(ItemStyle());
             r.addPage(QSizeF(210, 297)).items.resize(maxItemsPerPage + 1);
         }, u"第 1 页有 20001 个对象，每页最多 20000 个"},
        {"paper of 6 m", [](PreparedReport& r) {
             r.internStyle(ItemStyle());
             r.addPage(QSizeF(6000, 297));
         }, u"第 1 页超出了报表文件的范围"},
        {"a font of 2000 pt", [](PreparedReport& r) {
             ItemStyle huge;
             // 2000 pt is refused at save with the style wording rather than a number.
             huge.font.pointSize = 2000;
             r.internStyle(huge);
             r.addPage(QSizeF(210, 297));
         }, u"报表的样式超出了报表文件的范围"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreparedReport report;
        c.make(report);
        try {
            savePrepared(report, path);
            ADD_FAILURE() << "saved";
        } catch (const ReportError& e) {
            // Saving uses its own prefix, and the same limits that guard opening are checked on
            // the way out.
            EXPECT_EQ(e.message(), QStringLiteral("无法保存报表文件 old.qrp：") + QString::fromUtf16(c.reason));
        }
        // A refused save leaves the earlier file exactly as it was, byte for byte.
        EXPECT_EQ(readFile(path), before);
    }
}
