#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace widgets {

// A file written whole or not at all: under a temporary name beside it, renamed over it only
// when every byte is on the disk, so a file it replaces stays as it was until then. Written
// unbuffered: a write that fails (a full disk) is seen at once, where a buffered save file can
// lose the failure of its last flush and rename a short file into place.
class WholeFile {
public:
    explicit WholeFile(const QString& path);

    // False, with error(), when the temporary file cannot be made.
    bool open();
    // False, with error(), when not every byte was written; later writes do nothing.
    bool write(const QByteArray& bytes);
    // Throws the temporary file away; the target is left as it was.
    void cancel();
    // Renames the file into place: the empty text, or the reason naming the file
    // ("<file> 无法写入：…").
    QString commit();
    QString error() const;

private:
    QString m_path;
    QSaveFile m_file;
    bool m_failed = false;
};

// Writes `bytes` to `path` whole or not at all; the reason naming the file when it cannot.
QString writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace widgets
