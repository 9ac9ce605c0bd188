/*
 * Builds, serializes and parses the signed text of a receipt's code. sealReceipt fills a
 * ReceiptCode, normalizes its total and chain, and signs sealed(), which is the pipe-joined fields
 * without the seal. text() appends the seal in unpadded base64url, and sealValid checks the seal
 * against sealed() rebuilt from the fields. parseReceiptCode goes the other way: it accepts only
 * eight fields of the expected shapes and turns the compact print time back into the stored form.
 */
#include "store/receiptcode.h"

#include "amounts/money.h"
#include "store/deskkey.h"

#include <QDateTime>
#include <QStringList>

namespace store {

namespace {

const QString prefix = QStringLiteral("CCR1");
constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Drops the date and time separators, so "yyyy-MM-dd HH:mm:ss" becomes the fourteen digits
// "yyyyMMddHHmmss" that parseReceiptCode expects.
QString compactMoment(const QString& printed) {
    return QString(printed)
        .remove(QLatin1Char('-'))
        .remove(QLatin1Char(' '))
        .remove(QLatin1Char(':'));
}

} // namespace

QString codeTotal(const QString& total) {
    // Blank text is read as zero, giving "0.00"; text that is not an amount is returned unchanged.
    const std::optional<amounts::Money> amount =
        amounts::TryParseAmount(total.trimmed().isEmpty() ? "0" : total.toStdString());
    return amount ? QString::fromStdString(amounts::FormatAmount(*amount)) : total;
}

QByteArray ReceiptCode::sealed() const {
    return QStringList{prefix,
                       desk,
                       QString::number(kind),
                       number,
                       compactMoment(printed),
                       total,
                       QString::fromLatin1(chain.toHex())}
        .join(QLatin1Char('|'))
        .toUtf8();
}

QString ReceiptCode::text() const {
    return QString::fromUtf8(sealed()) + QLatin1Char('|') +
           QString::fromLatin1(seal.toBase64(base64url));
}

bool ReceiptCode::sealValid(const QByteArray& publicKey) const {
    return signatureValid(publicKey, sealed(), seal);
}

ReceiptCode sealReceipt(const DeskKey& key, int kind, const QString& number, const QString& printed,
                        const QString& total, const QByteArray& previousHash) {
    ReceiptCode code;
    code.desk = key.id();
    code.kind = kind;
    code.number = number;
    code.printed = printed;
    code.total = codeTotal(total);
    // Only the first eight bytes are kept. A first entry with no previous hash chains to eight
    // zero bytes, so its chain field reads sixteen 0 digits.
    code.chain = (previousHash.isEmpty() ? QByteArray(32, '\0') : previousHash).left(8);
    code.seal = sign(key, code.sealed());
    return code;
}

namespace {

bool allOf(const QString& text, qsizetype size, bool (*good)(QChar)) {
    if (text.size() != size)
        return false;
    for (const QChar c : text)
        if (!good(c))
            return false;
    return true;
}

bool isLowerHex(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// Read by hand, not by pattern: a whole store's codes are read in a verification.
std::optional<ReceiptCode> parseReceiptCode(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('|'));
    if (parts.size() != 8 || parts[0] != prefix)
        return std::nullopt;
    bool kindRead = false;
    ReceiptCode code;
    code.kind = parts[2].toInt(&kindRead);
    const QString& moment = parts[4];
    if (!allOf(parts[1], 16, isLowerHex) || !kindRead || parts[3].isEmpty() ||
        !allOf(moment, 14, isDigit) || !allOf(parts[6], 16, isLowerHex))
        return std::nullopt;
    const QString printed = QStringLiteral("%1-%2-%3 %4:%5:%6")
                                .arg(moment.left(4), moment.mid(4, 2), moment.mid(6, 2),
                                     moment.mid(8, 2), moment.mid(10, 2), moment.mid(12, 2));
    // Rebuilding the moment and parsing it rejects digit strings that are no real time, such as a
    // thirteenth month. The total is checked but kept as scanned, not reformatted.
    if (!QDateTime::fromString(printed, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid() ||
        !amounts::TryParseAmount(parts[5].toStdString()))
        return std::nullopt;
    // The seal is only decoded and sized here; whether it signs the rest is left to sealValid.
    const auto seal = QByteArray::fromBase64Encoding(parts[7].toLatin1(), base64url);
    if (!seal || seal.decoded.size() != 64)
        return std::nullopt;
    code.desk = parts[1];
    code.number = parts[3];
    code.printed = printed;
    code.total = parts[5];
    code.chain = QByteArray::fromHex(parts[6].toLatin1());
    code.seal = seal.decoded;
    return code;
}

} // namespace store
