/*
 * Runs a receipt desk over one store connection: numbering, saving receipts, cashier log-in state
 * and an optional signed ledger. The desk owns the connection and a scratch query that runs SQL
 * through it, and the numbering object calls back into runSql and that query. storeReceipt stamps
 * each row with the cashier and desk time, saves it, and signs it inside the save when a ledger
 * key is loaded. A save whose outcome is unknown is remembered and settled before the next save.
 * prepareLedger must load or make the key before any signing happens.
 */
#include "receipts/desk.h"

#include "receipts/templatefill.h"
#include "store/boundstatement.h"
#include "store/clinicname.h"
#include "store/clock.h"
#include "store/committoken.h"
#include "store/ledger.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/receiptlog.h"
#include "store/storequery.h"
#include "widgets/dialogs.h"

#include <QSettings>
#include <QSqlQuery>

namespace receipts {

printing::ReportComponent& Desk::report() {
    // The clinic name is set each time the report is fetched, so a change in the store shows on
    // the next print.
    m_report.setStandingText(clinicNameObject, store::clinicName(*m_connection));
    return m_report;
}

// The numbering's callbacks capture this desk: statements go through its scratch query, field
// reads come from it, and messages are shown as dialogs.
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
    // A save left unknown is settled first; once the store can answer, this save is refused with
    // the finding as its error, so the cashier learns what happened before printing again. While
    // the store still cannot answer, the save goes ahead.
    if (m_uncertain)
        if (const std::optional<SettledSave> settled = settleUncertainSave()) {
            store::SaveOutcome refused;
            refused.result = store::SaveOutcome::Refused;
            refused.error = settled->text;
            return refused;
        }
    row.cashier = cashierCode();
    row.deskNow = m_clock.now();
    // Cleared so that a save made without signing leaves no earlier seal behind.
    m_lastSeal = {};
    store::SaveRecorded recorded;
    // Signing is attached only while a ledger key is loaded; the callback receives the stored row
    // and its new id.
    if (m_key)
        recorded = [this](store::ReceiptConnection& connection, const store::ReceiptRow& stored,
                          qint64 id) { signReceipt(connection, stored, id); };
    const store::SaveOutcome outcome =
        store::saveReceipt(*m_connection, row, number, numberText, proposed, check, recorded);
    if (outcome.unknown)
        m_uncertain = UncertainSave{outcome.table, outcome.token, outcome.numberText};
    return outcome;
}

std::optional<Desk::SettledSave> Desk::settleUncertainSave() {
    if (!m_uncertain)
        return std::nullopt;
    // No value means the store still cannot answer, and the uncertain save is kept for the next
    // try; an empty number means no row holds the token, so nothing was saved.
    const std::optional<QString> number =
        store::numberOfToken(*m_connection, m_uncertain->table, m_uncertain->token, false);
    if (!number)
        return std::nullopt;
    SettledSave settled;
    settled.stored = !number->isEmpty();
    settled.text =
        settled.stored
            ? QStringLiteral("服务器恢复后查明：收据 %1 已经保存（没有打印，可在查询页补打）")
                  .arg(store::padReceiptNumber(*number))
            : QStringLiteral("服务器恢复后查明：收据 %1 没有保存，请重新打印")
                  .arg(store::padReceiptNumber(m_uncertain->numberText));
    m_uncertain.reset();
    return settled;
}

} // namespace receipts

namespace receipts {

bool Desk::logsCashiersIn() {
    // Once someone is on duty the desk keeps logging cashiers in; otherwise a failed account query
    // counts as no accounts.
    return m_onDuty || store::hasAccounts(*m_connection).value_or(false);
}

} // namespace receipts

namespace receipts {

QString Desk::prepareLedger(const QString& keyPath, bool starting) {
    QString error;
    bool made = false;
    m_key = store::loadOrMakeDeskKey(keyPath, &error, &made);
    if (!m_key)
        return error;
    // The desk id last used with this key file: a key made anew replaces it.
    QSettings settings;
    // The settings key comes from the first 16 hex digits of the path's SHA-256, so each key file
    // keeps its own remembered desk id.
    const QString remembered =
        QStringLiteral("ledger/") +
        QString::fromLatin1(store::sha256(keyPath.toUtf8()).toHex().left(16));
    // Only a newly made key names a desk id it replaces; a loaded key replaces nothing.
    const QString replaces = made ? settings.value(remembered).toString() : QString();
    error = store::openLedger(*m_connection, *m_key,
                              {store::deskHost(), m_clock.now(), replaces, starting});
    // The id is remembered only when the ledger opened; on failure the key is dropped, so no
    // receipt is signed with a key the ledger refused.
    if (error.isEmpty())
        settings.setValue(remembered, m_key->id());
    if (!error.isEmpty())
        m_key.reset();
    return error;
}

store::LedgerEntry receiptEntry(const store::ReceiptRow& row, qint64 id, const QString& printed) {
    store::LedgerEntry entry;
    entry.kind = QString::number(row.kind);
    entry.recordId = QString::number(id);
    entry.number = row.values.value(row.numberColumn).toString();
    // A row with a yid column is recorded as a refund. Every column except token and prtime is
    // copied in order, and prtime is appended last with the stored print time, which is empty when
    // it could not be read.
    entry.what = row.columns.contains(QStringLiteral("yid")) ? QStringLiteral("refund")
                                                             : QStringLiteral("receipt");
    for (qsizetype c = 0; c < row.columns.size(); ++c) {
        const QString& column = row.columns[c];
        if (column != QLatin1String("token") && column != QLatin1String("prtime"))
            entry.fields.append({column, row.values[c].toString()});
    }
    entry.moment = printed;
    entry.fields.append({QStringLiteral("prtime"), printed});
    return entry;
}

QString receiptTotal(const store::ReceiptRow& row) {
    // Falls back to "0" when the kind, its Total field or that column is missing from the row.
    if (const store::ReceiptKind* kind = store::kindOfCounter(row.kind))
        if (const store::ReceiptField* field = kind->byRole(store::FieldRole::Total))
            if (const qsizetype at = row.columns.indexOf(QLatin1String(field->column)); at >= 0)
                return row.values[at].toString();
    return QStringLiteral("0");
}

void Desk::signReceipt(store::ReceiptConnection& connection, const store::ReceiptRow& row,
                       qint64 id) {
    // The print time as stored: on a server the server's clock gave it.
    QSqlQuery printed = store::runBound(
        connection, QStringLiteral("select prtime from %1 where id=?").arg(row.table), {id});
    const QString moment = printed.next() ? printed.value(0).toString() : QString();
    // finish releases the query's result before the entry is appended on the same connection.
    printed.finish();
    // The printed QR code names the receipt's total; its entry keeps the sealed code.
    const store::StoredEntry stored =
        store::appendEntry(connection, *m_key, receiptEntry(row, id, moment), receiptTotal(row));
    // m_lastSeal keeps the sealed code's text (empty when there is none) and the check code of the
    // entry's hash.
    m_lastSeal = {stored.code ? stored.code->text() : QString(), store::checkCode(stored.hash)};
}

} // namespace receipts
