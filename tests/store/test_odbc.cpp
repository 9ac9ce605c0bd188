/*
 * Runs the store and the main window against a real unixODBC data source backed by an SQLite file.
 * main builds OdbcSetup before QApplication and the test object. The setup writes private driver
 * and data source files into a temporary folder, points ODBCSYSINI and ODBCINI at them, and is
 * published through the setup pointer. initTestCase skips every slot when Qt's ODBC driver or the
 * SQLite ODBC library is absent, and lays out the store file directly. The later slots reach that
 * same file through the data source sqlite3 and check the results with raw reads of the file.
 */
#include "app/mainwindow.h"
#include "modalanswerer.h"
#include "rawstore.h"
#include "receipts/desk.h"
#include "receipts/receipttemplates.h"
#include "store/receiptconnection.h"
#include "store/runsql.h"
#include "store/storequery.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace store;

namespace {

// The SQLite ODBC driver as Debian's libsqliteodbc installs it.
QString sqliteOdbcDriver() {
    // Each multiarch folder under /usr/lib is searched first, then the plain odbc folder; an empty
    // result makes initTestCase skip.
    for (const QString& folder : QDir("/usr/lib").entryList({"*-linux-gnu"}, QDir::Dirs)) {
        const QString path = "/usr/lib/" + folder + "/odbc/libsqlite3odbc.so";
        if (QFile::exists(path))
            return path;
    }
    return QFile::exists("/usr/lib/odbc/libsqlite3odbc.so") ? "/usr/lib/odbc/libsqlite3odbc.so"
                                                            : QString();
}

void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    // A file that cannot be opened is left unwritten, with no error reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

// The driver manager reads where its configuration lives once, when the first ODBC
// environment is made, so the private configuration is set before anything else runs.
struct OdbcSetup {
    // dir is declared first, so it exists when dbPath is taken from it.
    QTemporaryDir dir;
    QString driver = sqliteOdbcDriver();
    QString dbPath = dir.filePath("receipts.db");

    OdbcSetup() {
        writeFile(
            dir.filePath("odbcinst.ini"),
            QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\n").arg(driver));
        // The data source named sqlite3 refers to the driver section SQLite3 and to the store file
        // at dbPath.
        writeFile(
            dir.filePath("odbc.ini"),
            QStringLiteral("[sqlite3]\nDriver=SQLite3\nDatabase=%1\nTimeout=5000\n").arg(dbPath));
        // In unixODBC, ODBCSYSINI names the folder holding odbcinst.ini, and ODBCINI names the
        // data source file.
        qputenv("ODBCSYSINI", dir.path().toLocal8Bit());
        qputenv("ODBCINI", dir.filePath("odbc.ini").toLocal8Bit());
    }
};

// Points at the OdbcSetup in main's frame, which lives until qExec has returned.
OdbcSetup* setup = nullptr;

} // namespace

// The store reached through a real unixODBC data source named sqlite3, defined in a private
// odbc.ini next to a private odbcinst.ini naming the SQLite ODBC driver.
class TestOdbc : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statementsRunThroughDataSource();
    void windowSavesThroughDataSource();
    void searchGridsShowEveryColumn_data();
    void searchGridsShowEveryColumn();
    void unknownDataSourceIsReported();
};

void TestOdbc::initTestCase() {
    if (!QSqlDatabase::isDriverAvailable("QODBC"))
        QSKIP("Qt's ODBC driver (libqt6sql6-odbc) is not installed");
    if (setup->driver.isEmpty())
        QSKIP("the SQLite ODBC driver (libsqliteodbc) is not installed");
    // The data source points at a store laid out by the program's own route.
    ReceiptConnection direct(StoreLocation::sqliteFile(setup->dbPath));
    // The direct SQLite route creates the tables and counters that the data source sees
    // afterwards.
    QVERIFY(direct.open());
}

void TestOdbc::statementsRunThroughDataSource() {
    ReceiptConnection con(StoreLocation::odbcDataSource("sqlite3"));
    StoreQuery query(QStringLiteral("qry_Tmp"), &con);
    QVERIFY2(con.open(), qPrintable(con.lastError()));

    // runSql returns the affected rows for statements run with true and the fetched rows for
    // selects. A doubled apostrophe and the literals 7. and .5 pass through the driver.
    QCOMPARE(runSql(query, con, "insert into tmz(num,name,zyf) values('1','O''Brien',7.)", true),
             1);
    QCOMPARE(runSql(query, con, "insert into tmz(num,name,zyf) values('2','张三',.5)", true), 1);
    QCOMPARE(runSql(query, con, "select name from tmz order by id desc", false), 2);
    QCOMPARE(query.fieldText("name"), QStringLiteral("张三"));
    // Rows come newest first, so row 1, column 0 holds the earlier insert, O'Brien.
    QCOMPARE(query.value(1, 0).toString(), QStringLiteral("O'Brien"));
    // An update matching no row gives 0, which is distinct from StatementFailed, the result of a
    // malformed statement.
    QCOMPARE(runSql(query, con, "update tnum set num=5 where itype=9", true), 0);
    QCOMPARE(runSql(query, con, "select * from tmz where name='nobody'", false), 0);
    QCOMPARE(runSql(query, con, "selec nothing", false), StatementFailed);
    // Deleting both rows leaves the shared file with no receipts, which the next slot needs for
    // its count of one row.
    QCOMPARE(runSql(query, con, "delete from tmz", true), 2);
}

// A receipt printed through the data source: its values bound, its row and counter in one
// transaction, the next number proposed.
void TestOdbc::windowSavesThroughDataSource() {
    QTemporaryDir workplace;
    const QString previous = QDir::currentPath();
    // The shipped templates are installed into a temporary folder made current for the window; the
    // previous folder is restored at the end.
    QDir::setCurrent(workplace.path());
    receipts::installShippedTemplates(QDir(workplace.path()));
    ModalAnswerer answerer;
    app::TfrmMain window(StoreLocation::odbcDataSource("sqlite3"));
    window.show();
    // The proposed number shows up only after the window has started, so the test waits for it
    // instead of reading it at once.
    QTRY_COMPARE(window.findChild<QLineEdit*>("edtno")->text(), QStringLiteral("0000000001"));
    window.findChild<QLineEdit*>("edtname")->setText("O'Brien");
    window.findChild<QLineEdit*>("edtzyf")->setText("7.5");
    // The next message box, the print confirmation, is answered Yes; the answerer also keeps the
    // preview's field text.
    answerer.answer(QMessageBox::Yes);
    QTest::mouseClick(window.findChild<QPushButton*>("btnPrint"), Qt::LeftButton);
    QCOMPARE(answerer.texts(), QStringList{"确定要打印吗?"});
    QCOMPARE(answerer.previewText("edtname"), QStringLiteral("O'Brien"));
    // After the save, both the number field and the desk propose 0000000002.
    QCOMPARE(window.findChild<QLineEdit*>("edtno")->text(), QStringLiteral("0000000002"));
    QCOMPARE(window.desk().nextNumber(0), QStringLiteral("0000000002"));
    const QList<QVariantList> rows = rawRows(setup->dbPath, "select num,name,zyf,hj from tmz");
    QCOMPARE(rows.size(), 1);
    // The name keeps its apostrophe, and zyf comes back as the number 7.5, with hj equal to it.
    QCOMPARE(rows.first(), QVariantList({"0000000001", "O'Brien", 7.5, 7.5}));
    QDir::setCurrent(previous);
}

void TestOdbc::searchGridsShowEveryColumn_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("row"); // the first columns of the first row
    // Page 2 holds the outpatient search and page 3 the inpatient one. Each row lists the leading
    // cells expected in the grid, with 8.5 shown as 8.50.
    QTest::newRow("outpatient, Chinese column titles")
        << 2 << "btnmzquery"
        << "dbgrdmz" << QStringList{"0000000009", "张三", "2016-07-06", "8.50"};
    QTest::newRow("inpatient") << 3 << "btnzyquery"
                               << "dbgrd1" << QStringList{"0000000009", "Z9", "李四"};
}

// Through the data source every column of both grids shows, the titles in Chinese included.
void TestOdbc::searchGridsShowEveryColumn() {
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(QString, grid);
    QFETCH(QStringList, row);
    // Both tables are refilled straight in the file before the window opens, so each search finds
    // exactly one receipt.
    rawExec(setup->dbPath, "delete from tmz");
    rawExec(setup->dbPath, "delete from tzy");
    rawExec(setup->dbPath, "insert into tmz(num,name,operdate,zyf,hj) "
                           "values('0000000009','张三','2016-07-06',8.5,8.5)");
    rawExec(setup->dbPath, "insert into tzy(num,zyh,name,hj) values('0000000009','Z9','李四',1)");
    ModalAnswerer answerer;
    app::TfrmMain window(StoreLocation::odbcDataSource("sqlite3"));
    window.show();
    window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(page);
    QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
    auto* view = window.findChild<QTableView*>(grid);
    QCOMPARE(view->model()->rowCount(), 1);
    // Only the cells given in the row are compared, starting at column 0.
    for (int c = 0; c < row.size(); ++c)
        QCOMPARE(view->model()->index(0, c).data().toString(), row[c]);
}

void TestOdbc::unknownDataSourceIsReported() {
    ModalAnswerer answerer;
    app::TfrmMain window(StoreLocation::odbcDataSource("nosuchsource"));
    // Building the window with an unknown data source already shows one message, whose text
    // contains not found.
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY2(answerer.texts().first().contains("not found"), qPrintable(answerer.texts().first()));
    window.show();
    // Once shown, the window also fails to propose a number; that message comes last, and the
    // number field stays empty.
    QTRY_COMPARE(answerer.texts().last(), QStringLiteral("自动编号失败"));
    QCOMPARE(window.findChild<QLineEdit*>("edtno")->text(), QString());
}

int main(int argc, char* argv[]) {
    // Built before QApplication and the test object, so the environment variables are set before
    // any ODBC call.
    OdbcSetup odbc;
    setup = &odbc;
    QApplication application(argc, argv);
    TestOdbc test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_odbc.moc"
