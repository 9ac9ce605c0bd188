/*
 * Makes commit tokens and looks them up: newToken joins two 64-bit random numbers, each padded
 * with zeros to 16 hex digits, and tokenStored turns numberOfToken's answer into whether a row was
 * found.
 */
#include "store/committoken.h"

#include "store/boundstatement.h"
#include "store/receiptconnection.h"
#include "store/storeerror.h"

#include <QRandomGenerator>
#include <QSqlQuery>

namespace store {

QString newToken() {
    QRandomGenerator* random = QRandomGenerator::system();
    return QStringLiteral("%1%2")
        .arg(random->generate64(), 16, 16, QLatin1Char('0'))
        .arg(random->generate64(), 16, 16, QLatin1Char('0'));
}

std::optional<QString> numberOfToken(ReceiptConnection& connection, const QString& table,
                                     const QString& token, bool anew) {
    // Only a PostgreSQL store with `anew` set reconnects, so the question travels on a fresh
    // connection; any other case calls open() on the connection as it is.
    const bool reached = anew && connection.dialect() == Dialect::Postgres ? connection.reconnect()
                                                                           : connection.open();
    if (!reached)
        return std::nullopt;
    try {
        QSqlQuery query = runBound(
            connection, QStringLiteral("select num from %1 where token=?").arg(table), {token});
        connection.noteSuccess();
        // No matching row gives the empty text, which tokenStored reads as not stored; a
        // StoreError gives nothing.
        return query.next() ? query.value(0).toString() : QStringLiteral("");
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

std::optional<bool> tokenStored(ReceiptConnection& connection, const QString& table,
                                const QString& token) {
    const std::optional<QString> number = numberOfToken(connection, table, token);
    if (!number)
        return std::nullopt;
    return !number->isEmpty();
}

} // namespace store
