// Measures the search grid as the search page runs it (windowed: the ids of the result's rows
// kept, the rows on screen read by their ids) on a store of N outpatient and N inpatient
// receipts, SQLite and, given a server's URL, a server database of as many; each search in a
// process of its own, so that its memory is its own:
//
// - the first screen (20 rows of every column) with the exact count and the totals line,
//   beside the store's own count(*) and sum() of the same filter;
// - the fetch of every key beside the store stepping the keys' statement alone (SQLite's C
//   interface; on a server psql's \copy of the statement to /dev/null, streamed);
// - jumps once the keys are in (the end, the middle, back to the top, and 50 rows at random):
//   the time until the 20 rows of the screen are read, the longest of them;
// - the resident memory the search added (keys, the blocks of rows held, the connection of its
//   own), per result row, beside the goal of 12 bytes a row and 30 MB.
//
//   build/bench/bench_window [receipts] [server-url [--server-only]]
#include "bulkfill.h"
#include "inpatientstore.h"
#include "memory.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "records/resultmodel.h"
#include "records/searchpage.h"
#include "records/searchstatement.h"
#include "store/receiptconnection.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

double msSince(const QElapsedTimer& clock) {
    return clock.nsecsElapsed() / 1e6;
}

// The store's own figures for a statement: SQLite through its C interface, a server through
// one statement on a connection.
double storeAloneMs(const store::StoreLocation& location, store::ReceiptConnection& connection,
                    const QString& statement) {
    QElapsedTimer clock;
    if (location.kind == store::StoreLocation::Kind::SqliteFile) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(location.target.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        clock.start();
        sqlite3_stmt* step = nullptr;
        sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &step, nullptr);
        while (sqlite3_step(step) == SQLITE_ROW) {
        }
        sqlite3_finalize(step);
        const double ms = msSince(clock);
        sqlite3_close(db);
        return ms;
    }
    clock.start();
    if (statement.startsWith("select id")) {
        // The keys streamed by the server's COPY, read and dropped by psql.
        QProcess::execute("psql", {location.target, "-qc",
                                   QStringLiteral("\\copy (%1) to '/dev/null'").arg(statement)});
        return msSince(clock);
    }
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    query.exec(connection.sql(statement));
    while (query.next()) {
    }
    return msSince(clock);
}

// Reads the 20 rows of a screen from `first` as the grid paints them.
void paintScreen(records::ResultModel& model, int first) {
    for (int r = first; r < std::min(first + 20, model.rowCount()); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            model.index(r, c).data();
}

int measure(const QString& kindName, const QString& target, const QString& name) {
    const receipts::ReceiptKind& kind =
        kindName == "outpatient" ? receipts::outpatientKind() : receipts::inpatientKind();
    const store::StoreLocation location = target.startsWith("postgres")
                                              ? store::StoreLocation::postgresServer(target)
                                              : store::StoreLocation::sqliteFile(target);
    store::ReceiptConnection connection(location);
    if (!connection.open())
        return 1;
    const QString filter = records::filterClause(" and name like ", name);
    const QString table = QString::fromLatin1(kind.table);
    const QString where = QStringLiteral(" from %1 where 1=1 %2").arg(table, filter);
    const double countMs =
        storeAloneMs(location, connection, QStringLiteral("select count(*)") + where);
    const double sumMs =
        storeAloneMs(location, connection,
                     QStringLiteral("select sum(%1)")
                             .arg(QLatin1String(kind.byRole(receipts::FieldRole::Total)->column)) +
                         where);
    const double keysAloneMs = storeAloneMs(
        location, connection, receipts::keysStatementBase(kind) + filter + records::searchOrder);

    const double before = memoryMb("VmRSS:");
    store::StoreQuery query("search", &connection);
    records::ResultModel model(&query, records::gridColumns(kind));
    QElapsedTimer clock;
    clock.start();
    const QString statement = records::setUpSearch(query, kind, filter, connection.dialect());
    store::runSql(query, connection, statement, false);
    query.waitOpened();
    const qint64 rows = query.rowCount();
    paintScreen(model, 0);
    const double firstMs = msSince(clock);
    clock.restart();
    query.finishFetch();
    const double keysMs = msSince(clock);

    QRandomGenerator rng(5);
    std::vector<int> jumps{int(rows) - 20, int(rows) / 2, 0};
    for (int i = 0; i < 50; ++i)
        jumps.push_back(int(rng.bounded(std::max<qint64>(1, rows))));
    double longestJump = 0, endJump = 0;
    for (int at : jumps) {
        clock.restart();
        paintScreen(model, std::max(0, at));
        const double ms = msSince(clock);
        if (at == int(rows) - 20)
            endJump = ms;
        longestJump = std::max(longestJump, ms);
    }
    const double addedMb = memoryMb("VmRSS:") - before;
    std::printf("%-10s %-5s %10lld | %8.1f %8.1f %5.2f | %9.1f %9.1f %5.2f | %6.2f %6.2f | %7.1f "
                "%6.2f %6.1f\n",
                qPrintable(kindName), name.isEmpty() ? "none" : "name", rows, firstMs, countMs,
                firstMs / countMs, keysMs, keysAloneMs, keysMs / keysAloneMs, endJump, longestJump,
                addedMb, rows ? addedMb * 1048576.0 / double(rows) : 0.0,
                30 + 12.0 * rows / 1048576.0);
    // The totals line came with the first screen: its share beside the store's sum().
    clock.restart();
    store::StoreQuery totals("totals", &connection);
    totals.setText(receipts::totalsStatement(kind, filter, connection.dialect()));
    totals.open();
    std::printf("%-10s %-5s totals line alone %.1f ms beside sum() %.1f ms, ratio %.2f\n",
                qPrintable(kindName), name.isEmpty() ? "none" : "name", msSince(clock), sumMs,
                msSince(clock) / sumMs);
    return 0;
}

void runMeasures(const QString& target) {
    std::printf("%-10s %-5s %10s | %8s %8s %5s | %9s %9s %5s | %6s %6s | %7s %6s %6s\n", "kind",
                "filter", "rows", "first ms", "count ms", "ratio", "keys ms", "alone ms", "ratio",
                "end ms", "max ms", "RSS MB", "B/row", "goal");
    std::fflush(stdout);
    for (const char* kind : {"outpatient", "inpatient"})
        for (const QString& name : {QString(), QStringLiteral("张")}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {"--measure", kind, target, name});
            child.waitForFinished(-1);
        }
}

// The select list of the outpatient receipts, around their number and day.
QString outpatientRows(const QString& number, const QString& day) {
    return QStringLiteral("select ") + number +
           QStringLiteral(",case when i%30=0 then '张'||(i%5000) else '病人'||(i%5000) end,") +
           day + QStringLiteral(",(i%97)+0.5,(i%13)*1.25,(i%97)+0.5+(i%13)*1.25,'0001','现金'");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc > 4 && qstrcmp(argv[1], "--measure") == 0)
        return measure(argv[2], argv[3], QString::fromUtf8(argv[4]));
    const qint64 receipts = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const bool serverOnly = argc > 3 && qstrcmp(argv[3], "--server-only") == 0;
    QTemporaryDir dir;
    const QString path = dir.filePath("receipts.db");
    if (!serverOnly) {
        store::ReceiptConnection connection(store::StoreLocation::sqliteFile(path));
        if (!connection.open())
            return 1;
        QElapsedTimer clock;
        clock.start();
        if (!bulkFill(connection.database(), store::Dialect::Sqlite,
                      {QStringLiteral("with recursive n(i) as (select 1 union all select i+1 "
                                      "from n where i<%1) insert into tmz(num,name,operdate,zyf,"
                                      "xyf,hj,sky,zffs) ")
                               .arg(receipts) +
                           outpatientRows("printf('%010d',i)",
                                          "date('2016-01-01','+'||(i/1000)||' days')") +
                           " from n",
                       "insert into tvoid(itype,receipt,num,reason,voided) select 0,id,num,'错',"
                       "'2016-01-02 10:00:00' from tmz where id%1000=7"}))
            return 1;
    }
    if (!serverOnly) {
        fillInpatientStore(path, int(receipts));
        // One inpatient in thirty a 张 (the name is no figure of the day summaries).
        store::ReceiptConnection connection(store::StoreLocation::sqliteFile(path));
        connection.open();
        QSqlQuery(connection.database()).exec("update tzy set name='张'||id where id%30=0");
        std::printf("SQLite store of %lld + %lld receipts (one outpatient receipt in a thousand "
                    "void, one name in thirty with 张)\n",
                    receipts, receipts);
        std::fflush(stdout);
        runMeasures(path);
    }

    if (argc > 2) {
        store::ReceiptConnection server(store::StoreLocation::postgresServer(argv[2]));
        if (!server.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(server.lastError()));
            return 1;
        }
        QSqlQuery query(server.database());
        if (!bulkFill(
                server.database(), store::Dialect::Postgres,
                {"delete from tvoid", "delete from tmz", "delete from tzy",
                 QStringLiteral("insert into tmz(num,name,operdate,zyf,xyf,hj,sky,zffs) ") +
                     outpatientRows("lpad(i::text,10,'0')", "'2016-01-01'") +
                     QStringLiteral(" from generate_series(1,%1) i").arg(receipts),
                 "insert into tvoid(itype,receipt,num,reason,voided) select 0,id,num,'错',"
                 "'2016-01-02 10:00:00' from tmz where id%1000=7",
                 QStringLiteral(
                     "insert into tzy(num,zyh,name,dw,zyrq,cyrq,zyts,cwf,xyf,jcf,hj,ysk,yjk,"
                     "ytk,zffs,jsrq,jsy) select lpad(i::text,10,'0'),'Z'||i,case when "
                     "i%30=0 then '张'||(i%997) else '姓名'||(i%997) end,'第'||(i%50)||'机械厂',"
                     "'2016-07-01','2016-07-06',5,i%500,12.5,3,(i%500)+15.5,5000,(i%500)+15.5,"
                     "4984.5-(i%500),'现金','2016-07-06','王五' from generate_series(1,%1) i")
                     .arg(receipts)}) ||
            !query.exec("analyze"))
            return 1;
        std::printf("server database of as many\n");
        std::fflush(stdout);
        runMeasures(argv[2]);
    }
    return 0;
}
