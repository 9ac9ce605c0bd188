// Measures, on an SQLite store of N outpatient receipts (laid out by the program, filled in
// one statement) and, given a server's URL, on a server database of as many:
//
// 1. the search's totals line (the statement the search runs beside its rows, read through
//    StoreQuery as the search page reads it) beside the store's own sum() of the same filter,
//    with no filter and with a name filter;
// 2. the day's backup (SQLite): the time to write it and its size beside the store's.
//
//   build/bench/bench_daily [receipts] [server-url]
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "store/dailybackup.h"
#include "store/receiptconnection.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

const receipts::ReceiptKind& outpatients = receipts::outpatientKind();

// The best of five runs of `run`, in milliseconds.
template <typename Run> double best(Run run) {
    double fastest = 1e18;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer clock;
        clock.start();
        run();
        fastest = std::min(fastest, clock.nsecsElapsed() / 1e6);
    }
    return fastest;
}

void compareTotals(store::ReceiptConnection& connection, const char* where) {
    for (const QString& filter : {QString(), QStringLiteral(" and name like '%病人12%' ")}) {
        store::StoreQuery search("adomz", &connection);
        search.setFetchMode(store::StoreQuery::Fetch::InSteps);
        search.setText(receipts::searchStatementBase(outpatients) + filter + " order by id desc");
        const QString totalsStatement =
            receipts::totalsStatement(outpatients, filter, connection.dialect());
        const double withTotals = best([&] {
            search.setTotalsStatement(totalsStatement);
            search.open();
            search.close();
        });
        const double rowsOnly = best([&] {
            search.setTotalsStatement(QString());
            search.open();
            search.close();
        });
        const auto statement = [&connection](const QString& text) {
            return best([&] {
                QSqlQuery query(connection.database());
                query.exec(connection.sql(text));
                query.next();
            });
        };
        const double totals = statement(totalsStatement);
        const double floor = statement("select sum(hj) from tmz where 1=1 " + filter);
        std::printf("%s, %s: the search's first rows and count %.1f ms, with its totals %.1f "
                    "ms; the totals' statement %.1f ms beside the store's sum() %.1f ms, ratio "
                    "%.2f\n",
                    where, filter.isEmpty() ? "no filter" : "a name filter", rowsOnly, withTotals,
                    totals, floor, totals / floor);
    }
}

const char* fill =
    "insert into tmz(num,name,operdate,zyf,xyf,hj,token,sky,prtime,zffs) select "
    "printf('%%010d',i),'病人'||(i%%5000),date('2016-01-01','+'||(i/1000)||' days'),(i%%97)+0.5,"
    "(i%%13)*1.25,(i%%97)+0.5+(i%%13)*1.25,lower(hex(randomblob(16))),'0001',"
    "datetime('2016-01-01','+'||(i*60)||' seconds'),'现金' from n";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const qint64 receipts = argc > 1 ? std::atoll(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath("receipts.db");
    {
        store::ReceiptConnection connection(store::StoreLocation::sqliteFile(path));
        if (!connection.open())
            return 1;
        QSqlQuery query(connection.database());
        QElapsedTimer clock;
        clock.start();
        if (!query.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 "
                                       "from n where i<%1) ")
                            .arg(receipts) +
                        QString::asprintf(fill)) ||
            !query.exec(QStringLiteral("insert into tvoid(itype,receipt,num,reason,voided) "
                                       "select 0,id,num,'错','2016-01-02 10:00:00' from tmz "
                                       "where id%1000=7")))
            return 1;
        std::printf("SQLite store of %lld receipts (one in a thousand void) laid out in %.1f s\n",
                    receipts, clock.elapsed() / 1e3);
        compareTotals(connection, "SQLite");
    }
    QElapsedTimer clock;
    clock.start();
    const QString error =
        store::writeDailyBackup(store::StoreLocation::sqliteFile(path), QDate::currentDate());
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double storeMb = QFileInfo(path).size() / 1048576.0;
    const double backupMb =
        QFileInfo(
            QDir(dir.filePath("backups")).filePath(store::dailyBackupName(QDate::currentDate())))
            .size() /
        1048576.0;
    std::printf("day's backup: %.1f s; %.1f MB beside the store's %.1f MB, ratio %.3f\n",
                clock.elapsed() / 1e3, backupMb, storeMb, backupMb / storeMb);

    if (argc > 2) {
        store::ReceiptConnection server(store::StoreLocation::postgresServer(argv[2]));
        if (!server.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(server.lastError()));
            return 1;
        }
        QSqlQuery query(server.database());
        query.exec("delete from tvoid");
        query.exec("delete from tmz");
        if (!query.exec(QStringLiteral("insert into tmz(num,name,operdate,hj,token) select "
                                       "lpad(i::text,10,'0'),'病人'||(i%5000),'2016-01-01',"
                                       "(i%97)+0.5+(i%13)*1.25,md5(i::text) from "
                                       "generate_series(1,%1) i")
                            .arg(receipts)) ||
            !query.exec("insert into tvoid(itype,receipt,num,reason,voided) select 0,id,num,'错',"
                        "'2016-01-02 10:00:00' from tmz where id%1000=7") ||
            !query.exec("analyze"))
            return 1;
        compareTotals(server, "server");
    }
    return 0;
}
