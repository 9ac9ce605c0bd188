#include "widgets/fonts.h"

#include <QStringList>

namespace widgets {

QFont uiFont(int pixelHeight, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback"),
                      QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    // Chinese and Latin text needs no shaping; skipping it makes every field's and label's
    // text layout cheaper.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace widgets
