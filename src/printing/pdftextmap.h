#pragma once

#include <QByteArray>
#include <QHash>

namespace printing {

// Which character a radical code point stands for: a CJK font draws many ideographs and
// their radical forms (门 U+95E8 and ⻔ U+2ED4, 日 U+65E5 and ⽇ U+2F47) with one glyph, and
// Qt's PDF writer names each glyph by the lowest code point that maps to it, so that a PDF
// reader would give the radical where the ideograph was printed.
using RadicalReadings = QHash<char32_t, char32_t>;

// Rewrites the ToUnicode maps of a PDF as Qt writes it so that every radical listed in
// `readings` reads as its character; the streams' lengths, the cross-reference table and
// its start follow. A PDF in another layout (or with nothing to rewrite) comes back as it
// was.
QByteArray withReadableTextMaps(const QByteArray& pdf, const RadicalReadings& readings);

} // namespace printing
