/*
 * Answers a receipt check. checkTicket opens the store and sends the input one of two ways. A
 * parsed QR code goes to fromCode, whose seal is checked with the desk's registered key. A typed
 * number and check code goes to fromTyped, which matches them against ledger entries. Both end in
 * judge, which verifies the entry's hash and signature, compares the stored receipt with what the
 * entry signed, and then looks for a void or refunds. A StoreError thrown anywhere becomes a
 * Failed verdict that carries its text.
 */
#include "store/ticketcheck.h"

#include "amounts/money.h"
#include "store/boundstatement.h"
#include "store/deskkey.h"
#include "store/ledger.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/storeerror.h"
#include "store/verification.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace store {

namespace {

// A receipt's entry as the check reads it.
struct FoundEntry {
    QString desk;
    QString recordId;
    QByteArray content;
    QByteArray hash;
    QByteArray signature;
};

// Decodes the desk's registered base64 key. An unknown desk yields an empty array, which fromCode
// treats as a code no desk here sealed.
QByteArray publicKeyOf(ReceiptConnection& connection, const QString& desk) {
    QSqlQuery key =
        runBound(connection, QStringLiteral("select publickey from tdesk where deskid=?"), {desk});
    return key.next() ? QByteArray::fromBase64(key.value(0).toString().toLatin1()) : QByteArray();
}

// Reads the five columns by position in the order entryColumns lists them. The hash is stored as
// hex and the signature as base64, so both are decoded back to bytes.
FoundEntry entryOf(const QSqlQuery& query) {
    return {query.value(0).toString(), query.value(1).toString(),
            query.value(2).toString().toUtf8(),
            QByteArray::fromHex(query.value(3).toString().toLatin1()),
            QByteArray::fromBase64(query.value(4).toString().toLatin1())};
}

const QString entryColumns = QStringLiteral("desk,recordid,content,hash,signature");

// The receipt an entry names: found, unchanged, then voided or refunded.
TicketCheck judge(ReceiptConnection& connection, const ReceiptKind& kind, const QString& number,
                  const FoundEntry& found) {
    TicketCheck check;
    check.kind = kind.itype;
    check.number = number;
    check.id = found.recordId.toLongLong();
    // Three things must hold: the entry parses, its content hashes to the stored hash, and that
    // hash carries a valid signature under the entry's own desk key. If any one fails, the ledger
    // no longer holds what was signed.
    const std::optional<LedgerEntry> entry = parseCanonicalText(found.content);
    if (!entry || sha256(found.content) != found.hash ||
        !signatureValid(publicKeyOf(connection, found.desk), found.hash, found.signature)) {
        check.verdict = TicketCheck::Altered;
        return check;
    }
    QSqlQuery row = runBound(
        connection, QStringLiteral("select * from %1 where id=?").arg(QLatin1String(kind.table)),
        {check.id});
    // The entry proves the receipt was issued, so a missing row is Altered, not NotOurs.
    if (!row.next()) {
        check.verdict = TicketCheck::Altered;
        return check;
    }
    const QSqlRecord record = row.record();
    // Name and total are filled before the field comparison, so an Altered answer still shows
    // them. A total that does not parse leaves the text empty.
    check.name = record.value(QStringLiteral("name")).toString();
    const std::optional<amounts::Money> total =
        amounts::TryParseAmount(record.value(QStringLiteral("hj")).toString().toStdString());
    check.total = total ? QString::fromStdString(amounts::FormatAmount(*total)) : QString();
    if (!receiptDifferences(kind, *entry, record).isEmpty()) {
        check.verdict = TicketCheck::Altered;
        return check;
    }
    // Each read is finished before the next query runs on the same connection.
    row.finish();
    QSqlQuery voided = runBound(
        connection, QStringLiteral("select count(*) from tvoid where itype=? and receipt=?"),
        {kind.itype, check.id});
    // A void outranks refunds: a voided receipt answers Voided even when refund rows point at it.
    if (voided.next() && voided.value(0).toLongLong() > 0) {
        check.verdict = TicketCheck::Voided;
        return check;
    }
    voided.finish();
    // Refunds are rows of the same table whose yid names this receipt, leaving out refunds that
    // were themselves voided. Their hj is summed and then negated, so refund amounts are read as
    // negative.
    QSqlQuery refunds = runBound(
        connection,
        QStringLiteral("select count(*),coalesce(sum(hj),0) from %1 t where yid=? and not exists "
                       "(select 1 from tvoid v where v.itype=? and v.receipt=t.id)")
            .arg(QLatin1String(kind.table)),
        {check.id, kind.itype});
    check.verdict = TicketCheck::Valid;
    if (refunds.next() && refunds.value(0).toLongLong() > 0) {
        const amounts::Money back =
            -amounts::ParseAmount(refunds.value(1).toString().toStdString());
        // The receipt counts as fully refunded when the refunded amount reaches the total. With a
        // total of 12.50, refunds summing to -12.50 give back 12.50 and Refunded, while -5.00
        // gives PartlyRefunded. A total that did not parse always gives PartlyRefunded.
        check.verdict =
            total && back >= *total ? TicketCheck::Refunded : TicketCheck::PartlyRefunded;
    }
    return check;
}

TicketCheck fromCode(ReceiptConnection& connection, const ReceiptCode& code) {
    TicketCheck check;
    const ReceiptKind* kind = kindOfCounter(code.kind);
    const QByteArray publicKey = publicKeyOf(connection, code.desk);
    // With no known kind or no registered desk key, the default NotOurs answer is returned, with
    // kind, number and total left unset.
    if (!kind || publicKey.isEmpty())
        return check; // NotOurs
    check.kind = code.kind;
    check.number = code.number;
    check.total = code.total;
    if (!code.sealValid(publicKey)) {
        check.verdict = TicketCheck::BadSignature;
        return check;
    }
    // The entry must match the desk, the kind as text, the number and the exact code text as its
    // seal. A valid seal over a receipt the ledger lacks is therefore caught.
    QSqlQuery query = runBound(
        connection,
        QStringLiteral("select %1 from tledger where desk=? and what in ('receipt','refund') and "
                       "kind=? and num=? and seal=?")
            .arg(entryColumns),
        {code.desk, QString::number(code.kind), code.number, code.text()});
    if (!query.next()) {
        // Sealed by a desk of this clinic, yet the record holds no such receipt.
        check.verdict = TicketCheck::Altered;
        return check;
    }
    return judge(connection, *kind, code.number, entryOf(query));
}

TicketCheck fromTyped(ReceiptConnection& connection, const QString& typed, int typedKind) {
    TicketCheck check;
    // Accepts 1 to 10 digits, then spaces or ASCII or fullwidth commas, then two groups of four
    // letters or digits 2–7 with an optional hyphen. Both "42，k7qw3mza" and "42 K7QW-3MZA" match.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,10})[\\s,，]+([A-Za-z2-7]{4})-?([A-Za-z2-7]{4})\\s*$"));
    const QRegularExpressionMatch match = form.match(typed);
    const ReceiptKind* kind = kindOfCounter(typedKind);
    if (!match.hasMatch() || !kind)
        return check;
    const QString number = padReceiptNumber(match.captured(1));
    // The code is rebuilt in upper case with the hyphen, so every accepted spelling compares equal
    // to checkCode's result.
    const QString code = (match.captured(2) + QLatin1Char('-') + match.captured(3)).toUpper();
    // Any desk may have issued this number, so entries are tried in id order, and the first whose
    // hash yields the typed code is judged.
    QSqlQuery query = runBound(
        connection,
        QStringLiteral("select %1 from tledger where what in ('receipt','refund') and kind=? and "
                       "num=? order by id")
            .arg(entryColumns),
        {QString::number(typedKind), number});
    while (query.next()) {
        const FoundEntry found = entryOf(query);
        if (checkCode(found.hash) == code) {
            query.finish();
            return judge(connection, *kind, number, found);
        }
    }
    // When nothing matched, the answer stays NotOurs but carries the padded number so that text()
    // names it.
    check.number = number;
    return check;
}

} // namespace

QString TicketCheck::verdictText(Verdict verdict) {
    switch (verdict) {
    case Valid:
        return QStringLiteral("真实有效");
    case Voided:
        return QStringLiteral("已作废");
    case Refunded:
        return QStringLiteral("已退费");
    case PartlyRefunded:
        return QStringLiteral("部分退费");
    case Altered:
        return QStringLiteral("内容与记录不符");
    case BadSignature:
        return QStringLiteral("签名无效");
    case NotOurs:
        return QStringLiteral("不是本院收据");
    // Failed, and any value outside the enum, falls to the generic text; text() adds the error to
    // it.
    case Failed:
        break;
    }
    return QStringLiteral("无法验票");
}

QString TicketCheck::text() const {
    if (verdict == Failed)
        return QStringLiteral("无法验票：%1").arg(error);
    if (verdict == NotOurs || number.isEmpty())
        return verdictText(verdict);
    QString receipt = QStringLiteral("收据 %1").arg(number);
    QStringList about;
    if (!name.isEmpty())
        about << name;
    if (!total.isEmpty())
        about << QStringLiteral("%1 元").arg(total);
    // Name and total are each optional: with only a total of 10.00, the prefix reads 收据 N（10.00
    // 元）.
    if (!about.isEmpty())
        receipt += QStringLiteral("（%1）").arg(about.join(QStringLiteral("，")));
    return receipt + QStringLiteral("：") + verdictText(verdict);
}

TicketCheck checkTicket(ReceiptConnection& connection, const QString& typed, int typedKind) {
    try {
        if (!connection.open()) {
            TicketCheck failed;
            failed.verdict = TicketCheck::Failed;
            failed.error = connection.lastError();
            return failed;
        }
        // A parsed code is tried first. Text starting with CCR that does not parse is answered
        // NotOurs rather than read as a typed number.
        if (const std::optional<ReceiptCode> code = parseReceiptCode(typed))
            return fromCode(connection, *code);
        if (typed.trimmed().startsWith(QLatin1String("CCR")))
            return {}; // a code of another format or damaged: nothing this clinic printed
        return fromTyped(connection, typed, typedKind);
    } catch (const StoreError& failure) {
        TicketCheck failed;
        failed.verdict = TicketCheck::Failed;
        failed.error = QString::fromUtf8(failure.what());
        return failed;
    }
}

} // namespace store
