/*
 * Wraps QSaveFile with a sticky failure flag set by open and write; commit renames the file into
 * place, or after a failure cancels and returns the reason.
 */
#include "widgets/wholefile.h"

#include <QDir>

namespace widgets {

WholeFile::WholeFile(const QString& path) : m_path(path), m_file(path) {}

bool WholeFile::open() {
    m_failed = !m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return !m_failed;
}

bool WholeFile::write(const QByteArray& bytes) {
    if (!m_failed && m_file.write(bytes) != bytes.size())
        m_failed = true;
    return !m_failed;
}

void WholeFile::cancel() {
    m_file.cancelWriting();
    m_file.commit(); // discards the temporary file
}

QString WholeFile::error() const {
    return QStringLiteral("%1 无法写入：%2")
        .arg(QDir::toNativeSeparators(m_path), m_file.errorString());
}

QString WholeFile::commit() {
    if (m_failed) {
        // Read before cancel, whose commit may change the error string.
        const QString reason = error();
        cancel();
        return reason;
    }
    return m_file.commit() ? QString() : error();
}

QString writeWholeFile(const QString& path, const QByteArray& bytes) {
    WholeFile file(path);
    if (!file.open())
        return file.error();
    // Its result is left to commit, which discards the file after a failed write.
    file.write(bytes);
    return file.commit();
}

} // namespace widgets
