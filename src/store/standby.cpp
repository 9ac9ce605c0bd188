#include "store/standby.h"

#include "store/boundstatement.h"
#include "store/dialect.h"
#include "store/receiptconnection.h"
#include "store/storeerror.h"

#include <QSqlQuery>

namespace store {

std::optional<bool> standbyProtects(ReceiptConnection& connection) {
    if (connection.dialect() != Dialect::Postgres || !connection.open())
        return std::nullopt;
    try {
        QSqlQuery settings =
            runBound(connection,
                     QStringLiteral("select current_setting('synchronous_standby_names'),"
                                    "current_setting('synchronous_commit')"),
                     {});
        if (!settings.next())
            return std::nullopt;
        const QString names = settings.value(0).toString().trimmed();
        const QString commit = settings.value(1).toString();
        return !names.isEmpty() &&
               (commit == QLatin1String("on") || commit == QLatin1String("remote_write") ||
                commit == QLatin1String("remote_apply"));
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

QString standbyText(const std::optional<bool>& protects) {
    if (!protects)
        return {};
    return *protects ? QStringLiteral("双机热备：已启用")
                     : QStringLiteral("双机热备：未启用：服务器故障时可能丢失最近的收据");
}

} // namespace store
