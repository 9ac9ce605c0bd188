/*
 * Builds the modal credentials dialog and uses it for two jobs: a cashier's log-in at a desk and a
 * 管理员's approval of a restricted action. The dialog does no checking of its own. Each caller
 * passes a Check lambda that asks the store through the desk's connection. The lambda either
 * returns a refusal text, or fills the account and returns empty text. logInAtDesk puts the
 * accepted account on duty. managerApproval and voidApproval return the approving 工号, the empty
 * text when no approval is needed, or nothing when cancelled.
 */
#include "receipts/cashierdialogs.h"

#include "receipts/desk.h"
#include "store/clock.h"
#include "widgets/dialogs.h"
#include "widgets/fonts.h"
#include "widgets/guard.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace receipts {

// Object names come from Names so each dialog's fields and buttons can be found by name; only the
// cancel button's name is fixed. Every widget is parented to the dialog and goes with it.
CredentialsDialog::CredentialsDialog(const Names& names, Check check, QWidget* parent)
    : QDialog(parent), m_check(std::move(check)) {
    setObjectName(QString::fromLatin1(names.dialog));
    setWindowTitle(QString::fromUtf8(names.title));
    setModal(true);
    setFont(widgets::uiFont(16));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QString::fromLatin1(names.code));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QString::fromLatin1(names.password));
    m_password->setEchoMode(QLineEdit::Password);
    for (QLineEdit* field : {m_code, m_password})
        field->setMinimumWidth(220);
    // The title once more inside: the dialog may open where no title bar is drawn (a kiosk
    // session without a window manager).
    auto* heading = new QLabel(QString::fromUtf8(names.title), this);
    heading->setObjectName(QStringLiteral("lblheading"));
    heading->setFont(widgets::uiFont(20, true));
    heading->setAlignment(Qt::AlignCenter);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("工号："), m_code);
    form->addRow(QStringLiteral("密码："), m_password);

    m_button = new QPushButton(QString::fromUtf8(names.caption), this);
    m_button->setObjectName(QString::fromLatin1(names.button));
    // As the default button it is pressed by Enter in either field; the cancel button below has
    // auto-default off, so focus on it never makes it take that role.
    m_button->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8(names.cancel), this);
    cancel->setObjectName(QStringLiteral("btncancel"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // A click runs confirm through widgets::guard; cancel rejects at once without any check,
    // leaving m_account untouched.
    connect(m_button, &QPushButton::clicked, this, widgets::guard([this] { confirm(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_code->setFocus();
}

// The check itself writes m_account, and only when it accepts. On a refusal only the password is
// cleared, so the 工号 stays typed for the next try and the dialog stays open.
void CredentialsDialog::confirm() {
    const QString refusal = m_check(m_code->text(), m_password->text(), m_account);
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    m_password->clear();
    widgets::showMessage(refusal);
    m_password->setFocus();
}

bool logInAtDesk(Desk& desk) {
    const CredentialsDialog::Names names{"dlglogin", "收费员登录", "edtlogincode", "edtloginpwd",
                                         "btnlogin", "登录",       "退出"};
    CredentialsDialog dialog(
        names,
        [&desk](const QString& code, const QString& password,
                std::optional<store::Account>& account) {
            // The gate is held by the desk, so the failure count and the wait survive between
            // dialogs and between calls of logInAtDesk.
            Desk::LoginGate& gate = desk.loginGate();
            const QDateTime now = desk.clock().now();
            // While a wait runs no store log-in is attempted; the seconds left are whole seconds
            // from secsTo, shown as at least 1 (0.4 s left reads 0, shown as 1).
            if (gate.nextTry.isValid() && now < gate.nextTry)
                return QStringLiteral("登录失败次数过多，请 %1 秒后再试")
                    .arg(std::max<qint64>(1, now.secsTo(gate.nextTry)));
            const store::Login login = store::logIn(desk.connection(), code, password);
            if (!login.account) {
                // With loginFailuresBeforeWait at 5, failures 1 to 4 return the store's refusal;
                // the fifth makes the count 5, resets it to 0 and sets the wait 30 seconds ahead,
                // so after the wait five more tries are allowed.
                if (++gate.failures < loginFailuresBeforeWait)
                    return login.refusal;
                gate.failures = 0;
                gate.nextTry = now.addSecs(loginWaitSeconds);
                return QStringLiteral("%1\n已连续失败 %2 次，请 %3 秒后再试")
                    .arg(login.refusal)
                    .arg(loginFailuresBeforeWait)
                    .arg(loginWaitSeconds);
            }
            // A success clears both the failure count and any wait.
            gate = {};
            account = login.account;
            return QString();
        },
        QApplication::activeWindow());
    // The cashier goes on duty only when the dialog was accepted and an account was set.
    if (widgets::runModal(dialog) != QDialog::Accepted || !dialog.account())
        return false;
    desk.setOnDuty(dialog.account());
    return true;
}

std::optional<QString> managerApproval(Desk& desk) {
    // A desk that does not log cashiers in approves with the empty text and shows no dialog.
    if (!desk.logsCashiersIn())
        return QString();
    // A 管理员 already on duty approves with their own 工号, again without a dialog.
    if (desk.onDuty() && desk.onDuty()->role == store::managerRole)
        return desk.onDuty()->code;
    const CredentialsDialog::Names names{"dlgauth", "需要管理员授权", "edtauthcode", "edtauthpwd",
                                         "btnauth", "确定",           "取消"};
    CredentialsDialog dialog(
        names,
        [&desk](const QString& code, const QString& password,
                std::optional<store::Account>& account) {
            const store::Login login = store::logIn(desk.connection(), code, password);
            if (!login.account)
                return login.refusal;
            // A correct log-in of an account that is not a 管理员 is refused with managerNeeded, and
            // the dialog stays open for another 工号.
            if (login.account->role != store::managerRole)
                return managerNeeded;
            account = login.account;
            return QString();
        },
        QApplication::activeWindow());
    // Cancelling is told here with managerNeeded, so a caller receiving nothing only has to stop.
    if (widgets::runModal(dialog) != QDialog::Accepted || !dialog.account()) {
        widgets::showMessage(managerNeeded);
        return std::nullopt;
    }
    return dialog.account()->code;
}

std::optional<QString> voidApproval(Desk& desk, const QString& receiptCashier) {
    if (!desk.logsCashiersIn())
        return QString();
    // The on-duty cashier's own receipts need no approval; every other case, including nobody on
    // duty, goes to managerApproval, which still lets a 管理员 on duty through.
    if (desk.onDuty() && desk.onDuty()->code == receiptCashier)
        return QString();
    return managerApproval(desk);
}

} // namespace receipts
