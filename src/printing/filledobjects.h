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
