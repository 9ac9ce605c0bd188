/*
 * Reads and writes report templates as XML under a "cashier-report" root that carries a version
 * number. parseTemplate first checks the byte size and, in a scan of the raw bytes, the number of
 * attributes per tag. It then reads pages and their text and QR code objects through Attributes,
 * which checks each value and throws TemplateError naming the file, line and element.
 * serializeTemplate writes the same attributes back. readTemplateFile keeps the most recently
 * parsed reports under a mutex, keyed by path and a stat of the file. writeTemplateFile drops a
 * path's cached report before writing the file.
 */
#include "printing/templatefile.h"

#include "widgets/wholefile.h"

#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace printing {

namespace {

// The root element's name; parseTemplate requires it and serializeTemplate writes it.
const QString rootElement = QStringLiteral("cashier-report");

// The designer's limits: 2000 mm for a paper side, a margin, or an object's place and size.
constexpr double maximumMm = 2000;
// The same 2000 mm limit in the units objects use; objects are checked against this value, and
// paper sizes and margins against maximumMm.
constexpr double maximumUnits = maximumMm * unitsPerMm;
// The most attributes an element of a template carries is eighteen.
constexpr int maximumAttributes = 64;

QString number(double value) {
    // Writes the shortest text that reads back to the same double, so 2.0 is written as "2" and
    // 0.1 as "0.1".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString hAlignName(HAlign a) {
    switch (a) {
    case HAlign::Left:
        return QStringLiteral("left");
    case HAlign::Centre:
        return QStringLiteral("centre");
    case HAlign::Right:
        return QStringLiteral("right");
    }
    return {};
}

QString vAlignName(VAlign a) {
    switch (a) {
    case VAlign::Top:
        return QStringLiteral("top");
    case VAlign::Centre:
        return QStringLiteral("centre");
    case VAlign::Bottom:
        return QStringLiteral("bottom");
    }
    return {};
}

QString frameSides(const Frame& f) {
    QStringList sides;
    if (f.left)
        sides << QStringLiteral("left");
    if (f.top)
        sides << QStringLiteral("top");
    if (f.right)
        sides << QStringLiteral("right");
    if (f.bottom)
        sides << QStringLiteral("bottom");
    return sides.join(QLatin1Char(' '));
}

// Characters XML 1.0 cannot hold are left out of a saved text.
QString xmlSafe(const QString& text) {
    // Keeps every code unit from 0x20 up, plus newline and tab. Other control characters,
    // including carriage return, are dropped, so "a\r\nb" is saved as "a\nb".
    QString safe;
    safe.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 || u == u'\n' || u == u'\t')
            safe.append(c);
        else if (u == u'\r')
            continue;
    }
    return safe;
}

// Reads one element's attributes, reporting faults with the file, line and attribute.
class Attributes {
public:
    // The attributes, line number and element name are copied when the object is built, so they
    // describe the start tag even after the reader has moved past it.
    Attributes(const QXmlStreamReader& reader, const QString& source)
        : m_attributes(reader.attributes()), m_source(source), m_line(reader.lineNumber()),
          m_element(reader.name().toString()) {}

    // Every fault found while reading a template leaves through this throw, with a message of the
    // form "source 第 line 行 <element>：what".
    [[noreturn]] void fail(const QString& what) const {
        throw TemplateError(
            QStringLiteral("%1 第 %2 行 <%3>：%4").arg(m_source).arg(m_line).arg(m_element, what));
    }

    bool has(const QString& name) const { return m_attributes.hasAttribute(name); }

    QString text(const QString& name, const QString& fallback = {}) const {
        return has(name) ? m_attributes.value(name).toString() : fallback;
    }

    QString required(const QString& name) const {
        if (!has(name))
            fail(QStringLiteral("缺少属性 %1").arg(name));
        return text(name);
    }

    // A number no larger than `maximum`, which the designer can still show and edit.
    double number(const QString& name, std::optional<double> fallback, bool nonNegative,
                  double maximum) const {
        // A missing attribute is an error only when there is no fallback; std::nullopt makes the
        // attribute required.
        if (!has(name)) {
            if (!fallback)
                fail(QStringLiteral("缺少属性 %1").arg(name));
            return *fallback;
        }
        bool ok = false;
        const QString raw = text(name);
        // The C locale accepts only a dot as the decimal sign, so "1,5" is refused. "inf" and
        // "nan" are refused by the finiteness check.
        const double value = QLocale::c().toDouble(raw, &ok);
        if (!ok || !std::isfinite(value))
            fail(QStringLiteral("%1=\"%2\" 不是数字").arg(name, raw));
        if (nonNegative && value < 0)
            fail(QStringLiteral("%1=\"%2\" 小于零").arg(name, raw));
        // The limit applies to the magnitude, so a negative left or top is allowed down to minus
        // the maximum. Sizes and margins are made non-negative by the flag above.
        if (std::abs(value) > maximum)
            fail(QStringLiteral("%1=\"%2\" 超出设计器的范围（最大 %3）")
                     .arg(name, raw, QString::number(maximum, 'g', 10)));
        return value;
    }

    // A missing attribute gives the fallback without a range check. A present one must be a
    // base-10 integer from minimum to maximum inclusive.
    int whole(const QString& name, int fallback, int minimum, int maximum) const {
        if (!has(name))
            return fallback;
        bool ok = false;
        const QString raw = text(name);
        const int value = raw.toInt(&ok);
        if (!ok || value < minimum || value > maximum)
            fail(QStringLiteral("%1=\"%2\" 不是 %3 到 %4 之间的整数")
                     .arg(name, raw)
                     .arg(minimum)
                     .arg(maximum));
        return value;
    }

    // Only the exact words "true" and "false" are accepted; "True" or "1" is an error.
    bool flag(const QString& name, bool fallback) const {
        if (!has(name))
            return fallback;
        const QString raw = text(name);
        if (raw == QLatin1String("true"))
            return true;
        if (raw == QLatin1String("false"))
            return false;
        fail(QStringLiteral("%1=\"%2\" 既不是 true 也不是 false").arg(name, raw));
    }

    // The comparison is exact and case-sensitive against each option's word; the first match wins.
    template <typename Enum>
    Enum choice(const QString& name, Enum fallback,
                std::initializer_list<std::pair<const char*, Enum>> options) const {
        if (!has(name))
            return fallback;
        const QString raw = text(name);
        for (const auto& [word, value] : options)
            if (raw == QLatin1String(word))
                return value;
        fail(QStringLiteral("%1=\"%2\" 不是可用的值").arg(name, raw));
    }

private:
    QXmlStreamAttributes m_attributes;
    QString m_source;
    qint64 m_line;
    QString m_element;
};

// Reads a <text> or <qrcode> start element and its text content, leaving the reader after the end
// tag. Attributes are read first because readElementText moves the reader past them.
TextObject readText(QXmlStreamReader& reader, const QString& source) {
    const Attributes a(reader, source);
    TextObject object;
    // Only a <qrcode> reads "level". On a <text> element that attribute is ignored and the object
    // keeps TextObject's default kind.
    if (reader.name() == QLatin1String("qrcode")) {
        object.kind = ObjectKind::QrCode;
        object.qrLevel = a.choice<QrLevel>(QStringLiteral("level"), QrLevel::Medium,
                                           {{"L", QrLevel::Low},
                                            {"M", QrLevel::Medium},
                                            {"Q", QrLevel::Quartile},
                                            {"H", QrLevel::High}});
    }
    // The name must be present and not empty. Names are not checked for duplicates here.
    object.name = a.required(QStringLiteral("name"));
    if (object.name.isEmpty())
        a.fail(QStringLiteral("名称为空"));
    // Left and top may be negative; width and height may not be.
    object.left = a.number(QStringLiteral("left"), std::nullopt, false, maximumUnits);
    object.top = a.number(QStringLiteral("top"), std::nullopt, false, maximumUnits);
    object.width = a.number(QStringLiteral("width"), std::nullopt, true, maximumUnits);
    object.height = a.number(QStringLiteral("height"), std::nullopt, true, maximumUnits);
    // Without "font-family" or "font-size", the object keeps the defaults that TextObject sets.
    object.fontFamily = a.text(QStringLiteral("font-family"), object.fontFamily);
    object.fontPixelSize = a.whole(QStringLiteral("font-size"), object.fontPixelSize, 1, 1000);
    object.bold = a.flag(QStringLiteral("bold"), false);
    object.italic = a.flag(QStringLiteral("italic"), false);
    const QString colour = a.text(QStringLiteral("color"), QStringLiteral("#000000"));
    // Any name QColor::fromString accepts will do, such as "#b00020" or "red". An unreadable
    // colour is an error, not black.
    object.color = QColor::fromString(colour);
    if (!object.color.isValid())
        a.fail(QStringLiteral("color=\"%1\" 不是颜色").arg(colour));
    object.hAlign = a.choice<HAlign>(
        QStringLiteral("halign"), HAlign::Left,
        {{"left", HAlign::Left}, {"centre", HAlign::Centre}, {"right", HAlign::Right}});
    object.vAlign = a.choice<VAlign>(
        QStringLiteral("valign"), VAlign::Top,
        {{"top", VAlign::Top}, {"centre", VAlign::Centre}, {"bottom", VAlign::Bottom}});
    object.wordWrap = a.flag(QStringLiteral("word-wrap"), true);
    object.shrinkToFit = a.flag(QStringLiteral("shrink-to-fit"), false);
    const QString sides = a.text(QStringLiteral("frame"));
    // Sides are separated by spaces, and empty parts are skipped, so an empty "frame" means no
    // side. A repeated side is harmless, but any other word rejects the whole file.
    for (const QString& side : sides.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (side == QLatin1String("left"))
            object.frame.left = true;
        else if (side == QLatin1String("top"))
            object.frame.top = true;
        else if (side == QLatin1String("right"))
            object.frame.right = true;
        else if (side == QLatin1String("bottom"))
            object.frame.bottom = true;
        else
            a.fail(QStringLiteral("frame=\"%1\" 含有不是边的名称").arg(sides));
    }
    object.frame.width = a.number(QStringLiteral("frame-width"), 1.0, true, maximumUnits);
    // A child element inside the text sets a reader error instead of being returned. The loops in
    // readPage and parseTemplate then stop, and parseTemplate reports the error.
    object.text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    return object;
}

// `objects` counts objects across all pages of the file, so the object limit applies to the whole
// template, not to each page.
ReportPage readPage(QXmlStreamReader& reader, const QString& source, int* objects) {
    const Attributes a(reader, source);
    ReportPage page;
    page.paperWidthMm = a.number(QStringLiteral("paper-width"), std::nullopt, true, maximumMm);
    page.paperHeightMm = a.number(QStringLiteral("paper-height"), std::nullopt, true, maximumMm);
    // The non-negative check allows zero, so a zero paper side is refused separately here.
    if (page.paperWidthMm <= 0 || page.paperHeightMm <= 0)
        a.fail(QStringLiteral("纸张大小为零"));
    // Defaults to 256 when absent; otherwise the code must be from 0 to 1 << 20 (1048576).
    page.paperCode = a.whole(QStringLiteral("paper-code"), 256, 0, 1 << 20);
    page.landscape = a.choice<bool>(QStringLiteral("orientation"), false,
                                    {{"portrait", false}, {"landscape", true}});
    page.marginLeftMm = a.number(QStringLiteral("margin-left"), 0.0, true, maximumMm);
    page.marginTopMm = a.number(QStringLiteral("margin-top"), 0.0, true, maximumMm);
    page.marginRightMm = a.number(QStringLiteral("margin-right"), 0.0, true, maximumMm);
    page.marginBottomMm = a.number(QStringLiteral("margin-bottom"), 0.0, true, maximumMm);

    // readNextStartElement returns false at </page>, and also when the reader hits an error.
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("text") && reader.name() != QLatin1String("qrcode"))
            Attributes(reader, source).fail(QStringLiteral("不是可用的对象种类"));
        // The counter is incremented before the object is read, so the object after the limit is
        // refused without being parsed.
        if (++*objects > maximumTemplateObjects)
            throw TemplateError(QStringLiteral("%1 含有超过 %2 个对象，不是收据模板")
                                    .arg(source)
                                    .arg(maximumTemplateObjects));
        page.objects.push_back(readText(reader, source));
    }
    return page;
}

// A look at the raw bytes before the XML reader sees them: no start tag may carry more
// attributes than a template ever needs, since the reader compares every attribute of an
// element with every other. Quoted values, comments, processing instructions and CDATA
// sections are stepped over. Linear in the size of the file.
void checkAttributeCounts(const QByteArray& xml, const QString& source) {
    const char* p = xml.constData();
    const char* const end = p + xml.size();
    // Moves p just past the next `marker`, or to the end when there is none, so an unclosed
    // comment or section ends the scan.
    auto skipPast = [&](const char* marker) {
        const QByteArrayView rest(p, end - p);
        const qsizetype at = rest.indexOf(marker);
        p = at < 0 ? end : p + at + qstrlen(marker);
    };
    int line = 1;
    while (p < end) {
        const char c = *p;
        if (c == '\n')
            ++line;
        if (c != '<') {
            ++p;
            continue;
        }
        const QByteArrayView rest(p, end - p);
        if (rest.startsWith("<!--")) {
            skipPast("-->");
        } else if (rest.startsWith("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.startsWith("<?")) {
            skipPast("?>");
        } else {
            // Every '=' outside quotes inside a tag counts as one attribute. For example, <text
            // name="a=b" left="1"> counts 2, because the '=' inside the quoted value is skipped.
            int attributes = 0;
            char quote = 0;
            for (++p; p < end; ++p) {
                if (*p == '\n')
                    ++line;
                if (quote) {
                    if (*p == quote)
                        quote = 0;
                } else if (*p == '"' || *p == '\'') {
                    // A quoted value ends only at the same quote character, so an apostrophe
                    // inside double quotes does not close it.
                    quote = *p;
                } else if (*p == '=') {
                    if (++attributes > maximumAttributes)
                        throw TemplateError(QStringLiteral("%1 第 %2 行：一个元素的属性超过 %3 个，"
                                                           "不是收据模板")
                                                .arg(source)
                                                .arg(line)
                                                .arg(maximumAttributes));
                } else if (*p == '>') {
                    ++p;
                    break;
                }
            }
        }
    }
}

} // namespace

// Throws TemplateError for any fault and returns a report only when the whole document has been
// read without error.
Report parseTemplate(const QByteArray& xml, const QString& source) {
    if (xml.size() > maximumTemplateBytes)
        throw TemplateError(QStringLiteral("%1 大于 %2 MB，不是收据模板")
                                .arg(source)
                                .arg(maximumTemplateBytes >> 20));
    // Runs before QXmlStreamReader sees the bytes, so a tag with more attributes than the limit is
    // refused before the reader compares them.
    checkAttributeCounts(xml, source);
    QXmlStreamReader reader(xml);
    Report report;
    // An empty or malformed document gets the reader's error message. A well-formed document with
    // another root gets the "no root element" message.
    if (!reader.readNextStartElement() || reader.name() != rootElement) {
        if (reader.hasError())
            throw TemplateError(QStringLiteral("%1 不是可读的模板：%2（第 %3 行）")
                                    .arg(source, reader.errorString())
                                    .arg(reader.lineNumber()));
        throw TemplateError(
            QStringLiteral("%1 不是收据模板：没有 <%2> 元素").arg(source, rootElement));
    }
    const Attributes root(reader, source);
    const QString version = root.required(QStringLiteral("version"));
    // The version must be exactly the decimal text of templateFormatVersion; there is no reading
    // of older or newer versions.
    if (version != QString::number(templateFormatVersion))
        root.fail(QStringLiteral("版本为 \"%1\"，本程序读取版本 %2")
                      .arg(version)
                      .arg(templateFormatVersion));
    // One counter shared by every readPage call, so objects on all pages count together.
    int objects = 0;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("page"))
            Attributes(reader, source).fail(QStringLiteral("不应出现在这里"));
        // The number of pages is capped by the same constant as objects, checked before each new
        // page is read.
        if (report.pages.size() >= std::size_t(maximumTemplateObjects))
            throw TemplateError(QStringLiteral("%1 含有超过 %2 页，不是收据模板")
                                    .arg(source)
                                    .arg(maximumTemplateObjects));
        report.pages.push_back(readPage(reader, source, &objects));
    }
    // Anything after the root, or a document that ended early, is a fault too.
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
    // This covers errors left by readElementText and by the loops above, which stop quietly when
    // the reader has failed.
    if (reader.hasError())
        throw TemplateError(QStringLiteral("%1 不是可读的模板：%2（第 %3 行）")
                                .arg(source, reader.errorString())
                                .arg(reader.lineNumber()));
    return report;
}

// Writes every attribute that parseTemplate reads, so a saved template parses back into the same
// fields.
QByteArray serializeTemplate(const Report& report) {
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    writer.writeStartElement(rootElement);
    writer.writeAttribute(QStringLiteral("version"), QString::number(templateFormatVersion));
    for (const ReportPage& page : report.pages) {
        writer.writeStartElement(QStringLiteral("page"));
        writer.writeAttribute(QStringLiteral("paper-width"), number(page.paperWidthMm));
        writer.writeAttribute(QStringLiteral("paper-height"), number(page.paperHeightMm));
        writer.writeAttribute(QStringLiteral("paper-code"), QString::number(page.paperCode));
        writer.writeAttribute(QStringLiteral("orientation"), page.landscape
                                                                 ? QStringLiteral("landscape")
                                                                 : QStringLiteral("portrait"));
        writer.writeAttribute(QStringLiteral("margin-left"), number(page.marginLeftMm));
        writer.writeAttribute(QStringLiteral("margin-top"), number(page.marginTopMm));
        writer.writeAttribute(QStringLiteral("margin-right"), number(page.marginRightMm));
        writer.writeAttribute(QStringLiteral("margin-bottom"), number(page.marginBottomMm));
        for (const TextObject& o : page.objects) {
            const bool qr = o.kind == ObjectKind::QrCode;
            writer.writeStartElement(qr ? QStringLiteral("qrcode") : QStringLiteral("text"));
            writer.writeAttribute(QStringLiteral("name"), xmlSafe(o.name));
            if (qr)
                writer.writeAttribute(QStringLiteral("level"),
                                      QString(QLatin1Char("LMQH"[int(o.qrLevel)])));
            writer.writeAttribute(QStringLiteral("left"), number(o.left));
            writer.writeAttribute(QStringLiteral("top"), number(o.top));
            writer.writeAttribute(QStringLiteral("width"), number(o.width));
            writer.writeAttribute(QStringLiteral("height"), number(o.height));
            writer.writeAttribute(QStringLiteral("font-family"), xmlSafe(o.fontFamily));
            writer.writeAttribute(QStringLiteral("font-size"), QString::number(o.fontPixelSize));
            writer.writeAttribute(QStringLiteral("bold"), o.bold ? "true" : "false");
            writer.writeAttribute(QStringLiteral("italic"), o.italic ? "true" : "false");
            // HexRgb writes "#rrggbb", so any alpha in the colour is not saved.
            writer.writeAttribute(QStringLiteral("color"), o.color.name(QColor::HexRgb));
            writer.writeAttribute(QStringLiteral("halign"), hAlignName(o.hAlign));
            writer.writeAttribute(QStringLiteral("valign"), vAlignName(o.vAlign));
            writer.writeAttribute(QStringLiteral("word-wrap"), o.wordWrap ? "true" : "false");
            // Written only when true; on reading, a missing "shrink-to-fit" means false.
            if (o.shrinkToFit)
                writer.writeAttribute(QStringLiteral("shrink-to-fit"), "true");
            // Sides are written in the order left, top, right, bottom, or as an empty value when
            // there are none, which readText reads back as no sides.
            writer.writeAttribute(QStringLiteral("frame"), frameSides(o.frame));
            writer.writeAttribute(QStringLiteral("frame-width"), number(o.frame.width));
            // Only the name, font family and text pass through xmlSafe; every other value is built
            // from numbers or fixed words.
            writer.writeCharacters(xmlSafe(o.text));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

namespace {

// What tells one state of a template file from another: its identity, size and the times
// of its last change, in nanoseconds. A save through a temporary file gives the name a new
// file, so even a save of the same size within one clock tick is seen.
struct FileState {
    // FileState compares all five fields through the defaulted operator==. A different device or
    // inode means another file now has the name, even when its size and times match.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileState&) const = default;
};

// Returns no state when stat fails, for example when the file does not exist. Reads of that path
// are then never cached.
std::optional<FileState> fileState(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Seconds and nanoseconds of the last content change and the last status change, combined into
    // one nanosecond count each.
    return FileState{info.st_dev, info.st_ino, info.st_size,
                     std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                     std::int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

// The templates read lately, by path, each with the state of its file when it was read.
struct CachedTemplate {
    QString path;
    FileState state;
    Report report;
};
// At most eight entries. The newest read is at the front and the oldest is dropped first. A cache
// hit does not move its entry.
constexpr std::size_t cachedTemplates = 8;
std::mutex cacheLock;
// Shared by every caller and guarded by cacheLock; an entry holds the path exactly as it was
// given, so two spellings of one file make two entries.
std::deque<CachedTemplate> cache;

// Callers hold cacheLock while calling this.
void forget(const QString& path) {
    std::erase_if(cache, [&](const CachedTemplate& c) { return c.path == path; });
}

// Throws TemplateError when the file cannot be opened, is too large or does not parse.
Report readAndParse(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("%1 无法读取：%2").arg(path, file.errorString()));
    // A file too large for a template is refused before it is read.
    if (file.size() > maximumTemplateBytes)
        throw TemplateError(QStringLiteral("%1 大于 %2 MB，不是收据模板")
                                .arg(path)
                                .arg(maximumTemplateBytes >> 20));
    return parseTemplate(file.readAll(), path);
}

} // namespace

Report readTemplateFile(const QString& path) {
    const std::optional<FileState> before = fileState(path);
    if (before) {
        // The lock is held only while the cache is searched, not while the file is read and
        // parsed, so reads of different files do not wait on each other.
        const std::lock_guard lock(cacheLock);
        for (const CachedTemplate& c : cache)
            if (c.path == path && c.state == *before)
                return c.report;
    }
    // A cache miss, a changed file or a failed stat leads to a full read; errors from it reach the
    // caller, and nothing is cached.
    Report report = readAndParse(path);
    // Kept only when the file is still as it was before the read.
    if (before && fileState(path) == before) {
        const std::lock_guard lock(cacheLock);
        forget(path);
        // Any older entry for the path is removed first, so each path has at most one entry.
        cache.push_front({path, *before, report});
        if (cache.size() > cachedTemplates)
            cache.pop_back();
    }
    return report;
}

void writeTemplateFile(const Report& report, const QString& path) {
    {
        const std::lock_guard lock(cacheLock);
        // The entry is dropped before the write, so the next read of this path goes to the file,
        // whether the write succeeds or fails.
        forget(path);
    }
    // writeWholeFile returns an empty string on success; any other text becomes the message of the
    // TemplateError.
    if (const QString error = widgets::writeWholeFile(path, serializeTemplate(report));
        !error.isEmpty())
        throw TemplateError(error);
}

} // namespace printing
