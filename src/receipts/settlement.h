#pragma once

#include "printing/filledobjects.h"
#include "receipts/dayreport.h"
#include "receipts/shift.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace store {
class ReceiptConnection;
struct DeskKey;
} // namespace store

namespace receipts {

// A settlement (结账) as stored in tjz: it never changes once made, and prints the same lines
// whenever it is printed again.
struct Settlement {
    QString jzh; // "JZ" + yyyyMMdd + the day's three-digit sequence
    QString sky; // the cashier's 工号 (empty without accounts)
    QString cashierName;
    QString from;
    QString to;
    amounts::Money expected = 0;
    amounts::Money counted = 0;
    amounts::Money difference = 0; // counted less expected
    QString note;
    QString settled;         // the moment, "yyyy-MM-dd HH:mm:ss"
    QList<ReportLine> lines; // everything the settlement prints, in order
};

// Why the counted cash or the note cannot be taken as typed ("实点现金：…", "请填写长短款说明");
// the empty text when they can. `counted` receives the amount.
QString countRefusal(const QString& countedText, const QString& note, amounts::Money expected,
                     amounts::Money* counted);

struct SettleOutcome {
    enum Result {
        Settled, // stored and stamped; `settlement` holds it
        Changed, // the shift is no longer what was shown (another desk settled it, or a
                 // receipt or void came in meanwhile): nothing was stored
        Empty,   // nothing to settle
        Failed,  // the store failed (`error`); nothing was stored
    };
    Result result = Failed;
    Settlement settlement;
    QString error;
};

// Settles the shown shift in one transaction: the shift is read again under lock and must
// cover exactly the records shown; the settlement takes the next number of the day, every
// receipt and void it covers is stamped with it, and it is stored with its figures per kind
// and per payment method and the lines it prints. Two desks settling at once take turns.
// With the desk's key its ledger entry goes in the same transaction (settlementFields).
SettleOutcome settleShift(store::ReceiptConnection& connection, const Shift& shown,
                          const QString& cashierName, amounts::Money counted, const QString& note,
                          const QDateTime& now, const store::DeskKey* signer = nullptr);

// The stored settlements, newest first (at most `limit`); nothing, with the store's text in
// *error, when they cannot be read.
std::optional<QList<Settlement>> storedSettlements(store::ReceiptConnection& connection, int limit,
                                                   QString* error);

// The settlement template and the objects the program fills in it.
inline const QString settlementTemplate = QStringLiteral("jz.fr3");
printing::FilledObjects settlementObjects();
std::vector<std::pair<QString, QString>> settlementFills(const Settlement& settlement);

} // namespace receipts
