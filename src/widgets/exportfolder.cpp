/*
 * Keeps the export folder in QSettings: rememberExportFolder writes only the shared key, and
 * exportFolder takes the first kept folder that still exists, the shared key before the PDF key,
 * before falling back.
 */
#include "widgets/exportfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace widgets {

namespace {

const QString folderKey = QStringLiteral("export/folder");
// Where the PDF exports alone were remembered before every export shared one folder.
const QString pdfFolderKey = QStringLiteral("export/pdfFolder");

} // namespace

QString exportFolder() {
    const QSettings settings;
    for (const QString& key : {folderKey, pdfFolderKey}) {
        const QString kept = settings.value(key).toString();
        if (!kept.isEmpty() && QDir(kept).exists())
            return kept;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty or missing documents location falls back to the home folder.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

void rememberExportFolder(const QString& exportedFile) {
    QSettings settings;
    settings.setValue(folderKey, QFileInfo(exportedFile).absolutePath());
}

} // namespace widgets
