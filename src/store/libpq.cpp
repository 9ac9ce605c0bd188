#include "store/libpq.h"

#include "store/storeerror.h"

#include <QLibrary>
#include <mutex>

namespace store::pq {

namespace {

struct Loaded {
    Functions functions{};
    QString error;
};

Loaded load() {
    Loaded loaded;
    QLibrary library(QStringLiteral("pq"), 5);
    if (!library.load()) {
        loaded.error =
            QStringLiteral("无法加载 PostgreSQL 客户端库 libpq：%1").arg(library.errorString());
        return loaded;
    }
    bool complete = true;
    auto resolve = [&](auto& target, const char* name) {
        target = reinterpret_cast<std::remove_reference_t<decltype(target)>>(library.resolve(name));
        if (!target) {
            complete = false;
            loaded.error =
                QStringLiteral("PostgreSQL 客户端库 libpq 缺少 %1").arg(QLatin1String(name));
        }
    };
    Functions& f = loaded.functions;
    resolve(f.clear, "PQclear");
    resolve(f.errorMessage, "PQerrorMessage");
    resolve(f.exec, "PQexec");
    resolve(f.getResult, "PQgetResult");
    resolve(f.getIsNull, "PQgetisnull");
    resolve(f.getLength, "PQgetlength");
    resolve(f.getValue, "PQgetvalue");
    resolve(f.tupleCount, "PQntuples");
    resolve(f.putCopyData, "PQputCopyData");
    resolve(f.putCopyEnd, "PQputCopyEnd");
    resolve(f.resultErrorMessage, "PQresultErrorMessage");
    resolve(f.resultStatus, "PQresultStatus");
    // The library stays loaded for the life of the program (QLibrary does not unload on
    // destruction).
    if (complete)
        loaded.error.clear();
    return loaded;
}

} // namespace

const Functions& functions() {
    static const Loaded loaded = load();
    if (!loaded.error.isEmpty())
        throw StoreError(loaded.error);
    return loaded.functions;
}

} // namespace store::pq
