/*
 * Records voids and reprints of stored receipts in tvoid and treprint, each in one transaction
 * together with its ledger entry, and reads back which receipts are void. Each public function
 * opens the connection first and turns a StoreError into an error text, an outcome or an empty
 * answer instead of letting it escape. voidReceipt locks the receipt's row, then checks it against
 * what the grid showed, against a settlement and against an earlier void before inserting
 * anything. When the answer to its commit is lost, the void's random token decides whether it took
 * effect. storedRow and sameReceipt let callers compare a shown receipt with its stored row.
 */
#include "store/receiptlog.h"

#include "amounts/money.h"
#include "store/boundstatement.h"
#include "store/committoken.h"
#include "store/ledger.h"
#include "store/receiptconnection.h"
#include "store/storeerror.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace store {

namespace {

// A receipt is void when tvoid holds at least one row for its kind and id; no result row also
// counts as not void.
bool voidIn(ReceiptConnection& db, int kind, qint64 id) {
    QSqlQuery query = runBound(
        db, QStringLiteral("select count(*) from tvoid where itype=? and receipt=?"), {kind, id});
    return query.next() && query.value(0).toLongLong() > 0;
}

// What a void's ledger entry signs, in this order (the verification compares tvoid with it).
QList<std::pair<QString, QString>> voidFields(const QString& reason, const QString& voided,
                                              const VoidBy& by) {
    // The pairs are signed in this order and the verification compares tvoid against them in it,
    // so reordering them breaks the check of every void entry.
    return {{QStringLiteral("reason"), reason},
            {QStringLiteral("voided"), voided},
            {QStringLiteral("sky"), by.cashier},
            {QStringLiteral("auth"), by.authorisedBy}};
}

} // namespace

QString recordedMoment(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QStringList> storedRow(ReceiptConnection& connection, const QString& table,
                                     const QStringList& columns, qint64 id, QString* error) {
    // Cleared first so a caller can tell a row that is gone (nullopt, empty error) from a store
    // failure (nullopt with a text).
    error->clear();
    if (!connection.open()) {
        *error = connection.lastError();
        return std::nullopt;
    }
    try {
        // Only the id is bound; the table and column names go into the statement's text as given.
        QSqlQuery query = runBound(connection,
                                   QStringLiteral("select %1 from %2 where id=?")
                                       .arg(columns.join(QLatin1Char(',')), table),
                                   {id});
        if (!query.next())
            return std::nullopt;
        QStringList texts;
        for (int c = 0; c < columns.size(); ++c)
            texts << (query.isNull(c) ? QString() : query.value(c).toString());
        return texts;
    } catch (const StoreError& failure) {
        *error = QString::fromUtf8(failure.what());
        return std::nullopt;
    }
}

bool sameReceipt(const ShownReceipt& shown, const QString& number, const QString& name,
                 const QString& total) {
    // When both totals parse, they are compared as amounts, so two texts of one amount written
    // differently still match; if either fails to parse, the texts must be equal exactly.
    const std::optional<amounts::Money> stored = amounts::TryParseAmount(total.toStdString());
    const std::optional<amounts::Money> seen = amounts::TryParseAmount(shown.total.toStdString());
    return number == shown.number && name == shown.name &&
           (stored && seen ? *stored == *seen : total == shown.total);
}

VoidOutcome voidReceipt(ReceiptConnection& connection, int kind, const QString& table, qint64 id,
                        const QString& reason, const QDateTime& when, const ShownReceipt* shown,
                        const VoidBy& by) {
    VoidOutcome outcome;
    if (!connection.open()) {
        outcome.error = connection.lastError();
        return outcome;
    }
    try {
        Transaction transaction(connection);
        transaction.begin();
        ReceiptConnection& db = connection;
        // The row is locked on a server, so a settlement covering it waits for this void.
        QSqlQuery row = runBound(
            db, QStringLiteral("select num,name,hj,jzh from %1 where id=? for update").arg(table),
            {id});
        if (!row.next()) {
            outcome.result = VoidOutcome::Missing;
            return outcome;
        }
        const QString number = row.value(0).toString();
        // Without `shown` the row is voided without this comparison.
        if (shown &&
            !sameReceipt(*shown, number, row.value(1).toString(), row.value(2).toString())) {
            outcome.result = VoidOutcome::Changed;
            return outcome;
        }
        // Tested after Changed, so a row that both changed and is settled reports Changed.
        const bool settled = !row.value(3).isNull() && !row.value(3).toString().isEmpty();
        // Releases the select's results before further statements run on the same connection.
        row.finish();
        if (settled) {
            outcome.result = VoidOutcome::Settled;
            return outcome;
        }
        // Checked inside the transaction after the row lock, so a second void of the same receipt
        // finds the first one's row instead of inserting another.
        if (voidIn(db, kind, id)) {
            outcome.result = VoidOutcome::AlreadyVoid;
            return outcome;
        }
        const QString token = newToken();
        runPrepared(
            db,
            QStringLiteral("insert into tvoid(itype,receipt,num,reason,voided,token,sky,auth) "
                           "values(?,?,?,?,?,?,?,?)"),
            {kind, id, number, reason, recordedMoment(when), token, by.cashier, by.authorisedBy});
        // The same recordedMoment text goes into tvoid and the ledger entry, so the two agree when
        // compared.
        noteInLedger(db, by.signer,
                     eventEntry(QStringLiteral("void"), QString::number(kind), QString::number(id),
                                number, voidFields(reason, recordedMoment(when), by)),
                     when);
        try {
            transaction.commit();
        } catch (const StoreError&) {
            // The commit's answer lost: the void's token says whether it took effect.
            const std::optional<bool> stored =
                tokenStored(connection, QStringLiteral("tvoid"), token);
            if (!stored || !*stored)
                throw;
        }
        outcome.result = VoidOutcome::Voided;
    } catch (const StoreError& failure) {
        outcome.result = VoidOutcome::Failed;
        outcome.error = QString::fromUtf8(failure.what());
    }
    return outcome;
}

// nullopt (store cannot say) is kept apart from false (not void).
std::optional<bool> isVoid(ReceiptConnection& connection, int kind, qint64 id) {
    if (!connection.open())
        return std::nullopt;
    try {
        return voidIn(connection, kind, id);
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

QSet<qint64> voidReceipts(ReceiptConnection& connection, int kind) {
    QSet<qint64> ids;
    if (!connection.open())
        return ids;
    try {
        QSqlQuery query =
            runBound(connection, QStringLiteral("select receipt from tvoid where itype=?"), {kind});
        while (query.next())
            ids.insert(query.value(0).toLongLong());
    } catch (const StoreError&) {
    }
    return ids;
}

QString recordReprint(ReceiptConnection& connection, int kind, qint64 id, const QString& number,
                      const QDateTime& when, const QString& cashier, const DeskKey* signer) {
    if (!connection.open())
        return connection.lastError();
    try {
        connection.finishPendingReads();
        Transaction transaction(connection);
        transaction.begin();
        runBound(
            connection,
            QStringLiteral("insert into treprint(itype,receipt,num,printed,sky) values(?,?,?,?,?)"),
            {kind, id, number, recordedMoment(when), cashier});
        noteInLedger(connection, signer,
                     eventEntry(QStringLiteral("reprint"), QString::number(kind),
                                QString::number(id), number,
                                {{QStringLiteral("printed"), recordedMoment(when)},
                                 {QStringLiteral("sky"), cashier}}),
                     when);
        // A lost commit answer is not looked up here as in voidReceipt; any StoreError returns the
        // store's text.
        transaction.commit();
        return {};
    } catch (const StoreError& failure) {
        return QString::fromUtf8(failure.what());
    }
}

} // namespace store
