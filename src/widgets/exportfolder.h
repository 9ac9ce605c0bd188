#pragma once

#include <QString>

namespace widgets {

// The folder an export (a table, a PDF) proposes on this computer: the one the last export
// went to while it exists, else the user's documents folder, else the home folder; never the
// program's own data folder, which is hidden and holds the store.
QString exportFolder();

// Remembers the folder of a file just exported to.
void rememberExportFolder(const QString& exportedFile);

} // namespace widgets
