#pragma once

#include "printing/reportcomponent.h"
#include "receipts/receiptprint.h"
#include "store/accounts.h"
#include "store/deskkey.h"
#include "store/ledgertext.h"
#include "store/numbering.h"
#include "store/receiptsave.h"
#include "store/runsql.h"
#include "store/storelocation.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace store {
class Clock;
class ReceiptConnection;
class StoreQuery;
} // namespace store

namespace receipts {

// What a receipt's (or refund's) ledger entry signs: every column the row stores but its token,
// then its print time as stored; and the total its QR code names.
store::LedgerEntry receiptEntry(const store::ReceiptRow& row, qint64 id, const QString& printed);
QString receiptTotal(const store::ReceiptRow& row);

// One charging desk: the connection to the receipt store with its scratch query (qry_Tmp),
// receipt numbering, the report component that prints, the clock and the cashier on duty. The
// window owns it and hands it to every page; a page that searches owns its own queries on the
// desk's connection.
class Desk {
public:
    explicit Desk(const store::StoreLocation& location, store::Clock& clock);
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    store::ReceiptConnection& connection() const { return *m_connection; }
    store::Clock& clock() const { return m_clock; }
    // The component every print goes through, carrying the clinic's name as the store keeps
    // it now (every desk prints the same one).
    printing::ReportComponent& report();

    // Runs one statement on the scratch query: rows affected by a command, rows fetched by a
    // query, store::StatementFailed on any failure, silently.
    store::StatementResult runSql(const QString& statement, bool execute);
    // The scratch query's last result.
    store::StoreQuery& scratch() const { return *m_scratch; }

    // The next receipt number of a kind as ten-digit text; "自动编号失败" and the empty text
    // when it cannot be read.
    QString nextNumber(int kind);

    // Stores one receipt with its counter in one transaction (store::saveReceipt), stamped
    // with the cashier on duty and the moment.
    store::SaveOutcome storeReceipt(store::ReceiptRow row, qint64 number, const QString& numberText,
                                    bool proposed, const store::SaveCheck& check = {});

    // A save whose commit was sent and whose answer was lost with the server (SaveOutcome::
    // unknown) is remembered, and looked up by its token once the server answers again, on
    // whichever server then takes writes (after a failover, the promoted standby). The text
    // telling the cashier what became of it, and whether it was stored; nothing while no save
    // is uncertain or the server still does not answer. A save is not made while the one
    // before it is uncertain and can be settled: storeReceipt then refuses with this text, so
    // a second press of 打印 never stores a receipt twice.
    struct SettledSave {
        QString text;
        bool stored = false;
    };
    std::optional<SettledSave> settleUncertainSave();
    bool hasUncertainSave() const { return m_uncertain.has_value(); }

    // The cashier on duty: nobody on a desk whose store keeps no accounts.
    const std::optional<store::Account>& onDuty() const { return m_onDuty; }
    void setOnDuty(std::optional<store::Account> account) { m_onDuty = std::move(account); }
    // The 工号 and the name of the cashier on duty; empty when nobody is.
    QString cashierCode() const { return m_onDuty ? m_onDuty->code : QString(); }
    QString cashierName() const { return m_onDuty ? m_onDuty->name : QString(); }
    // Whether the desk logs cashiers in: somebody is on duty, or the store now holds accounts
    // (another desk may have added the first); a store that cannot say counts as none.
    bool logsCashiersIn();

    // The desk's key, read (or made at the first start) from `keyPath` and registered in the
    // store; from then on every receipt it stores appends a signed entry to its ledger chain
    // in the receipt's own transaction. The reason in Chinese when it cannot; receipts are
    // then stored unsigned.
    // At a start the ledger notes it ("start"); after a restore it is only registered again.
    QString prepareLedger(const QString& keyPath, bool starting = true);
    const std::optional<store::DeskKey>& deskKey() const { return m_key; }
    // The key the desk's records are signed with; null on a desk without a ledger.
    const store::DeskKey* signer() const { return m_key ? &*m_key : nullptr; }
    // The seal of the receipt this desk stored last (its QR code and check code); empty when
    // it was stored unsigned.
    const ReceiptSeal& lastSeal() const { return m_lastSeal; }

    // The log-in's failures in a row, and the moment before which no try is taken.
    struct LoginGate {
        int failures = 0;
        QDateTime nextTry;
    };
    LoginGate& loginGate() { return m_loginGate; }

private:
    // Appends the ledger entry of a receipt just stored, inside its transaction.
    void signReceipt(store::ReceiptConnection& connection, const store::ReceiptRow& row, qint64 id);

    std::unique_ptr<store::ReceiptConnection> m_connection;
    std::unique_ptr<store::StoreQuery> m_scratch;
    store::Clock& m_clock;
    store::ReceiptNumbering m_numbering;
    printing::ReportComponent m_report;
    std::optional<store::Account> m_onDuty;
    std::optional<store::DeskKey> m_key;
    LoginGate m_loginGate;
    ReceiptSeal m_lastSeal;
    struct UncertainSave {
        QString table;
        QString token;
        QString numberText;
    };
    std::optional<UncertainSave> m_uncertain;
};

} // namespace receipts
