/*
 * Post-processes PDF bytes in the layout Qt's writer produces. It finds each stream whose body
 * holds a CMap, rewrites the destination code points of its bfrange and bfchar lines through the
 * radical readings, and splices the new body back in with its new /Length. Each splice records
 * Shift entries, which withMovedOffsets applies to every in-use cross-reference entry and to the
 * startxref number. A stream that does not match the expected layout is skipped. A table that does
 * not match makes withMovedOffsets return nullopt, and the caller then returns the original bytes.
 */
#include "printing/pdftextmap.h"

#include <QList>
#include <optional>
#include <vector>

namespace printing {

namespace {

// One UTF-16 code unit sequence in a map's hexadecimal form, "<95E8>", back to its code
// point; nullopt for anything else (several characters, a malformed token).
std::optional<char32_t> codePointOf(QByteArrayView hex) {
    bool ok = false;
    // Only a four-digit token, one UTF-16 unit, is read. An eight-digit surrogate pair gives
    // nullopt, so such a destination stays as it is.
    if (hex.size() == 4) {
        const uint unit = hex.toUInt(&ok, 16);
        return ok ? std::optional<char32_t>(unit) : std::nullopt;
    }
    return std::nullopt;
}

// Writes four uppercase hex digits per UTF-16 unit, and a code point above the BMP becomes a
// surrogate pair. For example, U+20000 gives v = 0x10000, then D840 and DC00, so "D840DC00".
QByteArray hexOf(char32_t codePoint) {
    if (codePoint < 0x10000)
        return QByteArray::number(uint(codePoint), 16).toUpper().rightJustified(4, '0');
    const char32_t v = codePoint - 0x10000;
    return hexOf(0xD800 + (v >> 10)) + hexOf(0xDC00 + (v & 0x3FF));
}

// The hexadecimal tokens of a line, "<0001> <0002> [<005A> <0059> ]" → 0001 0002 005A 0059,
// and whether it holds an array.
struct MapLine {
    std::vector<QByteArray> tokens;
    bool array = false;
};

// Walks the line once. Each <…> becomes a token without its brackets, and [ marks an array.
// Spaces, ] and carriage returns are skipped. Any other byte, or a < with no closing >, rejects
// the line, and callers then keep it untouched.
std::optional<MapLine> parseLine(const QByteArray& line) {
    MapLine parsed;
    qsizetype i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '<') {
            const qsizetype end = line.indexOf('>', i);
            if (end < 0)
                return std::nullopt;
            parsed.tokens.push_back(line.mid(i + 1, end - i - 1));
            i = end + 1;
        } else {
            if (c == '[')
                parsed.array = true;
            else if (c != ' ' && c != ']' && c != '\r')
                return std::nullopt;
            ++i;
        }
    }
    return parsed;
}

// A destination is replaced only when it is a single four-digit code listed in readings. Otherwise
// the token comes back byte for byte.
QByteArray rewriteDestination(const QByteArray& hex, const RadicalReadings& readings) {
    const std::optional<char32_t> code = codePointOf(hex);
    if (code && readings.contains(*code))
        return hexOf(readings.value(*code));
    return hex;
}

// One line of a bfrange section with every radical destination replaced. A range with one
// destination for several glyphs counts upwards from it; where that start is a radical, the
// range is written out as an array so that only the radical changes.
QByteArray rewriteRange(const QByteArray& line, const RadicalReadings& readings) {
    const std::optional<MapLine> parsed = parseLine(line);
    if (!parsed || parsed->tokens.size() < 3)
        return line;
    const auto& t = parsed->tokens;
    // The source codes are copied verbatim; only destinations ever change.
    QByteArray out = "<" + t[0] + "> <" + t[1] + "> ";
    if (parsed->array) {
        out += '[';
        for (std::size_t k = 2; k < t.size(); ++k)
            out += "<" + rewriteDestination(t[k], readings) + "> ";
        return out + ']';
    }
    // The sources and the start must also be single units with last >= first; otherwise the line
    // stays as it was.
    const std::optional<char32_t> first = codePointOf(t[0]), last = codePointOf(t[1]);
    const std::optional<char32_t> start = codePointOf(t[2]);
    if (!first || !last || !start || *last < *first)
        return line;
    bool touched = false;
    // Checks every destination the range implies, start through start + (last − first). For
    // example, <0010> <0012> <2ED3> covers 2ED3, 2ED4 and 2ED5.
    for (char32_t k = 0; k <= *last - *first; ++k)
        touched = touched || readings.contains(*start + k);
    if (!touched)
        return line;
    // A one-glyph range stays a range, with the reading as its destination.
    if (*first == *last)
        return out + "<" + hexOf(readings.value(*start)) + ">";
    // Several glyphs are written as an array, each destination being its reading if listed, else
    // its own code. With 2ED4 read as 95E8, <0010> <0012> <2ED3> becomes <0010> <0012> [<2ED3>
    // <95E8> <2ED5> ].
    out += '[';
    for (char32_t k = 0; k <= *last - *first; ++k) {
        const char32_t code = *start + k;
        out += "<" + hexOf(readings.value(code, code)) + "> ";
    }
    return out + ']';
}

// A bfchar line must hold exactly one source and one destination and no array; anything else is
// kept.
QByteArray rewriteBfChar(const QByteArray& line, const RadicalReadings& readings) {
    const std::optional<MapLine> parsed = parseLine(line);
    if (!parsed || parsed->array || parsed->tokens.size() != 2)
        return line;
    return "<" + parsed->tokens[0] + "> <" + rewriteDestination(parsed->tokens[1], readings) + ">";
}

// Tracks the section by its begin and end keywords. A begin line ends with its keyword because the
// entry count comes first, e.g. "3 beginbfrange". Lines outside both sections pass through
// unchanged.
QByteArray rewriteMap(const QByteArray& map, const RadicalReadings& readings) {
    QList<QByteArray> lines = map.split('\n');
    enum { Outside, Ranges, Chars } section = Outside;
    for (QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.endsWith("beginbfrange"))
            section = Ranges;
        else if (trimmed.endsWith("beginbfchar"))
            section = Chars;
        else if (trimmed == "endbfrange" || trimmed == "endbfchar")
            section = Outside;
        else if (section == Ranges)
            line = rewriteRange(line, readings);
        else if (section == Chars)
            line = rewriteBfChar(line, readings);
    }
    return lines.join('\n');
}

// A change of the file: the bytes from `at` on moved by `shift`.
struct Shift {
    qsizetype at;
    qsizetype shift;
};

// Adds the shift of every change that lies strictly before the offset. With {100, +3} and {200,
// -1}, offset 150 becomes 153 and 250 becomes 252, while 100 itself stays.
qsizetype moved(qsizetype offset, const std::vector<Shift>& shifts) {
    qsizetype result = offset;
    for (const Shift& s : shifts)
        if (offset > s.at)
            result += s.shift;
    return result;
}

// Rewrites the offsets of the one cross-reference table Qt writes, and its start.
std::optional<QByteArray> withMovedOffsets(QByteArray pdf, const std::vector<Shift>& shifts) {
    // Takes the last "\nxref\n". The subsection header on the next line must read "first count",
    // or the rewrite is given up.
    const qsizetype xref = pdf.lastIndexOf("\nxref\n");
    if (xref < 0)
        return std::nullopt;
    const qsizetype header = xref + 6;
    const qsizetype headerEnd = pdf.indexOf('\n', header);
    const QList<QByteArray> range = pdf.mid(header, headerEnd - header).trimmed().split(' ');
    bool ok = false;
    const int count = range.size() == 2 ? range[1].toInt(&ok) : 0;
    if (!ok)
        return std::nullopt;
    qsizetype entry = headerEnd + 1;
    // Entries are the fixed 20 bytes of a PDF table: a ten-digit offset, the generation and the
    // type letter at byte 17. Only in-use entries ('n') are moved; free ones and entries running
    // past the end are skipped.
    for (int i = 0; i < count; ++i, entry += 20) {
        if (entry + 20 > pdf.size() || pdf[entry + 17] != 'n')
            continue; // the free entry
        const qsizetype offset = pdf.mid(entry, 10).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // The moved offset is zero-padded back to ten digits, so each entry keeps its 20 bytes and
        // the next entry is where the loop expects it.
        pdf.replace(entry, 10, QByteArray::number(moved(offset, shifts)).rightJustified(10, '0'));
    }
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    if (startxref < 0)
        return std::nullopt;
    const qsizetype number = startxref + 10;
    const qsizetype numberEnd = pdf.indexOf('\n', number);
    const qsizetype oldStart = pdf.mid(number, numberEnd - number).trimmed().toLongLong(&ok);
    // The old start, moved by the shifts, must land exactly on the xref keyword found above (xref
    // + 1, past its newline). Otherwise the file is not laid out as expected.
    if (!ok || moved(oldStart, shifts) != xref + 1)
        return std::nullopt;
    // This replacement lies after the table, so no offset needs moving for it.
    pdf.replace(number, numberEnd - number, QByteArray::number(xref + 1) + ' ');
    return pdf;
}

} // namespace

QByteArray withReadableTextMaps(const QByteArray& pdf, const RadicalReadings& readings) {
    // With no readings, the bytes come back without a scan.
    if (readings.isEmpty())
        return pdf;
    // A map as Qt writes it: "<< /Length N >>\nstream\n" … "begincmap" … "\nendstream".
    static const QByteArray lengthKey = "<< /Length ";
    static const QByteArray streamStart = " >>\nstream\n";
    QByteArray out;
    out.reserve(pdf.size() + 1024);
    std::vector<Shift> shifts;
    qsizetype done = 0;
    // Scans each "<< /Length " in order. The text up to " >>\nstream\n" must be a plain number, so
    // an indirect length such as "12 0 R" fails toLongLong and that stream is skipped.
    for (qsizetype at = pdf.indexOf(lengthKey); at >= 0; at = pdf.indexOf(lengthKey, at + 1)) {
        const qsizetype numberStart = at + lengthKey.size();
        const qsizetype numberEnd = pdf.indexOf(streamStart, numberStart);
        if (numberEnd < 0)
            break;
        bool ok = false;
        const qsizetype length = pdf.mid(numberStart, numberEnd - numberStart).toLongLong(&ok);
        const qsizetype body = numberEnd + streamStart.size();
        // A negative length, or one running past the end, skips the stream rather than failing.
        if (!ok || length < 0 || body + length > pdf.size())
            continue;
        const QByteArray map = pdf.mid(body, length);
        if (!map.contains("begincmap"))
            continue;
        const QByteArray rewritten = rewriteMap(map, readings);
        // An unchanged map records no Shift; its bytes go out later with the next copied span.
        if (rewritten == map)
            continue;
        const QByteArray newLength = QByteArray::number(rewritten.size());
        // Copies everything since the last splice up to the length number, then the new number,
        // the unchanged " >>\nstream\n" and the new body. done moves past the old body, so the
        // next copy resumes after it.
        out += pdf.mid(done, numberStart - done);
        out += newLength;
        out += pdf.mid(numberEnd, body - numberEnd);
        out += rewritten;
        // Two shifts per stream. The first is the length number's change in digits, recorded at
        // its start: 99 → 101 gives +1. The second is the body's change in bytes, recorded at the
        // body's start.
        shifts.push_back({numberStart, newLength.size() - (numberEnd - numberStart)});
        shifts.push_back({body, rewritten.size() - length});
        done = body + length;
    }
    if (shifts.empty())
        return pdf;
    out += pdf.mid(done);
    // If the cross-reference table cannot be matched, the whole rewrite is dropped and the
    // original PDF is returned.
    return withMovedOffsets(std::move(out), shifts).value_or(pdf);
}

} // namespace printing
