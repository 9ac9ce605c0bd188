/*
 * Keeps each desk's signed hash chain in tledger and the desks with their public keys in tdesk.
 * registerDesk and openLedger put the desk's key on record and log "key" and "start" events.
 * appendEntry links a new entry to the desk's last one by sequence and hash, signs it, seals it
 * when a total is given, and inserts it. noteInLedger wraps appendEntry, stamping the entry with
 * ledgerMoment, which prefers the PostgreSQL server's clock. chainHeads, storedReceiptCode and
 * storedCheckCode read the stored chains back.
 */
#include "store/ledger.h"

#include "amounts/money.h"
#include "store/boundstatement.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/schema.h"
#include "store/storeerror.h"
#include "store/transaction.h"

#include <QDir>
#include <QSqlQuery>
#include <QSysInfo>

namespace store {

// A desk id already on record is accepted only with the same base64 public key; then nothing is
// written, and its host and created moment stay as first stored.
QString registerDesk(ReceiptConnection& connection, const DeskKey& key, const QString& host,
                     const QString& created) {
    if (!connection.open())
        return connection.lastError();
    try {
        QSqlQuery known = runBound(
            connection, QStringLiteral("select publickey from tdesk where deskid=?"), {key.id()});
        if (known.next()) {
            if (known.value(0).toString() != QString::fromLatin1(key.publicKey.toBase64()))
                return QStringLiteral("收费台 %1 在数据库中登记的公钥与本机密钥不符").arg(key.id());
            return {};
        }
        runBound(connection,
                 QStringLiteral("insert into tdesk(deskid,publickey,host,created) values(?,?,?,?)"),
                 {key.id(), QString::fromLatin1(key.publicKey.toBase64()), host, created});
        return {};
    } catch (const StoreError& failure) {
        return QString::fromUtf8(failure.what());
    }
}

QString openLedger(ReceiptConnection& connection, const DeskKey& key,
                   const LedgerOpening& opening) {
    if (!connection.open())
        return connection.lastError();
    try {
        Transaction transaction(connection);
        transaction.begin();
        // One moment serves as the desk's creation time, the retirement of the desk it replaces
        // and the events' timestamps.
        const QString moment = ledgerMoment(connection, opening.deskNow);
        // A refusal returns before commit(), as an exception does, so the transaction is never
        // committed.
        if (const QString refusal = registerDesk(connection, key, opening.host, moment);
            !refusal.isEmpty())
            return refusal;
        // Only a different desk is retired, and "retired is null" keeps an earlier retirement
        // moment unchanged.
        if (!opening.replaces.isEmpty() && opening.replaces != key.id()) {
            runBound(
                connection,
                QStringLiteral("update tdesk set retired=? where deskid=? and retired is null"),
                {moment, opening.replaces});
            // The replacement is recorded in the new desk's own chain, signed with its key.
            noteInLedger(connection, &key,
                         eventEntry(QStringLiteral("key"), {}, {}, {},
                                    {{QStringLiteral("host"), opening.host},
                                     {QStringLiteral("replaces"), opening.replaces}}),
                         opening.deskNow);
        }
        if (opening.starting)
            noteInLedger(connection, &key,
                         eventEntry(QStringLiteral("start"), {}, {}, {},
                                    {{QStringLiteral("host"), opening.host}}),
                         opening.deskNow);
        transaction.commit();
        return {};
    } catch (const StoreError& failure) {
        return QString::fromUtf8(failure.what());
    }
}

QString deskHost() {
    // The user comes from USER, then LOGNAME, then the home folder's name, giving text such as
    // "user@till-2".
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty())
        user = QDir::home().dirName();
    return user + QLatin1Char('@') + QSysInfo::machineHostName();
}

StoredEntry appendEntry(ReceiptConnection& connection, const DeskKey& key, LedgerEntry entry,
                        const QString& sealedTotal) {
    entry.desk = key.id();
    // On PostgreSQL the desk's row is locked, so two appenders for one desk cannot both read the
    // same head and give out the same sequence.
    if (connection.dialect() == Dialect::Postgres)
        runBound(connection, QStringLiteral("select id from tdesk where deskid=? for update"),
                 {entry.desk});
    QSqlQuery head = runBound(
        connection,
        QStringLiteral("select seq,hash from tledger where desk=? order by seq desc limit 1"),
        {entry.desk});
    // A desk's first entry gets sequence 1 and an empty previous hash; after a head with sequence
    // 41, the new entry gets 42 and that head's hash.
    entry.sequence = 1;
    entry.previousHash.clear();
    if (head.next()) {
        entry.sequence = head.value(0).toLongLong() + 1;
        entry.previousHash = QByteArray::fromHex(head.value(1).toString().toLatin1());
    }
    // Releases the head query before the insert on the same connection.
    head.finish();
    // The hash covers the entry with its sequence and previous hash; the signature is made over
    // that hash.
    StoredEntry stored{entry, entryHash(entry), {}, std::nullopt};
    stored.signature = signEntry(key, stored.hash);
    // A seal is made only when a total is given; it takes the kind as a number and links to the
    // previous hash.
    if (!sealedTotal.isEmpty())
        stored.code = sealReceipt(key, entry.kind.toInt(), entry.number, entry.moment, sealedTotal,
                                  entry.previousHash);
    // An empty previous hash is stored as 64 zero hex digits, 32 zero bytes, and a missing seal as
    // the empty text rather than NULL.
    runBound(
        connection,
        QStringLiteral("insert into tledger(desk,seq,what,kind,recordid,num,at,content,prev,"
                       "hash,signature,seal) values(?,?,?,?,?,?,?,?,?,?,?,?)"),
        {entry.desk, entry.sequence, entry.what, entry.kind, entry.recordId, entry.number,
         entry.moment, QString::fromUtf8(canonicalText(entry)),
         QString::fromLatin1(
             (entry.previousHash.isEmpty() ? QByteArray(32, '\0') : entry.previousHash).toHex()),
         QString::fromLatin1(stored.hash.toHex()), QString::fromLatin1(stored.signature.toBase64()),
         stored.code ? QVariant(stored.code->text()) : QVariant(QString())});
    return stored;
}

QString ledgerMoment(ReceiptConnection& connection, const QDateTime& deskNow) {
    // The server's local time is used when it answers; SQLite, or a query with no row, falls back
    // to the desk's clock in the same format.
    if (connection.dialect() == Dialect::Postgres) {
        QSqlQuery now =
            runBound(connection,
                     QStringLiteral("select to_char(localtimestamp,'YYYY-MM-DD HH24:MI:SS')"), {});
        if (now.next())
            return now.value(0).toString();
    }
    return deskNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

LedgerEntry eventEntry(const QString& what, const QString& kind, const QString& recordId,
                       const QString& number, QList<std::pair<QString, QString>> fields) {
    LedgerEntry entry;
    entry.what = what;
    entry.kind = kind;
    entry.recordId = recordId;
    entry.number = number;
    entry.fields = std::move(fields);
    return entry;
}

void noteInLedger(ReceiptConnection& connection, const DeskKey* key, LedgerEntry entry,
                  const QDateTime& deskNow) {
    // Without a desk key nothing is recorded at all.
    if (!key)
        return;
    if (entry.moment.isEmpty())
        entry.moment = ledgerMoment(connection, deskNow);
    appendEntry(connection, *key, std::move(entry));
}

QList<std::pair<QString, QString>>
settlementFields(const QStringList& row, const QList<std::pair<int, QStringList>>& kinds,
                 const QList<std::pair<QString, QStringList>>& payments) {
    QList<std::pair<QString, QString>> fields;
    // Flattens a settlement into name and value pairs: plain columns, then "kind<type>.<column>",
    // then "pay.<method>.<column>"; a column missing from a row gives the empty text.
    for (qsizetype c = 0; c < settlementColumns.size(); ++c)
        fields.append({settlementColumns[c], row.value(c)});
    for (const auto& [itype, values] : kinds)
        for (qsizetype c = 0; c < settlementKindColumns.size(); ++c)
            fields.append({QStringLiteral("kind%1.%2").arg(itype).arg(settlementKindColumns[c]),
                           values.value(c)});
    for (const auto& [method, values] : payments)
        for (qsizetype c = 0; c < settlementPayColumns.size(); ++c)
            fields.append({QStringLiteral("pay.%1.%2").arg(method, settlementPayColumns[c]),
                           values.value(c)});
    return fields;
}

QList<std::pair<QString, QString>> chainHeads(ReceiptConnection& connection) {
    QList<std::pair<QString, QString>> heads;
    // One row per desk, its highest sequence, given as "sequence:hash", for example "42:<hash>".
    QSqlQuery query = runBound(
        connection,
        QStringLiteral("select l.desk,l.seq,l.hash from tledger l where l.seq=(select max(seq) "
                       "from tledger m where m.desk=l.desk) order by l.desk"),
        {});
    while (query.next())
        heads.append({query.value(0).toString(),
                      query.value(1).toString() + QLatin1Char(':') + query.value(2).toString()});
    return heads;
}

namespace {

// Finds the latest receipt or refund entry for a kind and record id, by tledger id; the column
// name goes into the SQL text, and the callers below pass only fixed names.
QSqlQuery receiptEntry(ReceiptConnection& connection, int kind, qint64 id, const char* column) {
    return runBound(connection,
                    QStringLiteral("select %1 from tledger where what in ('receipt','refund') and "
                                   "kind=? and recordid=? order by id desc limit 1")
                        .arg(QLatin1String(column)),
                    {QString::number(kind), QString::number(id)});
}

} // namespace

std::optional<ReceiptCode> storedReceiptCode(ReceiptConnection& connection, int kind, qint64 id) {
    QSqlQuery query = receiptEntry(connection, kind, id, "seal");
    // nullopt when the record has no such entry; otherwise whatever parseReceiptCode makes of the
    // stored seal.
    return query.next() ? parseReceiptCode(query.value(0).toString()) : std::nullopt;
}

QString storedCheckCode(ReceiptConnection& connection, int kind, qint64 id) {
    QSqlQuery query = receiptEntry(connection, kind, id, "hash");
    // The empty text when the record has no entry in the ledger.
    return query.next() ? checkCode(QByteArray::fromHex(query.value(0).toString().toLatin1()))
                        : QString();
}

} // namespace store
