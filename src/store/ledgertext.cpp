/*
 * Builds and reads the fixed text of a ledger entry, hashes and signs it, and derives a receipt's
 * check code from the hash. canonicalText writes the header lines in fixed order, then the fields,
 * then the prev line, passing every value through escaped. parseCanonicalText splits a text back
 * into an entry with unescaped, and accepts it only when canonicalText of that entry gives back
 * the very same bytes, so any other spelling of an entry is refused. entryHash is SHA-256 over
 * that text, signEntry signs the hash, and checkCode reads the hash's first five bytes.
 */
#include "store/ledgertext.h"

#include "store/deskkey.h"

#include <cstring>
#include <iterator>

namespace store {

namespace {

// Works on UTF-8 bytes. Backslash, LF and CR are single ASCII bytes that never occur inside a
// multi-byte sequence, so replacing them byte by byte keeps the UTF-8 valid.
QByteArray escaped(const QString& value) {
    QByteArray out;
    const QByteArray utf8 = value.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

void line(QByteArray& text, const char* name, const QString& value) {
    text += name;
    text += '=';
    text += escaped(value);
    text += '\n';
}

// A backslash before any other character yields that character alone, and a lone trailing
// backslash is kept. Such texts are not what escaped writes, so the byte comparison in
// parseCanonicalText refuses them.
QString unescaped(const QByteArray& value) {
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += value[i];
        }
    }
    return QString::fromUtf8(out);
}

} // namespace

std::optional<LedgerEntry> parseCanonicalText(const QByteArray& text) {
    if (!text.endsWith('\n'))
        return std::nullopt;
    // The final LF is dropped before splitting. A text ending in two LFs then has an empty last
    // line, which fails the prev= test.
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    static const char* const heads[] = {"desk=", "seq=", "what=", "kind=", "id=", "num=", "at="};
    constexpr qsizetype headCount = std::size(heads);
    // The version line, seven header lines and the prev line come to at least nine lines. Field
    // lines may be absent.
    if (lines.size() < headCount + 2 || lines.first() != "CASHIER-LEDGER 1" ||
        !lines.last().startsWith("prev="))
        return std::nullopt;
    QString values[headCount];
    for (qsizetype h = 0; h < headCount; ++h) {
        const QByteArray& line = lines[h + 1];
        if (!line.startsWith(heads[h]))
            return std::nullopt;
        values[h] = unescaped(line.mid(qsizetype(std::strlen(heads[h]))));
    }
    LedgerEntry entry;
    bool sequenceRead = false;
    entry.desk = values[0];
    // A seq that is not a number is caught only at the end, together with the byte comparison.
    entry.sequence = values[1].toLongLong(&sequenceRead);
    entry.what = values[2];
    entry.kind = values[3];
    entry.recordId = values[4];
    entry.number = values[5];
    entry.moment = values[6];
    for (qsizetype l = headCount + 1; l < lines.size() - 1; ++l) {
        // The line is split at its first '='. A line without one is refused.
        const qsizetype equals = lines[l].indexOf('=');
        if (equals < 0)
            return std::nullopt;
        entry.fields.append(
            {unescaped(lines[l].left(equals)), unescaped(lines[l].mid(equals + 1))});
    }
    // Skips "prev=". Upper-case hex decodes here but is written back in lower case, so the
    // comparison below refuses it.
    entry.previousHash = QByteArray::fromHex(lines.last().mid(5));
    // Thirty-two zero bytes are read back as empty, the form of a chain's first entry.
    // canonicalText writes that empty hash as zeros again, so the bytes still compare equal.
    if (entry.previousHash == QByteArray(32, '\0'))
        entry.previousHash.clear();
    if (!sequenceRead || canonicalText(entry) != text)
        return std::nullopt;
    return entry;
}

QByteArray canonicalText(const LedgerEntry& entry) {
    QByteArray text = QByteArrayLiteral("CASHIER-LEDGER 1\n");
    line(text, "desk", entry.desk);
    // The sequence is written as QString::number gives it, so "+7" or "007" in a parsed text fails
    // the comparison.
    line(text, "seq", QString::number(entry.sequence));
    line(text, "what", entry.what);
    line(text, "kind", entry.kind);
    line(text, "id", entry.recordId);
    line(text, "num", entry.number);
    line(text, "at", entry.moment);
    for (const auto& [name, value] : entry.fields) {
        text += escaped(name);
        text += '=';
        text += escaped(value);
        text += '\n';
    }
    const QByteArray previous =
        entry.previousHash.isEmpty() ? QByteArray(32, '\0') : entry.previousHash;
    text += "prev=" + previous.toHex() + '\n';
    return text;
}

QByteArray entryHash(const LedgerEntry& entry) {
    return sha256(canonicalText(entry));
}

QByteArray signEntry(const DeskKey& key, const QByteArray& hash) {
    return sign(key, hash);
}

// Five bytes give 40 bits, eight groups of 5 bits, read from the most significant down, with a
// hyphen after the fourth. For a hash starting with five 0xFF bytes, every group is 31, giving
// "7777-7777". A hash shorter than five bytes gives the empty text.
QString checkCode(const QByteArray& hash) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    if (hash.size() < 5)
        return {};
    quint64 bits = 0;
    for (int i = 0; i < 5; ++i)
        bits = (bits << 8) | quint8(hash.at(i));
    QString code;
    for (int i = 7; i >= 0; --i) {
        code += QLatin1Char(alphabet[(bits >> (5 * i)) & 31]);
        if (i == 4)
            code += QLatin1Char('-');
    }
    return code;
}

} // namespace store
