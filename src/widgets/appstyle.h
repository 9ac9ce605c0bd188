#pragma once

#include <QString>

class QApplication;

namespace widgets {

// The visual style the program starts with.
inline const QString defaultStyleName = QStringLiteral("Amethyst Kamri");

// Whether the program carries a style of that name (names compare ignoring case).
bool isCarriedStyle(const QString& name);

// Applies the named style to the whole application. An unknown name shows the box
// "Style '<name>' not found" with a Close button and leaves the default look; returns false.
bool applyStyle(QApplication& application, const QString& name);

} // namespace widgets
