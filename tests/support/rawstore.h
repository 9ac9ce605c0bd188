#pragma once

#include "store/daysummary.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// Direct access to a store file beside the program's own connection, to seed it and to look
// at what the program wrote.
inline QVariant rawScalar(const QString& path, const QString& sql) {
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        if (query.exec(sql) && query.next())
            value = query.value(0);
        else if (!query.isSelect())
            value = query.lastError().isValid() ? QVariant() : QVariant(query.numRowsAffected());
    }
    QSqlDatabase::removeDatabase("raw");
    return value;
}

inline bool rawExec(const QString& path, const QString& sql) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        ok = query.exec(sql);
    }
    QSqlDatabase::removeDatabase("raw");
    return ok;
}

// A statement that writes many receipts at once (a store of a million made in a second),
// around the store's day-summary triggers as the program's own bulk changes go: the summaries
// are made once from the rows afterwards, all in one transaction.
inline bool rawBulkExec(const QString& path, const QString& sql) {
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        const QStringList statements = QStringList{"begin immediate"} +
                                       store::aroundDaySummaries(store::Dialect::Sqlite, {sql}) +
                                       QStringList{"commit"};
        for (const QString& statement : statements)
            if (ok && !query.exec(statement))
                ok = false;
        if (!ok)
            query.exec("rollback");
    }
    QSqlDatabase::removeDatabase("raw");
    return ok;
}

// Every row of a query, each as its list of values.
inline QList<QVariantList> rawRows(const QString& path, const QString& sql) {
    QList<QVariantList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "raw");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec(sql);
        while (query.next()) {
            QVariantList row;
            for (int c = 0; c < query.record().count(); ++c)
                row << query.value(c);
            rows << row;
        }
    }
    QSqlDatabase::removeDatabase("raw");
    return rows;
}
