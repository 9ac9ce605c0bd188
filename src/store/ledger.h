#pragma once

#include "store/deskkey.h"
#include "store/ledgertext.h"

#include <QString>
#include <QStringList>

namespace store {

class ReceiptConnection;

// The desks' chained ledgers in the store (tdesk, tledger; docs/ledger.md).

// Registers the desk's public key where the store does not know it yet; the store's text when
// it cannot.
QString registerDesk(ReceiptConnection& connection, const DeskKey& key, const QString& host,
                     const QString& created);

// Appends the entry to the desk's chain inside the caller's transaction: its sequence follows
// the chain's head and it links to the head's hash (on a server the desk's row is locked
// first, so two windows of one desk take turns). Returns the entry as stored, with its hash.
// Throws StoreError.
struct StoredEntry {
    LedgerEntry entry;
    QByteArray hash;
    QByteArray signature;
};
StoredEntry appendEntry(ReceiptConnection& connection, const DeskKey& key, LedgerEntry entry);

// What is wrong with a desk's chain, each fault naming the entry ("账本 <desk> 第 N 条：…"):
// a text whose hash is not the stored one, a signature the desk's registered key does not
// verify, a link to anything but the entry before, a sequence with a gap; and every receipt
// entry whose receipt no longer holds what was signed ("收据 0000000042：内容与签名记录不符",
// "收据 0000000042：已不在数据库中"). Empty when clean. Throws StoreError.
QStringList chainFaults(ReceiptConnection& connection, const QString& deskId);

} // namespace store
