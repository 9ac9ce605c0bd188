#pragma once

#include "store/accounts.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace receipts {
class Desk;
}

namespace records {

// dlguser: one account, added, changed or given a new password. "保存" stores it when the
// store's rules allow (store::saveAccount) and closes; otherwise it says why and stays open.
class AccountDialog : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Add, Change, NewPassword };
    AccountDialog(receipts::Desk& desk, Purpose purpose, const store::Account& account = {},
                  QWidget* parent = nullptr);

private:
    void save();

    receipts::Desk& m_desk;
    Purpose m_purpose;
    qint64 m_id;
    QLineEdit* m_code;
    QLineEdit* m_name;
    QComboBox* m_role;
    QLineEdit* m_password;
    QLineEdit* m_repeated;
};

// dlgusers, "收费员管理": every account in the grid dbgrdusers (工号, 姓名, 角色, 状态) and the
// buttons that add one, change one, give one a new password and disable or enable one. An
// account is never deleted: the records name it.
class UsersDialog : public QDialog {
    Q_OBJECT
public:
    explicit UsersDialog(receipts::Desk& desk, QWidget* parent = nullptr);

    // The grid read again from the store, the selection kept on the same account.
    void reload();
    void addAccount();
    void changeAccount();
    void newPassword();
    void toggleActive();

private:
    // The account of the grid's current row; nothing (told) when none is chosen.
    const store::Account* chosen();
    void followSelection();

    receipts::Desk& m_desk;
    QTableWidget* m_grid;
    QPushButton* m_disable;
    QList<store::Account> m_accounts;
};

} // namespace records
