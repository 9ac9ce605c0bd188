// A clinic server with a synchronous standby (tests/support/pgcluster start-pair): the primary
// is stopped at once, as a machine that dies, and the standby promoted. Desks saving as fast as
// they can finish their runs on the new primary without a receipt lost or doubled; a commit
// whose answer was lost is looked up by its token there; the window works again by itself.
#include "app/mainwindow.h"
#include "modalanswerer.h"
#include "pgproxy.h"
#include "receiptfixture.h"
#include "receiptrows.h"
#include "store/committoken.h"
#include "store/receiptconnection.h"
#include "store/receiptsave.h"
#include "store/standby.h"
#include "storeroutes.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <map>
#include <memory>

using namespace store;

namespace {

// A primary and its synchronous standby in a temporary folder (under CASHIER_TEST_CLUSTERS
// when given, where the test run stops whatever a crash leaves running), stopped when it goes.
class ServerPair {
public:
    ServerPair()
        : m_dir(qEnvironmentVariableIsEmpty("CASHIER_TEST_CLUSTERS")
                    ? QDir::tempPath() + "/failover-XXXXXX"
                    : qEnvironmentVariable("CASHIER_TEST_CLUSTERS") + "/failover-XXXXXX") {
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ReadOther |
                                                QFile::ExeOther);
        m_url = QString::fromUtf8(run("start-pair").trimmed());
        const QRegularExpression ports(QStringLiteral(":(\\d+),127\\.0\\.0\\.1:(\\d+)/"));
        const QRegularExpressionMatch match = ports.match(m_url);
        m_primaryPort = quint16(match.captured(1).toUInt());
        m_standbyPort = quint16(match.captured(2).toUInt());
    }
    ~ServerPair() { run("stop"); }

    // Whether the pair could be started (PostgreSQL 15 installed and a server wanted).
    bool available() const { return m_primaryPort != 0; }
    QString url() const { return m_url; }
    quint16 primaryPort() const { return m_primaryPort; }
    quint16 standbyPort() const { return m_standbyPort; }
    // The primary's machine is gone; the standby takes over.
    void fail() { run("fail"); }
    void promote() { run("promote"); }

private:
    QByteArray run(const char* command) {
        QProcess cluster;
        cluster.start(QStringLiteral(CASHIER_SOURCE_DIR "/tests/support/pgcluster"),
                      {QLatin1String(command), m_dir.path()});
        cluster.waitForFinished(120000);
        return cluster.exitCode() == 0 ? cluster.readAllStandardOutput() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_url;
    quint16 m_primaryPort = 0;
    quint16 m_standbyPort = 0;
};

#define REQUIRE_PAIR(pair)                                                                         \
    do {                                                                                           \
        if (qEnvironmentVariableIsEmpty("CASHIER_TEST_SERVER") && !StoreRoute::serverRequired())   \
            QSKIP("no server wanted (CASHIER_TEST_SERVER)");                                       \
        QVERIFY2((pair).available(), "the primary and its standby could not be started");          \
    } while (false)

// One desk (tests/store/receipt_saver --through-failover) and what it reported: a line per
// receipt stored, "stored|settled <number> <token> <milliseconds since the epoch>".
struct DeskRun {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;
    int stored() const { return int(output.count('\n')); }
};

qint64 scalar(ReceiptConnection& connection, const QString& statement) {
    QSqlQuery query(connection.database());
    return query.exec(statement) && query.next() ? query.value(0).toLongLong() : -1;
}

} // namespace

class TestFailover : public QObject {
    Q_OBJECT
private slots:
    void twoDesksSaveThroughAFailover();
    void aLostCommitAnswerIsLookedUpOnThePromotedStandby();
    void theWindowWorksAgainAfterThePromotion();
};

void TestFailover::twoDesksSaveThroughAFailover() {
    ServerPair pair;
    REQUIRE_PAIR(pair);
    {
        ReceiptConnection first(StoreLocation::postgresServer(pair.url()));
        QVERIFY2(first.open(), qPrintable(first.lastError())); // lays the store out
        QCOMPARE(standbyProtects(first), std::optional<bool>(true));
    }
    constexpr int receiptsEach = 2000;
    std::vector<DeskRun> desks(2);
    for (DeskRun& desk : desks) {
        desk.process->start(QCoreApplication::applicationDirPath() + "/receipt_saver",
                            {pair.url(), QString::number(receiptsEach), "--through-failover"});
        QVERIFY(desk.process->waitForStarted());
    }
    const auto readAll = [&desks] {
        for (DeskRun& desk : desks)
            desk.output += desk.process->readAllStandardOutput();
    };
    // In the middle of the run: the primary stops at once, the standby is promoted a moment
    // later (the desks meanwhile find no server that takes writes).
    QElapsedTimer waited;
    waited.start();
    while ((desks[0].stored() < receiptsEach / 4 || desks[1].stored() < receiptsEach / 4) &&
           waited.elapsed() < 120000) {
        QTest::qWait(20);
        readAll();
    }
    QVERIFY2(desks[0].stored() < receiptsEach && desks[1].stored() < receiptsEach,
             "a desk finished before the failover");
    pair.fail();
    const qint64 failed = QDateTime::currentMSecsSinceEpoch();
    QTest::qWait(500);
    const qint64 promoted = QDateTime::currentMSecsSinceEpoch();
    pair.promote();
    for (DeskRun& desk : desks) {
        QVERIFY(desk.process->waitForFinished(180000));
        desk.output += desk.process->readAllStandardOutput();
        // (The server's own notes of its shutdown may be there; a desk's failure may not.)
        const QByteArray errors = desk.process->readAllStandardError();
        QVERIFY2(!errors.contains("receipt "), errors.constData());
        QCOMPARE(desk.process->exitCode(), 0);
    }

    // Every receipt a desk reported stored is on the new primary, under its number.
    ReceiptConnection after(StoreLocation::postgresServer(pair.url()));
    QVERIFY2(after.open(), qPrintable(after.lastError()));
    QCOMPARE(scalar(after, "select inet_server_port()"), qint64(pair.standbyPort()));
    std::map<QString, QString> tokens; // number → token
    qint64 firstAfter = -1;
    int settled = 0;
    for (DeskRun& desk : desks) {
        int afterPromotion = 0;
        for (const QByteArray& line : desk.output.split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() != 4)
                continue;
            QVERIFY2(tokens.emplace(fields[1], fields[2]).second,
                     qPrintable("number reported twice: " + fields[1]));
            settled += fields[0] == "settled";
            // Nothing can be stored between the failure and the promotion.
            if (fields[3].toLongLong() >= failed) {
                ++afterPromotion;
                if (firstAfter < 0 || fields[3].toLongLong() < firstAfter)
                    firstAfter = fields[3].toLongLong();
            }
        }
        QCOMPARE(desk.stored(), receiptsEach);
        QVERIFY2(afterPromotion > 0, "a desk stored nothing on the new primary");
    }
    QSqlQuery stored(after.database());
    QVERIFY(stored.exec("select num,token from tmz"));
    std::map<QString, QString> onServer;
    while (stored.next())
        onServer.emplace(stored.value(0).toString(), stored.value(1).toString());
    for (const auto& [number, token] : tokens)
        QVERIFY2(onServer.count(number) && onServer[number] == token,
                 qPrintable("receipt " + number + " reported stored is not on the new primary"));
    // No number twice; the counter at least the largest number.
    QCOMPARE(scalar(after, "select count(*) - count(distinct num) from tmz"), qint64(0));
    QVERIFY(scalar(after, "select num from tnum where itype=0") >=
            scalar(after, "select max(cast(num as bigint)) from tmz"));
    // The new primary takes commits alone until a standby is made for it, and says so.
    QCOMPARE(standbyProtects(after), std::optional<bool>(false));
    qInfo("promotion to the first receipt stored on the new primary: %lld ms; receipts "
          "settled by their token: %d; on the server: %zu, reported: %zu",
          firstAfter - promoted, settled, onServer.size(), tokens.size());
}

void TestFailover::aLostCommitAnswerIsLookedUpOnThePromotedStandby() {
    ServerPair pair;
    REQUIRE_PAIR(pair);
    auto proxy = std::make_unique<PgProxy>(QStringLiteral("127.0.0.1"), pair.primaryPort());
    ReceiptConnection connection(StoreLocation::postgresServer(
        QStringLiteral("postgresql://cashier@127.0.0.1:%1,127.0.0.1:%2/postgres")
            .arg(proxy->port())
            .arg(pair.standbyPort())));
    QVERIFY2(connection.open(), qPrintable(connection.lastError()));
    QCOMPARE(int(saveReceipt(connection, outpatientRow(), 1, "0000000001", false).result),
             int(SaveOutcome::Stored));

    // The primary commits (and its standby with it), its answer is lost and it is gone; the
    // standby does not take writes yet: nobody can say.
    proxy->dropNextCommitAnswerAndRefuse();
    const SaveOutcome outcome =
        saveReceipt(connection, outpatientRow("李四"), 2, "0000000002", false);
    QCOMPARE(int(outcome.result), int(SaveOutcome::Failed));
    QVERIFY(outcome.unknown);
    proxy.reset(); // the primary's address no longer answers at all, as a machine that died
    QCOMPARE(numberOfToken(connection, outcome.table, outcome.token), std::nullopt);
    pair.fail();
    pair.promote();
    // Promoted, the standby answers for the primary: the receipt is there.
    const std::optional<QString> found = numberOfToken(connection, outcome.table, outcome.token);
    QVERIFY2(found, qPrintable(connection.lastError()));
    QCOMPARE(*found, QStringLiteral("0000000002"));
    QCOMPARE(scalar(connection, "select inet_server_port()"), qint64(pair.standbyPort()));
    QCOMPARE(int(saveReceipt(connection, outpatientRow("王五"), 3, "0000000003", false).result),
             int(SaveOutcome::Stored));
}

void TestFailover::theWindowWorksAgainAfterThePromotion() {
    ServerPair pair;
    REQUIRE_PAIR(pair);
    ReceiptFixture f(StoreLocation::postgresServer(pair.url()));
    ModalAnswerer& answerer = *f.answerer;
    app::TfrmMain& window = *f.window;
    auto* status = window.findChild<QLabel*>("s1Connection");
    pair.fail();
    window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(2);
    QCoreApplication::processEvents();
    QTest::mouseClick(window.findChild<QWidget*>("btnmzquery"), Qt::LeftButton);
    settleSearches(&window);
    QCOMPARE(answerer.texts().last(), QStringLiteral("无法查询：服务器连接中断"));
    QVERIFY(!status->isHidden());

    // Nothing typed, nothing clicked: within 10 s of the promotion the desk is back.
    pair.promote();
    QElapsedTimer back;
    back.start();
    QTRY_VERIFY_WITH_TIMEOUT(status->isHidden(), 10000);
    qInfo("promotion to the desk back: %lld ms", back.elapsed());
    window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(0);
    QCoreApplication::processEvents();
    window.findChild<QLineEdit*>("edtname")->setText("张三");
    answerer.answer(QMessageBox::Yes);
    QTest::mouseClick(window.findChild<QWidget*>("btnPrint"), Qt::LeftButton);
    QCOMPARE(answerer.previews().size(), 1);
}

QTEST_MAIN(TestFailover)
#include "test_failover.moc"
