/*
 * Keeps cashier accounts in table tuser: reading them, hashing and checking passwords with
 * libsodium, deciding whether an addition or change is allowed and writing it, enabling or
 * disabling an account, and logging in. The functions that query tuser catch StoreError from
 * runBound and return either an empty optional or a reason in Chinese. saveAccount runs
 * accountRefusal before writing. Both saveAccount and setAccountActive use onlyActiveManager to
 * keep at least one enabled 管理员.
 */
#include "store/accounts.h"

#include "store/boundstatement.h"
#include "store/literals.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/storeerror.h"

#include <QSqlQuery>
#include <sodium.h>

namespace store {

namespace {

// sodium_init runs once, on the first call; a negative result means failure, while 0 and 1 both
// mean ready.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Columns are read in the order of accountColumns (id, code, name, role, active); any nonzero
// active counts as enabled.
Account accountOf(const QSqlQuery& query) {
    return {query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toString(), query.value(4).toLongLong() != 0};
}

const QString accountColumns = QStringLiteral("id,code,name,role,active");

const QString lastManager = QStringLiteral("至少要保留一个启用的管理员");

// Whether the account is the only enabled 管理员 of the accounts.
bool onlyActiveManager(const QList<Account>& present, qint64 id) {
    // With A an enabled 管理员 and B a disabled one, only A is counted, so the result is true for A;
    // a second enabled 管理员 makes it false, and it stays false for any id that is not an enabled
    // 管理员.
    bool it = false;
    int managers = 0;
    for (const Account& account : present) {
        if (!account.active || account.role != managerRole)
            continue;
        ++managers;
        it = it || account.id == id;
    }
    return it && managers == 1;
}

} // namespace

QString hashPassword(const QString& password) {
    // This throws rather than returning text; in saveAccount the call sits inside the try, so the
    // failure becomes 账号没有保存 and nothing is written.
    if (!sodiumReady())
        throw StoreError(QStringLiteral("密码库 libsodium 无法初始化"));
    const QByteArray clear = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, clear.constData(), quint64(clear.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw StoreError(QStringLiteral("密码无法加密：内存不足"));
    // crypto_pwhash_str writes ASCII text holding the algorithm, its parameters, the salt and the
    // hash, so Latin-1 keeps it unchanged.
    return QString::fromLatin1(hash);
}

bool passwordMatches(const QString& hash, const QString& password) {
    // Without libsodium no password matches, so logIn answers every attempt as a wrong 工号 or
    // password.
    if (!sodiumReady())
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray clear = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), clear.constData(), quint64(clear.size())) ==
           0;
}

// An empty list means the store holds no accounts, while nullopt means it could not be read;
// callers tell the two apart.
std::optional<QList<Account>> accounts(ReceiptConnection& connection) {
    if (!connection.open())
        return std::nullopt;
    try {
        QSqlQuery query =
            runBound(connection,
                     QStringLiteral("select %1 from tuser order by code").arg(accountColumns), {});
        QList<Account> found;
        while (query.next())
            found << accountOf(query);
        return found;
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

std::optional<bool> hasAccounts(ReceiptConnection& connection) {
    if (!connection.open())
        return std::nullopt;
    try {
        QSqlQuery query = runBound(connection, QStringLiteral("select count(*) from tuser"), {});
        // A query that returns no row counts as no accounts.
        return query.next() && query.value(0).toLongLong() > 0;
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

std::optional<Account> accountOfCode(ReceiptConnection& connection, const QString& code) {
    // An empty 工号 is answered as none without touching the store; a missing account and a failed
    // read both give nullopt.
    if (code.isEmpty() || !connection.open())
        return std::nullopt;
    try {
        QSqlQuery query = runBound(
            connection, QStringLiteral("select %1 from tuser where code=?").arg(accountColumns),
            {code});
        if (query.next())
            return accountOf(query);
    } catch (const StoreError&) {
    }
    return std::nullopt;
}

std::optional<bool> codeOnRecords(ReceiptConnection& connection, const QString& code) {
    if (!connection.open())
        return std::nullopt;
    try {
        // One union of selects covers treprint, the table of every receipt kind, and tvoid, where
        // a 工号 may appear as sky or as auth. Each ? needs its own bound value, so with two receipt
        // kinds there are four selects and five codes.
        QStringList tables{QStringLiteral("treprint")};
        for (const ReceiptKind* kind : receiptKinds())
            tables << QString::fromLatin1(kind->table);
        QStringList uses;
        QVariantList codes;
        for (const QString& table : tables) {
            uses << QStringLiteral("select 1 from %1 where sky=?").arg(table);
            codes << code;
        }
        uses << QStringLiteral("select 1 from tvoid where sky=? or auth=?");
        codes << code << code;
        QSqlQuery query = runBound(connection,
                                   QStringLiteral("select count(*) from (%1) uses")
                                       .arg(uses.join(QStringLiteral(" union all "))),
                                   codes);
        return query.next() && query.value(0).toLongLong() > 0;
    } catch (const StoreError&) {
        return std::nullopt;
    }
}

QString accountRefusal(ReceiptConnection& connection, qint64 id, const QString& code,
                       const QString& name, const QString& role, const QString& password,
                       const QString& repeated) {
    // Field checks come first, so a plain mistake in the form is answered without reading the
    // store.
    if (code.trimmed().isEmpty())
        return QStringLiteral("请填写工号");
    if (name.trimmed().isEmpty())
        return QStringLiteral("请填写姓名");
    if (!isStorableText(code) || !invisibleCharacter(code).isEmpty())
        return QStringLiteral("工号含有无法保存的字符");
    if (!isStorableText(name) || !invisibleCharacter(name).isEmpty())
        return QStringLiteral("姓名含有无法保存的字符");
    if (role != cashierRole && role != managerRole)
        return QStringLiteral("角色应为“收费员”或“管理员”");
    // A new account (id 0) always needs a password, and a changed one only when a password was
    // typed. size counts UTF-16 units, so six Chinese characters pass the minimum of 6.
    if (id == 0 || !password.isEmpty()) {
        if (password.size() < shortestPassword)
            return QStringLiteral("密码至少 %1 个字符").arg(shortestPassword);
        if (password != repeated)
            return QStringLiteral("两次输入的密码不一致");
    }
    const std::optional<QList<Account>> present = accounts(connection);
    if (!present)
        return QStringLiteral("无法读取收费员账号：%1").arg(connection.lastError());
    // Codes are compared trimmed, as saveAccount stores them; the account being changed may keep
    // its own code.
    for (const Account& account : *present)
        if (account.code == code.trimmed() && account.id != id)
            return QStringLiteral("工号 %1 已经存在").arg(code.trimmed());
    // An empty store accepts only a 管理员 as its first account.
    if (present->isEmpty() && role != managerRole)
        return QStringLiteral("第一个账号必须是管理员");
    // Only the stored account with this id, if any, is checked further.
    for (const Account& account : *present) {
        if (account.id != id)
            continue;
        // Records name their cashier by 工号: one that appears on them stays as it is.
        if (account.code != code.trimmed()) {
            // The old code is the one that records may carry; it may be changed only if none
            // carries it.
            const std::optional<bool> used = codeOnRecords(connection, account.code);
            if (!used)
                return QStringLiteral("无法读取收费记录：%1").arg(connection.lastError());
            if (*used)
                return QStringLiteral("工号 %1 已用于收费记录，不能修改").arg(account.code);
        }
        // Turning the only enabled 管理员 into a 收费员 is refused; a disabled account or a cashier
        // never triggers this.
        if (role != managerRole && onlyActiveManager(*present, id))
            return lastManager;
    }
    return {};
}

QString saveAccount(ReceiptConnection& connection, qint64 id, const QString& code,
                    const QString& name, const QString& role, const QString& password,
                    const QString& repeated, const QString& created) {
    if (const QString refusal =
            accountRefusal(connection, id, code, name, role, password, repeated);
        !refusal.isEmpty())
        return refusal;
    // hashPassword can throw, which is why it is called inside the try.
    try {
        // An empty password on a change leaves pwhash as it was; a new account is always stored
        // enabled and with the created time.
        if (id == 0)
            runBound(connection,
                     QStringLiteral("insert into tuser(code,name,role,pwhash,active,created) "
                                    "values(?,?,?,?,1,?)"),
                     {code.trimmed(), name.trimmed(), role, hashPassword(password), created});
        else if (password.isEmpty())
            runBound(connection, QStringLiteral("update tuser set code=?,name=?,role=? where id=?"),
                     {code.trimmed(), name.trimmed(), role, id});
        else
            runBound(connection,
                     QStringLiteral("update tuser set code=?,name=?,role=?,pwhash=? where id=?"),
                     {code.trimmed(), name.trimmed(), role, hashPassword(password), id});
        return {};
    } catch (const StoreError& failure) {
        return QStringLiteral("账号没有保存：%1").arg(QString::fromUtf8(failure.what()));
    }
}

QString setAccountActive(ReceiptConnection& connection, qint64 id, bool active) {
    // Only disabling needs the manager check; enabling goes straight to the update.
    if (!active) {
        const std::optional<QList<Account>> present = accounts(connection);
        if (!present)
            return QStringLiteral("无法读取收费员账号：%1").arg(connection.lastError());
        if (onlyActiveManager(*present, id))
            return lastManager;
    }
    // On the enabling path nothing has opened the connection yet, so it is opened here before the
    // update.
    if (!connection.open())
        return connection.lastError();
    try {
        runBound(connection, QStringLiteral("update tuser set active=? where id=?"),
                 {active ? 1 : 0, id});
        return {};
    } catch (const StoreError& failure) {
        return QString::fromUtf8(failure.what());
    }
}

Login logIn(ReceiptConnection& connection, const QString& code, const QString& password) {
    const QString wrong = QStringLiteral("工号或密码不正确");
    if (!connection.open())
        return {std::nullopt, connection.lastError()};
    try {
        QSqlQuery query =
            runBound(connection,
                     QStringLiteral("select %1,pwhash from tuser where code=?").arg(accountColumns),
                     {code.trimmed()});
        // An unknown 工号 and a wrong password give the same refusal. The password (column 5, after
        // the five account columns) is checked before the active flag, so 该工号已停用 is shown only to
        // someone who gave the right password.
        if (!query.next() || !passwordMatches(query.value(5).toString(), password))
            return {std::nullopt, wrong};
        const Account account = accountOf(query);
        if (!account.active)
            return {std::nullopt, QStringLiteral("该工号已停用")};
        return {account, QString()};
    } catch (const StoreError& failure) {
        return {std::nullopt, QString::fromUtf8(failure.what())};
    }
}

} // namespace store
