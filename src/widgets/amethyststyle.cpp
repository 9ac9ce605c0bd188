/*
 * Paints the application's look as a QProxyStyle over Fusion. One file-local set of colours feeds
 * both the palette that standardPalette builds and the shapes the draw overrides paint themselves.
 * polish gives a receipt panel its own filled face. drawPrimitive and drawControl take over
 * buttons, fields, tab shapes and labels, the tab pane, the status bar, header sections and the
 * receipts' frames, and hand every other element to Fusion. Widgets join the receipt drawing only
 * through the dynamic properties receiptCell, receiptPanel and inCell.
 */
#include "widgets/amethyststyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace widgets {

namespace {

// The tones of the style.
const QColor face(0xef, 0xe8, 0xf6);      // window faces
const QColor text(0x2a, 0x1b, 0x3d);      // texts
const QColor tabText(0x3d, 0x26, 0x60);   // tab captions, status texts
const QColor light(0xd8, 0xca, 0xe9);     // tabs, status bar, grid headers
const QColor lighter(0xe7, 0xdd, 0xf2);   // a tab under the mouse
const QColor pane(0xf4, 0xef, 0xfa);      // the pages behind the tabs
const QColor line(0x8a, 0x67, 0xb5);      // tab and pane borders
const QColor deep(0x5d, 0x3a, 0x88);      // button borders, receipt cells, focus
const QColor accent(0x7b, 0x4f, 0xad);    // the chosen tab, selections
const QColor fieldLine(0xa4, 0x8c, 0xc3); // field borders
const QColor cellFace(0xf8, 0xf5, 0xfc);  // the receipt panels
const QColor muted(0x8e, 0x84, 0x98);     // disabled texts

// A null widget counts as no cell. A widget without the dynamic property gets an invalid QVariant,
// which converts to false.
bool isReceiptCell(const QWidget* widget) {
    return widget && widget->property("receiptCell").toBool();
}

bool isReceiptPanel(const QWidget* widget) {
    return widget && widget->property("receiptPanel").toBool();
}

// Insets the rectangle by half the pen width so the whole stroke falls inside it. With a 2-pixel
// focus border, half is 1, and a 100×30 rect at (0,0) is drawn as 98×28 from (1,1), so the outer
// half of the line is not clipped at the widget's edge. save and restore keep the antialiasing and
// pen changes from reaching the caller's later drawing.
void fillRounded(QPainter* painter, const QRectF& rect, double radius, const QBrush& brush,
                 const QColor& border, double width) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const double half = width / 2;
    painter->setPen(QPen(border, width));
    painter->setBrush(brush);
    painter->drawRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
    painter->restore();
}

// A disabled button gets a flat fill and a thin border, then returns early, so hover and press
// never show on it. A pressed or checked (State_On) button is filled solid with deep. Otherwise a
// vertical gradient runs from top to bottom, with both stops lighter under the mouse. Focus
// thickens the border to 2 pixels in tabText; this replaces the focus rectangle that drawPrimitive
// suppresses.
void drawButtonPanel(const QStyleOption* option, QPainter* painter) {
    const QRectF rect = option->rect;
    const bool enabled = option->state & QStyle::State_Enabled;
    if (!enabled) {
        fillRounded(painter, rect, 4, QColor(0xdd, 0xd5, 0xe6), QColor(0xb9, 0xab, 0xc9), 1);
        return;
    }
    QBrush brush;
    if (option->state & (QStyle::State_Sunken | QStyle::State_On)) {
        brush = deep;
    } else {
        const bool hover = option->state & QStyle::State_MouseOver;
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, hover ? QColor(0xb1, 0x92, 0xd6) : QColor(0xa0, 0x7b, 0xcc));
        gradient.setColorAt(1, hover ? QColor(0x8a, 0x5f, 0xbd) : accent);
        brush = gradient;
    }
    const bool focus = option->state & QStyle::State_HasFocus;
    fillRounded(painter, rect, 4, brush, focus ? tabText : deep, focus ? 2 : 1);
}

// The chosen tab fills with accent, and with a darker fill still while it also has the focus; this
// fill is the only focus sign, since the label drawing clears State_HasFocus. A hovered tab fills
// with lighter and the rest with light.
void drawTabShape(const QStyleOptionTab* tab, QPainter* painter) {
    const bool selected = tab->state & QStyle::State_Selected;
    const bool hover = tab->state & QStyle::State_MouseOver;
    QColor fill = selected ? accent : hover ? lighter : light;
    if (selected && (tab->state & QStyle::State_HasFocus))
        fill = QColor(0x6a, 0x3f, 0x9c);
    // Rounded at the top, open at the bottom, two pixels apart.
    const QRectF rect = QRectF(tab->rect).adjusted(0.5, 0.5, -2.5, 0);
    // The path starts and ends at the bottom corners and is never closed along the bottom.
    // drawPath therefore strokes three sides only, and the tab stays open to the pane below, while
    // fillPath closes it for the fill. The 4-pixel quadratic curves round the two top corners.
    QPainterPath path;
    path.moveTo(rect.bottomLeft());
    path.lineTo(rect.left(), rect.top() + 4);
    path.quadTo(rect.topLeft(), QPointF(rect.left() + 4, rect.top()));
    path.lineTo(rect.right() - 4, rect.top());
    path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + 4));
    path.lineTo(rect.bottomRight());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(path, fill);
    painter->setPen(QPen(selected ? deep : line, 1));
    painter->drawPath(path);
    painter->restore();
}

} // namespace

// QProxyStyle takes ownership of the base style that QStyleFactory creates.
AmethystStyle::AmethystStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    setObjectName(QStringLiteral("amethyst-kamri"));
}

// Starts from Fusion's palette, so every role not listed keeps Fusion's colour. Each listed role
// is set for all colour groups at once.
QPalette AmethystStyle::standardPalette() const {
    QPalette palette = QProxyStyle::standardPalette();
    const std::pair<QPalette::ColorRole, QColor> colours[] = {
        {QPalette::Window, face},
        {QPalette::WindowText, text},
        {QPalette::Base, Qt::white},
        {QPalette::AlternateBase, QColor(0xf6, 0xf1, 0xfb)},
        {QPalette::Text, QColor(0x1d, 0x10, 0x29)},
        {QPalette::Button, light},
        {QPalette::ButtonText, text},
        {QPalette::Highlight, accent},
        {QPalette::HighlightedText, Qt::white},
        {QPalette::ToolTipBase, pane},
        {QPalette::ToolTipText, text},
        {QPalette::PlaceholderText, muted},
        {QPalette::Light, Qt::white},
        {QPalette::Midlight, lighter},
        {QPalette::Mid, fieldLine},
        {QPalette::Dark, line},
        {QPalette::Shadow, deep},
    };
    for (const auto& [role, colour] : colours)
        palette.setColor(role, colour);
    // This runs after the loop above because setColor without a group would overwrite the Disabled
    // colours; here only the Disabled group of the three text roles changes.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, muted);
    return palette;
}

// The base polish runs first so Fusion's own setup is kept. setAutoFillBackground makes the panel
// paint its own Window colour; without it the panel would show its parent's background through it.
void AmethystStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The receipt panels stand out from the page in a paler face of their own.
    if (isReceiptPanel(widget)) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, cellFace);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
}

void AmethystStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    switch (element) {
    case PE_PanelButtonCommand:
        drawButtonPanel(option, painter);
        return;
    case PE_FrameFocusRect:
        return; // the focused button and field show it by their border
    // A frame option with a positive lineWidth is an ordinary framed field: it is drawn rounded,
    // with a paler fill and a deep border while it has the focus. A frameless field, or an option
    // that cannot be cast to a frame, is only filled.
    case PE_PanelLineEdit: {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        const bool focus = option->state & State_HasFocus;
        if (frame && frame->lineWidth > 0) {
            fillRounded(painter, option->rect, 2, focus ? QColor(0xfb, 0xf8, 0xff) : Qt::white,
                        focus ? deep : fieldLine, 1);
        } else {
            // A field inside a receipt cell: no border, pale yellow while typed in.
            const bool inCell = widget && widget->property("inCell").toBool();
            // Only a field marked inCell turns pale while focused; any other frameless field keeps
            // its palette's Base colour.
            painter->fillRect(option->rect, inCell && focus ? QColor(0xff, 0xf8, 0xdc)
                                                            : option->palette.base().color());
        }
        return;
    }
    case PE_FrameLineEdit:
        return; // drawn with the panel
    // The tab widget's pane is filled and outlined by one line. The half-pixel inset puts the
    // 1-pixel pen on whole pixels inside the rect.
    case PE_FrameTabWidget:
        painter->save();
        painter->fillRect(option->rect, pane);
        painter->setPen(line);
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    // The status bar gets a flat fill with a single line along its top edge; returning for
    // PE_FrameStatusBarItem drops the frames around its items.
    case PE_PanelStatusBar:
        painter->save();
        painter->fillRect(option->rect, light);
        painter->setPen(line);
        painter->drawLine(option->rect.topLeft(), option->rect.topRight());
        painter->restore();
        return;
    case PE_FrameStatusBarItem:
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

// Each handled case either draws and returns, or breaks to the Fusion call at the end when the
// option cannot be cast to the type it expects.
void AmethystStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    switch (element) {
    case CE_PushButtonLabel:
        // Fusion draws the label from a copy of the option whose ButtonText is white, or muted
        // when disabled, so the text stands out on the gradient; the caller's option is left
        // untouched.
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton white = *button;
            white.palette.setColor(QPalette::ButtonText,
                                   (option->state & State_Enabled) ? QColor(Qt::white) : muted);
            QProxyStyle::drawControl(element, &white, painter, widget);
            return;
        }
        break;
    case CE_TabBarTabShape:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            drawTabShape(tab, painter);
            return;
        }
        break;
    case CE_TabBarTabLabel:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            // The same copy approach: WindowText and ButtonText both get the one colour, and
            // State_HasFocus is cleared only in the copy, so the tab bar's real state is
            // unchanged.
            QStyleOptionTab label = *tab;
            const QColor colour = (tab->state & State_Selected) ? QColor(Qt::white) : tabText;
            label.palette.setColor(QPalette::WindowText, colour);
            label.palette.setColor(QPalette::ButtonText, colour);
            // Focus shows on the chosen tab's colour, not as a dotted frame.
            label.state &= ~State_HasFocus;
            QProxyStyle::drawControl(element, &label, painter, widget);
            return;
        }
        break;
    case CE_ShapedFrame:
        // The receipt's cells and panels: one deep amethyst line.
        if (isReceiptCell(widget) || isReceiptPanel(widget)) {
            painter->save();
            painter->setPen(deep);
            painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
            return;
        }
        break;
    // Header sections are drawn flat, whatever their pressed or hover state. Only the section
    // background is handled here, so the header text and sort indicator are still drawn by their
    // own control elements.
    case CE_HeaderSection:
        painter->save();
        painter->fillRect(option->rect, light);
        painter->setPen(fieldLine);
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int AmethystStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                               const QWidget* widget) const {
    // A tab holds its caption with 8 pixels on either side.
    if (metric == PM_TabBarTabHSpace)
        return 16;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize AmethystStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& size, const QWidget* widget) const {
    // Tabs as wide as their caption and padding, with two pixels between neighbours, so that
    // the six pages' tabs fit the window.
    if (type == CT_TabBarTab)
        return size + QSize(2, 0);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int AmethystStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const {
    // The hint is returned as an int carrying the RGBA bits of the grid line colour.
    if (hint == SH_Table_GridLineColor)
        return int(QColor(0xc8, 0xb6, 0xde).rgba());
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace widgets
