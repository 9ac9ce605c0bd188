#pragma once

#include "printing/reportmodel.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class QPrinter;

namespace printing {

// Draws one page onto a painter whose coordinates are 1/96 inch with the origin at the
// sheet's top-left corner. The preview, the PDF export and the printout all draw through it.
void drawPage(QPainter& painter, const ReportPage& page);

// The font a text object prints in: its family where present, else a CJK sans serif, so
// Chinese always renders.
QFont objectFont(const TextObject& object);

// How a text object's text is drawn: its font, the area inside the box it is aligned in, the
// alignment and wrap flags, and the factor it is drawn at (below 1 where the object shrinks
// its text to fit).
struct PlacedText {
    QFont font;
    QRectF area;
    int flags = 0;
    double scale = 1.0;
};
PlacedText placeText(const TextObject& object);

// Whether the object's text, as drawn, lies inside its box (an empty text does).
bool textFits(const TextObject& object);

// The sheet size in 1/96 inch.
QSizeF sheetSizeUnits(const ReportPage& page);

// The paper of a page as a device lays it out: its size and orientation, no margins (the
// page's own margins are drawn by drawPage).
QPageLayout pageLayoutOf(const ReportPage& page);

// What each radical code point in a PDF of the report stands for: the character drawn with
// the same glyph in the same font (see withReadableTextMaps).
QHash<char32_t, char32_t> radicalReadingsOf(const Report& report);

// Every page of the report as one PDF page each, at its own paper size. Throws TemplateError
// when the file cannot be written.
// Everything printed is shifted right and down by `offsetMm` (a desk's offset for its forms).
void exportPdf(const Report& report, const QString& path, QPointF offsetMm = QPointF());

// Sends every page of the report to the printer, each at its own paper size.
void printReport(const Report& report, QPrinter& printer, QPointF offsetMm = QPointF());

// One page as an image at the given resolution (dots per inch), white background.
QImage renderPageImage(const ReportPage& page, double dpi);

} // namespace printing
