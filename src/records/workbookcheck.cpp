/*
 * Checks a freshly written .xlsx by reading its zip structure directly. It finds the end record,
 * walks the central directory to the worksheet entry, follows that entry to its local header, and
 * inflates the stored data with zlib. While inflating it keeps a running CRC-32, a byte count and
 * the last 4 KiB of text. Any step that does not match yields the same message about an incomplete
 * file.
 */
#include "records/workbookcheck.h"

#include <QFile>
#include <zlib.h>

namespace records {

namespace {

// Reads `bytes` bytes at `at` as a little-endian number, shifting in the last byte first; the
// bytes 01 02 give 0x0201, that is 513.
quint32 le(const QByteArray& data, qsizetype at, int bytes) {
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(data[at + i]);
    return value;
}

const QString incomplete = QStringLiteral("写入的文件不完整（磁盘可能已满）");

} // namespace

QString workbookProblem(const QString& path, qint64 lastRow) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22)
        return incomplete;
    // The end of the central directory: the last 22 bytes (the writer adds no comment).
    file.seek(file.size() - 22);
    const QByteArray end = file.read(22);
    if (le(end, 0, 4) != 0x06054b50)
        return incomplete;
    const quint32 directorySize = le(end, 12, 4), directoryAt = le(end, 16, 4);
    // The directory must end exactly where the 22-byte end record begins; a file that is cut short
    // or has bytes missing in between fails here.
    if (quint64(directoryAt) + directorySize + 22 != quint64(file.size()))
        return incomplete;
    file.seek(directoryAt);
    const QByteArray directory = file.read(directorySize);
    const QByteArray sheetName("xl/worksheets/sheet1.xml");
    // Each entry is 46 fixed bytes followed by its name, extra field and comment, whose lengths
    // the entry gives; entries other than the sheet are skipped by that sum.
    for (qsizetype at = 0; at + 46 <= directory.size();) {
        if (le(directory, at, 4) != 0x02014b50)
            return incomplete;
        const quint32 nameLength = le(directory, at + 28, 2);
        const qsizetype next =
            at + 46 + nameLength + le(directory, at + 30, 2) + le(directory, at + 32, 2);
        if (directory.mid(at + 46, nameLength) != sheetName) {
            at = next;
            continue;
        }
        const quint32 method = le(directory, at + 10, 2), crc = le(directory, at + 16, 4);
        const quint32 packed = le(directory, at + 20, 4), size = le(directory, at + 24, 4);
        file.seek(le(directory, at + 42, 4));
        const QByteArray local = file.read(30);
        if (method != Z_DEFLATED || local.size() != 30 || le(local, 0, 4) != 0x04034b50)
            return incomplete;
        // The data starts after the 30-byte local header plus that header's own name and extra
        // lengths, which may differ from the directory's.
        file.seek(le(directory, at + 42, 4) + 30 + le(local, 26, 2) + le(local, 28, 2));
        // Inflated a piece at a time: its length, its checksum and its last bytes.
        z_stream stream{};
        // Negative window bits ask zlib for raw deflate data, since a zip entry carries no zlib
        // header.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return incomplete;
        uLong sum = crc32(0, nullptr, 0);
        quint64 inflated = 0;
        QByteArray tail;
        char out[1 << 16];
        int result = Z_OK;
        for (quint32 left = packed; result == Z_OK;) {
            const QByteArray in = file.read(std::min<quint32>(left, 1 << 16));
            // An empty read means the file ended before `packed` bytes were read; the loop stops
            // while result is still Z_OK, so the check below fails.
            if (in.isEmpty())
                break;
            left -= quint32(in.size());
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
            stream.avail_in = uInt(in.size());
            while (stream.avail_in > 0 && result == Z_OK) {
                stream.next_out = reinterpret_cast<Bytef*>(out);
                stream.avail_out = sizeof out;
                result = inflate(&stream, Z_NO_FLUSH);
                const uInt produced = uInt(sizeof out - stream.avail_out);
                sum = crc32(sum, reinterpret_cast<Bytef*>(out), produced);
                inflated += produced;
                // Only the last 4096 bytes are kept; both the closing tag and the start of the
                // last row must fall inside them.
                tail = (tail + QByteArray(out, produced)).right(4096);
            }
        }
        inflateEnd(&stream);
        // For lastRow 250 this looks for <row r="250"; a sheet cut off before its last row lacks
        // it even when the zip data itself is whole.
        const QByteArray row = "<row r=\"" + QByteArray::number(lastRow) + "\"";
        if (result != Z_STREAM_END || sum != crc || inflated != size ||
            !tail.trimmed().endsWith("</worksheet>") || !tail.contains(row))
            return incomplete;
        return {};
    }
    // No directory entry carried the sheet's name.
    return incomplete;
}

} // namespace records
