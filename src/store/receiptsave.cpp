#include "store/receiptsave.h"

#include "store/boundstatement.h"
#include "store/committoken.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/receiptlog.h"
#include "store/restore.h"
#include "store/storeerror.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace store {

namespace {

qint64 scalar(ReceiptConnection& db, const QString& statement, const QVariantList& values) {
    QSqlQuery query = runBound(db, statement, values);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// The whole transaction; throws StoreError on any failure, leaving the rollback to the caller.
SaveOutcome store(ReceiptConnection& db, ReceiptRow& row, qint64 number, const QString& numberText,
                  bool proposed, const SaveCheck& check, const SaveRecorded& recorded,
                  const QString& token) {
    SaveOutcome outcome;
    outcome.number = number;
    outcome.numberText = numberText;
    outcome.table = row.table;
    outcome.token = token;
    const QString table = row.table;
    // On a server the kind's counter row is locked until the commit, so the desks saving this
    // kind take turns; SQLite's "begin immediate" has already locked the whole store.
    runBound(db, QStringLiteral("select num from tnum where itype=? for update"), {row.kind});
    if (check) {
        if (const QString refusal = check(db); !refusal.isEmpty()) {
            outcome.result = SaveOutcome::Refused;
            outcome.error = refusal;
            return outcome;
        }
    }
    const bool taken =
        scalar(db,
               QStringLiteral("select count(*) from %1 where cast(num as integer)=?").arg(table),
               {number}) > 0;
    if (taken) {
        if (!proposed) {
            outcome.result = SaveOutcome::NumberTaken;
            return outcome;
        }
        const qint64 counter = scalar(
            db, QStringLiteral("select coalesce(num,0) from tnum where itype=?"), {row.kind});
        const qint64 stored = scalar(
            db, QStringLiteral("select coalesce(max(cast(num as integer)),0) from %1").arg(table),
            {});
        outcome.number = std::max(counter, stored) + 1;
        outcome.numberText = padReceiptNumber(QString::number(outcome.number));
        outcome.renumbered = true;
    }
    row.values[row.numberColumn] = outcome.numberText;
    runPrepared(db, insertStatement(row), row.values);
    runBound(db,
             QStringLiteral("update tnum set num=case when coalesce(num,0)>? then coalesce(num,0) "
                            "else ? end where itype=?"),
             {outcome.number, outcome.number, row.kind});
    if (recorded)
        recorded(db, row,
                 scalar(db, QStringLiteral("select id from %1 where token=?").arg(table), {token}));
    outcome.result = SaveOutcome::Stored;
    return outcome;
}

} // namespace

QString insertStatement(const ReceiptRow& row) {
    const ReceiptKind* kind = kindOfCounter(row.kind);
    QStringList marks;
    for (const QString& column : row.columns) {
        const ReceiptField* field = kind ? kind->byColumn(column) : nullptr;
        // An amount is bound as its exact decimal text and stored as the number it denotes,
        // also in a column of no declared type (a store made by another tool).
        marks << (field && field->isAmount() ? QStringLiteral("cast(? as numeric)")
                                             : QStringLiteral("?"));
    }
    QStringList columns = row.columns;
    for (const auto& [column, expression] : row.computed) {
        columns << column;
        marks << expression;
    }
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(row.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

SaveOutcome saveReceipt(ReceiptConnection& connection, ReceiptRow row, qint64 number,
                        const QString& numberText, bool proposed, const SaveCheck& check,
                        const SaveRecorded& recorded) {
    SaveOutcome failed;
    const QString token = newToken();
    failed.table = row.table;
    failed.token = token;
    row.columns << QStringLiteral("token") << QStringLiteral("sky");
    row.values << token << row.cashier;
    if (connection.dialect() == Dialect::Postgres) {
        row.computed.append({QStringLiteral("prtime"),
                             QStringLiteral("to_char(localtimestamp,'YYYY-MM-DD HH24:MI:SS')")});
    } else if (row.deskNow.isValid()) {
        row.columns << QStringLiteral("prtime");
        row.values << recordedMoment(row.deskNow);
    }
    // A server that dropped the connection since the last statement is reached anew once:
    // nothing of this receipt was committed before its commit was sent.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!connection.open()) {
            failed.error = connection.lastError();
            failed.unreachable = connection.lost();
            return failed;
        }
        Transaction transaction(connection);
        SaveOutcome outcome;
        try {
            transaction.begin();
            outcome = store(connection, row, number, numberText, proposed, check, recorded, token);
            if (outcome.result != SaveOutcome::Stored)
                return outcome;
        } catch (const StoreError& error) {
            failed.error = QString::fromUtf8(error.what());
            failed.restoring = restoreInProgress(connection.location());
            if (attempt == 0 &&
                connection.checkReachable() == ReceiptConnection::Reach::Reconnected)
                continue;
            failed.unreachable = connection.lost();
            return failed;
        }
        try {
            transaction.commit();
            connection.noteSuccess();
            return outcome;
        } catch (const StoreError& error) {
            // The commit was sent; whether it took effect is asked, never guessed: the
            // receipt's token is looked up on a new connection.
            const std::optional<bool> stored = tokenStored(connection, row.table, token);
            if (stored && *stored) {
                connection.noteSuccess();
                return outcome;
            }
            failed.error = QString::fromUtf8(error.what());
            failed.number = outcome.number;
            failed.numberText = outcome.numberText;
            failed.unknown = !stored;
            failed.unreachable = !stored;
            return failed;
        }
    }
    return failed;
}

} // namespace store
