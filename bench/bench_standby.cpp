// Measures what a synchronous standby costs a desk, and how soon desks store again after a
// failover, on private PostgreSQL clusters (tests/support/pgcluster) in a temporary folder:
//
// 1. A desk's save (its receipt, counter and signed ledger entry in one transaction) on a
//    primary that waits for its synchronous standby at every commit, beside the same primary
//    not waiting (synchronous_standby_names switched on the running server, in turns).
//    Floor: one insert committed on its own through the same driver (the commit's own cost,
//    alone and waiting for the standby).
// 2. The round trips of one save, counted by a proxy between desk and server; with them the
//    save's time on a 1 ms and a 5 ms link: the measured local time plus a link's round trip
//    per trip (and one more for the standby's answer to the commit, on a link of its own).
// 3. A failover: the primary stopped at once (pg_ctl stop -m immediate), the standby promoted;
//    the time from the promotion's start to the first receipt the desk stores on it.
//
//   build/bench/bench_standby [saves]
#include "pgproxy.h"
#include "receipts/desk.h"
#include "receipts/receiptrecord.h"
#include "receiptvalues.h"
#include "store/clock.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/storequery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

const receipts::ReceiptKind& outpatients = receipts::outpatientKind();

QString cluster(const QString& command, const QString& dir) {
    QProcess process;
    process.start(QStringLiteral(CASHIER_SOURCE_DIR "/tests/support/pgcluster"), {command, dir});
    process.waitForFinished(120000);
    if (process.exitCode() != 0) {
        std::fprintf(stderr, "pgcluster %s: %s\n", qPrintable(command),
                     process.readAllStandardError().constData());
        std::exit(1);
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// One receipt under the number the counter proposes (read as the receipt page reads it, but
// without the page's message when it cannot be read).
bool save(receipts::Desk& desk, int i) {
    if (desk.runSql(store::nextNumberStatement(outpatients.itype), false) < 0)
        return false;
    const QString number = store::padReceiptNumber(desk.scratch().fieldText("num"));
    return desk.storeReceipt(receipts::receiptRow(outpatients,
                                                  outpatientValues(QStringLiteral("张三"),
                                                                   QString::number((i % 997) + 1) +
                                                                       QStringLiteral(".50"))),
                             store::parseReceiptNumber(number), number, true)
               .result == store::SaveOutcome::Stored;
}

// Milliseconds per save of the desk.
double perSave(receipts::Desk& desk, int saves) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < saves; ++i)
        if (!save(desk, i))
            std::exit(1);
    return double(timer.nsecsElapsed()) / 1e6 / saves;
}

// Milliseconds per insert committed on its own: the floor.
double commitFloor(QSqlQuery& query, int commits) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < commits; ++i)
        query.exec(QStringLiteral("insert into tfloor values(%1)").arg(i));
    return double(timer.nsecsElapsed()) / 1e6 / commits;
}

// Whether the primary waits for its standby at every commit, switched on the running server.
void waitForStandby(QSqlQuery& admin, bool waiting) {
    admin.exec(QStringLiteral("alter system set synchronous_standby_names = '%1'")
                   .arg(waiting ? QStringLiteral("*") : QString()));
    admin.exec(QStringLiteral("select pg_reload_conf()"));
    QThread::msleep(300);
}

// Round trips of one save, counted through a proxy to the primary.
double roundTrips(quint16 primary, const QString& keyPath, int saves) {
    PgProxy proxy(QStringLiteral("127.0.0.1"), primary);
    store::Clock clock;
    receipts::Desk desk(
        store::StoreLocation::postgresServer(
            QStringLiteral("postgresql://cashier@127.0.0.1:%1/postgres").arg(proxy.port())),
        clock);
    if (!desk.prepareLedger(keyPath).isEmpty())
        std::exit(1);
    for (int i = 0; i < 20; ++i)
        save(desk, i);
    const int before = proxy.clientWrites();
    for (int i = 0; i < saves; ++i)
        save(desk, i);
    return double(proxy.clientWrites() - before) / saves;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int saves = argc > 1 ? std::atoi(argv[1]) : 2000;
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(),
                          QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther);
    const QString key = dir.filePath("desk.key");

    const QString pair = cluster("start-pair", dir.filePath("pair"));
    const quint16 primary =
        quint16(QRegularExpression(QStringLiteral(":(\\d+),")).match(pair).captured(1).toUInt());
    store::ReceiptConnection adminConnection(store::StoreLocation::postgresServer(pair));
    if (!adminConnection.open())
        return 1;
    QSqlQuery admin(adminConnection.database());
    admin.exec("create table tfloor(x integer)");
    store::Clock deskClock;
    receipts::Desk measured(store::StoreLocation::postgresServer(pair), deskClock);
    if (!measured.prepareLedger(key).isEmpty())
        return 1;
    for (int i = 0; i < 100; ++i) // warm: the store laid out, the statements known
        save(measured, i);
    // The same server, desk and store, in turns: the standby left out of the commit, then
    // waited for.
    constexpr int rounds = 4;
    double aloneMs = 0, syncMs = 0, aloneFloor = 0, syncFloor = 0;
    for (int round = 0; round < rounds; ++round) {
        waitForStandby(admin, false);
        aloneMs += perSave(measured, saves / rounds) / rounds;
        aloneFloor += commitFloor(admin, saves / rounds) / rounds;
        waitForStandby(admin, true);
        syncMs += perSave(measured, saves / rounds) / rounds;
        syncFloor += commitFloor(admin, saves / rounds) / rounds;
    }
    const double trips = roundTrips(primary, key, 200);

    std::printf("save with its ledger entry, %d saves: primary alone %.3f ms, waiting for its "
                "synchronous standby %.3f ms, ratio %.2f\n",
                saves, aloneMs, syncMs, syncMs / aloneMs);
    std::printf("floor, one insert committed: alone %.3f ms, with the standby %.3f ms (ratio "
                "%.2f); the save is %.1f and %.1f of them\n",
                aloneFloor, syncFloor, syncFloor / aloneFloor, aloneMs / aloneFloor,
                syncMs / syncFloor);
    std::printf("round trips per save: %.1f\n", trips);
    for (const double link : {1.0, 5.0})
        std::printf("on a %.0f ms link (estimated): alone %.1f ms, with the standby on a link "
                    "of its own %.1f ms\n",
                    link, aloneMs + trips * link, syncMs + (trips + 1) * link);

    // The failover: the desk keeps its connection and saves again as soon as it can.
    store::Clock clock;
    receipts::Desk desk(store::StoreLocation::postgresServer(pair), clock);
    if (!desk.prepareLedger(key).isEmpty() || !save(desk, 0))
        return 1;
    cluster("fail", dir.filePath("pair"));
    QElapsedTimer timer;
    timer.start();
    QProcess promote;
    promote.start(QStringLiteral(CASHIER_SOURCE_DIR "/tests/support/pgcluster"),
                  {"promote", dir.filePath("pair")});
    int tries = 0;
    while (!save(desk, ++tries))
        if (timer.elapsed() > 60000)
            return 1;
    const double firstMs = timer.nsecsElapsed() / 1e6;
    promote.waitForFinished(60000);
    std::printf("failover: from the promotion's start to the first receipt stored on the new "
                "primary %.0f ms (%d tries)\n",
                firstMs, tries);
    cluster("stop", dir.filePath("pair"));
    return 0;
}
