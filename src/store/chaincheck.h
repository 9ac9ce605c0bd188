#pragma once

#include "store/ledgertext.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace store {

// A desk as the store (or a journal) registers it.
struct DeskRecord {
    QString id;
    QByteArray publicKey;
    QString host;
    QString created;
    QString retired;
};

// One ledger entry as stored: its columns, and its text, hash and signature.
struct ChainEntry {
    QString desk;
    qint64 sequence = 0;
    QString what;
    QString kind;
    QString recordId;
    QString number;
    QString moment;
    QByteArray content;
    QString previous;  // hex
    QString hash;      // hex
    QString signature; // base64
    QString seal;      // the QR code text of a receipt or refund; empty otherwise
};

// What a verification found: what it checked, what a reader should know (restores, clears,
// key changes, receipts from before the ledger) and every fault, each naming its record.
struct Verification {
    qint64 desks = 0;
    qint64 entries = 0;
    QHash<QString, qint64> byWhat; // entries per kind of record ("receipt", "void", …)
    qint64 receiptsChecked = 0;    // stored receipts and refunds compared with their entries
    qint64 unsignedBefore = 0;     // records from before the ledger, without an entry
    QStringList notes;
    QStringList faults;

    bool clean() const { return faults.isEmpty(); }
    // What was checked and what was found, line by line, as --verify prints it.
    QStringList report() const;
};

// Checks desks' chains entry by entry, fed in the order of desk and sequence: each entry's text
// against its columns, its hash and signature with the desk's registered key (and the desk's id
// against that key), the link to the entry before, sequences without gaps, times that never go
// backwards, the seal of a receipt's QR code. A chain may be fed from a later entry on: an
// incremental check gives the last entry it checked before as the base the next links to. What each
// entry's own bytes say is checked in batches on every core; finish() gives the faults, in the
// order of the entries, to the Verification.
class ChainCheck {
public:
    explicit ChainCheck(Verification& out) : m_out(out) {}

    void desk(const DeskRecord& desk);
    // Takes the next entry; `base` says it was already checked and only gives the link.
    void entry(const ChainEntry& entry, bool base = false);
    // Checks what is pending and hands every fault found to the Verification.
    void finish();

private:
    // What an entry's check says, in the order of the entries and, within one, of the checks.
    enum Slot { Sequence, Text, Hash, Signature, Link, Time, Seal };
    void fault(const ChainEntry& entry, Slot slot, const QString& what);
    // An entry whose own bytes are checked later, on any core.
    struct Job {
        ChainEntry entry;
        QByteArray publicKey;
        QByteArray previous; // the hash it must link to
        qint64 order;
    };
    static std::vector<std::pair<qint64, QString>> checkAlone(const Job& job);
    void checkJobs();
    void noteEvent(const ChainEntry& entry);

    Verification& m_out;
    qint64 m_index = 0;
    std::vector<std::pair<qint64, QString>> m_faults;
    std::vector<Job> m_jobs;
    QHash<QString, QByteArray> m_keys;
    QString m_desk;
    qint64 m_expected = 1;
    QByteArray m_previous;
    QString m_moment;
};

// How a fault names the record an entry concerns: "收据 0000000042", "退费收据 0000000043",
// "收据 0000000042 的作废", "结账 JZ20261213001".
QString recordName(const QString& what, const QString& number);

} // namespace store
