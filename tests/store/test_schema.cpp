#include "receiptsavers.h"
#include "store/receiptconnection.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace store;

namespace {

QByteArray fileHash(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QStringList columnsOf(ReceiptConnection& con, const QString& table) {
    StoreQuery query(QStringLiteral("q"), &con);
    runSql(query, con, QStringLiteral("select name from pragma_table_info('%1')").arg(table),
           false);
    QStringList names;
    for (qint64 r = 0; r < query.rowCount(); ++r)
        names << query.value(r, 0).toString();
    return names;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void newStoreHasTablesAndCounters();
    void existingStoreIsNotAltered();
    void badStoresAreNamed_data();
    void badStoresAreNamed();
    void twoCopiesLayOutOneMissingStore();
    void emptyFileIsLaidOut();
    void idsKeepIncreasingAfterDeletes();
    void fullDiskIsNamed_data();
    void fullDiskIsNamed();
};

void TestSchema::newStoreHasTablesAndCounters() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipts.db"));
    ReceiptConnection con(StoreLocation::sqliteFile(path));
    QVERIFY(con.open());
    QVERIFY(QFile::exists(path));

    QCOMPARE(columnsOf(con, "tmz"),
             QStringList({"id", "num", "name", "operdate", "zyf", "xyf", "tszxf", "hyzjf", "czzsf",
                          "ssf", "qtf", "hj", "token", "sky", "prtime", "zffs", "yid", "reason",
                          "jzh"}));
    QCOMPARE(
        columnsOf(con, "tzy"),
        QStringList({"id",   "num",    "zyh",   "name", "dw",     "zyrq", "cyrq",   "zyts", "cwf",
                     "xyf",  "zcy",    "zcaoy", "jcf",  "zlf",    "fsf",  "ssf",    "hyf",  "sxf",
                     "syf",  "zhenlf", "hlf",   "qtzl", "hj",     "ysk",  "yjk",    "ytk",  "zffs",
                     "jsrq", "jsy",    "token", "sky",  "prtime", "yid",  "reason", "jzh"}));
    QCOMPARE(columnsOf(con, "tnum"), QStringList({"itype", "num"}));

    StoreQuery query(QStringLiteral("q"), &con);
    QCOMPARE(runSql(query, con, "select itype, num from tnum order by itype", false), 2);
    QCOMPARE(query.value(0, 0).toInt(), 0);
    QCOMPARE(query.value(0, 1).toInt(), 0);
    QCOMPARE(query.value(1, 0).toInt(), 1);
    QCOMPARE(query.value(1, 1).toInt(), 0);
}

void TestSchema::existingStoreIsNotAltered() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery(db).exec("create table unrelated(x)");
        db.close();
    }
    QSqlDatabase::removeDatabase("setup");
    const QByteArray before = fileHash(path);

    {
        ReceiptConnection con(StoreLocation::sqliteFile(path));
        QVERIFY(!con.open());
        QCOMPARE(con.lastError(), path + " 不是收据数据库：缺少表 tmz");
        StoreQuery query(QStringLiteral("q"), &con);
        // The store lacks the receipt tables: statements on them fail instead of creating them.
        QCOMPARE(runSql(query, con, "select num+1 as num from tnum where itype= 0", false),
                 StatementFailed);
    }
    QCOMPARE(fileHash(path), before);
}

void TestSchema::badStoresAreNamed_data() {
    QTest::addColumn<QByteArray>("content"); // what the file holds; "dir" makes a folder
    QTest::addColumn<QString>("reason");
    QTest::newRow("random bytes") << QByteArray(4096, '\x5a')
                                  << "不是收据数据库：文件不是 SQLite 数据库";
    QTest::newRow("a folder") << QByteArray("dir") << "是一个文件夹，不是收据数据库";
    QTest::newRow("a receipt table without a fee column")
        << QByteArray("create table tmz(id integer primary key, num, name, operdate)")
        << "不是收据数据库：表 tmz 缺少列 zyf";
}

// A store that is no receipt store is named with the reason, in one message, and left as it is.
void TestSchema::badStoresAreNamed() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("receipts.db");
    if (content == "dir") {
        QVERIFY(QDir().mkpath(path));
    } else if (content.startsWith("create")) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "setup");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QString::fromUtf8(content)));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("setup");
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QByteArray before = QFileInfo(path).isFile() ? fileHash(path) : QByteArray();
    ReceiptConnection con(StoreLocation::sqliteFile(path));
    QVERIFY(!con.open());
    QCOMPARE(con.lastError(), path + " " + reason);
    if (!before.isEmpty())
        QCOMPARE(fileHash(path), before);
}

// Two copies started at once on a store that does not exist yet both come up on one store.
void TestSchema::twoCopiesLayOutOneMissingStore() {
    for (int run = 0; run < 10; ++run) {
        QTemporaryDir dir;
        const QString path = dir.filePath("receipts.db");
        runReceiptSavers(path, 2, 1);
        ReceiptConnection con(StoreLocation::sqliteFile(path));
        QVERIFY(con.open());
        StoreQuery query(QStringLiteral("q"), &con);
        QCOMPARE(runSql(query, con, "select * from tnum", false), 2);
        QCOMPARE(runSql(query, con, "select * from tmz", false), 2);
    }
}

void TestSchema::emptyFileIsLaidOut() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipts.db"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    ReceiptConnection con(StoreLocation::sqliteFile(path));
    QVERIFY(con.open());
    StoreQuery query(QStringLiteral("q"), &con);
    QCOMPARE(runSql(query, con, "select * from tnum", false), 2);
}

void TestSchema::idsKeepIncreasingAfterDeletes() {
    QTemporaryDir dir;
    ReceiptConnection con(StoreLocation::sqliteFile(dir.filePath("receipts.db")));
    StoreQuery query(QStringLiteral("q"), &con);
    QCOMPARE(runSql(query, con, "insert into tmz(num,name) values('1','a')", true), 1);
    QCOMPARE(runSql(query, con, "insert into tmz(num,name) values('2','b')", true), 1);
    QCOMPARE(runSql(query, con, "delete from tmz", true), 2);
    QCOMPARE(runSql(query, con, "insert into tmz(num,name) values('3','c')", true), 1);
    QCOMPARE(runSql(query, con, "select id from tmz", false), 1);
    QCOMPARE(query.fieldText("id"), QStringLiteral("3"));
}

void TestSchema::fullDiskIsNamed_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<qint64>("bytesLeft"); // -1: the disk cannot be asked
    QTest::addColumn<QString>("message");
    const QString full =
        "磁盘已满，无法打开收据数据库 /srv/clinic/receipts.db（磁盘 /srv 剩余 %1 KB）";
    QTest::newRow("SQLite says so") << "database or disk is full Unable to fetch row"
                                    << qint64(5) * 1024 * 1024 * 1024 << full.arg(5242880);
    QTest::newRow("little room left") << "disk I/O error" << qint64(512 * 1024) << full.arg(512);
    QTest::newRow("nothing left") << "disk I/O error" << qint64(0) << full.arg(0);
    QTest::newRow("room enough") << "disk I/O error" << qint64(5) * 1024 * 1024 * 1024 << "";
    QTest::newRow("disk unknown") << "unable to open database file" << qint64(-1) << "";
}

void TestSchema::fullDiskIsNamed() {
    QFETCH(QString, error);
    QFETCH(qint64, bytesLeft);
    QFETCH(QString, message);
    QCOMPARE(diskFullMessage("/srv/clinic/receipts.db", error, "/srv", bytesLeft), message);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
