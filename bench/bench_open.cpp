// Measures what opening a receipt store costs now that stores carry a version:
//  1. opening an up-to-date store and closing it again, many times, beside the floor: Qt's
//     SQLite driver opening the same file and reading its version alone;
//  2. opening a store laid out before versions without indexes, voids or reprints (the oldest
//     stores clinics hold), of N outpatient and N inpatient receipts: the migration to the
//     latest version, beside the floor: SQLite creating the same indexes and tables directly;
//  3. restoring that store, as a backup, into a store of N receipts of each kind: the rows
//     copied table by table in one transaction, beside the floor: SQLite's own copy of the same
//     rows (an attached file, "insert … select" per table, in one transaction).
// Memory: the process's peak resident size after each part.
//
//   build/bench/bench_open [receipts-of-each-kind]
#include "idlereport.h"
#include "store/daysummary.h"
#include "store/receiptconnection.h"
#include "store/restore.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        sqlite3_free(error);
        std::exit(1);
    }
}

// A store as the oldest ones are: the three tables, `receipts` of each kind, no index.
void writeOldStore(const QString& path, int receipts) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    exec(db, "create table tmz(id integer primary key autoincrement,num text, name text, operdate "
             "text,zyf numeric, xyf numeric, tszxf numeric, hyzjf numeric, czzsf numeric,ssf "
             "numeric, qtf numeric, hj numeric)");
    exec(db, "create table tzy(id integer primary key autoincrement,num text, zyh text, name "
             "text, dw text, zyrq text, cyrq text, zyts integer,cwf numeric, xyf numeric, zcy "
             "numeric, zcaoy numeric, jcf numeric, zlf numeric,fsf numeric, ssf numeric, hyf "
             "numeric, sxf numeric, syf numeric, zhenlf numeric,hlf numeric, qtzl numeric, hj "
             "numeric, ysk numeric, yjk numeric, ytk numeric,zffs text, jsrq text, jsy text)");
    exec(db, "create table tnum(itype integer primary key, num integer)");
    const QByteArray count = QByteArray::number(receipts);
    exec(db, "with recursive n(i) as (select 1 union all select i+1 from n where i<" + count +
                 ") insert into tmz(num,name,operdate,zyf,hj) select printf('%010d',i),'张三',"
                 "date('2016-01-01', '+'||(i%3650)||' days'),(i%997)/100.0,(i%997)/100.0 from n");
    exec(db, "with recursive n(i) as (select 1 union all select i+1 from n where i<" + count +
                 ") insert into tzy(num,zyh,name,jsrq,cwf,hj,zffs,jsy) select printf('%010d',i),"
                 "'Z'||i,'李四',date('2016-01-01', '+'||(i%3650)||' days'),(i%991)/100.0,"
                 "(i%991)/100.0,'现金','王五' from n");
    exec(db, ("insert into tnum values(0," + count + "),(1," + count + ")").constData());
    sqlite3_close(db);
}

// What the migration lays out, written straight with SQLite: the floor of a migration.
double floorMigration(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    exec(db, "pragma journal_mode=wal");
    exec(db, "begin immediate");
    exec(db, "create index tmz_number on tmz(cast(num as integer))");
    exec(db, "create index tmz_operdate on tmz(operdate)");
    exec(db, "create index tzy_number on tzy(cast(num as integer))");
    exec(db, "create index tzy_jsrq on tzy(jsrq)");
    exec(db, "create table tvoid(id integer primary key autoincrement,itype integer not null, "
             "receipt integer not null, num text, reason text not null, voided text not null, "
             "unique(itype, receipt))");
    exec(db, "create table treprint(id integer primary key autoincrement,itype integer not "
             "null, receipt integer not null, num text, printed text not null)");
    exec(db, "pragma user_version=1");
    exec(db, "commit");
    sqlite3_close(db);
    return double(timer.nsecsElapsed()) / 1e6;
}

double programOpen(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    store::ReceiptConnection connection(store::StoreLocation::sqliteFile(path));
    if (!connection.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(connection.lastError()));
        std::exit(1);
    }
    connection.close();
    return double(timer.nsecsElapsed()) / 1e6;
}

double floorOpen(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "floor");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec("pragma user_version");
        query.next();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("floor");
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int receipts = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;

    // 1. An up-to-date store, opened again and again.
    const QString current = dir.filePath("current.db");
    programOpen(current);
    constexpr int opens = 200;
    double program = 0, floor = 0;
    for (int i = 0; i < opens; ++i) {
        program += programOpen(current);
        floor += floorOpen(current);
    }
    std::printf("open of an up-to-date store: %.3f ms, floor (Qt's driver, version read) "
                "%.3f ms, ratio %.2f; peak %.1f MB\n",
                program / opens, floor / opens, program / floor, peakRssMb());

    // 2. The oldest layout with `receipts` of each kind, migrated at its first open.
    const QString old = dir.filePath("old.db"), oldFloor = dir.filePath("old-floor.db");
    writeOldStore(old, receipts);
    QFile::copy(old, oldFloor);
    const double migration = programOpen(old);
    const double floorMs = floorMigration(oldFloor);
    std::printf("migration of an unversioned store of %d + %d receipts: %.0f ms, floor (SQLite "
                "laying out the same) %.0f ms, ratio %.2f; peak %.1f MB\n",
                receipts, receipts, migration, floorMs, migration / floorMs, peakRssMb());
    std::printf("then an open of it: %.3f ms\n", programOpen(old));

    // 3. That store restored as a backup over a copy of itself (as full as a clinic's).
    const QString target = dir.filePath("target.db"), floorTarget = dir.filePath("floor.db");
    QFile::copy(old, target);
    QFile::copy(old, floorTarget);
    double restoreMs = 0;
    {
        store::ReceiptConnection connection(store::StoreLocation::sqliteFile(target));
        connection.open();
        QElapsedTimer timer;
        timer.start();
        const store::RestoreOutcome outcome = store::restoreStore(connection, old);
        restoreMs = double(timer.nsecsElapsed()) / 1e6;
        if (!outcome.error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(outcome.error));
            return 1;
        }
    }
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(floorTarget).constData(), &db);
    exec(db, ("attach database '" + QFile::encodeName(old) + "' as backup").constData());
    exec(db, "begin immediate");
    // The copy without the day summaries' triggers, as the restore makes it (which then
    // makes the summaries anew: work the floor leaves out).
    for (const QString& statement : store::daySummarySuspend(store::Dialect::Sqlite))
        exec(db, statement.toUtf8().constData());
    for (const char* table : {"tmz", "tzy", "tnum", "tvoid", "treprint"}) {
        exec(db, (QByteArray("delete from main.") + table).constData());
        exec(db, (QByteArray("insert into main.") + table + " select * from backup." + table)
                     .constData());
    }
    exec(db, "commit");
    sqlite3_close(db);
    const double floorRestore = double(timer.nsecsElapsed()) / 1e6;
    std::printf("restore of %d + %d receipts over as many: %.0f ms, floor (SQLite copying the "
                "same rows) %.0f ms, ratio %.2f; peak %.1f MB\n",
                receipts, receipts, restoreMs, floorRestore, restoreMs / floorRestore, peakRssMb());
    return 0;
}
