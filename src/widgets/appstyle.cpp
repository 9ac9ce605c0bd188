/*
 * Keeps the table of styles the program carries, each a name with a factory, and looks names up in
 * it ignoring case, both to check a name and to apply a style.
 */
#include "widgets/appstyle.h"

#include "widgets/amethyststyle.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <algorithm>
#include <array>

namespace widgets {

namespace {

struct StyleEntry {
    const char* name;
    QStyle* (*make)();
};

// A new style needs a new entry and a larger array size; both functions walk the whole table.
const std::array<StyleEntry, 1> carriedStyles{{
    {"Amethyst Kamri", []() -> QStyle* { return new AmethystStyle; }},
}};

} // namespace

bool isCarriedStyle(const QString& name) {
    return std::any_of(carriedStyles.begin(), carriedStyles.end(), [&](const StyleEntry& entry) {
        return name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0;
    });
}

bool applyStyle(QApplication& application, const QString& name) {
    for (const StyleEntry& entry : carriedStyles) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) != 0)
            continue;
        // Each call makes a fresh style object. The palette is set after the style, so the style's
        // own palette replaces whatever palette the application had.
        QStyle* style = entry.make();
        application.setStyle(style); // the application owns it
        application.setPalette(style->standardPalette());
        return true;
    }
    ask(QMessageBox::Critical, QStringLiteral("Style '%1' not found").arg(name), QMessageBox::Close,
        QMessageBox::Close, QMessageBox::Close);
    return false;
}

} // namespace widgets
