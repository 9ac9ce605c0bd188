/*
 * Turns a text into a QR module matrix with libqrencode and paints such a matrix with a QPainter.
 * encodeQr copies the library's bytes into a QrMatrix and frees the library's object. drawQr only
 * reads the matrix, so one matrix can be drawn many times.
 */
#include "printing/qrcode.h"

#include <QPainter>
#include <algorithm>
#include <qrencode.h>

namespace printing {

QrMatrix encodeQr(const QString& text, QrLevel level) {
    QrMatrix matrix;
    if (text.isEmpty())
        return matrix;
    // Indexed by int(level), so the QrLevel enumerators must run L, M, Q, H from 0.
    static constexpr QRecLevel levels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    const QByteArray bytes = text.toUtf8();
    // The UTF-8 bytes are encoded as 8-bit data, and version 0 lets libqrencode pick the smallest
    // version that fits. A null result leaves the matrix empty.
    QRcode* code = QRcode_encodeData(int(bytes.size()),
                                     reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                     levels[int(level)]);
    if (!code)
        return matrix;
    matrix.size = code->width;
    matrix.dark.resize(std::size_t(code->width) * std::size_t(code->width));
    for (std::size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return matrix;
}

void drawQr(QPainter& painter, const QrMatrix& code, const QRectF& box) {
    if (code.isEmpty())
        return;
    constexpr int quiet = 2;
    const double side = std::min(box.width(), box.height());
    // The shorter side is split into size + 4 equal modules, two of quiet zone on each side. A
    // 21-module code in a 50-unit square box gives module = 2 and starts drawing 4 units in.
    const double module = side / (code.size + 2 * quiet);
    const QPointF origin(box.left() + (box.width() - side) / 2 + quiet * module,
                         box.top() + (box.height() - side) / 2 + quiet * module);
    painter.save();
    // Antialiasing is off, so module edges are not blended with the background.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < code.size; ++y)
        for (int x = 0; x < code.size;) {
            if (!code.at(x, y)) {
                ++x;
                continue;
            }
            // Finds the end of the dark run, draws the run as one rectangle, then jumps x past it.
            int run = x;
            while (run < code.size && code.at(run, y))
                ++run;
            painter.drawRect(QRectF(origin.x() + x * module, origin.y() + y * module,
                                    (run - x) * module, module));
            x = run;
        }
    painter.restore();
}

} // namespace printing
