#pragma once

#include "store/deskkey.h"
#include "store/ledgertext.h"
#include "store/receiptcode.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {

class ReceiptConnection;

// The desks' chained ledgers in the store (tdesk, tledger; docs/ledger.md).

// Registers the desk's public key where the store does not know it yet; the store's text when
// it cannot.
QString registerDesk(ReceiptConnection& connection, const DeskKey& key, const QString& host,
                     const QString& created);

// How a desk opens its ledger at a start (or after a restore), in one transaction: its key
// registered where the store does not know it; a new key that replaces the desk's earlier one
// (its key file was lost or damaged and made anew) retires the earlier key and says so in a
// "key" entry naming it; a start appends a "start" entry. The store's text when it cannot.
struct LedgerOpening {
    QString host; // "user@computer"
    QDateTime deskNow;
    QString replaces; // the desk id of the key this one replaces; empty for none
    bool starting = true;
};
QString openLedger(ReceiptConnection& connection, const DeskKey& key, const LedgerOpening& opening);

// The name a desk registers under: the user's login name and the computer's, "user@computer".
QString deskHost();

// Appends the entry to the desk's chain inside the caller's transaction: its sequence follows
// the chain's head and it links to the head's hash (on a server the desk's row is locked
// first, so two windows of one desk take turns). Returns the entry as stored, with its hash.
// Throws StoreError.
// A receipt's or refund's entry is given its total (`sealedTotal`): the desk then also seals
// the receipt's QR code text with the entry's chain value, and keeps the seal with the entry.
struct StoredEntry {
    LedgerEntry entry;
    QByteArray hash;
    QByteArray signature;
    std::optional<ReceiptCode> code;
};
StoredEntry appendEntry(ReceiptConnection& connection, const DeskKey& key, LedgerEntry entry,
                        const QString& sealedTotal = {});

// The moment an entry records: on a server the server's own clock (so that the entries of a
// desk never go backwards with the desk's clock), the desk's clock otherwise.
QString ledgerMoment(ReceiptConnection& connection, const QDateTime& deskNow);

// An entry of an event about a record (its desk, sequence, moment and link are filled when it
// is appended).
LedgerEntry eventEntry(const QString& what, const QString& kind, const QString& recordId,
                       const QString& number, QList<std::pair<QString, QString>> fields);

// Appends an entry for an event of the record (void, reprint, settlement, clear, restore,
// import, key, start) when the desk has a key; nothing without one. Throws StoreError.
void noteInLedger(ReceiptConnection& connection, const DeskKey* key, LedgerEntry entry,
                  const QDateTime& deskNow);

// What a settlement's entry signs: its figures as tjz holds them (settlementColumns), then per
// kind those of tjzkind ("kind0.receipts", …), then per payment method those of tjzpay
// ("pay.现金.received", …), each as the exact text stored.
inline const QStringList settlementColumns{"sky",     "fromtime", "totime", "expected",
                                           "counted", "diff",     "note",   "settled"};
inline const QStringList settlementKindColumns{"receipts", "voided",      "voidtotal",
                                               "refunds",  "refundtotal", "received"};
inline const QStringList settlementPayColumns{"received", "paidout"};
QList<std::pair<QString, QString>>
settlementFields(const QStringList& row, const QList<std::pair<int, QStringList>>& kinds,
                 const QList<std::pair<QString, QStringList>>& payments);

// The head of every chain in the store, in desk order: the desk id and "<seq>:<hash>".
QList<std::pair<QString, QString>> chainHeads(ReceiptConnection& connection);

// A receipt's QR code as its ledger entry keeps it; nothing for a receipt without an entry.
std::optional<ReceiptCode> storedReceiptCode(ReceiptConnection& connection, int kind, qint64 id);
// The check code (校验码) of the receipt's entry; empty without one.
QString storedCheckCode(ReceiptConnection& connection, int kind, qint64 id);

} // namespace store
