#include "widgets/fittext.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace widgets {

namespace {

// Below this the digits cannot be told apart on screen; no amount the receipt prints needs it.
constexpr int smallestPixels = 6;
constexpr char designProperty[] = "designPixelSize";

// The size the control was made with, kept the first time it is fitted.
int designPixels(QWidget* control) {
    const QVariant kept = control->property(designProperty);
    if (kept.isValid())
        return kept.toInt();
    const int pixels = std::max(control->font().pixelSize(), smallestPixels);
    control->setProperty(designProperty, pixels);
    return pixels;
}

// The largest size from the design size down whose text is no wider than `room`, applied.
void shrinkToFit(QWidget* control, const QString& text, int room) {
    QFont font = control->font();
    int pixels = designPixels(control);
    for (; pixels > smallestPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= room)
            break;
    }
    if (control->font().pixelSize() != pixels) {
        font.setPixelSize(pixels);
        control->setFont(font);
    }
}

// The width a line edit lays its text out in: the style's contents rectangle less the text
// margins and the two pixels the field keeps on each side, less one for the cursor.
int textRoom(const QLineEdit* field) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    const QRect contents =
        field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2 - 1;
}

// The width a label lays its one line out in: inside its frame, its margin on both sides and
// its indent (a framed label's default indent is half an "x").
int textRoom(const QLabel* label) {
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0
                     ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                     : 0;
    return label->contentsRect().width() - 2 * label->margin() - indent;
}

} // namespace

void keepTextWhole(QLineEdit* field) {
    const auto fit = [field] { shrinkToFit(field, field->text(), textRoom(field)); };
    QObject::connect(field, &QLineEdit::textChanged, field, fit);
    fit();
}

void fitText(QLabel* label) {
    shrinkToFit(label, label->text(), textRoom(label));
}

} // namespace widgets
