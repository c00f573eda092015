/*
 * Turns the line-based template text into a ReportTemplate, and reads template files from disk.
 * Parser::run requires the magic header first, then sends each opening line (report, band, text)
 * to open and every other line to the property handler of the current block. A text object stays
 * pending in m_text until the next opening line or the end. closeText then checks it and moves it
 * into the band m_band points at, and closeBand insists that a data band has a link.
 * readTemplateFile reads the bytes with size and file-type checks, decodes UTF-8 and prefixes any
 * error with the file name.
 */
#include "TemplateReader.h"

#include "PageLimits.h"
#include "ReportError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPageSize>
#include <QSet>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qelvan::report {

namespace {

// Compared with the first key after it was lowercased, so the header word matches in any case.
const QString kMagic = QStringLiteral("qelvan-report");
constexpr int kVersion = 1;

struct Line {
    int number = 0;
    QString key;
    QString value;   // the rest of the line, blanks trimmed
};

// Every parse error names the 1-based line of the source text, counting blank and comment lines.
[[noreturn]] void fail(int line, const QString& what)
{
    throw ReportError(QStringLiteral("第 %1 行：%2").arg(line).arg(what));
}

[[noreturn]] void badValue(const Line& l)
{
    fail(l.number, QStringLiteral("“%1”的值无效：%2").arg(l.key, l.value));
}

QStringList words(const QString& value)
{
    // Splits only at spaces; Parser::run turned tabs into spaces before any value gets here, and
    // runs of blanks give no empty words.
    return value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Lengths in millimetres are at most a paper's side; other limits are given.
std::vector<double> numbers(const Line& l, int count, bool positive, double max = maxPaperMm)
{
    // Needs exactly count values, each parsing as a finite number from 0 to max, and above zero
    // when positive is set. Example: margins "10 10 10" fails for having three words, and size "0"
    // fails because size asks for a positive number.
    const QStringList parts = words(l.value);
    if (parts.size() != count)
        badValue(l);
    std::vector<double> out;
    for (const QString& p : parts) {
        bool ok = false;
        const double v = p.toDouble(&ok);
        if (!ok || v < 0 || (positive && v <= 0) || !std::isfinite(v) || v > max)
            badValue(l);
        out.push_back(v);
    }
    return out;
}

QString fontFamily(const Line& l)
{
    // Blank family names and names longer than maxFontFamilyChars are refused; the name is kept as
    // written, case included.
    if (l.value.isEmpty() || l.value.size() > maxFontFamilyChars)
        badValue(l);
    return l.value;
}

QSizeF paperSize(const Line& l)
{
    QStringList parts = words(l.value);
    bool landscape = false;
    // A trailing orientation word is removed first, and portrait keeps the size as given. Example:
    // "a4 landscape" looks up A4 as 210 × 297 mm and transposes it to 297 × 210, while "200 100
    // portrait" gives 200 × 100.
    if (!parts.isEmpty() && parts.last().compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0) {
        landscape = true;
        parts.removeLast();
    } else if (!parts.isEmpty() && parts.last().compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0) {
        parts.removeLast();
    }
    QSizeF size;
    if (parts.size() == 1) {
        static const QHash<QString, QPageSize::PageSizeId> named = {
            {QStringLiteral("a3"), QPageSize::A3},   {QStringLiteral("a4"), QPageSize::A4},
            {QStringLiteral("a5"), QPageSize::A5},   {QStringLiteral("b5"), QPageSize::B5},
            {QStringLiteral("letter"), QPageSize::Letter}, {QStringLiteral("legal"), QPageSize::Legal},
        };
        auto it = named.constFind(parts[0].toLower());
        if (it == named.cend())
            badValue(l);
        size = QPageSize::size(*it, QPageSize::Millimeter);
    } else {
        // The two numbers are checked through numbers() on a copy of the line, so a bad size is
        // still reported with the key and the whole original value.
        Line numeric = l;
        numeric.value = parts.join(QLatin1Char(' '));
        const auto wh = numbers(numeric, 2, true);
        size = QSizeF(wh[0], wh[1]);
    }
    return landscape ? size.transposed() : size;
}

std::optional<BandKind> bandKind(const QString& word)
{
    // Kind words match in any case; an unknown word gives nullopt so that open can name it in its
    // own message.
    static const QHash<QString, BandKind> kinds = {
        {QStringLiteral("title"), BandKind::Title},
        {QStringLiteral("page-header"), BandKind::PageHeader},
        {QStringLiteral("column-header"), BandKind::ColumnHeader},
        {QStringLiteral("data"), BandKind::Data},
        {QStringLiteral("summary"), BandKind::Summary},
        {QStringLiteral("page-footer"), BandKind::PageFooter},
    };
    auto it = kinds.constFind(word.toLower());
    if (it == kinds.cend())
        return std::nullopt;
    return *it;
}

bool yesNo(const Line& l)
{
    const QString v = l.value.toLower();
    if (v == QLatin1String("yes"))
        return true;
    if (v == QLatin1String("no"))
        return false;
    // Anything but yes or no, in any case, is refused; badValue does not return.
    badValue(l);
}

QColor color(const Line& l)
{
    const QColor c = QColor::fromString(l.value);
    if (!c.isValid())
        badValue(l);
    return c;
}

Qt::Alignment alignment(const Line& l)
{
    // Defaults to left and vertically centred. One or two words each override one axis, and a
    // later word on the same axis wins. So "right" alone gives right and middle, and "left right"
    // gives right.
    Qt::Alignment h = Qt::AlignLeft;
    Qt::Alignment v = Qt::AlignVCenter;
    const QStringList parts = words(l.value);
    if (parts.isEmpty() || parts.size() > 2)
        badValue(l);
    for (const QString& w : parts) {
        const QString word = w.toLower();
        if (word == QLatin1String("left")) h = Qt::AlignLeft;
        else if (word == QLatin1String("center")) h = Qt::AlignHCenter;
        else if (word == QLatin1String("right")) h = Qt::AlignRight;
        else if (word == QLatin1String("top")) v = Qt::AlignTop;
        else if (word == QLatin1String("middle")) v = Qt::AlignVCenter;
        else if (word == QLatin1String("bottom")) v = Qt::AlignBottom;
        else badValue(l);
    }
    return h | v;
}

unsigned frameSides(const Line& l)
{
    unsigned sides = FrameNone;
    const QStringList parts = words(l.value);
    if (parts.isEmpty())
        badValue(l);
    for (const QString& w : parts) {
        const QString word = w.toLower();
        // none and all are accepted only as the sole word, while side words add bits. So "left
        // top" sets FrameLeft | FrameTop, and "all left" is refused.
        if (word == QLatin1String("none") && parts.size() == 1) sides = FrameNone;
        else if (word == QLatin1String("all") && parts.size() == 1) sides = FrameAll;
        else if (word == QLatin1String("left")) sides |= FrameLeft;
        else if (word == QLatin1String("top")) sides |= FrameTop;
        else if (word == QLatin1String("right")) sides |= FrameRight;
        else if (word == QLatin1String("bottom")) sides |= FrameBottom;
        else badValue(l);
    }
    return sides;
}

void fontStyle(const Line& l, FontSpec& font)
{
    // A style line replaces the whole style rather than adding to it: normal sets nothing, and an
    // empty value leaves all three off.
    font.bold = font.italic = font.underline = false;
    for (const QString& w : words(l.value)) {
        const QString word = w.toLower();
        if (word == QLatin1String("bold")) font.bold = true;
        else if (word == QLatin1String("italic")) font.italic = true;
        else if (word == QLatin1String("underline")) font.underline = true;
        else if (word != QLatin1String("normal")) badValue(l);
    }
}

class Parser {
public:
    ReportTemplate run(const QString& text);

private:
    // Which kind of block the following property lines belong to; None until the first opening
    // line after the header.
    enum class Block { None, Report, Band, Text };

    void header(const Line& l);
    void open(const Line& l);
    void reportProperty(const Line& l);
    void bandProperty(const Line& l);
    void textProperty(const Line& l);
    void closeText();
    void closeBand();

    ReportTemplate m_t;
    Block m_block = Block::None;
    FontSpec m_defaultFont;
    // Points at the band last appended to m_t.bands and receives each closed text object; null
    // before any band and after a report line.
    Band* m_band = nullptr;
    // The band's opening line, kept for the missing-link message raised only when the band is
    // closed.
    int m_bandLine = 0;
    // The text object still being read; it reaches its band only through closeText.
    std::optional<TextObject> m_text;
    bool m_textHasRect = false;
    bool m_textHasContent = false;
    // Counts every text object, named or not, to build default names.
    int m_objectCount = 0;
    // Names seen in the whole template, across all bands, so an object name is unique file-wide.
    QSet<QString> m_names;
};

void Parser::header(const Line& l)
{
    if (l.key != kMagic)
        fail(l.number, QStringLiteral("不是报表模板文件"));
    bool ok = false;
    const int version = l.value.toInt(&ok);
    if (!ok || version != kVersion)
        fail(l.number, QStringLiteral("不支持的模板版本“%1”").arg(l.value));
}

void Parser::closeText()
{
    if (!m_text)
        return;
    // rect is required, while content and every style field may stay at their defaults.
    if (!m_textHasRect)
        fail(m_text->line, QStringLiteral("对象“%1”缺少位置（rect）").arg(m_text->name));
    m_band->objects.push_back(std::move(*m_text));
    m_text.reset();
}

void Parser::closeBand()
{
    closeText();
    // Checked on close rather than on open, because link is a property line that comes after the
    // band line.
    if (m_band && m_band->kind == BandKind::Data && m_band->dataLink.isEmpty())
        fail(m_bandLine, QStringLiteral("数据区域缺少数据连接（link）"));
}

void Parser::open(const Line& l)
{
    if (l.key == QLatin1String("report")) {
        if (!l.value.isEmpty())
            badValue(l);
        // The pending band is finished first. Clearing m_band means a text line after this report
        // block is refused until a new band opens.
        closeBand();
        m_band = nullptr;
        m_block = Block::Report;
    } else if (l.key == QLatin1String("band")) {
        const auto kind = bandKind(l.value);
        if (!kind)
            fail(l.number, QStringLiteral("未知的区域类型“%1”").arg(l.value));
        // A kind that m_t.band already finds is refused, so each band kind appears at most once.
        if (m_t.band(*kind))
            fail(l.number, QStringLiteral("区域“%1”重复").arg(l.value));
        // Closing before the append puts the pending text object into the band it was declared in,
        // while m_band still points there.
        closeBand();
        m_t.bands.emplace_back();
        m_band = &m_t.bands.back();
        m_band->kind = *kind;
        m_bandLine = l.number;
        m_block = Block::Band;
    } else {   // "text"
        if (!m_band)
            fail(l.number, QStringLiteral("对象必须放在区域之内"));
        closeText();
        ++m_objectCount;
        TextObject object;
        // Example: an unnamed third text object gets "text3" even if the first two were named. Any
        // name, given or built, must be a single word.
        object.name = l.value.isEmpty() ? QStringLiteral("text%1").arg(m_objectCount) : l.value;
        if (words(object.name).size() != 1)
            badValue(l);
        if (m_names.contains(object.name))
            fail(l.number, QStringLiteral("对象名“%1”重复").arg(object.name));
        m_names.insert(object.name);
        object.style.font = m_defaultFont;
        object.line = l.number;
        m_text = std::move(object);
        // Reset for each object: rect must be given again, and its first content line replaces
        // rather than appends.
        m_textHasRect = m_textHasContent = false;
        m_block = Block::Text;
    }
}

void Parser::reportProperty(const Line& l)
{
    if (l.key == QLatin1String("name")) {
        m_t.name = l.value;
    } else if (l.key == QLatin1String("paper")) {
        m_t.paper = paperSize(l);
    } else if (l.key == QLatin1String("margins")) {
        const auto m = numbers(l, 4, false);
        m_t.margins = QMarginsF(m[0], m[1], m[2], m[3]);
    } else if (l.key == QLatin1String("font")) {
        m_defaultFont.family = fontFamily(l);
    } else if (l.key == QLatin1String("size")) {
        m_defaultFont.pointSize = numbers(l, 1, true, maxPointSize)[0];
    } else {
        fail(l.number, QStringLiteral("“%1”不能用在这里").arg(l.key));
    }
}

void Parser::bandProperty(const Line& l)
{
    if (l.key == QLatin1String("height")) {
        m_band->height = numbers(l, 1, false)[0];
    } else if (l.key == QLatin1String("link") && m_band->kind == BandKind::Data) {
        if (words(l.value).size() != 1)
            badValue(l);
        m_band->dataLink = l.value;
    } else {
        fail(l.number, QStringLiteral("“%1”不能用在这里").arg(l.key));
    }
}

void Parser::textProperty(const Line& l)
{
    TextObject& o = *m_text;
    if (l.key == QLatin1String("rect")) {
        const auto r = numbers(l, 4, false);
        o.rect = QRectF(r[0], r[1], r[2], r[3]);
        m_textHasRect = true;
    } else if (l.key == QLatin1String("content")) {
        // Each further content line starts a new line of text.
        o.content = m_textHasContent ? o.content + QLatin1Char('\n') + l.value : l.value;
        m_textHasContent = true;
    } else if (l.key == QLatin1String("format")) {
        o.format = l.value;
    } else if (l.key == QLatin1String("font")) {
        o.style.font.family = fontFamily(l);
    } else if (l.key == QLatin1String("size")) {
        o.style.font.pointSize = numbers(l, 1, true, maxPointSize)[0];
    } else if (l.key == QLatin1String("style")) {
        fontStyle(l, o.style.font);
    } else if (l.key == QLatin1String("align")) {
        o.style.alignment = alignment(l);
    } else if (l.key == QLatin1String("wrap")) {
        o.style.wordWrap = yesNo(l);
    } else if (l.key == QLatin1String("frame")) {
        o.style.frameSides = frameSides(l);
    } else if (l.key == QLatin1String("frame-width")) {
        o.style.frameWidth = numbers(l, 1, true, maxFrameWidthMm)[0];
    } else if (l.key == QLatin1String("frame-color")) {
        o.style.frameColor = color(l);
    } else if (l.key == QLatin1String("color")) {
        o.style.textColor = color(l);
    } else if (l.key == QLatin1String("fill")) {
        // fill none stores an invalid QColor, meaning no fill; any other value must be a valid
        // colour.
        o.style.fill = l.value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 ? QColor() : color(l);
    } else {
        fail(l.number, QStringLiteral("“%1”不能用在这里").arg(l.key));
    }
}

ReportTemplate Parser::run(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool sawHeader = false;
    for (int i = 0; i < lines.size(); ++i) {
        // Numbers come from the raw split, so a reported line matches the file even though blank
        // and comment lines are skipped. A trailing CR from CRLF files is dropped and tabs become
        // spaces before the key is split off.
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        raw.replace(QLatin1Char('\t'), QLatin1Char(' '));
        const QString trimmed = raw.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        Line l;
        l.number = i + 1;
        // The key is the first word, lowercased, and the value is the trimmed rest. Example:
        // "Paper  A4 Landscape" gives key paper and value "A4 Landscape".
        const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
        l.key = (blank < 0 ? trimmed : trimmed.left(blank)).toLower();
        l.value = blank < 0 ? QString() : trimmed.mid(blank + 1).trimmed();

        // Whatever the first meaningful line holds, it is checked as the header.
        if (!sawHeader) {
            header(l);
            sawHeader = true;
            continue;
        }
        // Opening keywords are recognised in any block, so a new band or text line also ends the
        // previous text object.
        if (l.key == QLatin1String("report") || l.key == QLatin1String("band") || l.key == QLatin1String("text")) {
            open(l);
            continue;
        }
        switch (m_block) {
        case Block::None:
            // A property before any opening line is refused; fail does not return, so nothing
            // falls through into Report.
            fail(l.number, QStringLiteral("“%1”不能用在这里").arg(l.key));
        case Block::Report:
            reportProperty(l);
            break;
        case Block::Band:
            bandProperty(l);
            break;
        case Block::Text:
            textProperty(l);
            break;
        }
    }
    if (!sawHeader)
        fail(1, QStringLiteral("不是报表模板文件"));
    // Commits the last pending text object and checks the last band's link.
    closeBand();
    // The printable area must stay positive. Example: 210 mm paper width with 100 mm left and 110
    // mm right margins fails, since 210 is not above 210.
    if (m_t.paper.width() <= m_t.margins.left() + m_t.margins.right()
        || m_t.paper.height() <= m_t.margins.top() + m_t.margins.bottom())
        fail(1, QStringLiteral("页边距超出了纸张"));
    return std::move(m_t);
}

} // namespace

ReportTemplate parseTemplate(const QString& text)
{
    return Parser().run(text);
}

namespace {

// The file's bytes, if it is a regular file of at most maxTemplateBytes. The
// file is opened without blocking and looked at before anything is read: a
// FIFO would wait in open() for a writer, and a device such as /dev/zero
// would be read until memory runs out.
QByteArray readTemplateBytes(const QString& path, const QString& name)
{
    const auto fail = [&](const QString& reason) {
        return ReportError(QStringLiteral("无法读取报表文件 %1：%2").arg(name, reason));
    };
    // O_NONBLOCK keeps open() from waiting on a FIFO, and O_NOCTTY keeps a terminal device from
    // becoming the controlling terminal.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw fail(QString::fromLocal8Bit(std::strerror(errno)));
    QFile file;
    // Once opened, QFile owns the descriptor and closes it, also when a later check throws; only
    // when open fails is it closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw fail(file.errorString());
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        throw fail(QStringLiteral("不是普通文件"));
    const auto tooLarge = [&](qint64 size) {
        return fail(QStringLiteral("文件太大（%1 字节），报表文件最大 4 MiB").arg(size));
    };
    // The size fstat reports turns away most large files before any byte is read.
    if (status.st_size > maxTemplateBytes)
        throw tooLarge(status.st_size);
    // A file that grows while it is read is cut at the limit and refused.
    const QByteArray bytes = file.read(maxTemplateBytes + 1);
    // Reading one byte past the limit is what detects growth: 4 MiB plus one byte read means too
    // large.
    if (bytes.size() > maxTemplateBytes)
        throw tooLarge(bytes.size());
    if (file.error() != QFileDevice::NoError)
        throw fail(file.errorString());
    return bytes;
}

} // namespace

ReportTemplate readTemplateFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Read errors already carry the file name and are thrown outside the try below, so they are
    // not wrapped twice.
    const QByteArray bytes = readTemplateBytes(path, name);
    // Stateless, so a file cut inside a character is an error rather than a
    // character silently kept back for input that never comes.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(bytes);
    try {
        if (decode.hasError())
            throw ReportError(QStringLiteral("不是 UTF-8 文本"));
        return parseTemplate(text);
    } catch (const ReportError& e) {
        // Decoding and parse errors get the same file-name prefix as read errors.
        throw ReportError(QStringLiteral("无法读取报表文件 %1：%2").arg(name, e.message()));
    }
}

} // namespace qelvan::report
