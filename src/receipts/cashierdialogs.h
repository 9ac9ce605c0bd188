#pragma once

#include "store/accounts.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace receipts {

class Desk;

// A dialog asking for a 工号 and a password, checked against the store's accounts when its
// button is pressed: accepted once the check passes, left open (the password emptied) with the
// refusal told otherwise. The log-in and the 管理员's authorisation are two of them.
class CredentialsDialog : public QDialog {
    Q_OBJECT
public:
    // The refusal of a 工号 and password, the empty text to accept; `account` is set then.
    using Check = std::function<QString(const QString& code, const QString& password,
                                        std::optional<store::Account>& account)>;

    struct Names {
        const char* dialog;   // dlglogin
        const char* title;    // 收费员登录
        const char* code;     // edtlogincode
        const char* password; // edtloginpwd
        const char* button;   // btnlogin
        const char* caption;  // 登录
        const char* cancel;   // 退出
    };
    CredentialsDialog(const Names& names, Check check, QWidget* parent = nullptr);

    // The account the dialog accepted.
    const std::optional<store::Account>& account() const { return m_account; }

private:
    void confirm();

    Check m_check;
    QLineEdit* m_code;
    QLineEdit* m_password;
    QPushButton* m_button;
    std::optional<store::Account> m_account;
};

// The failures in a row after which the log-in waits, and how long.
inline constexpr int loginFailuresBeforeWait = 5;
inline constexpr int loginWaitSeconds = 30;

// dlglogin, "收费员登录": the cashier who logs in goes on duty at the desk. A wrong 工号 or
// password says "工号或密码不正确" alike, a disabled account "该工号已停用"; after five failures
// in a row no try is taken for 30 seconds (by the desk's clock). False when cancelled.
bool logInAtDesk(Desk& desk);

// The 管理员 behind an action only a 管理员 may take: on a desk without log-in nobody (the
// empty text: anybody may); a 管理员 on duty themselves; otherwise the one who confirms with 工号
// and password in dlgauth, "需要管理员授权". Nothing when the dialog is cancelled, told
// "需要管理员授权". Asked before anything else of the action.
std::optional<QString> managerApproval(Desk& desk);

// The same for voiding a receipt that `receiptCashier` (a 工号) stored: a cashier voids their own
// receipts freely (no 管理员: the empty text), another's with a 管理员's approval.
std::optional<QString> voidApproval(Desk& desk, const QString& receiptCashier);

// The refusal told when an action is not approved.
inline const QString managerNeeded = QStringLiteral("需要管理员授权");

} // namespace receipts
