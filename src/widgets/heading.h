#pragma once

#include <QLabel>

namespace widgets {

// A page's title in heavy type, drawn from the regular face with its strokes thickened (the
// text drawn again a pixel to the right, as faces without a bold are emboldened): the window
// then loads no bold CJK face at start, which cost a sixth of the start's time and 4 MB.
class Heading : public QLabel {
    Q_OBJECT
public:
    Heading(const QString& text, int pixelHeight, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A centred heading at the given place.
Heading* placeHeading(QWidget* parent, const QString& text, int x, int y, int w, int h,
                      int pixelHeight);

} // namespace widgets
