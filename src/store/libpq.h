#pragma once

#include <libpq-fe.h>

namespace store::pq {

// The few libpq functions the server's search and the import call. libpq is loaded the first
// time one is needed (the server's Qt driver has loaded it by then), so that a desk on the
// embedded store never loads it nor the libraries it brings (TLS, Kerberos, LDAP): they would
// cost every start time and memory.
struct Functions {
    decltype(&PQcancel) cancel;
    decltype(&PQclear) clear;
    decltype(&PQerrorMessage) errorMessage;
    decltype(&PQexec) exec;
    decltype(&PQfreeCancel) freeCancel;
    decltype(&PQgetCancel) getCancel;
    decltype(&PQgetResult) getResult;
    decltype(&PQgetisnull) getIsNull;
    decltype(&PQgetlength) getLength;
    decltype(&PQgetvalue) getValue;
    decltype(&PQntuples) tupleCount;
    decltype(&PQputCopyData) putCopyData;
    decltype(&PQputCopyEnd) putCopyEnd;
    decltype(&PQresultErrorMessage) resultErrorMessage;
    decltype(&PQresultStatus) resultStatus;
};

// Loads libpq at the first call; throws StoreError when it or one of the functions is missing.
const Functions& functions();

} // namespace store::pq
