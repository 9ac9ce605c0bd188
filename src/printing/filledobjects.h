#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace printing {

// An object the program fills in a kind of template, with the sample text the designer's
// preview shows in it.
struct FilledObject {
    QString name;
    QString sample;
    // Filled where the template has it, never missed where it has not (the clinic's name).
    bool optional = false;
};
using FilledObjects = QList<FilledObject>;

// Their names, in order.
inline QStringList objectNames(const FilledObjects& objects) {
    QStringList names;
    for (const FilledObject& object : objects)
        names << object.name;
    return names;
}

} // namespace printing
