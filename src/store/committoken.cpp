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

std::optional<bool> tokenStored(ReceiptConnection& connection, const QString& table,
                                const QString& token) {
    if (connection.dialect() == Dialect::Postgres && !connection.reconnect())
        return std::nullopt;
    try {
        QSqlQuery query =
            runBound(connection, QStringLiteral("select count(*) from %1 where token=?").arg(table),
                     {token});
        return query.next() && query.value(0).toLongLong() > 0;
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

} // namespace store
