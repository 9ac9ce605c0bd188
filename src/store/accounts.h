#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace store {

class ReceiptConnection;

// The cashiers' accounts a clinic may keep in its store (table tuser). A store without any
// works as one without log-ins. Passwords are kept only as libsodium's argon2id hashes
// ("$argon2id$…"), never in clear.
inline const QString cashierRole = QStringLiteral("收费员");
inline const QString managerRole = QStringLiteral("管理员");
inline constexpr int shortestPassword = 6;

struct Account {
    qint64 id = 0;
    QString code; // 工号
    QString name;
    QString role; // cashierRole or managerRole
    bool active = true;
};

// The argon2id hash of a password, as crypto_pwhash_str writes it.
QString hashPassword(const QString& password);
// Whether the password is the one hashed.
bool passwordMatches(const QString& hash, const QString& password);

// Every account, by 工号; nothing when the store cannot say.
std::optional<QList<Account>> accounts(ReceiptConnection& connection);

// Whether the store holds any account, that is whether its desks log cashiers in; nothing
// when the store cannot say.
std::optional<bool> hasAccounts(ReceiptConnection& connection);

// The account of a 工号; nothing when there is none or the store cannot say.
std::optional<Account> accountOfCode(ReceiptConnection& connection, const QString& code);

// Whether a 工号 appears on any record (a receipt, a void, a reprint): such an account keeps its
// 工号 for good. Nothing when the store cannot say.
std::optional<bool> codeOnRecords(ReceiptConnection& connection, const QString& code);

// Why an account cannot be added or changed as given, naming the field ("工号 0001 已经存在",
// "密码至少 6 个字符", "两次输入的密码不一致", "第一个账号必须是管理员", "工号 0001 已用于收费
// 记录，不能修改", "至少要保留一个启用的管理员"); the empty text when it can. `id` 0 for a new
// account; an empty password keeps the old one of an account changed.
QString accountRefusal(ReceiptConnection& connection, qint64 id, const QString& code,
                       const QString& name, const QString& role, const QString& password,
                       const QString& repeated);

// Adds an account (active), or changes the 工号, name, role and, when given, the password of
// one; the reason in Chinese when it cannot, the empty text when done.
QString saveAccount(ReceiptConnection& connection, qint64 id, const QString& code,
                    const QString& name, const QString& role, const QString& password,
                    const QString& repeated, const QString& created);

// Disables or enables an account (never deleted: records name it); the reason when it cannot
// ("至少要保留一个启用的管理员": the last enabled 管理员 stays enabled).
QString setAccountActive(ReceiptConnection& connection, qint64 id, bool active);

// A log-in: the account, or the refusal the cashier sees ("工号或密码不正确" for a wrong 工号
// and a wrong password alike, "该工号已停用").
struct Login {
    std::optional<Account> account;
    QString refusal;
};
Login logIn(ReceiptConnection& connection, const QString& code, const QString& password);

} // namespace store
