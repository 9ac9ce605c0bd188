#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {

class ReceiptConnection;
struct DeskKey;

// The records kept beside the receipts: voids (tvoid) and reprints (treprint), each naming a
// receipt by its kind (itype) and the id of its row in the kind's table. A receipt's row is
// never changed by either.

// One stored receipt row: the texts of the named columns as the store holds them (a number as
// SQLite writes it, a null as the empty text). Nothing when the row is gone; *error says why
// when the store failed.
std::optional<QStringList> storedRow(ReceiptConnection& connection, const QString& table,
                                     const QStringList& columns, qint64 id, QString* error);

// What a search grid shows of a receipt: an action on it first checks that the stored row
// still holds it (another desk may have restored an older backup meanwhile, giving the id or
// the number to another receipt).
struct ShownReceipt {
    qint64 id = -1;
    QString number;
    QString name;  // the patient's name
    QString total; // the total as the store handed it out
};

// Whether a stored row's number, name and total (texts as the store holds them; the totals
// compared as amounts) are those shown.
bool sameReceipt(const ShownReceipt& shown, const QString& number, const QString& name,
                 const QString& total);

struct VoidOutcome {
    // Settled: the receipt is covered by a settlement (结账) and can only be refunded.
    enum Result { Voided, AlreadyVoid, Missing, Changed, Settled, Failed };
    Result result = Failed;
    QString error; // Failed: the store's text
};

// Who records a void: the cashier's 工号 (sky) and the 管理员 who authorised it (auth), both
// empty on a desk without log-in.
// With the desk's key the void appends its ledger entry in its own transaction.
struct VoidBy {
    QString cashier;
    QString authorisedBy;
    const DeskKey* signer = nullptr;
};

// Records the receipt as void, with its reason, the moment and who voided it, in one
// transaction: a receipt already void, or whose row is gone, is left as it is; so is one whose
// row no longer holds what `shown` says, when given (Changed).
VoidOutcome voidReceipt(ReceiptConnection& connection, int kind, const QString& table, qint64 id,
                        const QString& reason, const QDateTime& when,
                        const ShownReceipt* shown = nullptr, const VoidBy& by = {});

// Whether the receipt is void; nothing when the store cannot say.
std::optional<bool> isVoid(ReceiptConnection& connection, int kind, qint64 id);

// The ids of every void receipt of a kind (empty when the store cannot say).
QSet<qint64> voidReceipts(ReceiptConnection& connection, int kind);

// Records a reprint with the 工号 of the cashier who printed it (empty without log-in), and
// with the desk's key its ledger entry in the same transaction; the store's text when it
// cannot be recorded.
QString recordReprint(ReceiptConnection& connection, int kind, qint64 id, const QString& number,
                      const QDateTime& when, const QString& cashier = {},
                      const DeskKey* signer = nullptr);

// The text a moment is recorded as: "yyyy-MM-dd HH:mm:ss".
QString recordedMoment(const QDateTime& when);

} // namespace store
