/*
 * Creates labels, line edits and buttons as children of the given parent, which then owns and
 * deletes them. Each gets the program font at the requested pixel height and an absolute geometry,
 * with no layout involved.
 */
#include "widgets/controls.h"

#include "widgets/fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace widgets {

QLabel* placeLabel(QWidget* parent, const QString& text, int x, int y, int w, int h,
                   int pixelHeight, const QString& name) {
    auto* label = new QLabel(text, parent);
    // An empty name leaves the label without an object name. Edits and buttons always get theirs,
    // since their name is a required argument.
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setFont(uiFont(pixelHeight));
    label->setGeometry(x, y, w, h);
    return label;
}

QLineEdit* placeEdit(QWidget* parent, const QString& name, int x, int y, int w, int h,
                     int pixelHeight) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFont(uiFont(pixelHeight));
    edit->setGeometry(x, y, w, h);
    return edit;
}

QPushButton* placeButton(QWidget* parent, const QString& name, const QString& text, int x, int y,
                         int w, int h, int pixelHeight) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(uiFont(pixelHeight));
    button->setGeometry(x, y, w, h);
    // Outside a dialog Qt presses a button on Enter only when it is an auto-default button.
    button->setAutoDefault(true);
    return button;
}

} // namespace widgets
