#pragma once

#include "store/daysummary.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>

// Runs statements that write many receipts at once (a bench's store of millions) around the
// store's day-summary triggers, as the program's own bulk changes do: the summaries are made
// once from the rows afterwards, all in one transaction. False, with the store's text on
// stderr, when a statement fails.
inline bool bulkFill(QSqlDatabase db, store::Dialect dialect, const QStringList& statements) {
    QSqlQuery query(db);
    const QStringList all =
        QStringList{dialect == store::Dialect::Sqlite ? "begin immediate" : "begin"} +
        store::aroundDaySummaries(dialect, statements) + QStringList{"commit"};
    for (const QString& statement : all)
        if (!query.exec(statement)) {
            std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
            query.exec("rollback");
            return false;
        }
    return true;
}
