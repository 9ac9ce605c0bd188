#pragma once

#include <QProxyStyle>

namespace widgets {

// Amethyst Kamri: amethyst tones on a pale lavender face, drawn over Fusion. The colours every
// control shares come from its palette; the shapes a palette cannot give are drawn here: the
// buttons' gradient, the rounded tabs, the fields' borders, the receipts' cells and panels, the
// status bar and the grid headers. (A style sheet would say the same in fewer lines, but Qt's
// style-sheet style then takes over every widget, which costs the start a sixth of its time.)
class AmethystStyle : public QProxyStyle {
    Q_OBJECT
public:
    AmethystStyle();

    QPalette standardPalette() const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace widgets
