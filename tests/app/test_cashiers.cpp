// Cashiers on duty, through the real window on every store route: the log-in, the lock and the
// hand-over, the cashier and the print time on receipts, voids and reprints, and who may do
// what with and without a 管理员's authorisation. A store without accounts asks nothing.
#include "app/mainwindow.h"
#include "modalanswerer.h"
#include "oldstores.h"
#include "receiptfixture.h"
#include "receipts/desk.h"
#include "receipts/receipttemplates.h"
#include "store/accounts.h"
#include "store/clock.h"
#include "storeroutes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace {

const QDateTime morning(QDate(2026, 12, 13), QTime(8, 30, 0));
const QString managerCode = QStringLiteral("0001");
const QString cashierCode = QStringLiteral("0002");
const QString otherCode = QStringLiteral("0003");
const QString wrong = QStringLiteral("工号或密码不正确");

// The window on a route's store, in a temporary working directory, with its own clock.
struct Desk {
    explicit Desk(StoreRoute& route) : previous(QDir::currentPath()) {
        QDir::setCurrent(dir.path());
        // The store may have been made before (with its accounts): the desk's own templates.
        receipts::installShippedTemplates(QDir::current());
        clock.setNow(morning);
        answerer = std::make_unique<ModalAnswerer>();
        window = std::make_unique<app::TfrmMain>(route.location(), clock);
        window->show();
        QCoreApplication::processEvents();
    }
    ~Desk() {
        window.reset();
        answerer.reset();
        QDir::setCurrent(previous);
    }
    template <typename T = QWidget> T* find(const QString& name) const {
        T* found = window->findChild<T*>(name);
        if (!found)
            qFatal("no %s", qPrintable(name));
        return found;
    }
    void click(const QString& name) { QTest::mouseClick(find(name), Qt::LeftButton); }
    void page(int index) {
        window->findChild<QTabWidget*>("pgc1")->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }
    // Prints the outpatient receipt of a patient, answering the question with Yes.
    void printOutpatient(const QString& name) {
        page(0);
        find<QLineEdit>("edtname")->setText(name);
        find<QLineEdit>("edtzyf")->setText("12.50");
        answerer->answer(QMessageBox::Yes);
        click("btnPrint");
    }
    // Searches the outpatient receipts and selects the row of a number.
    void selectOutpatient(const QString& number) {
        page(2);
        click("btnmzquery");
        settleSearches(window.get());
        auto* grid = find<QTableView>("dbgrdmz");
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 0).data().toString() == number)
                grid->setCurrentIndex(grid->model()->index(row, 0));
    }
    QString statusCashier() const {
        auto* panel = window->findChild<QLabel*>("s1Cashier");
        return panel && panel->isVisibleTo(window.get()) ? panel->text() : QString();
    }

    QString previous;
    QTemporaryDir dir;
    store::Clock clock;
    std::unique_ptr<ModalAnswerer> answerer;
    std::unique_ptr<app::TfrmMain> window;
};

// Fills a 工号-and-password dialog and presses its button, as the cashier does.
void enter(QDialog& dialog, const char* codeField, const char* passwordField, const char* button,
           const QString& code, const QString& password) {
    dialog.findChild<QLineEdit*>(codeField)->setText(code);
    dialog.findChild<QLineEdit*>(passwordField)->setText(password);
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
}

// The next log-in dialog gets these tries in turn; its name and title are checked.
void logInWith(ModalAnswerer& answerer, QList<std::pair<QString, QString>> tries) {
    answerer.handleDialog([tries](QDialog& dialog) {
        QCOMPARE(dialog.objectName(), QStringLiteral("dlglogin"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("收费员登录"));
        QCOMPARE(dialog.findChild<QLineEdit*>("edtloginpwd")->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.findChild<QPushButton*>("btnlogin")->text(), QStringLiteral("登录"));
        for (const auto& [code, password] : tries)
            if (dialog.result() != QDialog::Accepted)
                enter(dialog, "edtlogincode", "edtloginpwd", "btnlogin", code, password);
    });
}

// The next authorisation dialog gets these tries.
void authoriseWith(ModalAnswerer& answerer, QList<std::pair<QString, QString>> tries) {
    answerer.handleDialog([tries](QDialog& dialog) {
        QCOMPARE(dialog.objectName(), QStringLiteral("dlgauth"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("需要管理员授权"));
        for (const auto& [code, password] : tries)
            if (dialog.result() != QDialog::Accepted)
                enter(dialog, "edtauthcode", "edtauthpwd", "btnauth", code, password);
    });
}

// A 管理员 (0001 王会计), two cashiers (0002 李收费, 0003 赵收费).
void addAccounts(StoreRoute& route) {
    store::ReceiptConnection connection(route.location());
    QVERIFY(connection.open());
    const QString created = QStringLiteral("2026-12-01 08:00:00");
    QCOMPARE(store::saveAccount(connection, 0, managerCode, "王会计", store::managerRole,
                                "manager1", "manager1", created),
             QString());
    QCOMPARE(store::saveAccount(connection, 0, cashierCode, "李收费", store::cashierRole,
                                "cashier2", "cashier2", created),
             QString());
    QCOMPARE(store::saveAccount(connection, 0, otherCode, "赵收费", store::cashierRole, "cashier3",
                                "cashier3", created),
             QString());
}

const QRegularExpression moment(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));

} // namespace

class TestCashiers : public QObject {
    Q_OBJECT
private slots:
    void withoutAccountsNothingIsAsked_data() { everyStoreRoute(); }
    void withoutAccountsNothingIsAsked();
    void recordsNameTheirCashier_data() { everyStoreRoute(); }
    void recordsNameTheirCashier();
    void lockHandsTheDeskOver_data() { everyStoreRoute(); }
    void lockHandsTheDeskOver();
    void refusedLogIns();
    void voidingAnothersReceipt_data() { everyStoreRoute(); }
    void voidingAnothersReceipt();
    void settingsNeedAManager_data();
    void settingsNeedAManager();
    void firstAccountThroughTheUsersDialog();
    void storeOfAnEarlierVersion_data() { everyStoreRoute(); }
    void storeOfAnEarlierVersion();
    void printNeedsACashierOnceAccountsExist();
};

// A clinic that keeps no accounts works as before: no log-in, no lock, empty cashier columns;
// the print time is stamped all the same.
void TestCashiers::withoutAccountsNothingIsAsked() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    Desk desk(place);
    QVERIFY(desk.window->logIn());
    QTest::keyClick(desk.window.get(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(desk.answerer->seen().isEmpty());
    QVERIFY(desk.statusCashier().isEmpty());
    QVERIFY(!desk.find("btnlock")->isVisibleTo(desk.window.get()));

    desk.printOutpatient("张三");
    QCOMPARE(desk.answerer->previews().size(), 1);
    QCOMPARE(desk.answerer->previewText("edtsky"), QString());
    const QList<QVariantList> stored = place.rows("select coalesce(sky,''),prtime from tmz");
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0][0].toString(), QString());
    QVERIFY2(moment.match(stored[0][1].toString()).hasMatch(), qPrintable(stored[0][1].toString()));
    if (route != StoreRoute::Postgres) // the desk's clock; a server stamps its own
        QCOMPARE(stored[0][1].toString(), QStringLiteral("2026-12-13 08:30:00"));
}

// The cashier logged in is on every record: the receipt (and its print), its reprint and its
// void; the inpatient 结算员 takes the name and keeps it across 下一张.
void TestCashiers::recordsNameTheirCashier() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    addAccounts(place);
    Desk desk(place);
    logInWith(*desk.answerer, {{cashierCode, "cashier2"}});
    QVERIFY(desk.window->logIn());
    QCOMPARE(desk.statusCashier(), QStringLiteral("收费员：李收费"));
    QVERIFY(desk.find("btnlock")->isVisibleTo(desk.window.get()));

    desk.printOutpatient("张三");
    QCOMPARE(desk.answerer->previewText("edtsky"), QStringLiteral("收款员：李收费"));
    const QList<QVariantList> stored = place.rows("select sky,prtime from tmz");
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0][0].toString(), cashierCode);
    QVERIFY(moment.match(stored[0][1].toString()).hasMatch());

    // The grid names the cashier and the moment.
    desk.selectOutpatient("0000000001");
    auto* grid = desk.find<QTableView>("dbgrdmz");
    const int columns = grid->model()->columnCount();
    QCOMPARE(grid->model()->headerData(columns - 3, Qt::Horizontal).toString(), "收款员");
    QCOMPARE(grid->model()->index(0, columns - 3).data().toString(), QStringLiteral("李收费"));
    QCOMPARE(grid->model()->index(0, columns - 2).data().toString(), stored[0][1].toString());

    // The reprint is recorded with the cashier who printed it; the paper names the one who
    // took the money.
    desk.answerer->clear();
    desk.answerer->answer(QMessageBox::Yes);
    desk.click("btnmzreprint");
    QCOMPARE(desk.answerer->previewText("edtsky"), QStringLiteral("收款员：李收费"));
    QCOMPARE(place.scalar("select sky from treprint").toString(), cashierCode);

    // Their own receipt is voided without a 管理员.
    desk.answerer->clear();
    desk.answerer->enterText(QStringLiteral("开错"));
    desk.click("btnmzvoid");
    QCOMPARE(desk.answerer->texts(), QStringList{"作废收据 0000000001 的原因："});
    QCOMPARE(place.rows("select sky,coalesce(auth,'') from tvoid"),
             QList<QVariantList>({{cashierCode, QString()}}));

    desk.page(1);
    QCOMPARE(desk.find<QLineEdit>("jsy")->text(), QStringLiteral("李收费"));
    desk.find<QLineEdit>("EDtzyname")->setText("王五");
    desk.click("btnzynext");
    QCOMPARE(desk.find<QLineEdit>("EDtzyname")->text(), QString());
    QCOMPARE(desk.find<QLineEdit>("jsy")->text(), QStringLiteral("李收费"));
}

// Ctrl+L and 锁屏/换班 go back to the log-in with everything typed kept; the next cashier takes
// the desk over. Cancelled, the window closes.
void TestCashiers::lockHandsTheDeskOver() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    addAccounts(place);
    Desk desk(place);
    logInWith(*desk.answerer, {{cashierCode, "cashier2"}});
    QVERIFY(desk.window->logIn());
    desk.page(1);
    desk.find<QLineEdit>("EDtzyname")->setText("王五");
    desk.page(0);
    desk.find<QLineEdit>("edtname")->setText("张三");

    logInWith(*desk.answerer, {{otherCode, "cashier3"}});
    QTest::keyClick(desk.window.get(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(desk.statusCashier(), QStringLiteral("收费员：赵收费"));
    QCOMPARE(desk.find<QLineEdit>("edtname")->text(), QStringLiteral("张三"));
    QCOMPARE(desk.find<QLineEdit>("EDtzyname")->text(), QStringLiteral("王五"));
    QCOMPARE(desk.find<QLineEdit>("jsy")->text(), QStringLiteral("赵收费"));
    desk.printOutpatient("张三");
    QCOMPARE(place.scalar("select sky from tmz").toString(), otherCode);

    logInWith(*desk.answerer, {{cashierCode, "cashier2"}});
    desk.click("btnlock");
    QCOMPARE(desk.statusCashier(), QStringLiteral("收费员：李收费"));

    desk.answerer->handleDialog([](QDialog& dialog) { dialog.reject(); });
    desk.click("btnlock");
    QVERIFY(!desk.window->isVisible());
}

// A wrong 工号 and a wrong password read alike; a disabled account is named; five failures in
// a row wait 30 seconds by the desk's clock; cancelling the first log-in ends the program.
void TestCashiers::refusedLogIns() {
    StoreRoute place{StoreRoute::Sqlite};
    addAccounts(place);
    {
        store::ReceiptConnection connection(place.location());
        const qint64 other = place.scalar("select id from tuser where code='0003'").toLongLong();
        QCOMPARE(store::setAccountActive(connection, other, false), QString());
    }
    Desk desk(place);
    desk.answerer->handleDialog([](QDialog& dialog) { dialog.reject(); });
    QVERIFY(!desk.window->logIn());
    QVERIFY(!desk.window->desk().onDuty());

    logInWith(*desk.answerer, {{"9999", "cashier2"},
                               {cashierCode, "wrong-one"},
                               {otherCode, "cashier3"},
                               {cashierCode, "cashier2"}});
    QVERIFY(desk.window->logIn());
    QCOMPARE(desk.answerer->texts(), QStringList({wrong, wrong, "该工号已停用"}));
    QCOMPARE(desk.window->desk().cashierCode(), cashierCode);

    desk.answerer->clear();
    QList<std::pair<QString, QString>> tries(5, {cashierCode, "wrong-one"});
    tries << std::pair<QString, QString>{cashierCode, "cashier2"};
    desk.answerer->handleDialog([&desk, tries](QDialog& dialog) {
        for (const auto& [code, password] : tries)
            enter(dialog, "edtlogincode", "edtloginpwd", "btnlogin", code, password);
        QCOMPARE(dialog.result(), int(QDialog::Rejected)); // the right password waits too
        desk.clock.advance(29);
        enter(dialog, "edtlogincode", "edtloginpwd", "btnlogin", cashierCode, "cashier2");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        desk.clock.advance(1);
        enter(dialog, "edtlogincode", "edtloginpwd", "btnlogin", cashierCode, "cashier2");
    });
    desk.click("btnlock");
    const QStringList texts = desk.answerer->texts();
    QCOMPARE(texts.size(), 7);
    QCOMPARE(texts.mid(0, 4), QStringList(4, wrong));
    QCOMPARE(texts[4], wrong + "\n已连续失败 5 次，请 30 秒后再试");
    QCOMPARE(texts[5], QStringLiteral("登录失败次数过多，请 30 秒后再试"));
    QCOMPARE(texts[6], QStringLiteral("登录失败次数过多，请 1 秒后再试"));
    QVERIFY(desk.window->isVisible());
    QCOMPARE(desk.statusCashier(), QStringLiteral("收费员：李收费"));
}

// Another cashier's receipt: refused without a 管理员 (nothing recorded), a wrong password and a
// cashier's credentials are not an authorisation, a 管理员's is recorded in tvoid.auth; a
// 管理员 on duty voids it at once.
void TestCashiers::voidingAnothersReceipt() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    addAccounts(place);
    Desk desk(place);
    logInWith(*desk.answerer, {{otherCode, "cashier3"}});
    QVERIFY(desk.window->logIn());
    desk.printOutpatient("张三");
    desk.printOutpatient("李四");
    logInWith(*desk.answerer, {{cashierCode, "cashier2"}});
    desk.click("btnlock");
    desk.selectOutpatient("0000000001");

    desk.answerer->clear();
    desk.answerer->handleDialog([](QDialog& dialog) {
        QCOMPARE(dialog.objectName(), QStringLiteral("dlgauth"));
        dialog.reject();
    });
    desk.click("btnmzvoid");
    QCOMPARE(desk.answerer->texts(), QStringList{"需要管理员授权"}); // asked before the reason
    QCOMPARE(place.scalar("select count(*) from tvoid").toInt(), 0);

    desk.answerer->clear();
    authoriseWith(*desk.answerer,
                  {{managerCode, "wrong-one"}, {otherCode, "cashier3"}, {managerCode, "manager1"}});
    desk.answerer->enterText(QStringLiteral("收错"));
    desk.click("btnmzvoid");
    QCOMPARE(desk.answerer->texts(),
             QStringList({wrong, "需要管理员授权", "作废收据 0000000001 的原因："}));
    QCOMPARE(place.rows("select num,sky,auth from tvoid"),
             QList<QVariantList>({{"0000000001", cashierCode, managerCode}}));

    logInWith(*desk.answerer, {{managerCode, "manager1"}});
    desk.click("btnlock");
    desk.selectOutpatient("0000000002");
    desk.answerer->clear();
    desk.answerer->enterText(QStringLiteral("重复"));
    desk.click("btnmzvoid");
    QCOMPARE(desk.answerer->texts(), QStringList{"作废收据 0000000002 的原因："});
    QCOMPARE(place.scalar("select auth from tvoid where num='0000000002'").toString(), managerCode);
}

void TestCashiers::settingsNeedAManager_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("managersFirstQuestion");
    QTest::newRow("清空数据") << "btndel"
                              << "数据清空后将无法找回,确定要清空所有数据吗?";
    QTest::newRow("恢复数据") << "btnrestore"
                              << "";
    QTest::newRow("收费员管理") << "btnusers"
                                << "";
    QTest::newRow("报表设计") << "btnReport"
                              << "";
    QTest::newRow("恢复默认模板") << "btnDefault"
                                  << "用程序自带的模板替换 mz.fr3 吗?\n"
                                     "现有的模板会保存为 mz.fr3.bak。";
}

// Each needs a 管理员, asked before anything else; refused, nothing else is asked. A 管理员 on
// duty goes straight to the action. The backup needs nobody.
void TestCashiers::settingsNeedAManager() {
    QFETCH(QString, button);
    QFETCH(QString, managersFirstQuestion);
    StoreRoute place{StoreRoute::Sqlite};
    addAccounts(place);
    Desk desk(place);
    logInWith(*desk.answerer, {{cashierCode, "cashier2"}});
    QVERIFY(desk.window->logIn());
    desk.printOutpatient("张三");
    desk.page(4);

    desk.answerer->clear();
    int dialogs = 0;
    desk.answerer->handleDialog([&dialogs](QDialog& dialog) {
        ++dialogs;
        QCOMPARE(dialog.objectName(), QStringLiteral("dlgauth"));
        dialog.reject();
    });
    desk.click(button);
    QCOMPARE(dialogs, 1);
    QCOMPARE(desk.answerer->texts(), QStringList{"需要管理员授权"});
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 1);

    logInWith(*desk.answerer, {{managerCode, "manager1"}});
    desk.click("btnlock");
    desk.answerer->clear();
    QString seenDialog;
    desk.answerer->handleDialog(
        [&seenDialog](QDialog& dialog) { seenDialog = dialog.objectName(); });
    desk.answerer->chooseFile(QString()); // a file dialog is cancelled
    desk.answerer->answer(QMessageBox::No);
    desk.click(button);
    QVERIFY(seenDialog != QStringLiteral("dlgauth"));
    if (!managersFirstQuestion.isEmpty())
        QCOMPARE(desk.answerer->texts().value(0), managersFirstQuestion);
    QVERIFY(!desk.answerer->texts().contains("需要管理员授权"));
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 1);
}

// A desk without accounts adds the first through 收费员管理: it must be a 管理员; once it exists
// the desk asks for a log-in. Disabling keeps the last 管理员.
void TestCashiers::firstAccountThroughTheUsersDialog() {
    StoreRoute place{StoreRoute::Sqlite};
    Desk desk(place);
    QVERIFY(desk.window->logIn());
    desk.page(4);
    QCOMPARE(desk.find<QPushButton>("btnusers")->text(), QStringLiteral("收费员管理"));

    QStringList gridRows;
    QString disableCaption;
    desk.answerer->handleDialog([&](QDialog& users) {
        QCOMPARE(users.objectName(), QStringLiteral("dlgusers"));
        const auto add = [&users](const QString& role) {
            // The account dialog opens from within: answered by the next handler.
            Q_UNUSED(role);
            QTest::mouseClick(users.findChild<QPushButton*>("btnuseradd"), Qt::LeftButton);
        };
        add(store::cashierRole);
        add(store::managerRole);
        auto* grid = users.findChild<QTableWidget*>("dbgrdusers");
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < grid->columnCount(); ++column)
                cells << grid->item(row, column)->text();
            gridRows << cells.join('|');
        }
        grid->setCurrentCell(0, 0);
        disableCaption = users.findChild<QPushButton*>("btnuserdisable")->text();
        desk.answerer->answer(QMessageBox::Yes);
        QTest::mouseClick(users.findChild<QPushButton*>("btnuserdisable"), Qt::LeftButton);
        users.accept();
    });
    const auto fill = [](QDialog& account, const QString& role) {
        QCOMPARE(account.objectName(), QStringLiteral("dlguser"));
        account.findChild<QLineEdit*>("edtusercode")->setText("0001");
        account.findChild<QLineEdit*>("edtusername")->setText("王会计");
        account.findChild<QComboBox*>("cmbuserrole")->setCurrentText(role);
        account.findChild<QLineEdit*>("edtuserpwd")->setText("manager1");
        account.findChild<QLineEdit*>("edtuserpwd2")->setText("manager1");
        QTest::mouseClick(account.findChild<QPushButton*>("btnusersave"), Qt::LeftButton);
    };
    desk.answerer->handleDialog([&](QDialog& account) { fill(account, store::cashierRole); });
    desk.answerer->handleDialog([&](QDialog& account) { fill(account, store::managerRole); });
    logInWith(*desk.answerer, {{managerCode, "manager1"}});
    desk.click("btnusers");

    QCOMPARE(gridRows, QStringList{"0001|王会计|管理员|启用"});
    QCOMPARE(disableCaption, QStringLiteral("停用"));
    QCOMPARE(desk.answerer->texts(), QStringList({"第一个账号必须是管理员",
                                                  "停用 王会计（工号 0001）吗？停用后不能再登录。",
                                                  "至少要保留一个启用的管理员"}));
    QCOMPARE(place.scalar("select active from tuser").toInt(), 1);
    QVERIFY(place.scalar("select pwhash from tuser").toString().startsWith("$argon2id$"));
    QCOMPARE(desk.statusCashier(), QStringLiteral("收费员：王会计"));
}

// A store laid out before versions opens without a log-in: its receipts show no cashier and
// no print time, the new ones their print time; a reprint of an old one is recorded.
void TestCashiers::storeOfAnEarlierVersion() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route), false};
    REQUIRE_ROUTE(place);
    layOutUnversioned(place, false);
    Desk desk(place);
    QVERIFY(desk.window->logIn());
    QVERIFY(desk.answerer->seen().isEmpty());
    desk.printOutpatient("新病人");
    QCOMPARE(place.scalar("select count(*) from tmz where prtime is not null").toInt(), 1);

    desk.selectOutpatient("0000000001");
    auto* grid = desk.find<QTableView>("dbgrdmz");
    const int columns = grid->model()->columnCount();
    const QModelIndex old = grid->currentIndex();
    QCOMPARE(grid->model()->index(old.row(), columns - 3).data().toString(), QString());
    QCOMPARE(grid->model()->index(old.row(), columns - 2).data().toString(), QString());
    desk.answerer->clear();
    desk.answerer->answer(QMessageBox::Yes);
    desk.click("btnmzreprint");
    QCOMPARE(desk.answerer->previewText("edtsky"), QString());
    QCOMPARE(place.scalar("select count(*) from treprint").toInt(), 3);
}

// Accounts made at another desk while this one had nobody on duty: a print asks for a log-in
// first and stores nothing until then.
void TestCashiers::printNeedsACashierOnceAccountsExist() {
    StoreRoute place{StoreRoute::Sqlite};
    Desk desk(place);
    QVERIFY(desk.window->logIn());
    addAccounts(place);
    desk.answerer->clear();
    logInWith(*desk.answerer, {{cashierCode, "cashier2"}});
    desk.printOutpatient("张三");
    QCOMPARE(desk.answerer->texts().value(0), QStringLiteral("本收费台需要收费员登录后才能收费"));
    QCOMPARE(place.scalar("select count(*) from tmz").toInt(), 0);
    QCOMPARE(desk.statusCashier(), QStringLiteral("收费员：李收费"));
    desk.printOutpatient("张三");
    QCOMPARE(place.scalar("select sky from tmz").toString(), cashierCode);
}

QTEST_MAIN(TestCashiers)
#include "test_cashiers.moc"
