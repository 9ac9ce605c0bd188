// Measures the guarantees of storing receipts, on real stores in a temporary folder:
//  1. the time of a save on one connection while another connection is in the middle of
//     fetching a search of every receipt of a large store, beside the same saves with no
//     search running (the floor);
//  2. two desks (two processes) saving receipts of one kind into one store at once: saves,
//     failures, numbers stored twice, and the counter against the largest number;
//  3. a desk killed at random instants of a stream of saves: integrity, and the runs that left
//     the counter behind a stored number.
//
//   build/bench/bench_saves [receipts-in-store] [saves-per-desk] [kills]
#include "inpatientstore.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/receiptsave.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

using namespace store;

ReceiptRow inpatientRow(int i) {
    ReceiptRow row;
    row.kind = inpatientKind().itype;
    row.table = "tzy";
    row.columns = QStringList{"num", "zyh", "name", "cwf", "hj"};
    row.values = QVariantList{QString(), QStringLiteral("Z%1").arg(i), "张三", "10.50", "10.50"};
    return row;
}

// One desk: saves `count` inpatient receipts, each under the number the counter proposes.
// Prints the failures.
int desk(const QString& path, int count) {
    ReceiptConnection connection(StoreLocation::sqliteFile(path));
    StoreQuery scratch("qry_Tmp", &connection);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        if (runSql(scratch, connection, nextNumberStatement(inpatientKind().itype), false) < 0) {
            ++failed;
            continue;
        }
        const QString number = padReceiptNumber(scratch.fieldText("num"));
        if (saveReceipt(connection, inpatientRow(i), parseReceiptNumber(number), number, true)
                .result != SaveOutcome::Stored)
            ++failed;
    }
    std::printf("%d\n", failed);
    return 0;
}

// The first value of a statement's result, read beside the program's own connections.
QVariant look(const QString& path, const QString& sql) {
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "look");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        if (query.exec(sql) && query.next())
            value = query.value(0);
    }
    QSqlDatabase::removeDatabase("look");
    return value;
}

qint64 scalar(const QString& path, const QString& sql) {
    return look(path, sql).toLongLong();
}

struct Times {
    double median = 0;
    double worst = 0;
};

Times saveTimes(ReceiptConnection& connection, int first, int count,
                const std::function<void()>& between) {
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        between();
        const qint64 number = first + i;
        const QString numberText = padReceiptNumber(QString::number(number));
        QElapsedTimer clock;
        clock.start();
        const SaveOutcome outcome =
            saveReceipt(connection, inpatientRow(i), number, numberText, false);
        ms.push_back(clock.nsecsElapsed() / 1e6);
        if (outcome.result != SaveOutcome::Stored)
            std::printf("  save %d failed: %s\n", i, qPrintable(outcome.error));
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--desk") == 0)
        return desk(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    const int receipts = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int perDesk = argc > 2 ? std::atoi(argv[2]) : 500;
    const int kills = argc > 3 ? std::atoi(argv[3]) : 150;
    QTemporaryDir dir;

    // 1. Saves while another connection fetches a search of every receipt.
    const QString large = dir.filePath("large.db");
    fillInpatientStore(large, receipts);
    ReceiptConnection saving(StoreLocation::sqliteFile(large));
    saving.open();
    const Times floor = saveTimes(saving, receipts + 1, 100, [] {});
    ReceiptConnection searching(StoreLocation::sqliteFile(large));
    StoreQuery search("adozy", &searching);
    search.setFetchMode(StoreQuery::Fetch::InSteps);
    const QString statement =
        receipts::searchStatementBase(receipts::inpatientKind()) + " order by id desc";
    runSql(search, searching, statement, false);
    qint64 fetched = 0;
    const Times during = saveTimes(saving, receipts + 1001, 100, [&] {
        fetched += 5000;
        search.fetchUpTo(fetched);
    });
    std::printf("saves into a store of %d inpatient receipts (ms)\n", receipts);
    std::printf("  %-44s median %8.2f   longest %8.2f\n", "no search running (floor)", floor.median,
                floor.worst);
    std::printf("  %-44s median %8.2f   longest %8.2f   ratio %.2f / %.2f\n",
                "another desk fetching a search of all", during.median, during.worst,
                during.median / floor.median, during.worst / floor.worst);
    std::printf("  the search still fetching: %s, rows fetched %lld of %lld\n",
                search.isFetching() ? "yes" : "no", search.fetchedRows(), search.rowCount());

    // The desk's own search, just opened on the saving connection (a cashier searches, then
    // prints at once): the save does not wait for the search's fetch.
    store::StoreQuery own("adozy", &saving);
    own.setFetchMode(store::StoreQuery::Fetch::InSteps);
    runSql(own, saving, statement, false);
    const Times afterOwn = saveTimes(saving, receipts + 2001, 20, [] {});
    std::printf("  %-44s median %8.2f   longest %8.2f   (the search fetched %lld of %lld)\n",
                "the same desk's own search just opened", afterOwn.median, afterOwn.worst,
                own.fetchedRows(), own.rowCount());

    // 2. Two desks at once.
    const QString shared = dir.filePath("shared.db");
    ReceiptConnection(StoreLocation::sqliteFile(shared)).open();
    QElapsedTimer clock;
    clock.start();
    QList<QProcess*> desks;
    for (int d = 0; d < 2; ++d) {
        auto* process = new QProcess;
        process->start(QCoreApplication::applicationFilePath(),
                       {"--desk", shared, QString::number(perDesk)});
        desks << process;
    }
    int failed = 0;
    for (QProcess* process : desks) {
        process->waitForFinished(-1);
        failed += process->readAllStandardOutput().trimmed().toInt();
        delete process;
    }
    const double seconds = clock.elapsed() / 1000.0;
    const qint64 stored = scalar(shared, "select count(*) from tzy");
    const qint64 distinct = scalar(shared, "select count(distinct cast(num as integer)) from tzy");
    std::printf("two desks, %d saves each: %lld stored, %d failed, %lld numbers stored twice, "
                "counter %lld, largest number %lld, %.1f saves/s\n",
                perDesk, stored, failed, stored - distinct,
                scalar(shared, "select num from tnum where itype=1"),
                scalar(shared, "select max(cast(num as integer)) from tzy"), stored / seconds);

    // 3. Killed desks.
    const QString killed = dir.filePath("killed.db");
    ReceiptConnection(StoreLocation::sqliteFile(killed)).open();
    int behind = 0, unsound = 0;
    for (int run = 0; run < kills; ++run) {
        QProcess process;
        process.start(QCoreApplication::applicationFilePath(), {"--desk", killed, "1000000"});
        process.waitForStarted();
        QThread::msleep(10 + QRandomGenerator::global()->bounded(150));
        process.kill();
        process.waitForFinished();
        if (look(killed, "pragma integrity_check").toString() != "ok")
            ++unsound;
        if (scalar(killed, "select num from tnum where itype=1") <
            scalar(killed, "select coalesce(max(cast(num as integer)),0) from tzy"))
            ++behind;
    }
    const qint64 rows = scalar(killed, "select count(*) from tzy");
    std::printf("%d kills during saves: %lld receipts stored, %d runs left the counter behind a "
                "stored number, %d failed the integrity check, %lld numbers stored twice\n",
                kills, rows, behind, unsound,
                rows - scalar(killed, "select count(distinct cast(num as integer)) from tzy"));
    return 0;
}
