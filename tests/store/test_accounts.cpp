// The cashiers' accounts on every route a store is reached by: who may be added, how the
// password is kept, who may log in.
#include "store/accounts.h"
#include "store/receiptconnection.h"
#include "storeroutes.h"

using namespace store;

namespace {

// Fixed text passed as the last argument of every saveAccount call in this file, so no stored
// account depends on the test's wall clock.
const QString created = QStringLiteral("2026-12-12 08:00:00");

} // namespace

class TestAccounts : public QObject {
    Q_OBJECT
private slots:
    void passwordHashes();
    // Each row from everyStoreRoute gives the int "route" that the test fetches, so the test below
    // runs once per store route.
    void accountsAreChecked_data() { everyStoreRoute(); }
    void accountsAreChecked();
    void logIn_data() { everyStoreRoute(); }
    void logIn();
    void accountsOnRecordsAndTheLastManager_data() { everyStoreRoute(); }
    void accountsOnRecordsAndTheLastManager();
};

// argon2id, salted: the same password hashes differently each time, and only it matches.
void TestAccounts::passwordHashes() {
    const QString first = hashPassword("收费123456");
    const QString second = hashPassword("收费123456");
    QVERIFY2(first.startsWith("$argon2id$"), qPrintable(first));
    QVERIFY(first != second);
    // The stored hash must not carry the password's text; the other half of the password, 收费, is
    // not checked here.
    QVERIFY(!first.contains("123456"));
    QVERIFY(passwordMatches(first, "收费123456"));
    QVERIFY(passwordMatches(second, "收费123456"));
    QVERIFY(!passwordMatches(first, "收费123457"));
    // A stored value that is not in the hash form matches nothing, rather than being compared as
    // plain text.
    QVERIFY(!passwordMatches("not a hash", "收费123456"));
}

void TestAccounts::accountsAreChecked() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    // Every case below relies on starting from a store without accounts.
    QCOMPARE(accounts(connection)->size(), 0);

    const struct {
        const char* code;
        const char* name;
        const QString& role;
        const char* password;
        const char* repeated;
        const char* refusal;
    } cases[] = {
        {"0001", "王会计", cashierRole, "secret1", "secret1", "第一个账号必须是管理员"},
        {"", "王会计", managerRole, "secret1", "secret1", "请填写工号"},
        {"0001", " ", managerRole, "secret1", "secret1", "请填写姓名"},
        {"0001", "王会计", managerRole, "12345", "12345", "密码至少 6 个字符"},
        {"0001", "王会计", managerRole, "secret1", "secret2", "两次输入的密码不一致"},
        {"0001", "王会计", QStringLiteral("院长"), "secret1", "secret1",
         "角色应为“收费员”或“管理员”"},
        {"00\u202e01", "王会计", managerRole, "secret1", "secret1", "工号含有无法保存的字符"},
        {"0001", "王会计", managerRole, "secret1", "secret1", ""},
        {"0001", "李收费", cashierRole, "secret2", "secret2", "工号 0001 已经存在"},
        {"0002", "李收费", cashierRole, "secret2", "secret2", ""},
    };
    // The id 0 asks for a new account; later calls pass an existing id to change that account.
    for (const auto& c : cases)
        QCOMPARE(saveAccount(connection, 0, QString::fromUtf8(c.code), QString::fromUtf8(c.name),
                             c.role, c.password, c.repeated, created),
                 QString::fromUtf8(c.refusal));
    // Two of the ten cases succeed, so exactly two accounts remain, with 0001 listed first.
    const QList<Account> kept = *accounts(connection);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[0].code, QStringLiteral("0001"));
    QCOMPARE(kept[0].role, managerRole);
    QCOMPARE(kept[1].name, QStringLiteral("李收费"));
    // An account is stored enabled without being asked.
    QVERIFY(kept[1].active);
    // Only hashes are stored.
    for (const QVariantList& row : place.rows("select pwhash from tuser")) {
        QVERIFY(row[0].toString().startsWith("$argon2id$"));
        QVERIFY(!row[0].toString().contains("secret"));
    }

    // A change without a password keeps the old one; with one, it replaces it.
    const QString hash = place.scalar("select pwhash from tuser where code='0002'").toString();
    QCOMPARE(saveAccount(connection, kept[1].id, "0002", "李收费员", cashierRole, "", "", created),
             QString());
    QCOMPARE(place.scalar("select pwhash from tuser where code='0002'").toString(), hash);
    // Moving an existing account onto another account's code is refused just as a new duplicate
    // is.
    QCOMPARE(saveAccount(connection, kept[1].id, "0001", "李收费员", cashierRole, "", "", created),
             QStringLiteral("工号 0001 已经存在"));
    QCOMPARE(saveAccount(connection, kept[1].id, "0002", "李收费员", cashierRole, "newpass",
                         "newpass", created),
             QString());
    // A new password gives a new hash.
    QVERIFY(place.scalar("select pwhash from tuser where code='0002'").toString() != hash);
}

void TestAccounts::logIn() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    QCOMPARE(
        saveAccount(connection, 0, "0001", "王会计", managerRole, "secret1", "secret1", created),
        QString());
    QCOMPARE(
        saveAccount(connection, 0, "0002", "李收费", cashierRole, "secret2", "secret2", created),
        QString());

    // The code is given with spaces around it, so the login must trim it before the lookup.
    Login login = store::logIn(connection, " 0002 ", "secret2");
    QVERIFY(login.account);
    QCOMPARE(login.account->name, QStringLiteral("李收费"));
    // A wrong password and an unknown 工号 are told alike.
    QCOMPARE(store::logIn(connection, "0002", "secret1").refusal,
             QStringLiteral("工号或密码不正确"));
    QCOMPARE(store::logIn(connection, "0009", "secret2").refusal,
             QStringLiteral("工号或密码不正确"));

    // Disabled at one desk, refused at every desk; enabled again, welcome.
    QCOMPARE(setAccountActive(connection, login.account->id, false), QString());
    // A second connection to the same store sees the disabled state, so that state is read from
    // the store and not kept by the connection that changed it.
    ReceiptConnection otherDesk(place.location());
    QCOMPARE(store::logIn(otherDesk, "0002", "secret2").refusal, QStringLiteral("该工号已停用"));
    QCOMPARE(setAccountActive(connection, login.account->id, true), QString());
    QVERIFY(store::logIn(otherDesk, "0002", "secret2").account);
}

// A 工号 on a record (a receipt, a void's cashier or authorisation, a reprint) is kept for good;
// the last enabled 管理员 is neither disabled nor made a 收费员.
void TestAccounts::accountsOnRecordsAndTheLastManager() {
    QFETCH(int, route);
    StoreRoute place{StoreRoute::Kind(route)};
    REQUIRE_ROUTE(place);
    ReceiptConnection connection(place.location());
    QVERIFY(connection.open());
    // The store answers false before any account is saved and true after.
    QCOMPARE(hasAccounts(connection), std::optional<bool>(false));
    QCOMPARE(
        saveAccount(connection, 0, "0001", "王会计", managerRole, "secret1", "secret1", created),
        QString());
    QCOMPARE(
        saveAccount(connection, 0, "0002", "李收费", cashierRole, "secret2", "secret2", created),
        QString());
    QCOMPARE(hasAccounts(connection), std::optional<bool>(true));
    const QList<Account> kept = *accounts(connection);
    QCOMPARE(accountOfCode(connection, "0002")->name, QStringLiteral("李收费"));
    QVERIFY(!accountOfCode(connection, "0009"));

    // Each raw insert puts a code on a record and names the code that must then count as used. The
    // void names 0009 as its cashier, a code no account has, and 0001 as the authoriser; 0001 is
    // what the check expects, so the authorising column counts.
    const struct {
        const char* record;
        const char* code;
    } records[] = {
        {"insert into tmz(num,name,sky) values('0000000001','张三','0002')", "0002"},
        {"insert into tvoid(itype,receipt,num,reason,voided,sky,auth) "
         "values(1,1,'0000000001','开错','2026-12-12 09:00:00','0009','0001')",
         "0001"},
    };
    // Before the inserts, no record carries 0002.
    QCOMPARE(codeOnRecords(connection, "0002"), std::optional<bool>(false));
    for (const auto& r : records) {
        QVERIFY(place.exec(QString::fromUtf8(r.record)));
        QCOMPARE(codeOnRecords(connection, r.code), std::optional<bool>(true));
    }
    const Account& manager = kept[0];
    const Account& cashier = kept[1];
    // Changing the code is refused once 0002 is on a tmz row.
    QCOMPARE(saveAccount(connection, cashier.id, "0012", "李收费", cashierRole, "", "", created),
             QStringLiteral("工号 0002 已用于收费记录，不能修改"));
    // Its name, role and password may change.
    QCOMPARE(saveAccount(connection, cashier.id, "0002", "李会计", managerRole, "", "", created),
             QString());

    // Two 管理员 now: one may go; the other stays, enabled and a 管理员.
    QCOMPARE(setAccountActive(connection, manager.id, false), QString());
    // With 0001 now disabled, 0002 is the only enabled manager, so it cannot be disabled.
    QCOMPARE(setAccountActive(connection, cashier.id, false),
             QStringLiteral("至少要保留一个启用的管理员"));
    // Making it a cashier is refused for the same reason, because it would leave no enabled
    // manager.
    QCOMPARE(saveAccount(connection, cashier.id, "0002", "李会计", cashierRole, "", "", created),
             QStringLiteral("至少要保留一个启用的管理员"));
    QCOMPARE(setAccountActive(connection, manager.id, true), QString());
    // Once 0001 is enabled again there are two managers, and the same demotion goes through.
    QCOMPARE(saveAccount(connection, cashier.id, "0002", "李会计", cashierRole, "", "", created),
             QString());
}

QTEST_GUILESS_MAIN(TestAccounts)
#include "test_accounts.moc"
