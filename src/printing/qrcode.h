#pragma once

#include "printing/reportmodel.h"

#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace printing {

// A QR code's modules (libqrencode): `size` × `size`, row by row, true for a dark module.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;

    bool isEmpty() const { return size == 0; }
    bool at(int x, int y) const {
        return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)];
    }
};

// The code of the text's UTF-8 bytes at that error-correction level, in the smallest version
// that holds it; empty for an empty text or one too long for any version.
QrMatrix encodeQr(const QString& text, QrLevel level);

// Draws the code square and centred in the box, as large as whole device pixels allow, with a
// quiet zone of two modules on every side; dark runs of a row are one rectangle each.
void drawQr(QPainter& painter, const QrMatrix& code, const QRectF& box);

} // namespace printing
