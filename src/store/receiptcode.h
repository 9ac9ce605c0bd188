#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace store {

struct DeskKey;

// The text a receipt's QR code carries (docs/ledger.md), fields separated by "|":
//
//   CCR1|<desk id>|<kind>|<number>|<print time yyyyMMddHHmmss>|<total>|<chain>|<seal>
//
// The chain is the first 8 bytes of the previous ledger entry's hash (16 hex digits), the
// total the exact decimal with two places, and the seal the desk's Ed25519 signature of every
// character before the last "|", in base64url without padding. A phone holding the desk's
// public key checks it offline; the store's ledger entry keeps the seal, so a reprint prints
// the same code.
struct ReceiptCode {
    QString desk;
    int kind = 0;
    QString number;
    QString printed;  // "yyyy-MM-dd HH:mm:ss"
    QString total;    // "12.50"
    QByteArray chain; // 8 bytes
    QByteArray seal;  // 64 bytes

    // The part the seal signs.
    QByteArray sealed() const;
    // The whole text, seal included.
    QString text() const;
    // Whether the seal is the public key's signature of the rest.
    bool sealValid(const QByteArray& publicKey) const;
};

// A total as a code gives it: the exact decimal with two places ("12.50"); "0.00" for none.
QString codeTotal(const QString& total);

// Builds the code of a receipt and seals it with the desk's key.
ReceiptCode sealReceipt(const DeskKey& key, int kind, const QString& number, const QString& printed,
                        const QString& total, const QByteArray& previousHash);

// The code read back from a scanned text; nothing when the text is not one (another prefix,
// a field missing or malformed).
std::optional<ReceiptCode> parseReceiptCode(const QString& text);

} // namespace store
