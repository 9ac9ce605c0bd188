#include "widgets/heading.h"

#include "widgets/fonts.h"

#include <QPainter>
#include <algorithm>

namespace widgets {

Heading::Heading(const QString& text, int pixelHeight, QWidget* parent) : QLabel(text, parent) {
    setFont(uiFont(pixelHeight));
    setAlignment(Qt::AlignCenter);
}

void Heading::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // The text drawn again a pixel to the right for each twenty-ninth of the type's height:
    // the strokes thicken as a bold face's do, from glyphs the regular face has cached.
    const int passes = std::max(2, font().pixelSize() / 29 + 1);
    for (int dx = 0; dx < passes; ++dx)
        painter.drawText(rect().translated(dx, 0), int(alignment()), text());
}

Heading* placeHeading(QWidget* parent, const QString& text, int x, int y, int w, int h,
                      int pixelHeight) {
    auto* heading = new Heading(text, pixelHeight, parent);
    heading->setGeometry(x, y, w, h);
    return heading;
}

} // namespace widgets
