#include "store/sqlitehandle.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace store {

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (db.driverName() != QLatin1String("QSQLITE") || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

} // namespace store
