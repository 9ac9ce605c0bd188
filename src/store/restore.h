#pragma once

#include "store/storelocation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace store {

class ReceiptConnection;
struct DeskKey;

struct RestoreOutcome {
    QString error;                // why nothing was restored; the empty text when it was
    QStringList repairedCounters; // the kinds whose counter row in the backup was missing or
                                  // held no whole number, as messages name them ("门诊")
};

// "恢复数据": replaces the receipts of the open store by the rows of a backup, never by the file:
// the backup is read only, and only the rows of the known tables and columns are copied, in
// one transaction, into the store's own tables (its schema, indexes and nothing else stay);
// whatever else the file holds (tables, views, triggers, indexes, columns) is left out. A
// backup of an older layout restores too: columns it lacks take their defaults. Each counter
// ends at least at what it was before and at least at the largest number stored, so no number
// printed since the backup is handed out again. The cashiers' accounts stay as they are in the
// store. Only an SQLite file store can be restored.
// While it runs, another desk's failed save is told why (restoreInProgress).
// The desks' chains are those of the backup; the keys the store knew and the backup does not
// stay registered. With the desk's key the restore appends, in its own transaction, a
// "restore" entry naming the backup and every chain's head before and after, so a restore is
// seen by the verification, never a silent rewind.
RestoreOutcome restoreStore(ReceiptConnection& connection, const QString& path,
                            const DeskKey* signer = nullptr, const QDateTime& deskNow = {});

// What a backup holds that a restore leaves out, as the confirmation names it ("表 notes",
// "触发器 zero_totals", "表 tmz 的列 memo"); the file is only read.
QStringList leftOutOfBackup(const QString& path);

// Whether a desk is restoring the SQLite store at that place at this moment.
bool restoreInProgress(const StoreLocation& location);

} // namespace store
