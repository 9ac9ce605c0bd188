#include "app/mainwindow.h"
#include "modalanswerer.h"
#include "receiptfixture.h"
#include "receiptrows.h"
#include "receipts/dayreport.h"
#include "receipts/receiptkinds.h"
#include "receipts/receiptrecord.h"
#include "receipts/receipttemplates.h"
#include "receiptsavers.h"
#include "records/searchstatement.h"
#include "store/daysummary.h"
#include "store/dialect.h"
#include "store/importer.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/receiptlog.h"
#include "store/receiptsave.h"
#include "store/runsql.h"
#include "store/schema.h"
#include "store/serveraddress.h"
#include "store/standby.h"
#include "store/storequery.h"
#include "store/transaction.h"
#include "storeroutes.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace store;

class TestServer : public QObject {
    Q_OBJECT
private slots:
    void translation_data();
    void translation();
    void serverUrls_data();
    void serverUrls();

    void numbersAndCounter_data() { everyStoreRoute(); }
    void numbersAndCounter();
    void storesAreLaidOutAndChecked_data() { everyStoreRoute(); }
    void storesAreLaidOutAndChecked();
    void searchesMatchAlike_data() { everyStoreRoute(); }
    void searchesMatchAlike();
    void voidReprintAndClear_data() { everyStoreRoute(); }
    void voidReprintAndClear();
    void dayReportAgreesWithTheStore_data() { everyStoreRoute(); }
    void dayReportAgreesWithTheStore();
    void twoDesksNeverShareANumber_data() { everyStoreRoute(); }
    void twoDesksNeverShareANumber();
    void theWindowWorksOnEveryStore_data() { everyStoreRoute(); }
    void theWindowWorksOnEveryStore();
    void backslashFilterStaysQuoted();
    void importTakesKnownColumnsOnly();
    void unreachableServerIsNamed();
    void severalHostsReachTheOneThatAnswers();
    void standbyIsToldOnAServerOnly();
    void importCopiesAnSqliteStore();
};

void TestServer::translation_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("postgres");
    QTest::addColumn<QString>("sqlite");
    QTest::newRow("search with a date and a filter")
        << "select num as NO,strftime('%Y-%m-%d',operdate) 日期 from tmz where 1=1  and name "
           "like '%O''Neil%'  order by id desc"
        << "select num as NO,operdate 日期 from tmz where 1=1  and name ilike '%O''Neil%' escape "
           "''  order by id desc"
        << "select num as NO,strftime('%Y-%m-%d',operdate) 日期 from tmz where 1=1  and name "
           "like '%O''Neil%'  order by id desc";
    QTest::newRow("words inside a text stay")
        << "select * from tmz where name like '%x'' like ''y cast(num as integer)%'"
        << "select * from tmz where name ilike '%x'' like ''y cast(num as integer)%' escape ''"
        << "select * from tmz where name like '%x'' like ''y cast(num as integer)%'";
    QTest::newRow("numbers as numbers") << "select count(*) from tmz where cast(num as integer)=?"
                                        << "select count(*) from tmz where cashier_number(num)=?"
                                        << "select count(*) from tmz where cast(num as integer)=?";
    QTest::newRow("row lock") << "select num from tnum where itype=? for update"
                              << "select num from tnum where itype=? for update"
                              << "select num from tnum where itype=?";
    QTest::newRow("begin") << "begin immediate"
                           << "begin"
                           << "begin immediate";
    QTest::newRow("another date pattern is left") << "select strftime('%Y',jsrq) from tzy"
                                                  << "select strftime('%Y',jsrq) from tzy"
                                                  << "select strftime('%Y',jsrq) from tzy";
}

void TestServer::translation() {
    QFETCH(QString, statement);
    QFETCH(QString, postgres);
    QFETCH(QString, sqlite);
    QCOMPARE(translateStatement(statement, Dialect::Postgres), postgres);
    QCOMPARE(translateStatement(statement, Dialect::Sqlite), sqlite);
}

void TestServer::serverUrls_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown"); // empty: refused
    QTest::addColumn<QString>("options");
    QTest::newRow("everything")
        << "postgresql://cashier:secret@192.168.1.10:5432/clinic?sslmode=require"
        << "192.168.1.10:5432/clinic"
        << "sslmode=require;connect_timeout=5;tcp_user_timeout=10000;options='-c "
           "standard_conforming_strings=on'";
    QTest::newRow("no password, default port")
        << "postgres://cashier@db/clinic"
        << "db:5432/clinic"
        << "connect_timeout=5;tcp_user_timeout=10000;options='-c "
           "standard_conforming_strings=on'";
    QTest::newRow("a socket directory") << "postgresql:///clinic?host=/run/postgresql&connect_"
                                           "timeout=2"
                                        << "/run/postgresql:5432/clinic"
                                        << "connect_timeout=2;tcp_user_timeout=10000;options='-c "
                                           "standard_conforming_strings=on'";
    QTest::newRow("options of the URL's own kept")
        << "postgresql://db/clinic?options=-c%20search_path%3Dit's"
        << "db:5432/clinic"
        << "connect_timeout=5;tcp_user_timeout=10000;options='-c search_path=it\\'s -c "
           "standard_conforming_strings=on'";
    QTest::newRow("two hosts, the primary wanted")
        << "postgresql://cashier:secret@db1:5432,db2:5433/clinic?target_session_attrs=read-write"
        << "db1:5432,db2:5433/clinic"
        << "host='db1,db2';port='5432,5433';target_session_attrs=read-write;connect_timeout=5;tcp_"
           "user_timeout=10000;"
           "options='-c standard_conforming_strings=on'";
    QTest::newRow("two socket directories")
        << "postgresql:///clinic?host=/a,/b&port=5432,5433"
        << "/a:5432,/b:5433/clinic"
        << "host='/a,/"
           "b';port='5432,5433';target_session_attrs=read-write;connect_timeout=5;tcp_user_timeout="
           "10000;options='-c "
           "standard_conforming_strings=on'";
    QTest::newRow("two hosts, any of them taken as the URL says")
        << "postgresql://db1,db2/clinic?target_session_attrs=any&tcp_user_timeout=0"
        << "db1:5432,db2:5432/clinic"
        << "host='db1,db2';target_session_attrs=any;tcp_user_timeout=0;connect_timeout=5;"
           "options='-c standard_conforming_strings=on'";
    QTest::newRow("an IPv6 host and a name")
        << "postgresql://[::1]:5432,db2/clinic"
        << "::1:5432,db2:5432/clinic"
        << "host='::1,db2';port='5432,';target_session_attrs=read-write;"
           "connect_timeout=5;tcp_user_timeout=10000;"
           "options='-c standard_conforming_strings=on'";
    QTest::newRow("ports that do not match the hosts")
        << "postgresql://cashier:secret@db1,db2/clinic?port=1,2,3" << QString() << QString();
    QTest::newRow("a port that is none")
        << "postgresql://cashier:secret@db1:54x2/clinic" << QString() << QString();
    QTest::newRow("no database") << "postgresql://db:5432" << QString() << QString();
    QTest::newRow("another scheme") << "mysql://db/clinic" << QString() << QString();
}

void TestServer::serverUrls() {
    QFETCH(QString, url);
    QFETCH(QString, shown);
    QFETCH(QString, options);
    ServerAddress address;
    const QString problem = parseServerUrl(url, &address);
    if (shown.isEmpty()) {
        QVERIFY(problem.startsWith("服务器地址"));
        QVERIFY(!problem.contains("secret"));
        return;
    }
    QVERIFY(!serverShown(url).contains("secret"));
    if (url.contains("cashier:secret@")) {
        QVERIFY(serverShown(url).contains("cashier@"));
    }
    QCOMPARE(problem, QString());
    QCOMPARE(address.shown, shown);
    QCOMPARE(address.options, options);
}

void TestServer::numbersAndCounter() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    ReceiptConnection connection(place.location());
    QVERIFY2(connection.open(), qPrintable(connection.lastError()));
    QVERIFY(place.exec("insert into tmz(num) values('0000000007')"));
    QVERIFY(place.exec("update tnum set num=7 where itype=0"));
    // A proposal stored meanwhile takes the next free number.
    SaveOutcome outcome = saveReceipt(connection, outpatientRow(), 7, "0000000007", true);
    QCOMPARE(int(outcome.result), int(SaveOutcome::Stored));
    QVERIFY(outcome.renumbered);
    QCOMPARE(outcome.numberText, QStringLiteral("0000000008"));
    // A typed number already stored, compared as a number, stores nothing.
    outcome = saveReceipt(connection, outpatientRow(), 8, "8", false);
    QCOMPARE(int(outcome.result), int(SaveOutcome::NumberTaken));
    // A typed lower number is stored; the counter never moves back.
    outcome = saveReceipt(connection, outpatientRow(), 3, "3", false);
    QCOMPARE(int(outcome.result), int(SaveOutcome::Stored));
    QCOMPARE(place.scalar("select num from tnum where itype=0").toLongLong(), 8);
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 3);
    // Numbers beyond 32 bits, and the next number the counter proposes.
    outcome = saveReceipt(connection, outpatientRow(), 4000000000, "4000000000", false);
    QCOMPARE(int(outcome.result), int(SaveOutcome::Stored));
    StoreQuery scratch("qry_Tmp", &connection);
    QCOMPARE(runSql(scratch, connection, nextNumberStatement(outpatientKind().itype), false), 1);
    QCOMPARE(padReceiptNumber(scratch.fieldText("num")), QStringLiteral("4000000001"));
    // A hostile text is a value.
    const QString hostile = QStringLiteral("x'),('9','forged');--\\'");
    QCOMPARE(int(saveReceipt(connection, outpatientRow(hostile), 20, "20", false).result),
             int(SaveOutcome::Stored));
    QCOMPARE(place.scalar("select name from tmz where num='20'").toString(), hostile);
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 5);
}

void TestServer::storesAreLaidOutAndChecked() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    if (place.kind() == StoreRoute::Postgres) // another program's tables beside: laid out
        QVERIFY(place.exec("create table notes(x text)"));
    {
        int created = 0;
        ReceiptConnection connection(place.location());
        connection.setStoreCreatedHandler([&created] { ++created; });
        QVERIFY2(connection.open(), qPrintable(connection.lastError()));
        // A data source's store is laid out before the program reaches it.
        QCOMPARE(created, place.kind() == StoreRoute::Odbc ? 0 : 1);
    }
    {
        int created = 0;
        ReceiptConnection again(place.location());
        again.setStoreCreatedHandler([&created] { ++created; });
        QVERIFY(again.open());
        QCOMPARE(created, 0);
    }
    QCOMPARE(place.scalar("select count(*) from tnum").toInt(), 2);
    for (const char* table : {"tvoid", "treprint"})
        QVERIFY2(place.scalar(QStringLiteral("select count(*) from %1").arg(table)).isValid(),
                 table);
    // A receipt table that lacks a column is no receipt store.
    // (The day summaries' triggers name the column and the voids: they go first.)
    for (const QString& statement : store::daySummarySuspend(
             place.location().kind == StoreLocation::Kind::PostgresServer ? store::Dialect::Postgres
                                                                          : store::Dialect::Sqlite))
        QVERIFY2(place.exec(statement), qPrintable(statement));
    QVERIFY(place.exec("drop table tvoid"));
    QVERIFY(place.exec("alter table tmz drop column qtf"));
    ReceiptConnection broken(place.location());
    QVERIFY(!broken.open());
    QVERIFY2(broken.lastError().endsWith("不是收据数据库：表 tmz 缺少列 qtf"),
             qPrintable(broken.lastError()));
}

// The search statements find the same rows on every store: Latin letters without
// regard to case, "%" and "_" as wildcards, a backslash as itself.
void TestServer::searchesMatchAlike() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    const QStringList names{"O'Neil Li", "张三丰", "a\\b", "A_B", "ab"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(int(saveReceipt(connection, outpatientRow(names[i]), i + 1,
                                 QString::number(i + 1).rightJustified(10, '0'), false)
                         .result),
                 int(SaveOutcome::Stored));
    const struct {
        const char* filter;
        QStringList found;
    } cases[] = {{"o'n", {"0000000001"}},
                 {"张三", {"0000000002"}},
                 {"\\", {"0000000003"}},
                 {"a_b", {"0000000004", "0000000003"}},
                 {"A%B", {"0000000005", "0000000004", "0000000003"}}};
    StoreQuery search("adomz", &connection);
    for (const auto& c : cases) {
        const QString statement =
            records::buildSearchStatement(receipts::searchStatementBase(receipts::outpatientKind()),
                                          {{" and name like ", QString::fromUtf8(c.filter)}});
        QVERIFY(runSql(search, connection, statement, false) >= 0);
        QStringList numbers;
        for (qint64 r = 0; r < search.rowCount(); ++r)
            numbers << search.textAt(r, 0);
        QVERIFY2(numbers == c.found, c.filter);
    }
    // The columns as the grids read them: Chinese titles, the date as stored.
    QCOMPARE(runSql(search, connection,
                    records::buildSearchStatement(
                        receipts::searchStatementBase(receipts::outpatientKind()), {}),
                    false),
             5);
    // By place: a driver may hand the Chinese titles back changed (the grids do the same).
    QCOMPARE(search.textAt(0, 1), QStringLiteral("ab"));
    QCOMPARE(search.textAt(0, 2), QStringLiteral("2016-07-06"));
    QCOMPARE(search.value(0, 10).toDouble(), 12.5);
}

void TestServer::voidReprintAndClear() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    QCOMPARE(int(saveReceipt(connection, outpatientRow(), 1, "0000000001", true).result),
             int(SaveOutcome::Stored));
    const qint64 id = place.scalar("select id from tmz").toLongLong();
    const QDateTime when(QDate(2026, 12, 12), QTime(10, 0));
    QCOMPARE(int(voidReceipt(connection, 0, "tmz", id, "开错", when).result),
             int(VoidOutcome::Voided));
    QCOMPARE(int(voidReceipt(connection, 0, "tmz", id, "again", when).result),
             int(VoidOutcome::AlreadyVoid));
    QCOMPARE(int(voidReceipt(connection, 0, "tmz", id + 99, "gone", when).result),
             int(VoidOutcome::Missing));
    QCOMPARE(isVoid(connection, 0, id), std::optional<bool>(true));
    QCOMPARE(voidReceipts(connection, 0), QSet<qint64>{id});
    QCOMPARE(recordReprint(connection, 0, id, "0000000001", when), QString());
    QCOMPARE(place.scalar("select printed from treprint").toString(),
             QStringLiteral("2026-12-12 10:00:00"));
    // Clearing is all or nothing.
    QVERIFY(!runTogether(connection, {"delete from tmz", "delete from nosuchtable"}).isEmpty());
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 1);
    QCOMPARE(
        runTogether(connection, {"delete from tmz", "delete from tzy", "update tnum set num=1"}),
        QString());
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 0);
    QCOMPARE(place.scalar("select sum(num) from tnum").toInt(), 2);
}

void TestServer::dayReportAgreesWithTheStore() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    for (int i = 1; i <= 30; ++i)
        QVERIFY(place.exec(QStringLiteral("insert into tzy(num,jsrq,cwf,xyf,hj,ysk,yjk,ytk,zffs,"
                                          "jsy) values('%1','2026-12-0%2',%3.25,1.10,%3.25+1.10,"
                                          "100,%3.25+1.10,100-(%3.25+1.10),'%4','王五')")
                               .arg(i)
                               .arg(1 + i % 3)
                               .arg(i * 3)
                               .arg(i % 2 ? "现金" : "医保")));
    // The void counts on the day it was made, within the range.
    QVERIFY(place.exec("insert into tvoid(itype,receipt,num,reason,voided) values(1,2,'2','x',"
                       "'2026-12-02 10:00:00')"));
    QString error;
    const receipts::DayReport report =
        receipts::computeDayReport(connection, QDate(2026, 12, 1), QDate(2026, 12, 3), &error);
    QCOMPARE(error, QString());
    const receipts::KindDay& day = report.kinds[1];
    QCOMPARE(day.receipts, qint64(30));
    QCOMPARE(day.voided, qint64(1));
    QCOMPARE(day.lowest, QStringLiteral("1"));
    QCOMPARE(day.highest, QStringLiteral("30"));
    for (const auto& [field, sum] : day.sums)
        QVERIFY2(sum / 100 == place
                                  .scalar(QStringLiteral("select coalesce(round(sum(%1)*100),0) "
                                                         "from tzy where id<>2")
                                              .arg(QLatin1String(field->column)))
                                  .toLongLong(),
                 field->column);
}

void TestServer::twoDesksNeverShareANumber() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    QVERIFY(ReceiptConnection(place.location()).open());
    constexpr int perDesk = 500;
    runReceiptSavers(place.location().target, 2, perDesk);
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 2 * perDesk);
    QCOMPARE(place.scalar("select count(distinct num) from tmz").toInt(), 2 * perDesk);
    QCOMPARE(place.scalar("select num from tnum where itype=0").toInt(), 2 * perDesk);
}

// The real window on each store: a receipt printed, found by the search with every column,
// voided; the day report counts it apart.
void TestServer::theWindowWorksOnEveryStore() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    QTemporaryDir workplace;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(workplace.path());
    {
        ModalAnswerer answerer;
        app::TfrmMain window(place.location());
        window.show();
        QTRY_COMPARE(window.findChild<QLineEdit*>("edtno")->text(), QStringLiteral("0000000001"));
        QVERIFY(QFile::exists("mz.fr3"));
        window.findChild<QLineEdit*>("edtname")->setText("王小明");
        window.findChild<QLineEdit*>("edtzyf")->setText("7.5");
        answerer.answer(QMessageBox::Yes);
        QTest::mouseClick(window.findChild<QPushButton*>("btnPrint"), Qt::LeftButton);
        QCOMPARE(answerer.previewText("edthj"), QStringLiteral("7.50"));
        QCOMPARE(window.findChild<QLineEdit*>("edtno")->text(), QStringLiteral("0000000002"));

        window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(2);
        QTest::mouseClick(window.findChild<QPushButton*>("btnmzquery"), Qt::LeftButton);
        settleSearches(&window);
        auto* grid = window.findChild<QTableView*>("dbgrdmz");
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("王小明"));
        QCOMPARE(grid->model()->index(0, 10).data().toString(), QStringLiteral("7.50"));
        // Another desk gives the shown receipt's row another patient: the grid acts on nothing.
        QVERIFY(place.exec("update tmz set name='别人' where num='0000000001'"));
        answerer.answer(QMessageBox::Yes);
        QTest::mouseClick(window.findChild<QPushButton*>("btnmzreprint"), Qt::LeftButton);
        QCOMPARE(answerer.texts().last(),
                 QStringLiteral("收据 0000000001 已在别处改变，请重新查询"));
        answerer.enterText(QStringLiteral("重复"));
        QTest::mouseClick(window.findChild<QPushButton*>("btnmzvoid"), Qt::LeftButton);
        QCOMPARE(answerer.texts().last(),
                 QStringLiteral("收据 0000000001 已在别处改变，请重新查询"));
        QCOMPARE(place.scalar("select count(*) from tvoid").toInt(), 0);
        QVERIFY(place.exec("update tmz set name='王小明' where num='0000000001'"));
        answerer.enterText(QStringLiteral("重复"));
        QTest::mouseClick(window.findChild<QPushButton*>("btnmzvoid"), Qt::LeftButton);
        QCOMPARE(grid->model()->index(0, grid->model()->columnCount() - 1).data().toString(),
                 QStringLiteral("作废"));
        QVERIFY(answerer.texts().last().startsWith("作废收据"));

        // Exported as on every store.
        answerer.chooseFile(workplace.filePath("out.csv"));
        QTest::mouseClick(window.findChild<QPushButton*>("btnmzexport"), Qt::LeftButton);
        QVERIFY2(answerer.texts().last().startsWith("已导出 1 行"),
                 qPrintable(answerer.texts().last()));

        // Backups: files beside an SQLite store, the server's own tools for a server; clearing
        // keeps a copy either way.
        window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(4);
        answerer.chooseFile(workplace.filePath("kept.db"));
        QTest::mouseClick(window.findChild<QPushButton*>("btnbackup"), Qt::LeftButton);
        const bool server = place.kind() == StoreRoute::Postgres;
        QVERIFY2(answerer.texts().last().contains(server ? "pg_dump" : "数据已备份到"),
                 qPrintable(answerer.texts().last()));
        answerer.answer(QMessageBox::Yes);
        QTest::mouseClick(window.findChild<QPushButton*>("btndel"), Qt::LeftButton);
        QVERIFY2(answerer.texts().last().startsWith(
                     server ? "数据已清空。清空前的数据已保存在服务器数据库的 backup_"
                            : "数据已清空。清空前的数据已备份到"),
                 qPrintable(answerer.texts().last()));
        QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 0);
        if (server) {
            const QString schema = answerer.texts().last().section(' ', 1, 1);
            QCOMPARE(place.scalar(QStringLiteral("select name from %1.tmz").arg(schema)).toString(),
                     QStringLiteral("王小明"));
        }
    }
    // Another desk of a server store, in a workplace of its own, gets the templates too.
    if (place.kind() == StoreRoute::Postgres) {
        QTemporaryDir otherDesk;
        QDir::setCurrent(otherDesk.path());
        ModalAnswerer answerer;
        app::TfrmMain window(place.location());
        QVERIFY(QFile::exists("mz.fr3") && QFile::exists("zy.fr3") && QFile::exists("rj.fr3"));
        QVERIFY(answerer.seen().isEmpty());
    }
    QDir::setCurrent(previous);
    QCOMPARE(place.scalar("select reason from tvoid").toString(), QStringLiteral("重复"));
}

// A server whose default reads a backslash in a quoted text as an escape: a filter holding
// \' still stays inside its quotes, in the desk's statements and in a search's own cursor.
void TestServer::backslashFilterStaysQuoted() {
    StoreRoute place(StoreRoute::Postgres);
    REQUIRE_ROUTE(place);
    const QString database = place.scalar("select current_database()").toString();
    QVERIFY(place.exec(
        QStringLiteral("alter database %1 set standard_conforming_strings = off").arg(database)));
    ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    for (const QString& name : {QStringLiteral("x\\'y"), QStringLiteral("plain")})
        QCOMPARE(int(saveReceipt(connection, outpatientRow(name), name.size(),
                                 QString::number(name.size()).rightJustified(10, '0'), false)
                         .result),
                 int(SaveOutcome::Stored));
    const QString statement =
        records::buildSearchStatement(receipts::searchStatementBase(receipts::outpatientKind()),
                                      {{" and name like ", QStringLiteral("\\'")}});
    for (const StoreQuery::Fetch fetch : {StoreQuery::Fetch::All, StoreQuery::Fetch::InSteps}) {
        StoreQuery search("adomz", &connection);
        search.setFetchMode(fetch);
        QCOMPARE(runSql(search, connection, statement, false), 1);
        QCOMPARE(search.textAt(0, 1), QStringLiteral("x\\'y"));
    }
}

// The import copies the known columns only: a file that brings other columns (a name crafted
// to end the copy statement among them) is refused before anything is written; an import that
// fails on the way leaves the empty database as it was; receipt numbers stored twice are named.
void TestServer::importTakesKnownColumnsOnly() {
    const auto tablesOn = [](StoreRoute& place) {
        return place.scalar("select count(*) from pg_tables where schemaname=current_schema()")
                   .toInt() +
               place.scalar("select count(*) from pg_proc where proname='cashier_number'").toInt();
    };
    {
        StoreRoute source(StoreRoute::Sqlite);
        StoreRoute target(StoreRoute::Postgres);
        REQUIRE_ROUTE(target);
        QVERIFY(ReceiptConnection(source.location()).open());
        const QString crafted = "x) from stdin; create function evil() returns int language sql "
                                "as $$ select 1 $$; copy tmz(num";
        QVERIFY(source.exec("alter table tmz add column \"" + crafted + "\" text"));
        ReceiptConnection server(target.location());
        QCOMPARE(importIntoServer(source.location().target, server, {}),
                 QDir::toNativeSeparators(source.location().target) +
                     " 不能导入：表 tmz 有程序不认识的列 " + crafted);
        QCOMPARE(tablesOn(target), 0);
    }
    {
        // A length of stay the server cannot take fails the copy half-way.
        StoreRoute source(StoreRoute::Sqlite);
        StoreRoute target(StoreRoute::Postgres);
        QVERIFY(ReceiptConnection(source.location()).open());
        QVERIFY(source.exec("insert into tmz(num,name,hj) values('5','a',1),('0000000005','b',2)"));
        QVERIFY(source.exec("insert into tzy(num,name,zyts) values('1','c','三天')"));
        ReceiptConnection server(target.location());
        QStringList told;
        const QString error = importIntoServer(source.location().target, server,
                                               [&told](const QString& line) { told << line; });
        QVERIFY2(error.startsWith("导入失败，服务器上没有留下任何数据"), qPrintable(error));
        QVERIFY2(told.contains("tmz：重复的票号 0000000005（2 张）"), qPrintable(told.join('|')));
        QCOMPARE(tablesOn(target), 0);
    }
}

void TestServer::unreachableServerIsNamed() {
    ReceiptConnection connection(StoreLocation::postgresServer(
        "postgresql://cashier:secret@127.0.0.1:9/clinic?connect_timeout=2"));
    QVERIFY(!connection.open());
    QVERIFY2(connection.lastError().startsWith("无法连接数据库服务器 127.0.0.1:9/clinic："),
             qPrintable(connection.lastError()));
    QVERIFY(!connection.lastError().contains("secret"));
    ReceiptConnection both(StoreLocation::postgresServer(
        "postgresql://cashier:secret@127.0.0.1:9,127.0.0.1:7/clinic?connect_timeout=2"));
    QVERIFY(!both.open());
    QVERIFY2(both.lastError().startsWith("无法连接数据库服务器 127.0.0.1:9,127.0.0.1:7/clinic："),
             qPrintable(both.lastError()));
    QVERIFY(!both.lastError().contains("secret"));
}

// "系统设置" says whether a synchronous standby protects the receipts: the tests' server has
// none; an SQLite store says nothing.
void TestServer::standbyIsToldOnAServerOnly() {
    StoreRoute file{StoreRoute::Sqlite};
    ReceiptConnection local(file.location());
    QVERIFY(local.open());
    QVERIFY(!standbyProtects(local).has_value());
    QCOMPARE(standbyText(standbyProtects(local)), QString());
    StoreRoute place{StoreRoute::Postgres};
    REQUIRE_ROUTE(place);
    ReceiptConnection server(place.location());
    QVERIFY(server.open());
    QCOMPARE(standbyProtects(server), std::optional<bool>(false));
    QCOMPARE(standbyText(true), QStringLiteral("双机热备：已启用"));
    QCOMPARE(standbyText(false),
             QStringLiteral("双机热备：未启用：服务器故障时可能丢失最近的收据"));
}

// An address of several hosts reaches the one that answers: a host that refuses first, the
// server second.
void TestServer::severalHostsReachTheOneThatAnswers() {
    StoreRoute place{StoreRoute::Postgres};
    REQUIRE_ROUTE(place);
    QString url = place.location().target;
    const QRegularExpression host(QStringLiteral("@([^/@]+)/"));
    const QRegularExpressionMatch found = host.match(url);
    QVERIFY(found.hasMatch());
    url.replace(found.capturedStart(1), found.capturedLength(1),
                QStringLiteral("127.0.0.1:9,") + found.captured(1));
    url += QLatin1String(url.contains('?') ? "&" : "?") +
           QStringLiteral("target_session_attrs=read-write&connect_timeout=2");
    ReceiptConnection connection(StoreLocation::postgresServer(url));
    QVERIFY2(connection.open(), qPrintable(connection.lastError()));
    QCOMPARE(int(saveReceipt(connection, outpatientRow(), 1, "0000000001", true).result),
             int(SaveOutcome::Stored));
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 1);
}

// An SQLite store copied into an empty server database: every receipt with its id, the
// counters, voids and reprints; counts and sums equal; the server's next id past the copied
// ones; a database that holds receipts is refused, and so is a file that is no store.
void TestServer::importCopiesAnSqliteStore() {
    StoreRoute source(StoreRoute::Sqlite);
    StoreRoute target(StoreRoute::Postgres);
    REQUIRE_ROUTE(target);
    {
        ReceiptConnection connection(source.location());
        QVERIFY(connection.open());
        for (int i = 1; i <= 50; ++i)
            QCOMPARE(int(saveReceipt(connection, outpatientRow(QStringLiteral("张%1\t\\").arg(i)),
                                     i, QString::number(i).rightJustified(10, '0'), true)
                             .result),
                     int(SaveOutcome::Stored));
        QVERIFY(
            source.exec("insert into tzy(num,name,cwf,hj,jsrq) values('0000000001','李',"
                        "0.1,0.1,'2016-07-06'),('0000000002','王',12.345,12.345,'2016-07-06')"));
        QVERIFY(source.exec("delete from tmz where id=3"));
        const QDateTime when(QDate(2026, 12, 12), QTime(9, 0));
        QCOMPARE(int(voidReceipt(connection, 0, "tmz", 7, "错", when).result),
                 int(VoidOutcome::Voided));
        QCOMPARE(recordReprint(connection, 0, 8, "0000000008", when), QString());
    }
    ReceiptConnection server(target.location());
    QStringList told;
    QCOMPARE(importIntoServer(source.location().target, server,
                              [&told](const QString& line) { told << line; }),
             QString());
    QVERIFY(told.contains("tmz：49 行"));
    QVERIFY(told.contains("tzy：各金额列的合计相符"));
    for (const char* table : {"tmz", "tzy", "tvoid", "treprint", "tnum"}) {
        const QString sql = QStringLiteral("select * from %1 order by 1").arg(table);
        QCOMPARE(target.rows(sql).size(), source.rows(sql).size());
    }
    QCOMPARE(target.scalar("select name from tmz where id=50").toString(),
             QStringLiteral("张50\t\\"));
    QCOMPARE(target.scalar("select sum(hj)::text from tzy").toString(), QStringLiteral("12.445"));
    QCOMPARE(target.scalar("select num from tnum where itype=0").toInt(), 50);
    QCOMPARE(int(saveReceipt(server, outpatientRow(), 51, "0000000051", true).result),
             int(SaveOutcome::Stored));
    QCOMPARE(target.scalar("select max(id) from tmz").toInt(), 51);

    QVERIFY(importIntoServer(source.location().target, server, {})
                .startsWith("服务器上的数据库已有收据"));
    QTemporaryDir dir;
    QFile other(dir.filePath("other.db"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("not a store");
    other.close();
    StoreRoute empty(StoreRoute::Postgres);
    ReceiptConnection fresh(empty.location());
    QVERIFY(!importIntoServer(other.fileName(), fresh, {}).isEmpty());
    QCOMPARE(empty.scalar("select count(*) from tmz").toInt(), 0);
    // A store of a newer program is refused by name, before anything is copied.
    QVERIFY(source.exec("pragma user_version=99"));
    QCOMPARE(importIntoServer(source.location().target, fresh, {}),
             newerStoreMessage(QDir::toNativeSeparators(source.location().target), 99));
    QCOMPARE(empty.scalar("select count(*) from tmz").toInt(), 0);
}

QTEST_MAIN(TestServer)
#include "test_server.moc"
