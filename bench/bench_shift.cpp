// Measures adding up a cashier's shift (the 交班结账 page and its settlement) over N unsettled
// outpatient and N inpatient receipts of one cashier, a tenth of them void, beside the floor:
// SQLite's own one pass over the same rows through its C interface (the left join of the
// voids, every value stepped, nothing summed). Then the settlement itself (numbering, stamping
// every receipt, storing) beside SQLite updating the same rows. Memory: peak resident size.
//
//   build/bench/bench_shift [receipts-of-each-kind]
#include "idlereport.h"
#include "receipts/settlement.h"
#include "receipts/shift.h"
#include "store/receiptconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Runs one SQL text; on any failure it prints the statement with SQLite's message, frees that
// message and exits with 1, so no measurement goes on over a half-filled store.
void exec(sqlite3* db, const QByteArray& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.constData(), error);
        sqlite3_free(error);
        std::exit(1);
    }
}

// Inserts N outpatient rows into tmz and N inpatient rows into tzy, all for cashier '0002' with
// jzh left null. Numbers are zero-padded to ten digits (i=42 gives 0000000042), and amounts cycle,
// for example (1500%997)/100.0 = 5.03. Everything commits once, at the end.
void fill(const QString& path, int receipts) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const QByteArray count = QByteArray::number(receipts);
    exec(db, "begin");
    exec(db, "with recursive n(i) as (select 1 union all select i+1 from n where i<" + count +
                 ") insert into tmz(num,name,operdate,zyf,hj,zffs,sky,prtime) select "
                 "printf('%010d',i),'张三','2026-12-13',(i%997)/100.0,(i%997)/100.0,case i%3 "
                 "when 0 then '微信' else '现金' end,'0002','2026-12-13 08:00:00' from n");
    exec(db, "with recursive n(i) as (select 1 union all select i+1 from n where i<" + count +
                 ") insert into tzy(num,name,jsrq,cwf,hj,ysk,yjk,ytk,zffs,sky,prtime) select "
                 "printf('%010d',i),'李四','2026-12-13',(i%991)/100.0,(i%991)/100.0,5,"
                 "(i%991)/100.0,0,'现金','0002','2026-12-13 09:00:00' from n");
    // Voids only outpatient receipts, those whose id is a multiple of ten, under itype 0, which is
    // the itype the floor's first join matches.
    exec(db, "insert into tvoid(itype,receipt,num,reason,voided,sky) select 0,id,num,'x',"
             "'2026-12-13 10:00:00','0002' from tmz where id%10=0");
    // Sets the counter to N, the number of receipts each table received.
    exec(db, "update tnum set num=" + count);
    exec(db, "commit");
    sqlite3_close(db);
}

// The floor: one pass over the same rows, every column stepped.
double floorPass(const QString& path) {
    sqlite3* db = nullptr;
    // The floor opens the file read-only, on a connection of its own, so it shares nothing with
    // the program's connection.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer timer;
    timer.start();
    // Mirrors the shift's reads. The left join keeps receipts that have no void, and the filter
    // takes unsettled rows of cashier '0002'. The outpatient statement selects null in the place
    // of the inpatient ysk.
    for (const char* sql :
         {"select t.id,t.num,t.hj,t.hj,null,t.zffs,t.yid,t.prtime,v.id,v.voided from tmz t left "
          "join tvoid v on v.itype=0 and v.receipt=t.id where t.jzh is null and t.sky='0002' "
          "order by t.id",
          "select t.id,t.num,t.hj,t.yjk,t.ysk,t.zffs,t.yid,t.prtime,v.id,v.voided from tzy t left "
          "join tvoid v on v.itype=1 and v.receipt=t.id where t.jzh is null and t.sky='0002' "
          "order by t.id"}) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        // Asking every column for its text forces each value to be converted; the values are
        // dropped and nothing is summed.
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sqlite3_column_text(statement, c);
        sqlite3_finalize(statement);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

double floorStamp(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    QElapsedTimer timer;
    timer.start();
    // The write lock is taken at once, and the rollback undoes the three updates. The rows
    // therefore stay unsettled, and the time includes the rollback.
    exec(db, "begin immediate");
    exec(db, "update tmz set jzh='X' where jzh is null and sky='0002'");
    exec(db, "update tzy set jzh='X' where jzh is null and sky='0002'");
    exec(db, "update tvoid set jzh='X' where jzh is null");
    exec(db, "rollback");
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Gives 100000 receipts of each kind by default; a non-numeric argument gives 0 through atoi.
    const int receipts = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath("receipts.db");
    {
        // Opening a connection once lays out the store before fill writes to it. The block closes
        // that connection before fill opens the file.
        store::ReceiptConnection layout(store::StoreLocation::sqliteFile(path));
        layout.open();
    }
    fill(path, receipts);
    store::ReceiptConnection connection(store::StoreLocation::sqliteFile(path));
    connection.open();
    // '0002' is the cashier every filled row was given.
    const receipts::ShiftScope scope{QStringLiteral("0002"), false};

    receipts::computeShift(connection, scope); // warm the page cache
    // Warms the floor's path as well, so both timed passes run on a warm cache.
    floorPass(path);
    QElapsedTimer timer;
    timer.start();
    const receipts::Shift shift = receipts::computeShift(connection, scope);
    const double shiftMs = double(timer.nsecsElapsed()) / 1e6;
    const double floorMs = floorPass(path);
    std::printf("shift of %d + %d receipts: %.1f ms, floor %.1f ms, ratio %.2f, peak %.1f MB\n",
                receipts, receipts, shiftMs, floorMs, shiftMs / floorMs, peakRssMb());

    // Must come before settleShift: once the receipts are stamped, its updates would find no row
    // with jzh null.
    const double stampFloor = floorStamp(path);
    timer.restart();
    const receipts::SettleOutcome settled =
        receipts::settleShift(connection, shift, QStringLiteral("李收费"), shift.expected, {},
                              QDateTime(QDate(2026, 12, 13), QTime(17, 0)));
    const double settleMs = double(timer.nsecsElapsed()) / 1e6;
    if (settled.result != receipts::SettleOutcome::Settled) {
        std::fprintf(stderr, "settlement failed: %s\n", qPrintable(settled.error));
        return 1;
    }
    // The settlement's floor adds the read pass to the three updates, since settling reads the
    // rows again before stamping them.
    std::printf("settlement (reads again, stamps, stores): %.1f ms, floor (one pass plus the "
                "three updates) %.1f ms, ratio %.2f, peak %.1f MB\n",
                settleMs, floorMs + stampFloor, settleMs / (floorMs + stampFloor), peakRssMb());
    return 0;
}
