#include "PreparedFile.h"

#include "PageLimits.h"
#include "ReportError.h"

#include "app/SafeFile.h"
#include "app/SystemError.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelvan::report {

namespace {

constexpr quint32 kMagic = 0x51525031;   // "QRP1"
constexpr quint16 kVersion = 1;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
constexpr quint32 kNullString = 0xFFFFFFFF;
// Bytes of the fixed parts, as the data stream writes them.
constexpr qint64 kPageHeadBytes = 2 * 8 + 4;             // paper, item count
constexpr qint64 kItemFixedBytes = 4 * 8 + 4 + 4 + 4;    // rect, text length, style, object length
constexpr qint64 kColorBytes = 1 + 5 * 2;
constexpr Qt::Alignment kAlignmentBits = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask;

QString nameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

qint64 textBytes(const QString& text)
{
    return 4 + 2 * qint64(text.size());
}

// A file that breaks a rule: `reason` says which limit, when it is one.
struct Refused {
    QString reason;
};

[[noreturn]] void refuse(const QString& reason = {})
{
    throw Refused{reason};
}

bool finiteIn(double v, double low, double high)
{
    return std::isfinite(v) && v >= low && v <= high;
}

// What a page may be: both reader and writer hold to these, so every file
// written reads back.
void checkPaper(QSizeF paper)
{
    if (!finiteIn(paper.width(), 0, maxPaperMm) || !finiteIn(paper.height(), 0, maxPaperMm) || paper.width() == 0
        || paper.height() == 0)
        refuse();
}

void checkRect(const QRectF& r)
{
    // Items may lie partly off the paper, not anywhere at all.
    constexpr double reach = 2 * maxPaperMm;
    if (!finiteIn(r.x(), -reach, reach) || !finiteIn(r.y(), -reach, reach) || !finiteIn(r.width(), 0, reach)
        || !finiteIn(r.height(), 0, reach))
        refuse();
}

void checkColor(const QColor& c)
{
    // This engine writes colours as RGB or not at all.
    if (c.spec() != QColor::Rgb && c.spec() != QColor::Invalid)
        refuse();
}

void checkStyle(const ItemStyle& s)
{
    if (s.font.family.size() > maxFontFamilyChars || !(s.font.pointSize > 0 && s.font.pointSize <= maxPointSize)
        || (s.alignment & ~kAlignmentBits).toInt() != 0 || (s.frameSides & ~unsigned(FrameAll)) != 0
        || !finiteIn(s.frameWidth, 0, maxFrameWidthMm))
        refuse();
    checkColor(s.frameColor);
    checkColor(s.textColor);
    checkColor(s.fill);
}

// `what` holds %1 for the count and %2 for the limit.
void checkCount(qint64 count, qint64 limit, const QString& what)
{
    if (count > limit)
        refuse(what.arg(count).arg(limit));
}

const QString kTooManyStyles = QStringLiteral("有 %1 种样式，最多 %2 种");
const QString kTooManyPages = QStringLiteral("有 %1 页，最多 %2 页");
const QString kTooLongText = QStringLiteral("一段文字有 %1 个字符，最多 %2 个");

QString tooManyItems(int page)
{
    return QStringLiteral("第 %1 页有 %2 个对象，每页最多 %3 个").arg(page);
}

QString pageTooLarge(int page)
{
    return QStringLiteral("第 %1 页的内容超过 %2 MiB").arg(page).arg(maxPageBytes >> 20);
}

// Reads what the writer's data stream wrote, checking every count and
// length before anything is allocated for it.
class Reader {
public:
    explicit Reader(QIODevice& device) : m_device(device), m_size(device.size()), m_in(&device)
    {
        m_in.setVersion(kStreamVersion);
    }

    template <typename T>
    T number()
    {
        T value{};
        m_in >> value;
        ok();
        return value;
    }

    double real() { return number<double>(); }

    QSizeF size()
    {
        const double w = real();
        const double h = real();
        return {w, h};
    }

    QRectF rect()
    {
        const double x = real();
        const double y = real();
        const double w = real();
        const double h = real();
        return {x, y, w, h};
    }

    // The length of a text that follows, in bytes (-1 for a null text).
    qint64 textLength(qint64 maxChars)
    {
        const quint32 bytes = number<quint32>();
        if (bytes == kNullString)
            return -1;
        checkCount(bytes / 2, maxChars, kTooLongText);
        if (bytes % 2 != 0 || qint64(bytes) > m_size - m_device.pos())
            refuse();
        return bytes;
    }

    QString text(qint64 maxChars)
    {
        const qint64 bytes = textLength(maxChars);
        if (bytes < 0)
            return {};
        QByteArray raw(bytes, Qt::Uninitialized);
        if (m_in.readRawData(raw.data(), int(bytes)) != bytes)
            refuse();
        // Big-endian UTF-16, as the data stream writes a text.
        QString out(bytes / 2, Qt::Uninitialized);
        const auto* p = reinterpret_cast<const uchar*>(raw.constData());
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = QChar(char16_t((p[2 * i] << 8) | p[2 * i + 1]));
        return out;
    }

    qint64 skipText(qint64 maxChars)
    {
        const qint64 bytes = textLength(maxChars);
        if (bytes > 0 && m_in.skipRawData(int(bytes)) != bytes)
            refuse();
        return 4 + std::max<qint64>(bytes, 0);
    }

    // Read field by field: the data stream's own reader would store any byte
    // as the colour's kind, which no enumeration of the toolkit can hold.
    QColor color()
    {
        const qint8 spec = number<qint8>();
        const quint16 alpha = number<quint16>();
        const quint16 red = number<quint16>();
        const quint16 green = number<quint16>();
        const quint16 blue = number<quint16>();
        const quint16 pad = number<quint16>();
        if (spec == QColor::Invalid)
            return {};
        if (spec != QColor::Rgb || pad != 0)
            refuse();
        return QColor::fromRgba64(red, green, blue, alpha);
    }

    ItemStyle style()
    {
        ItemStyle s;
        s.font.family = text(maxFontFamilyChars);
        s.font.pointSize = real();
        s.font.bold = number<bool>();
        s.font.italic = number<bool>();
        s.font.underline = number<bool>();
        s.alignment = Qt::Alignment::fromInt(int(number<quint32>()));
        s.wordWrap = number<bool>();
        s.frameSides = number<quint32>();
        s.frameWidth = real();
        s.frameColor = color();
        s.textColor = color();
        s.fill = color();
        checkStyle(s);
        return s;
    }

    bool atEnd() const { return m_device.atEnd(); }
    qint64 pos() const { return m_device.pos(); }
    void seek(qint64 at)
    {
        if (!m_device.seek(at))
            refuse();
        m_in.resetStatus();
    }

private:
    void ok()
    {
        if (m_in.status() != QDataStream::Ok)
            refuse();
    }

    QIODevice& m_device;
    const qint64 m_size;
    QDataStream m_in;
};

struct PageStart {
    qint64 offset = 0;   // of its first item
    QSizeF paper;
    int items = 0;
};

// Reads (or, with `page` null, only checks) the items of page `number`; the
// styles read earlier are `styleCount`.
void readItems(Reader& in, int number, int count, int styleCount, PreparedPage* page)
{
    qint64 bytes = kPageHeadBytes;
    for (int i = 0; i < count; ++i) {
        PreparedItem item;
        item.rect = in.rect();
        checkRect(item.rect);
        if (page) {
            item.text = in.text(maxTextChars);
            bytes += textBytes(item.text);
        } else {
            bytes += in.skipText(maxTextChars);
        }
        const qint32 style = in.number<qint32>();
        if (style < 0 || style >= styleCount)
            refuse();
        item.style = style;
        if (page) {
            item.object = in.text(maxTextChars);
            bytes += textBytes(item.object);
        } else {
            bytes += in.skipText(maxTextChars);
        }
        bytes += kItemFixedBytes - 8;   // the two lengths are counted with their texts
        if (bytes > maxPageBytes)
            refuse(pageTooLarge(number));
        if (page)
            page->items.push_back(std::move(item));
    }
}

// The pages of an opened file, read from it as they are asked for.
class FilePages final : public PageSource {
public:
    FilePages(std::unique_ptr<QIODevice> device, int styleCount, std::vector<PageStart> pages)
        : m_device(std::move(device)), m_styleCount(styleCount), m_pages(std::move(pages))
    {
    }

    int pageCount() const override { return int(m_pages.size()); }

    PreparedPage page(int index) const override
    {
        if (index < 0 || index >= pageCount())
            throw std::out_of_range("no such page");
        const PageStart& start = m_pages[size_t(index)];
        PreparedPage page;
        page.paper = start.paper;
        page.items.reserve(size_t(start.items));
        try {
            Reader in(*m_device);
            in.seek(start.offset);
            readItems(in, index + 1, start.items, m_styleCount, &page);
        } catch (const Refused&) {
            // Read and checked whole when it was opened: only a change made
            // to it in place since then gets here. The page shows blank.
            page.items.clear();
        }
        return page;
    }

private:
    std::unique_ptr<QIODevice> m_device;
    int m_styleCount = 0;
    std::vector<PageStart> m_pages;
};

void writeColor(QDataStream& out, const QColor& c)
{
    // Only RGB or nothing is read back.
    out << (c.isValid() ? c.toRgb() : QColor());
}

void writeStyle(QDataStream& out, const ItemStyle& s)
{
    out << s.font.family << s.font.pointSize << s.font.bold << s.font.italic << s.font.underline
        << quint32(s.alignment) << s.wordWrap << quint32(s.frameSides) << s.frameWidth;
    writeColor(out, s.frameColor);
    writeColor(out, s.textColor);
    writeColor(out, s.fill);
}

qint64 styleBytes(const ItemStyle& s)
{
    return textBytes(s.font.family) + 8 + 3 + 4 + 1 + 4 + 8 + 3 * kColorBytes;
}

ItemStyle asWritten(ItemStyle s)
{
    for (QColor* c : {&s.frameColor, &s.textColor, &s.fill})
        *c = c->isValid() ? c->toRgb() : QColor();
    return s;
}

} // namespace

bool writePrepared(const PreparedReport& report, QIODevice& device, const QString& name,
                   const SaveProgressCallback& progress)
{
    const auto fail = [&](const QString& reason) {
        return ReportError(QStringLiteral("无法保存报表文件 %1：%2").arg(name, reason));
    };
    try {
        checkCount(qint64(report.styles().size()), maxPreparedStyles, kTooManyStyles);
        checkCount(report.pageCount(), maxPreparedPages, kTooManyPages);
        // Distinct as written too: the reader takes a repeated style for damage.
        PreparedReport written;
        for (const ItemStyle& s : report.styles()) {
            const ItemStyle rgb = asWritten(s);
            checkStyle(rgb);
            const size_t before = written.styles().size();
            written.internStyle(rgb);
            if (written.styles().size() == before)
                refuse();
        }
    } catch (const Refused& r) {
        throw fail(r.reason.isEmpty() ? QStringLiteral("报表的样式超出了报表文件的范围") : r.reason);
    }

    QDataStream out(&device);
    out.setVersion(kStreamVersion);
    out << kMagic << kVersion;
    qint64 total = 4 + 2 + 4 + 4;
    out << quint32(report.styles().size());
    for (const ItemStyle& s : report.styles()) {
        writeStyle(out, s);
        total += styleBytes(s);
    }
    out << quint32(report.pageCount());
    // One page at a time: a prepared report lays each out as it is asked for.
    for (int p = 0; p < report.pageCount(); ++p) {
        const PreparedPage page = report.page(p);
        try {
            checkPaper(page.paper);
            checkCount(qint64(page.items.size()), maxItemsPerPage, tooManyItems(p + 1));
            qint64 bytes = kPageHeadBytes;
            for (const PreparedItem& item : page.items) {
                checkRect(item.rect);
                checkCount(item.text.size(), maxTextChars, kTooLongText);
                checkCount(item.object.size(), maxTextChars, kTooLongText);
                bytes += kItemFixedBytes + 2 * qint64(item.text.size() + item.object.size());
            }
            if (bytes > maxPageBytes)
                refuse(pageTooLarge(p + 1));
            total += bytes;
            if (total > maxPreparedFileBytes)
                refuse(QStringLiteral("报表太大，报表文件最大 %1 GiB，可以改为保存为 PDF 文件")
                           .arg(maxPreparedFileBytes >> 30));
        } catch (const Refused& r) {
            throw fail(r.reason.isEmpty() ? QStringLiteral("第 %1 页超出了报表文件的范围").arg(p + 1) : r.reason);
        }
        out << page.paper << quint32(page.items.size());
        for (const PreparedItem& item : page.items)
            out << item.rect << item.text << qint32(item.style) << item.object;
        // A failed write is the device's to report.
        if (out.status() != QDataStream::Ok)
            return true;
        if (progress && !progress(p + 1, report.pageCount()))
            return false;
    }
    return true;
}

bool savePrepared(const PreparedReport& report, const QString& path, const SaveProgressCallback& progress)
{
    app::SafeFile file(path);
    if (!file.open())
        throw ReportError(file.errorMessage());
    if (!writePrepared(report, *file.device(), nameOf(path), progress))
        return false;   // never committed: the file under the name is as it was
    if (!file.commit())
        throw ReportError(file.errorMessage());
    return true;
}

PreparedReport readPrepared(std::unique_ptr<QIODevice> device, const QString& name)
{
    const QString notOurs = QStringLiteral("文件 %1 不是可以打开的报表").arg(name);
    PreparedReport report;
    std::vector<PageStart> pages;
    try {
        if (device->size() > maxPreparedFileBytes)
            refuse(QStringLiteral("文件太大（%1 字节），报表文件最大 %2 GiB")
                       .arg(device->size())
                       .arg(maxPreparedFileBytes >> 30));
        Reader in(*device);
        if (in.number<quint32>() != kMagic || in.number<quint16>() != kVersion)
            refuse();

        const quint32 styleCount = in.number<quint32>();
        checkCount(styleCount, maxPreparedStyles, kTooManyStyles);
        for (quint32 i = 0; i < styleCount; ++i) {
            // Styles are stored distinct; a repeated one would shift the indexes.
            if (report.internStyle(in.style()) != int(i))
                refuse();
        }

        const quint32 pageCount = in.number<quint32>();
        checkCount(pageCount, maxPreparedPages, kTooManyPages);
        pages.reserve(pageCount);
        for (quint32 p = 0; p < pageCount; ++p) {
            PageStart start;
            start.paper = in.size();
            checkPaper(start.paper);
            const quint32 items = in.number<quint32>();
            checkCount(items, maxItemsPerPage, tooManyItems(int(p) + 1));
            start.items = int(items);
            start.offset = in.pos();
            readItems(in, int(p) + 1, start.items, int(styleCount), nullptr);
            pages.push_back(start);
        }
        if (!in.atEnd())
            refuse();
    } catch (const Refused& r) {
        throw ReportError(r.reason.isEmpty() ? notOurs : notOurs + QStringLiteral("：") + r.reason);
    }
    const int styles = int(report.styles().size());
    report.setPageSource(std::make_shared<FilePages>(std::move(device), styles, std::move(pages)));
    return report;
}

PreparedReport loadPrepared(const QString& path)
{
    // Opened here for the system's reason, which the file device would only
    // give in its own words, and without waiting: a FIFO would wait in
    // open() for a writer that never comes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw ReportError(app::cannotOpenMessage(path, app::systemErrorReason(errno, app::FileAccess::Read)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        throw ReportError(app::cannotOpenMessage(
            path, folder ? app::systemErrorReason(EISDIR, app::FileAccess::Read) : QStringLiteral("不是普通文件")));
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ReportError(app::cannotOpenMessage(path, app::systemErrorReason(EIO, app::FileAccess::Read)));
    }
    return readPrepared(std::move(file), nameOf(path));
}

} // namespace qelvan::report
