#include "receipts/desk.h"

#include "store/clock.h"
#include "store/receiptconnection.h"
#include "store/storequery.h"
#include "widgets/dialogs.h"

namespace receipts {

Desk::Desk(const store::StoreLocation& location, store::Clock& clock)
    : m_connection(std::make_unique<store::ReceiptConnection>(location)),
      m_scratch(std::make_unique<store::StoreQuery>(QStringLiteral("qry_Tmp"), m_connection.get())),
      m_clock(clock),
      m_numbering(
          [this](const QString& statement, bool execute) { return runSql(statement, execute); },
          [this](const QString& column) { return m_scratch->fieldText(column); },
          [](const QString& text) { widgets::showMessage(text); }) {}

// The scratch query goes before the connection it reads through.
Desk::~Desk() = default;

store::StatementResult Desk::runSql(const QString& statement, bool execute) {
    return store::runSql(*m_scratch, *m_connection, statement, execute);
}

QString Desk::nextNumber(int kind) {
    return m_numbering.next(kind);
}

store::SaveOutcome Desk::storeReceipt(store::ReceiptRow row, qint64 number,
                                      const QString& numberText, bool proposed,
                                      const store::SaveCheck& check) {
    row.cashier = cashierCode();
    row.deskNow = m_clock.now();
    return store::saveReceipt(*m_connection, row, number, numberText, proposed, check);
}

} // namespace receipts

namespace receipts {

bool Desk::logsCashiersIn() {
    return m_onDuty || store::hasAccounts(*m_connection).value_or(false);
}

} // namespace receipts
