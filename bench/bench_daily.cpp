// Measures, on an SQLite store of N outpatient receipts (laid out by the program, filled in
// one statement) and, given a server's URL, on a server database of as many:
//
// 1. the search's totals line (the statement the search runs beside its rows, read through
//    StoreQuery as the search page reads it) beside the store's own sum() of the same filter,
//    with no filter and with a name filter;
// 2. the day's backup (SQLite): the time to write it and its size beside the store's;
// 3. the day report over one day and over every day, read from the day summaries, beside one
//    full scan of the receipts summing every amount column in exact cents (the floor);
// 4. saving a receipt with its day summary kept by the store's triggers, beside the same saves
//    with the triggers dropped (the floor): the median of many saves each.
//
//   build/bench/bench_daily [receipts] [server-url]
#include "bulkfill.h"
#include "receipts/dayreport.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "store/dailybackup.h"
#include "store/daysummary.h"
#include "store/receiptconnection.h"
#include "store/receiptsave.h"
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
            // As the search page sets it: the count taken from the totals.
            search.setTotalsStatement(totalsStatement, {0, 2});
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
        std::printf("%s, %s: the search's first rows and count %.1f ms, with its totals (and the "
                    "count from them) %.1f "
                    "ms; the totals' statement %.1f ms beside the store's sum() %.1f ms, ratio "
                    "%.2f\n",
                    where, filter.isEmpty() ? "no filter" : "a name filter", rowsOnly, withTotals,
                    totals, floor, totals / floor);
    }
}

void compareReports(store::ReceiptConnection& connection, const char* where) {
    const QDate first(2015, 1, 1), day(2016, 6, 1), last(2099, 12, 31);
    // The floor: every receipt read once, every amount column summed in whole fen.
    double floor = 0;
    for (const receipts::ReceiptKind* kind : receipts::receiptKinds()) {
        QStringList sums{QStringLiteral("count(*)")};
        for (const QString& column : store::daySummaryAmounts(*kind))
            sums << QStringLiteral("sum(round(%1*100))").arg(column);
        floor += best([&] {
            QSqlQuery query(connection.database());
            query.exec(QStringLiteral("select %1 from %2")
                           .arg(sums.join(QLatin1Char(',')), QLatin1String(kind->table)));
            query.next();
        });
    }
    for (const auto& [name, from, to] :
         {std::tuple{"one day", day, day}, std::tuple{"every day", first, last}}) {
        qint64 receipts = 0;
        const double ms = best([&] {
            QString error;
            const receipts::DayReport report =
                receipts::computeDayReport(connection, from, to, &error);
            receipts = report.kinds.empty() ? -1 : report.kinds[0].receipts;
        });
        std::printf("%s, day report over %s: %.2f ms (%lld receipts) beside one full scan summing "
                    "in fen %.1f ms, ratio %.4f\n",
                    where, name, ms, receipts, floor, ms / floor);
    }
}

// The time of each of `count` outpatient saves, in milliseconds, added to `times`.
bool timeSaves(store::ReceiptConnection& connection, int count, std::vector<double>& times) {
    QSqlQuery top(connection.database());
    top.exec(connection.sql("select max(cast(num as integer)) from tmz"));
    qint64 number = top.next() ? top.value(0).toLongLong() : 0;
    top.finish();
    for (int i = 0; i < count; ++i) {
        store::ReceiptRow row;
        row.kind = outpatients.itype;
        row.table = QStringLiteral("tmz");
        row.columns = QStringList{"num", "name", "operdate", "zyf", "xyf", "hj", "zffs"};
        row.values = QVariantList{QString(), "病人",  "2026-12-13",           "12.50",
                                  "3.25",    "15.75", i % 2 ? "现金" : "医保"};
        row.cashier = QStringLiteral("0001");
        row.deskNow = QDateTime::currentDateTime();
        ++number;
        QElapsedTimer clock;
        clock.start();
        const store::SaveOutcome saved =
            store::saveReceipt(connection, row, number, QString::number(number), true);
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (saved.result != store::SaveOutcome::Stored) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.error));
            return false;
        }
    }
    return true;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

// Blocks of saves with the triggers and without them (dropped, then made again) in turn, so
// that both meet the same store and the same moments of the machine.
void compareSaves(store::ReceiptConnection& connection, const char* where, int count) {
    std::vector<double> with, without;
    QSqlQuery query(connection.database());
    const int block = 100;
    for (int done = 0; done < count; done += block) {
        if (!timeSaves(connection, block, with))
            return;
        for (const QString& statement : store::daySummarySuspend(connection.dialect()))
            query.exec(statement);
        if (!timeSaves(connection, block, without))
            return;
        for (const QString& statement : store::daySummaryTriggers(connection.dialect()))
            query.exec(statement);
    }
    std::printf("%s, a save with its day summary %.3f ms beside the save without (triggers "
                "dropped) %.3f ms, ratio %.2f (median of %d each, in turns of %d)\n",
                where, median(with), median(without), median(with) / median(without), count, block);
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
        QElapsedTimer clock;
        clock.start();
        if (!bulkFill(connection.database(), store::Dialect::Sqlite,
                      {QStringLiteral("with recursive n(i) as (select 1 union all select i+1 "
                                      "from n where i<%1) ")
                               .arg(receipts) +
                           QString::asprintf(fill),
                       QStringLiteral("insert into tvoid(itype,receipt,num,reason,voided) "
                                      "select 0,id,num,'错','2016-01-02 10:00:00' from tmz "
                                      "where id%1000=7")}))
            return 1;
        std::printf("SQLite store of %lld receipts (one in a thousand void) laid out in %.1f s\n",
                    receipts, clock.elapsed() / 1e3);
        compareTotals(connection, "SQLite");
        compareReports(connection, "SQLite");
        compareSaves(connection, "SQLite", 2000);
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
        if (!bulkFill(server.database(), store::Dialect::Postgres,
                      {"delete from tvoid", "delete from tmz",
                       QStringLiteral("insert into tmz(num,name,operdate,zyf,xyf,hj,token,sky,"
                                      "prtime,zffs) select lpad(i::text,10,'0'),'病人'||(i%5000),"
                                      "'2016-01-01',(i%97)+0.5,(i%13)*1.25,(i%97)+0.5+(i%13)*1.25,"
                                      "md5(i::text),'0001',to_char(timestamp '2016-01-01' + i * "
                                      "interval '1 minute','YYYY-MM-DD HH24:MI:SS'),'现金' from "
                                      "generate_series(1,%1) i")
                           .arg(receipts),
                       "insert into tvoid(itype,receipt,num,reason,voided) select 0,id,num,'错',"
                       "'2016-01-02 10:00:00' from tmz where id%1000=7"}) ||
            !query.exec("analyze"))
            return 1;
        compareTotals(server, "server");
        compareReports(server, "server");
        compareSaves(server, "server", 1000);
    }
    return 0;
}
