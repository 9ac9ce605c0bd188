// A server store whose connection breaks: a commit whose answer is lost is resolved by the
// receipt's token, never guessed; a server that cannot be reached is told to the cashier and
// the desk works again as soon as it answers. A proxy between desk and server breaks the
// connection at the chosen moment.
#include "app/mainwindow.h"
#include "modalanswerer.h"
#include "pgproxy.h"
#include "receiptfixture.h"
#include "receiptrows.h"
#include "receipts/desk.h"
#include "store/receiptconnection.h"
#include "store/receiptlog.h"
#include "store/receiptsave.h"
#include "store/runsql.h"
#include "store/storequery.h"
#include "storeroutes.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace store;

namespace {

// The route's store reached through a proxy.
struct Proxied {
    explicit Proxied(StoreRoute& place)
        : proxy(QUrl(place.location().target).host(),
                quint16(QUrl(place.location().target).port())) {
        QUrl url(place.location().target);
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(proxy.port());
        location = StoreLocation::postgresServer(url.toString());
    }
    PgProxy proxy;
    StoreLocation location;
};

SaveOutcome save(ReceiptConnection& connection, int number) {
    return saveReceipt(connection, outpatientRow(QStringLiteral("病人%1").arg(number)), number,
                       QString::number(number).rightJustified(10, '0'), false);
}

} // namespace

class TestServerLoss : public QObject {
    Q_OBJECT
private slots:
    void lostCommitAnswersAreResolved();
    void unreachableServerIsToldAndLeftBehind();
    void theWindowTellsTheCashier();
    void theDeskSettlesALostAnswerOnceTheServerIsBack_data();
    void theDeskSettlesALostAnswerOnceTheServerIsBack();
};

void TestServerLoss::lostCommitAnswersAreResolved() {
    StoreRoute place(StoreRoute::Postgres);
    REQUIRE_ROUTE(place);
    Proxied through(place);
    ReceiptConnection connection(through.location);
    QVERIFY2(connection.open(), qPrintable(connection.lastError()));
    QCOMPARE(int(save(connection, 1).result), int(SaveOutcome::Stored));

    // The server committed; its answer never came: the token finds the receipt stored.
    through.proxy.dropNextCommitAnswer();
    SaveOutcome outcome = save(connection, 2);
    QCOMPARE(through.proxy.commitsDropped(), 1);
    QCOMPARE(int(outcome.result), int(SaveOutcome::Stored));
    QCOMPARE(place.scalar("select count(*) from tmz where num='0000000002'").toInt(), 1);

    // The commit never reached the server: not stored, and said so.
    through.proxy.dropNextCommit();
    outcome = save(connection, 3);
    QCOMPARE(through.proxy.commitsDropped(), 2);
    QCOMPARE(int(outcome.result), int(SaveOutcome::Failed));
    QVERIFY(!outcome.unknown);
    QCOMPARE(place.scalar("select count(*) from tmz where num='0000000003'").toInt(), 0);

    // The answer lost and the server gone since: the outcome is unknown, and told as such.
    through.proxy.dropNextCommitAnswerAndRefuse();
    outcome = save(connection, 4);
    QCOMPARE(int(outcome.result), int(SaveOutcome::Failed));
    QVERIFY(outcome.unknown);
    QCOMPARE(place.scalar("select count(*) from tmz where num='0000000004'").toInt(), 1);
    through.proxy.setRefusing(false);

    // A void whose commit answer is lost is resolved the same way.
    const qint64 id = place.scalar("select id from tmz where num='0000000001'").toLongLong();
    through.proxy.dropNextCommitAnswer();
    QCOMPARE(
        int(voidReceipt(connection, 0, "tmz", id, "开错", QDateTime::currentDateTime()).result),
        int(VoidOutcome::Voided));
    QCOMPARE(place.scalar("select count(*) from tvoid").toInt(), 1);
    // Every receipt is stored once.
    QCOMPARE(place.scalar("select count(*) - count(distinct num) from tmz").toInt(), 0);
}

void TestServerLoss::unreachableServerIsToldAndLeftBehind() {
    StoreRoute place(StoreRoute::Postgres);
    REQUIRE_ROUTE(place);
    Proxied through(place);
    ReceiptConnection connection(through.location);
    QList<bool> told;
    connection.setLostHandler([&told](bool lost) { told << lost; });
    QVERIFY(connection.open());
    StoreQuery query("qry_Tmp", &connection);
    QCOMPARE(runSql(query, connection, "select count(*) from tmz", false), 1);

    through.proxy.setRefusing(true);
    through.proxy.cutAll();
    QCOMPARE(runSql(query, connection, "select count(*) from tmz", false), StatementFailed);
    QVERIFY(connection.lost());
    const SaveOutcome outcome = save(connection, 1);
    QCOMPARE(int(outcome.result), int(SaveOutcome::Failed));
    QVERIFY(outcome.unreachable);
    QVERIFY(!outcome.unknown);

    // Back: the next statement connects anew and works.
    through.proxy.setRefusing(false);
    QCOMPARE(runSql(query, connection, "select count(*) from tmz", false), 1);
    QVERIFY(!connection.lost());
    QCOMPARE(told, (QList<bool>{true, false}));
    // A connection the server dropped while idle is made anew by the save itself.
    through.proxy.cutAll();
    QCOMPARE(int(save(connection, 2).result), int(SaveOutcome::Stored));
}

void TestServerLoss::theWindowTellsTheCashier() {
    StoreRoute place(StoreRoute::Postgres);
    REQUIRE_ROUTE(place);
    Proxied through(place);
    ReceiptFixture f(through.location);
    ModalAnswerer& answerer = *f.answerer;
    app::TfrmMain& window = *f.window;
    auto* status = window.findChild<QLabel*>("s1Connection");
    QVERIFY(status);
    QVERIFY(status->isHidden());

    through.proxy.setRefusing(true);
    through.proxy.cutAll();
    window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(2);
    QCoreApplication::processEvents();
    QTest::mouseClick(window.findChild<QWidget*>("btnmzquery"), Qt::LeftButton);
    QCOMPARE(answerer.texts().last(), QStringLiteral("无法查询：服务器连接中断"));
    QVERIFY(!status->isHidden());
    QCOMPARE(status->text(), QStringLiteral("服务器连接中断"));

    window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(0);
    QCoreApplication::processEvents();
    window.findChild<QLineEdit*>("edtname")->setText("张三");
    window.findChild<QLineEdit*>("edtno")->setText("0000000001");
    answerer.answer(QMessageBox::Yes);
    QTest::mouseClick(window.findChild<QWidget*>("btnPrint"), Qt::LeftButton);
    QCOMPARE(answerer.texts().last(), QStringLiteral("服务器无法连接，收据没有保存"));

    through.proxy.setRefusing(false);
    answerer.answer(QMessageBox::Yes);
    QTest::mouseClick(window.findChild<QWidget*>("btnPrint"), Qt::LeftButton);
    QCOMPARE(answerer.previews().size(), 1);
    QVERIFY(status->isHidden());
}

void TestServerLoss::theDeskSettlesALostAnswerOnceTheServerIsBack_data() {
    QTest::addColumn<bool>("committed");
    QTest::addColumn<QString>("told");
    QTest::newRow("the commit took effect")
        << true << "服务器恢复后查明：收据 0000000001 已经保存（没有打印，可在查询页补打）";
    QTest::newRow("the commit never arrived")
        << false << "服务器恢复后查明：收据 0000000001 没有保存，请重新打印";
}

// The commit's answer is lost and the server gone: the cashier is told it cannot be known; a
// second 打印 meanwhile stores nothing; once the server answers (nothing typed, nothing
// clicked) the status line goes and the desk tells what became of the receipt.
void TestServerLoss::theDeskSettlesALostAnswerOnceTheServerIsBack() {
    QFETCH(bool, committed);
    QFETCH(QString, told);
    StoreRoute place(StoreRoute::Postgres);
    REQUIRE_ROUTE(place);
    Proxied through(place);
    ReceiptFixture f(through.location);
    ModalAnswerer& answerer = *f.answerer;
    app::TfrmMain& window = *f.window;
    auto* status = window.findChild<QLabel*>("s1Connection");
    window.findChild<QLineEdit*>("edtname")->setText("张三");
    if (committed)
        through.proxy.dropNextCommitAnswerAndRefuse();
    else
        through.proxy.dropNextCommitAndRefuse();
    answerer.answer(QMessageBox::Yes);
    QTest::mouseClick(window.findChild<QWidget*>("btnPrint"), Qt::LeftButton);
    QCOMPARE(answerer.texts().last(),
             QStringLiteral("服务器连接中断，无法确认收据是否已经保存；服务器恢复后本收费台"
                            "会自动查明并告知，在此之前请不要重新打印"));
    QVERIFY(!status->isHidden());
    answerer.answer(QMessageBox::Yes);
    QTest::mouseClick(window.findChild<QWidget*>("btnPrint"), Qt::LeftButton);
    QCOMPARE(answerer.texts().last(), QStringLiteral("服务器无法连接，收据没有保存"));

    through.proxy.setRefusing(false);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.texts().last(), told, 10000);
    QVERIFY(status->isHidden());
    QCOMPARE(answerer.previews().size(), 0);
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), committed ? 1 : 0);
}

QTEST_MAIN(TestServerLoss)
#include "test_serverloss.moc"
