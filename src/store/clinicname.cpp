/*
 * Reads and saves the clinic's name as the "clinic.name" row of tsetting. Any read failure gives
 * the empty text, and a refused save returns the reason in Chinese.
 */
#include "store/clinicname.h"

#include "store/boundstatement.h"
#include "store/literals.h"
#include "store/receiptconnection.h"
#include "store/storeerror.h"

#include <QSqlQuery>

namespace store {

namespace {

const QString nameKey = QStringLiteral("clinic.name");

} // namespace

QString clinicName(ReceiptConnection& connection) {
    // A closed connection or a failed statement reads the same as no name saved.
    if (!connection.open())
        return {};
    try {
        QSqlQuery query = runBound(
            connection, QStringLiteral("select value from tsetting where name=?"), {nameKey});
        return query.next() ? query.value(0).toString() : QString();
    } catch (const StoreError&) {
        return {};
    }
}

QString saveClinicName(ReceiptConnection& connection, const QString& name) {
    // An empty name is kept as the empty text (a null one would be stored as null).
    QString kept = name.trimmed();
    if (kept.isNull())
        kept = QStringLiteral("");
    // The limit counts UTF-16 code units, as QString::size does.
    if (kept.size() > clinicNameLimit)
        return QStringLiteral("医院名称最长 %1 个字").arg(clinicNameLimit);
    // Line breaks are refused along with whatever isStorableText rejects.
    if (!isStorableText(kept) || kept.contains(QLatin1Char('\n')) ||
        kept.contains(QLatin1Char('\r')))
        return QStringLiteral("医院名称含有无法保存的字符");
    if (!connection.open())
        return QStringLiteral("医院名称没有保存：%1").arg(connection.lastError());
    try {
        // The upsert keeps one row per name, so a second save overwrites the value; an empty
        // return means the name was saved.
        runBound(connection,
                 QStringLiteral("insert into tsetting(name,value) values(?,?) on conflict(name) do "
                                "update set value=excluded.value"),
                 {nameKey, kept});
        return {};
    } catch (const StoreError& failure) {
        return QStringLiteral("医院名称没有保存：%1").arg(QString::fromUtf8(failure.what()));
    }
}

} // namespace store
