#pragma once

#include "printing/reportcomponent.h"
#include "store/numbering.h"
#include "store/receiptsave.h"
#include "store/runsql.h"
#include "store/storelocation.h"

#include <QString>
#include <memory>

namespace store {
class Clock;
class ReceiptConnection;
class StoreQuery;
} // namespace store

namespace receipts {

// One charging desk: the connection to the receipt store with its scratch query (qry_Tmp),
// receipt numbering, the report component that prints, and the clock. The window owns it and
// hands it to every page; a page that searches owns its own queries on the desk's connection.
class Desk {
public:
    explicit Desk(const store::StoreLocation& location, store::Clock& clock);
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    store::ReceiptConnection& connection() const { return *m_connection; }
    store::Clock& clock() const { return m_clock; }
    printing::ReportComponent& report() { return m_report; }

    // Runs one statement on the scratch query: rows affected by a command, rows fetched by a
    // query, store::StatementFailed on any failure, silently.
    store::StatementResult runSql(const QString& statement, bool execute);
    // The scratch query's last result.
    store::StoreQuery& scratch() const { return *m_scratch; }

    // The next receipt number of a kind as ten-digit text; "自动编号失败" and the empty text
    // when it cannot be read.
    QString nextNumber(int kind);

    // Stores one receipt with its counter in one transaction (store::saveReceipt).
    store::SaveOutcome storeReceipt(const store::ReceiptRow& row, qint64 number,
                                    const QString& numberText, bool proposed);

private:
    std::unique_ptr<store::ReceiptConnection> m_connection;
    std::unique_ptr<store::StoreQuery> m_scratch;
    store::Clock& m_clock;
    store::ReceiptNumbering m_numbering;
    printing::ReportComponent m_report;
};

} // namespace receipts
