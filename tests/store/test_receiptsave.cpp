/*
 * Tests saveReceipt on SQLite stores. It covers how a number is chosen and the counter moved, that
 * a failed save leaves nothing behind, that values reach the table as bound parameters, that
 * stores run in write-ahead logging, and that concurrent desks neither block one another nor reuse
 * a number. init lays out a fresh store in a new temporary folder before each slot, and cleanup
 * removes it afterwards. The concurrency tests start the separate receipt_saver program from the
 * test binary's folder, then read the file directly through rawScalar and rawRows.
 */
#include "rawstore.h"
#include "receiptrows.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/receiptsave.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace store;

namespace {

// Returned in insertion order, so the expected list is the numbers stored beforehand followed by
// the new one.
QStringList storedNumbers(const QString& path) {
    QStringList numbers;
    for (const QVariantList& row : rawRows(path, "select num from tmz order by id"))
        numbers << row.first().toString();
    return numbers;
}

// Reads the counter of one kind, the outpatient kind unless another is given; a missing row reads
// as 0.
qint64 counter(const QString& path, int kind = outpatientKind().itype) {
    return rawScalar(path, QStringLiteral("select num from tnum where itype=%1").arg(kind))
        .toLongLong();
}

// The helper program that saves receipts as a desk does, one after the other.
QString saverProgram() {
    // receipt_saver must be built into the same folder as this test binary.
    return QCoreApplication::applicationDirPath() + "/receipt_saver";
}

} // namespace

class TestReceiptSave : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void numbersAndCounter_data();
    void numbersAndCounter();
    void failedSaveStoresNothing();
    void valuesAreBoundNeverSql();
    void storeRunsInWriteAheadLog();
    void searchNeverBlocksAnotherDesksSave();
    void twoDesksNeverShareANumber();
    void killedSaversLeaveNoNumberBehind();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestReceiptSave::init() {
    // A new folder for each slot keeps one slot's store out of the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath("receipts.db");
    // This temporary connection lays the store out and is destroyed at the end of the statement.
    ReceiptConnection(StoreLocation::sqliteFile(m_path)).open();
}

void TestReceiptSave::cleanup() {
    m_dir.reset();
}

void TestReceiptSave::numbersAndCounter_data() {
    QTest::addColumn<QStringList>("before"); // numbers already stored
    QTest::addColumn<int>("counterBefore");
    QTest::addColumn<QString>("number"); // the number field's text
    // proposed tells whether the number was the counter's offer; only then may the save move on to
    // the next free number instead of refusing.
    QTest::addColumn<bool>("proposed");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("storedAs"); // empty: nothing stored
    QTest::addColumn<int>("counterAfter");
    QTest::newRow("the proposal") << QStringList{} << 0 << "0000000001" << true
                                  << int(SaveOutcome::Stored) << "0000000001" << 1;
    QTest::newRow("typed above the counter moves it")
        << QStringList{} << 0 << "500" << false << int(SaveOutcome::Stored) << "500" << 500;
    QTest::newRow("typed below the counter leaves it")
        << QStringList{} << 10 << "5" << false << int(SaveOutcome::Stored) << "5" << 10;
    // counterAfter of -1 means the counter must equal the typed number itself, here 4000000000,
    // which lies beyond 32 bits.
    QTest::newRow("beyond 32 bits") << QStringList{} << 0 << "4000000000" << false
                                    << int(SaveOutcome::Stored) << "4000000000" << -1;
    QTest::newRow("proposal stored meanwhile takes the next free one")
        << QStringList{"0000000007"} << 7 << "0000000007" << true << int(SaveOutcome::Stored)
        << "0000000008" << 8;
    QTest::newRow("next free is above a number stored ahead of the counter")
        << QStringList{"0000000007", "0000000020"} << 7 << "0000000007" << true
        << int(SaveOutcome::Stored) << "0000000021" << 21;
    // A typed number already stored is refused with NumberTaken, and nothing changes; 500 and
    // 0000000500 count as the same number.
    QTest::newRow("typed number already stored")
        << QStringList{"0000000500"} << 500 << "500" << false << int(SaveOutcome::NumberTaken)
        << QString() << 500;
    QTest::newRow("numbers compare as numbers")
        << QStringList{"500"} << 500 << "0000000500" << false << int(SaveOutcome::NumberTaken)
        << QString() << 500;
    // Two stored 3s do not stop the proposal 0000000004 from being stored.
    QTest::newRow("a store with duplicates keeps working")
        << QStringList{"3", "3"} << 3 << "0000000004" << true << int(SaveOutcome::Stored)
        << "0000000004" << 4;
}

void TestReceiptSave::numbersAndCounter() {
    QFETCH(QStringList, before);
    QFETCH(int, counterBefore);
    QFETCH(QString, number);
    QFETCH(bool, proposed);
    QFETCH(int, result);
    QFETCH(QString, storedAs);
    QFETCH(int, counterAfter);
    for (const QString& stored : before)
        QVERIFY(rawExec(m_path, QStringLiteral("insert into tmz(num) values('%1')").arg(stored)));
    QVERIFY(
        rawExec(m_path, QStringLiteral("update tnum set num=%1 where itype=0").arg(counterBefore)));

    ReceiptConnection connection(StoreLocation::sqliteFile(m_path));
    const SaveOutcome outcome =
        saveReceipt(connection, outpatientRow(), parseReceiptNumber(number), number, proposed);
    QCOMPARE(int(outcome.result), result);
    // renumbered is expected only when a proposed number ends up stored under other text, which in
    // these rows happens when the proposal was already taken.
    QCOMPARE(outcome.renumbered,
             proposed && !before.isEmpty() && result == SaveOutcome::Stored && storedAs != number);
    QStringList expected = before;
    if (!storedAs.isEmpty()) {
        expected << storedAs;
        QCOMPARE(outcome.numberText, storedAs);
    }
    QCOMPARE(storedNumbers(m_path), expected);
    QCOMPARE(counter(m_path), counterAfter < 0 ? parseReceiptNumber(number) : counterAfter);
    // The inpatient counter stays at 0 whatever the outpatient save did.
    QCOMPARE(counter(m_path, inpatientKind().itype), 0);
}

// The row goes in before the counter: a counter that cannot be written takes the row back.
void TestReceiptSave::failedSaveStoresNothing() {
    // Turning tnum into a view of a copy lets the row insert succeed but makes the counter update
    // fail.
    QVERIFY(rawExec(m_path, "create table tnum2 as select * from tnum"));
    QVERIFY(rawExec(m_path, "drop table tnum"));
    QVERIFY(rawExec(m_path, "create view tnum as select * from tnum2"));
    ReceiptConnection connection(StoreLocation::sqliteFile(m_path));
    StoreQuery check("check", &connection);
    const SaveOutcome outcome = saveReceipt(connection, outpatientRow(), 1, "0000000001", true);
    QCOMPARE(int(outcome.result), int(SaveOutcome::Failed));
    QVERIFY(!outcome.error.isEmpty());
    // The receipt row is taken back together with the failed counter write.
    QCOMPARE(storedNumbers(m_path), QStringList());
    // The connection is free for the next statement.
    QCOMPARE(runSql(check, connection, "select count(*) from tmz", false), 1);
}

void TestReceiptSave::valuesAreBoundNeverSql() {
    // The text holds quotes, a statement separator, a comment marker and a NUL character; finding
    // it stored unchanged shows the value went in as a parameter.
    const QString hostile = QStringLiteral("x'),('9','forged',char(57,57),999999);--\u0000'");
    ReceiptConnection connection(StoreLocation::sqliteFile(m_path));
    QCOMPARE(int(saveReceipt(connection, outpatientRow(hostile), 1, "1", true).result),
             int(SaveOutcome::Stored));
    const QList<QVariantList> rows = rawRows(m_path, "select num,name,hj from tmz");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(1).toString(), hostile);
    // hj keeps the row's own 12.5, not any figure written inside the name text.
    QCOMPARE(rows.first().at(2).toDouble(), 12.5);
}

void TestReceiptSave::storeRunsInWriteAheadLog() {
    // A store laid out by an older copy, in the rollback journal, is switched when opened.
    const QString old = m_dir->filePath("old.db");
    // Tables made by hand, without the program, leave the file in SQLite's default delete journal
    // mode.
    QVERIFY(rawExec(old, "create table tmz(id integer primary key autoincrement, num text, "
                         "name text, operdate text, zyf, xyf, tszxf, hyzjf, czzsf, ssf, qtf, hj)"));
    QVERIFY(rawExec(old, "create table tzy(id integer primary key autoincrement, num, zyh, name, "
                         "dw, zyrq, cyrq, zyts, cwf, xyf, zcy, zcaoy, jcf, zlf, fsf, ssf, hyf, "
                         "sxf, syf, zhenlf, hlf, qtzl, hj, ysk, yjk, ytk, zffs, jsrq, jsy)"));
    QVERIFY(rawExec(old, "create table tnum(itype, num)"));
    QVERIFY(rawExec(old, "insert into tmz(num,name) values('0000000001','kept')"));
    QCOMPARE(rawScalar(old, "pragma journal_mode").toString(), QStringLiteral("delete"));
    {
        ReceiptConnection connection(StoreLocation::sqliteFile(old));
        QVERIFY2(connection.open(), qPrintable(connection.lastError()));
    }
    // Opening the file switched it to wal and kept its row; the store made by init is in wal as
    // well.
    QCOMPARE(rawScalar(old, "pragma journal_mode").toString(), QStringLiteral("wal"));
    QCOMPARE(rawScalar(old, "select name from tmz").toString(), QStringLiteral("kept"));
    QCOMPARE(rawScalar(m_path, "pragma journal_mode").toString(), QStringLiteral("wal"));
}

// One desk in the middle of fetching a large search, another desk saves: the save neither
// waits for the search nor fails, and the search still shows the rows of its own moment.
void TestReceiptSave::searchNeverBlocksAnotherDesksSave() {
    // 60000 rows, numbered with ten-digit zero-padded text, make a search long enough to still be
    // fetching when the save runs.
    QVERIFY(rawBulkExec(m_path, "with recursive n(i) as (select 1 union all select i+1 from n "
                                "where i<60000) insert into tmz(num,name,hj) "
                                "select printf('%010d',i),'name '||i,i from n"));
    ReceiptConnection searching(StoreLocation::sqliteFile(m_path));
    StoreQuery search("adomz", &searching);
    // Fetching in steps keeps the read open on the searching connection while the other desk
    // saves.
    search.setFetchMode(StoreQuery::Fetch::InSteps);
    QCOMPARE(runSql(search, searching, "select num,name from tmz order by id desc", false), 60000);
    QVERIFY(search.isFetching());

    ReceiptConnection saving(StoreLocation::sqliteFile(m_path));
    QElapsedTimer clock;
    clock.start();
    const SaveOutcome outcome = saveReceipt(saving, outpatientRow(), 60001, "0000060001", false);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(int(outcome.result), int(SaveOutcome::Stored));
    // The save must finish in under a fifth of the busy timeout, showing it did not wait for the
    // reader.
    QVERIFY2(elapsed < ReceiptConnection::busyTimeoutMs / 5, qPrintable(QString::number(elapsed)));
    QVERIFY(search.isFetching());
    search.finishFetch();
    // The search yields its own 60000 rows, not the one added meanwhile, while the table now holds
    // 60001.
    QCOMPARE(search.fetchedRows(), qint64(60000));
    QCOMPARE(rawScalar(m_path, "select count(*) from tmz").toInt(), 60001);
}

// Two desks, each a program of its own, save receipts of one kind into one store at once:
// every save succeeds, no number is stored twice, the counter ends at the largest number.
void TestReceiptSave::twoDesksNeverShareANumber() {
    constexpr int perDesk = 300;
    QList<QProcess*> desks;
    for (int d = 0; d < 2; ++d) {
        auto* desk = new QProcess(this);
        // Each saver gets the store path and the number of receipts to save.
        desk->start(saverProgram(), {m_path, QString::number(perDesk)});
        desks << desk;
    }
    for (QProcess* desk : desks) {
        // Each saver may take up to two minutes; any output on standard error counts as a failed
        // save.
        QVERIFY(desk->waitForFinished(120000));
        QCOMPARE(desk->exitCode(), 0);
        QVERIFY2(desk->readAllStandardError().isEmpty(), "a save failed");
    }
    QCOMPARE(rawScalar(m_path, "select count(*) from tmz").toInt(), 2 * perDesk);
    // Numbers are compared as integers, so padded and unpadded forms of one number count once.
    QCOMPARE(rawScalar(m_path, "select count(distinct cast(num as integer)) from tmz").toInt(),
             2 * perDesk);
    QCOMPARE(counter(m_path),
             rawScalar(m_path, "select max(cast(num as integer)) from tmz").toLongLong());
}

// A desk killed at any instant of a stream of saves leaves a sound store whose counter is at
// or above every stored number, so no number is ever given out twice.
void TestReceiptSave::killedSaversLeaveNoNumberBehind() {
    for (int run = 0; run < 30; ++run) {
        QProcess desk;
        // 100000 saves are far more than can happen before the kill, so the saver is still saving
        // when it is killed.
        desk.start(saverProgram(), {m_path, "100000"});
        QVERIFY(desk.waitForStarted());
        // A random delay of 20 to 139 ms moves the kill to a different point in the stream on each
        // run.
        QTest::qSleep(20 + int(QRandomGenerator::global()->bounded(120)));
        desk.kill();
        desk.waitForFinished();
        QCOMPARE(rawScalar(m_path, "pragma integrity_check").toString(), QStringLiteral("ok"));
        // After each kill, the counter must be at least the largest stored number; otherwise a
        // later proposal could be a number already taken.
        QVERIFY2(counter(m_path) >=
                     rawScalar(m_path, "select coalesce(max(cast(num as integer)),0) from tmz")
                         .toLongLong(),
                 qPrintable(QStringLiteral("run %1").arg(run)));
    }
    // Across all thirty runs no number is stored twice, and at least one save got through.
    QCOMPARE(rawScalar(m_path, "select count(*) from tmz").toInt(),
             rawScalar(m_path, "select count(distinct cast(num as integer)) from tmz").toInt());
    QVERIFY(rawScalar(m_path, "select count(*) from tmz").toInt() > 0);
}

QTEST_GUILESS_MAIN(TestReceiptSave)
#include "test_receiptsave.moc"
