#include "printing/renderer.h"

#include "printing/pdftextmap.h"
#include "printing/qrcode.h"
#include "printing/templatefile.h"
#include "widgets/wholefile.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QTextLayout>
#include <set>
#include <stdexcept>

namespace printing {

namespace {

constexpr char32_t firstRadical = 0x2E80; // CJK radicals supplement, Kangxi radicals
constexpr char32_t lastRadical = 0x2FDF;

bool isRadical(char32_t c) {
    return c >= firstRadical && c <= lastRadical;
}

// The inner gap between a text and its box edges, in units; a right-aligned text (an amount)
// keeps a millimetre from its right border, and a left-aligned one in a cell (the capitals, a
// date) from the cell's left border, as a clerk writing into the cell would.
constexpr double gapX = 2.0;
constexpr double gapY = 1.0;
constexpr double sideAlignedGap = unitsPerMm;

int alignmentFlags(const TextObject& o) {
    int flags = 0;
    switch (o.hAlign) {
    case HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case HAlign::Centre:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    }
    switch (o.vAlign) {
    case VAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case VAlign::Centre:
        flags |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    // A text that shrinks to fit keeps its own lines.
    if (o.wordWrap && !o.shrinkToFit)
        flags |= Qt::TextWordWrap;
    return flags;
}

// The height the glyphs of `lines` lines take: the line spacing between them and one em for
// the last (a CJK font's line spacing is half as large again as its glyphs).
double inkHeight(const QFontMetricsF& metrics, double lines, int pixelSize) {
    return (lines - 1) * metrics.lineSpacing() + pixelSize;
}

// The text's lines at the object's font, unwrapped: the widest line and the height of all.
QSizeF naturalSize(const QFontMetricsF& metrics, const QString& text, int pixelSize) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width, inkHeight(metrics, lines.size(), pixelSize)};
}

// The sides of a frame as plain strokes: each line reaches half the line width past its ends
// so that the corners close, as a square cap would, but with a flat cap, which a PDF keeps as
// one stroke instead of an outline to fill.
void drawFrame(QPainter& painter, const TextObject& o) {
    const QRectF box(o.left, o.top, o.width, o.height);
    const double half = o.frame.width / 2;
    QPen pen(Qt::black);
    pen.setWidthF(o.frame.width);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QLineF lines[4];
    int count = 0;
    if (o.frame.left)
        lines[count++] = QLineF(box.left(), box.top() - half, box.left(), box.bottom() + half);
    if (o.frame.top)
        lines[count++] = QLineF(box.left() - half, box.top(), box.right() + half, box.top());
    if (o.frame.right)
        lines[count++] = QLineF(box.right(), box.top() - half, box.right(), box.bottom() + half);
    if (o.frame.bottom)
        lines[count++] = QLineF(box.left() - half, box.bottom(), box.right() + half, box.bottom());
    painter.drawLines(lines, count);
}

// Whether the text, placed as `placed` says, lies inside its box.
bool fitsAsPlaced(const TextObject& o, const PlacedText& placed) {
    const QSizeF room = placed.area.size() / placed.scale;
    const QFontMetricsF metrics(placed.font);
    const QRectF used = metrics.boundingRect(QRectF(QPointF(0, 0), room), placed.flags, o.text);
    const double lines = std::round(used.height() / metrics.lineSpacing());
    constexpr double tolerance = 0.01;
    return used.left() >= -tolerance && used.right() <= room.width() + tolerance &&
           inkHeight(metrics, lines, placed.font.pixelSize()) <= room.height() + tolerance;
}

// Draws a text shrunk to fit its box, the painter set to its font and colour. One line shrunk
// for its width keeps the baseline it would have at its own size, the baseline of the caption
// beside it; anything else is scaled from the box's top left.
void drawShrunk(QPainter& painter, const TextObject& o, const PlacedText& placed) {
    const QFontMetricsF full(placed.font);
    if (!o.text.contains(QLatin1Char('\n')) && o.vAlign != VAlign::Top &&
        full.height() <= placed.area.height()) {
        const double lineTop = o.vAlign == VAlign::Centre
                                   ? placed.area.top() + (placed.area.height() - full.height()) / 2
                                   : placed.area.bottom() - full.height();
        const double baseline = lineTop + full.ascent();
        painter.translate(placed.area.left(), baseline - full.ascent() * placed.scale);
        painter.scale(placed.scale, placed.scale);
        const int horizontal = placed.flags & Qt::AlignHorizontal_Mask;
        painter.drawText(QRectF(0, 0, placed.area.width() / placed.scale, full.height()),
                         horizontal | Qt::AlignTop, o.text);
        return;
    }
    painter.translate(placed.area.topLeft());
    painter.scale(placed.scale, placed.scale);
    painter.drawText(QRectF(QPointF(0, 0), placed.area.size() / placed.scale), placed.flags,
                     o.text);
}

void drawObject(QPainter& painter, const TextObject& o) {
    if (o.kind == ObjectKind::QrCode) {
        drawQr(painter, encodeQr(o.text, o.qrLevel), QRectF(o.left, o.top, o.width, o.height));
    } else if (!o.text.isEmpty()) {
        const PlacedText placed = placeText(o);
        painter.save();
        // A text that lies inside its box needs no clip; one that does not is cut at the box.
        if (!fitsAsPlaced(o, placed))
            painter.setClipRect(QRectF(o.left, o.top, o.width, o.height), Qt::IntersectClip);
        painter.setFont(placed.font);
        painter.setPen(o.color);
        if (placed.scale != 1.0)
            drawShrunk(painter, o, placed);
        else
            painter.drawText(placed.area, placed.flags, o.text);
        painter.restore();
    }
    if (o.frame.any()) {
        painter.save();
        drawFrame(painter, o);
        painter.restore();
    }
}

// Paints every page of a report onto a paged device (a printer or a PDF), each at its own
// paper size; false when the device cannot be painted on.
bool paintReport(QPagedPaintDevice& device, const Report& report, int resolution,
                 QPointF offsetMm) {
    device.setPageLayout(pageLayoutOf(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double scale = resolution / 96.0;
    for (std::size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            device.setPageLayout(pageLayoutOf(report.pages[i]));
            device.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        painter.translate(offsetMm * unitsPerMm);
        drawPage(painter, report.pages[i]);
        painter.restore();
    }
    return painter.end();
}

} // namespace

QPageLayout pageLayoutOf(const ReportPage& page) {
    const QPageSize size(QSizeF(page.paperWidthMm, page.paperHeightMm), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    return QPageLayout(size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QFont objectFont(const TextObject& o) {
    QFont font;
    font.setFamilies({o.fontFamily, QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(o.fontPixelSize);
    font.setBold(o.bold);
    font.setItalic(o.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Each character keeps the glyph its code maps to (no alternate digits, no ligatures), so
    // that a PDF reader maps every glyph back to the character printed.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

PlacedText placeText(const TextObject& o) {
    PlacedText placed;
    placed.font = objectFont(o);
    placed.flags = alignmentFlags(o);
    const double left = o.hAlign == HAlign::Left && o.frame.left ? sideAlignedGap : gapX;
    const double right = o.hAlign == HAlign::Right ? sideAlignedGap : gapX;
    placed.area = QRectF(o.left, o.top, o.width, o.height).adjusted(left, gapY, -right, -gapY);
    if (o.shrinkToFit && !o.text.isEmpty() && placed.area.width() > 0 && placed.area.height() > 0) {
        const QSizeF natural =
            naturalSize(QFontMetricsF(placed.font), o.text, placed.font.pixelSize());
        placed.scale = std::min(
            {1.0, placed.area.width() / natural.width(), placed.area.height() / natural.height()});
    }
    return placed;
}

bool textFits(const TextObject& o) {
    return o.text.isEmpty() || fitsAsPlaced(o, placeText(o));
}

QSizeF sheetSizeUnits(const ReportPage& page) {
    return {page.sheetWidthMm() * unitsPerMm, page.sheetHeightMm() * unitsPerMm};
}

void drawPage(QPainter& painter, const ReportPage& page) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(page.marginLeftMm * unitsPerMm, page.marginTopMm * unitsPerMm);
    for (const TextObject& object : page.objects)
        drawObject(painter, object);
    painter.restore();
}

RadicalReadings radicalReadingsOf(const Report& report) {
    // The fonts the texts are drawn in (fallbacks included) and the characters drawn.
    std::vector<QRawFont> fonts;
    std::set<char32_t> drawn;
    for (const ReportPage& page : report.pages)
        for (const TextObject& o : page.objects) {
            if (o.text.isEmpty())
                continue;
            for (char32_t c : o.text.toUcs4())
                if (!isRadical(c))
                    drawn.insert(c);
            QTextLayout layout(o.text, objectFont(o));
            layout.beginLayout();
            while (layout.createLine().isValid()) {
            }
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns()) {
                const QRawFont raw = run.rawFont();
                if (std::none_of(fonts.begin(), fonts.end(), [&](const QRawFont& f) {
                        return f.familyName() == raw.familyName() &&
                               f.styleName() == raw.styleName();
                    }))
                    fonts.push_back(raw);
            }
        }
    RadicalReadings readings;
    auto glyphOf = [](const QRawFont& font, char32_t c) {
        const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
        return glyphs.size() == 1 ? glyphs.front() : 0u;
    };
    for (const QRawFont& font : fonts) {
        QHash<quint32, char32_t> drawnByGlyph;
        for (char32_t c : drawn)
            if (const quint32 glyph = glyphOf(font, c))
                drawnByGlyph.insert(glyph, c);
        for (char32_t r = firstRadical; r <= lastRadical; ++r) {
            const quint32 glyph = glyphOf(font, r);
            if (glyph && drawnByGlyph.contains(glyph) && !readings.contains(r))
                readings.insert(r, drawnByGlyph.value(glyph));
        }
    }
    return readings;
}

void exportPdf(const Report& report, const QString& path, QPointF offsetMm) {
    // An empty report still gives a file: one blank page of a new report's size.
    const Report printed = report.pages.empty() ? Report::blank() : report;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("门诊住院收费系统"));
        if (!paintReport(writer, printed, writer.resolution(), offsetMm))
            throw TemplateError(QStringLiteral("%1 无法写入").arg(path));
    }
    if (const QString error = widgets::writeWholeFile(
            path, withReadableTextMaps(buffer.data(), radicalReadingsOf(printed)));
        !error.isEmpty())
        throw TemplateError(error);
}

void printReport(const Report& report, QPrinter& printer, QPointF offsetMm) {
    if (report.pages.empty())
        return;
    printer.setFullPage(true);
    if (!paintReport(printer, report, printer.resolution(), offsetMm))
        throw std::runtime_error("打印机无法打开");
    // Printed to a PDF file (the print dialog's "print to file"): its text reads back too.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        QFile file(printer.outputFileName());
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray pdf = file.readAll();
        file.close();
        const QByteArray readable = withReadableTextMaps(pdf, radicalReadingsOf(report));
        if (readable != pdf) // the file as printed stays when this cannot be written
            widgets::writeWholeFile(printer.outputFileName(), readable);
    }
}

QImage renderPageImage(const ReportPage& page, double dpi) {
    const QSizeF units = sheetSizeUnits(page);
    const double scale = dpi / 96.0;
    QImage image(qCeil(units.width() * scale), qCeil(units.height() * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    drawPage(painter, page);
    return image;
}

} // namespace printing
