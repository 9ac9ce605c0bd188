#include "store/ledgertext.h"

#include "store/deskkey.h"

namespace store {

namespace {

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

} // namespace

QByteArray canonicalText(const LedgerEntry& entry) {
    QByteArray text = QByteArrayLiteral("CASHIER-LEDGER 1\n");
    line(text, "desk", entry.desk);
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
