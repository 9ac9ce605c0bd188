// Stores laid out before they carried a version, opened by this program: migrated in place
// with every row kept, once however many desks open them at once; a store of a newer program
// refused and left as it is. On every route a store is reached by.
#include "oldstores.h"
#include "receiptsavers.h"
#include "store/chaincheck.h"
#include "store/receiptconnection.h"
#include "store/schema.h"
#include "store/summarycheck.h"
#include "storeroutes.h"

#include <QCryptographicHash>

using namespace store;

namespace {

// Every row of the receipt tables and the records, and the exact sums of the amounts, as
// text: what a migration must keep.
QStringList contents(StoreRoute& place, bool bare) {
    QStringList seen;
    QStringList tables{"tmz", "tzy"};
    if (!bare)
        tables << "tvoid"
               << "treprint";
    for (const QString& table : tables) {
        // The columns the store had: a migration adds its own beside them.
        const QString columns = store::firstColumns(table).join(',');
        for (const QVariantList& row :
             place.rows("select " + columns + " from " + table + " order by id")) {
            QStringList values;
            for (const QVariant& value : row)
                values << value.toString();
            seen << table + ": " + values.join('|');
        }
    }
    seen << "sum " + place.scalar("select sum(hj) from tmz").toString() + " " +
                place.scalar("select sum(ytk) from tzy").toString();
    return seen;
}

int versionOf(StoreRoute& place) {
    return place.kind() == StoreRoute::Postgres
               ? place.scalar("select version from tschema").toInt()
               : place.scalar("pragma user_version").toInt();
}

QByteArray fileHash(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The store's own state without reading through the program: the file's bytes, or on a
// server the version row's transaction and the tables' list.
QByteArray fingerprint(StoreRoute& place) {
    if (place.kind() != StoreRoute::Postgres)
        return fileHash(place.location().kind == StoreLocation::Kind::SqliteFile
                            ? place.location().target
                            : place.location().target.section("Database=", 1).section(';', 0, 0));
    return (place.scalar("select xmin::text from tschema").toString() + "/" +
            place
                .scalar("select string_agg(tablename, ',' order by tablename) from pg_tables "
                        "where schemaname=current_schema()")
                .toString())
        .toUtf8();
}

void routes() {
    QTest::addColumn<int>("route");
    QTest::addColumn<bool>("bare");
    QTest::newRow("sqlite") << int(StoreRoute::Sqlite) << false;
    QTest::newRow("sqlite, before voids") << int(StoreRoute::Sqlite) << true;
    QTest::newRow("odbc") << int(StoreRoute::Odbc) << false;
    QTest::newRow("postgres") << int(StoreRoute::Postgres) << false;
    QTest::newRow("postgres, before voids") << int(StoreRoute::Postgres) << true;
}

} // namespace

class TestMigrations : public QObject {
    Q_OBJECT
private slots:
    void unversionedStoreKeepsEveryRow_data() { routes(); }
    void unversionedStoreKeepsEveryRow();
    void newerStoreIsRefusedUntouched_data() { routes(); }
    void newerStoreIsRefusedUntouched();
    void desksOpeningAtOnceMigrateOnce_data() { routes(); }
    void desksOpeningAtOnceMigrateOnce();
    void emptyStoreLaidOutByDesksAtOnce_data() { everyStoreRoute(); }
    void emptyStoreLaidOutByDesksAtOnce();
};

void TestMigrations::unversionedStoreKeepsEveryRow() {
    QFETCH(int, route);
    QFETCH(bool, bare);
    StoreRoute place(StoreRoute::Kind(route), false);
    REQUIRE_ROUTE(place);
    layOutUnversioned(place, bare);
    const QStringList before = contents(place, bare);

    int created = 0;
    {
        ReceiptConnection connection(place.location());
        connection.setStoreCreatedHandler([&created] { ++created; });
        QVERIFY2(connection.open(), qPrintable(connection.lastError()));
        // The day summaries hold the receipts the store had.
        store::Verification summaries;
        store::checkDaySummaries(connection, summaries);
        QCOMPARE(summaries.faults, QStringList());
        for (const char* table : {"tmz", "tzy"})
            QCOMPARE(
                place.scalar(QStringLiteral("select sum(receipts) from %1_days").arg(table))
                    .toLongLong(),
                place.scalar(QStringLiteral("select count(*) from %1").arg(table)).toLongLong());
    }
    QCOMPARE(created, 0);
    QCOMPARE(versionOf(place), latestSchemaVersion());
    QCOMPARE(contents(place, bare), before);
    // What the first version adds is there; a missing counter starts at the largest number.
    QCOMPARE(place.scalar("select count(*) from tvoid").toInt(), bare ? 0 : 1);
    QCOMPARE(place.scalar("select num from tnum where itype=1").toInt(), 7);
    QCOMPARE(place.scalar("select num from tnum where itype=0").toInt(), 3);

    // Opened again, nothing is written.
    const QByteArray migrated = fingerprint(place);
    {
        ReceiptConnection again(place.location());
        QVERIFY(again.open());
    }
    QCOMPARE(fingerprint(place), migrated);
    QCOMPARE(contents(place, bare), before);
}

void TestMigrations::newerStoreIsRefusedUntouched() {
    QFETCH(int, route);
    QFETCH(bool, bare);
    StoreRoute place(StoreRoute::Kind(route), false);
    REQUIRE_ROUTE(place);
    layOutUnversioned(place, bare);
    const int newer = latestSchemaVersion() + 7;
    if (place.kind() == StoreRoute::Postgres)
        QVERIFY(place.exec("create table tschema(version integer not null)") &&
                place.exec(QStringLiteral("insert into tschema values(%1)").arg(newer)));
    else
        QVERIFY(place.exec(QStringLiteral("pragma user_version=%1").arg(newer)));
    const QByteArray before = fingerprint(place);

    ReceiptConnection connection(place.location());
    QVERIFY(!connection.open());
    const QString tail =
        QStringLiteral(" 由更新版本的程序创建（版本 %1），请升级本程序后再使用").arg(newer);
    if (place.kind() == StoreRoute::Sqlite)
        QCOMPARE(connection.lastError(), "收据数据库 " + place.location().target + tail);
    else
        QVERIFY2(connection.lastError().startsWith("收据数据库 ") &&
                     connection.lastError().endsWith(tail) &&
                     connection.lastError().count("收据数据库") == 1,
                 qPrintable(connection.lastError()));
    connection.close();
    QCOMPARE(fingerprint(place), before);
    QCOMPARE(versionOf(place), newer);
}

void TestMigrations::desksOpeningAtOnceMigrateOnce() {
    QFETCH(int, route);
    QFETCH(bool, bare);
    StoreRoute place(StoreRoute::Kind(route), false);
    REQUIRE_ROUTE(place);
    layOutUnversioned(place, bare);
    const QStringList before = contents(place, bare);
    runReceiptSavers(place.location().target, 4, 1);
    QCOMPARE(versionOf(place), latestSchemaVersion());
    if (place.kind() == StoreRoute::Postgres)
        QCOMPARE(place.scalar("select count(*) from tschema").toInt(), 1);
    // The four new receipts follow the three kept, each under a number of its own.
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 7);
    QCOMPARE(place.scalar("select count(distinct num) from tmz").toInt(), 7);
    QCOMPARE(place.scalar("select num from tnum where itype=0").toInt(), 7);
    const QStringList after = contents(place, bare);
    for (const QString& row : before)
        if (!row.startsWith("sum"))
            QVERIFY2(after.contains(row), qPrintable(row));
}

// A database or file with nothing in it, opened by four desks at once, is laid out once.
void TestMigrations::emptyStoreLaidOutByDesksAtOnce() {
    QFETCH(int, route);
    StoreRoute place(StoreRoute::Kind(route), false);
    REQUIRE_ROUTE(place);
    runReceiptSavers(place.location().target, 4, 1);
    QCOMPARE(versionOf(place), latestSchemaVersion());
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 4);
    QCOMPARE(place.scalar("select count(*) from tnum").toInt(), 2);
}

QTEST_GUILESS_MAIN(TestMigrations)
#include "test_migrations.moc"
