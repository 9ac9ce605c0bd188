#pragma once

#include <QList>
#include <QString>

namespace printing {

// An object the program fills in a kind of template, with the sample text the designer's
// preview shows in it.
struct FilledObject {
    QString name;
    QString sample;
};
using FilledObjects = QList<FilledObject>;

} // namespace printing
