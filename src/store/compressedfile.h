#pragma once

#include <QString>

namespace store {

// Files compressed with zstd (a daily backup "auto-YYYYMMDD.db.zst"), streamed a block at a
// time so that neither side is ever held whole in memory.

// Whether the file starts as a zstd frame does.
bool isCompressedFile(const QString& path);

// Writes `source` compressed into `target` (whole or not at all: through a temporary file
// beside it). The reason in Chinese, naming the file, or the empty text.
QString compressFile(const QString& source, const QString& target, int level = 3);

// Writes `source` (a file from outside: untrusted) decompressed into `target`, refusing
// before it has written more than `limit` bytes, a frame that is cut short, damaged or
// followed by something else. The reason in Chinese naming `shownName`, or the empty text;
// nothing is left at `target` on failure.
QString decompressFile(const QString& source, const QString& target, qint64 limit,
                       const QString& shownName);

// A backup file as SQLite reads it: one compressed is decompressed (beside it where that
// folder takes files, else in the temporary folder, at most the room left on that disk) into
// a temporary folder kept while this lives, under the name without ".zst" and with the
// file's own modification time; any other file is read where it is.
class ReadableBackup {
public:
    explicit ReadableBackup(const QString& path);
    ~ReadableBackup();
    ReadableBackup(const ReadableBackup&) = delete;
    ReadableBackup& operator=(const ReadableBackup&) = delete;

    const QString& path() const { return m_path; }
    // Why the file could not be decompressed (naming it), or the empty text.
    const QString& error() const { return m_error; }

private:
    QString m_folder;
    QString m_path;
    QString m_error;
};

} // namespace store
