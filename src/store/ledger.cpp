#include "store/ledger.h"

#include "amounts/money.h"
#include "store/boundstatement.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/schema.h"
#include "store/storeerror.h"

#include <QSqlQuery>

namespace store {

namespace {

QString unescaped(const QByteArray& value) {
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += value[i];
        }
    }
    return QString::fromUtf8(out);
}

// The record's fields as an entry's text holds them: the lines after "at=" up to "prev=".
QList<std::pair<QString, QString>> fieldsOf(const QByteArray& content) {
    QList<std::pair<QString, QString>> fields;
    const QList<QByteArray> lines = content.split('\n');
    bool inFields = false;
    for (const QByteArray& line : lines) {
        if (line.startsWith("prev="))
            break;
        if (inFields) {
            const qsizetype equals = line.indexOf('=');
            fields.append({unescaped(line.left(equals)), unescaped(line.mid(equals + 1))});
        }
        if (line.startsWith("at="))
            inFields = true;
    }
    return fields;
}

bool sameValue(const ReceiptKind& kind, const QString& column, const QString& signedValue,
               const QVariant& stored) {
    const QString text = stored.isNull() ? QString() : stored.toString();
    const ReceiptField* field = kind.byColumn(column);
    if (field && field->isAmount()) {
        const std::optional<amounts::Money> a = amounts::TryParseAmount(signedValue.toStdString());
        const std::optional<amounts::Money> b = amounts::TryParseAmount(text.toStdString());
        return a && b && *a == *b;
    }
    return signedValue == text;
}

// The receipt as stored against what its entry signed.
QString receiptFault(ReceiptConnection& connection, const QString& kindText,
                     const QString& recordId, const QString& number, const QByteArray& content) {
    const ReceiptKind* kind = kindOfCounter(kindText.toInt());
    if (!kind)
        return QStringLiteral("收据 %1：种类 %2 不明").arg(number, kindText);
    const QList<std::pair<QString, QString>> fields = fieldsOf(content);
    QStringList columns;
    for (const auto& [column, value] : fields) {
        if (!tableColumns(QLatin1String(kind->table)).contains(column))
            return QStringLiteral("收据 %1：签名记录中有不明的列 %2").arg(number, column);
        columns << column;
    }
    QSqlQuery row = runBound(connection,
                             QStringLiteral("select %1 from %2 where id=?")
                                 .arg(columns.join(QLatin1Char(',')), QLatin1String(kind->table)),
                             {recordId.toLongLong()});
    if (!row.next())
        return QStringLiteral("收据 %1：已不在数据库中").arg(number);
    for (int c = 0; c < fields.size(); ++c)
        if (!sameValue(*kind, fields[c].first, fields[c].second, row.value(c)))
            return QStringLiteral("收据 %1：内容与签名记录不符（%2）").arg(number, fields[c].first);
    return {};
}

} // namespace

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

StoredEntry appendEntry(ReceiptConnection& connection, const DeskKey& key, LedgerEntry entry) {
    entry.desk = key.id();
    if (connection.dialect() == Dialect::Postgres)
        runBound(connection, QStringLiteral("select id from tdesk where deskid=? for update"),
                 {entry.desk});
    QSqlQuery head = runBound(
        connection,
        QStringLiteral("select seq,hash from tledger where desk=? order by seq desc limit 1"),
        {entry.desk});
    entry.sequence = 1;
    entry.previousHash.clear();
    if (head.next()) {
        entry.sequence = head.value(0).toLongLong() + 1;
        entry.previousHash = QByteArray::fromHex(head.value(1).toString().toLatin1());
    }
    head.finish();
    StoredEntry stored{entry, entryHash(entry), {}};
    stored.signature = signEntry(key, stored.hash);
    runBound(
        connection,
        QStringLiteral("insert into tledger(desk,seq,what,kind,recordid,num,at,content,prev,"
                       "hash,signature) values(?,?,?,?,?,?,?,?,?,?,?)"),
        {entry.desk, entry.sequence, entry.what, entry.kind, entry.recordId, entry.number,
         entry.moment, QString::fromUtf8(canonicalText(entry)),
         QString::fromLatin1(
             (entry.previousHash.isEmpty() ? QByteArray(32, '\0') : entry.previousHash).toHex()),
         QString::fromLatin1(stored.hash.toHex()),
         QString::fromLatin1(stored.signature.toBase64())});
    return stored;
}

QStringList chainFaults(ReceiptConnection& connection, const QString& deskId) {
    QStringList faults;
    QSqlQuery desk = runBound(
        connection, QStringLiteral("select publickey from tdesk where deskid=?"), {deskId});
    if (!desk.next())
        return {QStringLiteral("账本 %1：收费台没有登记公钥").arg(deskId)};
    const QByteArray publicKey = QByteArray::fromBase64(desk.value(0).toString().toLatin1());
    desk.finish();
    QSqlQuery entries = runBound(
        connection,
        QStringLiteral("select seq,what,kind,recordid,num,content,prev,hash,signature from "
                       "tledger where desk=? order by seq"),
        {deskId});
    qint64 expected = 1;
    QByteArray previous(32, '\0');
    QList<std::pair<QString, QStringList>> receipts; // checked after the walk
    while (entries.next()) {
        const qint64 sequence = entries.value(0).toLongLong();
        const QString where = QStringLiteral("账本 %1 第 %2 条").arg(deskId).arg(sequence);
        if (sequence != expected)
            faults << QStringLiteral("%1：前面缺少第 %2 条").arg(where).arg(expected);
        const QByteArray content = entries.value(5).toString().toUtf8();
        const QByteArray hash = QByteArray::fromHex(entries.value(7).toString().toLatin1());
        if (sha256(content) != hash)
            faults << QStringLiteral("%1：内容与哈希不符").arg(where);
        if (!signatureValid(publicKey, hash,
                            QByteArray::fromBase64(entries.value(8).toString().toLatin1())))
            faults << QStringLiteral("%1：签名无效").arg(where);
        if (QByteArray::fromHex(entries.value(6).toString().toLatin1()) != previous ||
            !content.endsWith("prev=" + previous.toHex() + '\n'))
            faults << QStringLiteral("%1：与前一条的链接断开").arg(where);
        const QString what = entries.value(1).toString();
        if (what == QLatin1String("receipt") || what == QLatin1String("refund"))
            receipts.append({QString::fromUtf8(content),
                             {entries.value(2).toString(), entries.value(3).toString(),
                              entries.value(4).toString()}});
        previous = hash;
        expected = sequence + 1;
    }
    entries.finish();
    for (const auto& [content, record] : receipts)
        if (const QString fault =
                receiptFault(connection, record[0], record[1], record[2], content.toUtf8());
            !fault.isEmpty())
            faults << fault;
    return faults;
}

} // namespace store
