#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace store {

struct DeskKey;

// One entry of a desk's chained ledger, and the fixed text its hash is taken over. The format
// is documented in docs/ledger.md so that a verifier written by someone else can check it:
//
//   CASHIER-LEDGER 1
//   desk=<desk id>
//   seq=<sequence of the entry in the desk's chain, from 1>
//   what=<receipt|void|refund|reprint|settlement|clear|restore|import|key|start>
//   kind=<the receipt kind's counter row, or empty>
//   id=<the record's id, or empty>
//   num=<the record's number, or empty>
//   at=<the moment, yyyy-MM-dd HH:mm:ss>
//   <field>=<value>            one line per field of the record, in the order given
//   prev=<the previous entry's SHA-256, 64 lower-case hex digits; 64 zeros for the first>
//
// Lines end with a single LF, the last one too; the text is UTF-8. In a value a backslash is
// written "\\", a line feed "\n", a carriage return "\r", and nothing else is changed; amounts
// are given as the exact decimals the store holds, with two decimal places ("-5.00").
struct LedgerEntry {
    QString desk;
    qint64 sequence = 0;
    QString what;
    QString kind;
    QString recordId;
    QString number;
    QString moment;
    QList<std::pair<QString, QString>> fields;
    QByteArray previousHash; // 32 bytes; empty for the first entry of a chain
};

QByteArray canonicalText(const LedgerEntry& entry);

// The entry a canonical text holds; nothing for a text that is not one exactly (the text of
// the entry read back must be the same bytes).
std::optional<LedgerEntry> parseCanonicalText(const QByteArray& text);

// The entry's SHA-256 over its canonical text, and the desk's Ed25519 signature of that hash.
QByteArray entryHash(const LedgerEntry& entry);
QByteArray signEntry(const DeskKey& key, const QByteArray& hash);

// The check code printed on a receipt (校验码): the first 40 bits of the entry's hash in
// base32 (RFC 4648 alphabet, A–Z 2–7), eight characters grouped 4-4: "K7QW-3MZA".
QString checkCode(const QByteArray& hash);

} // namespace store
