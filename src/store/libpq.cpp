/*
 * Loads libpq at run time and resolves, into Functions, each libpq function the store calls. load
 * runs once, on the first call to functions, as a function-local static. Its outcome, either the
 * table or an error text, is kept for the whole process. A missing library or symbol therefore
 * throws StoreError on that first call and on every later one, without trying to load again.
 */
#include "store/libpq.h"

#include "store/dynamiclibrary.h"
#include "store/storeerror.h"

namespace store::pq {

namespace {

struct Loaded {
    Functions functions{};
    QString error;
};

Loaded load() {
    Loaded loaded;
    DynamicLibrary library(QStringLiteral("pq"), QStringLiteral("5"),
                           QStringLiteral("PostgreSQL 客户端库 libpq"));
    Functions& f = loaded.functions;
    library.resolve(f.cancel, "PQcancel");
    library.resolve(f.clear, "PQclear");
    library.resolve(f.errorMessage, "PQerrorMessage");
    library.resolve(f.exec, "PQexec");
    library.resolve(f.freeCancel, "PQfreeCancel");
    library.resolve(f.getCancel, "PQgetCancel");
    library.resolve(f.getResult, "PQgetResult");
    library.resolve(f.getIsNull, "PQgetisnull");
    library.resolve(f.getLength, "PQgetlength");
    library.resolve(f.getValue, "PQgetvalue");
    library.resolve(f.tupleCount, "PQntuples");
    library.resolve(f.putCopyData, "PQputCopyData");
    library.resolve(f.putCopyEnd, "PQputCopyEnd");
    library.resolve(f.resultErrorMessage, "PQresultErrorMessage");
    library.resolve(f.resultStatus, "PQresultStatus");
    loaded.error = library.error();
    return loaded;
}

} // namespace

const Functions& functions() {
    // C++ initialises this static exactly once, even under concurrent first calls. The error is
    // checked on every call, not only on the first, so each caller gets the throw.
    static const Loaded loaded = load();
    if (!loaded.error.isEmpty())
        throw StoreError(loaded.error);
    return loaded.functions;
}

} // namespace store::pq
