/*
 * Two modal dialogs for managing cashier accounts. UsersDialog lists every account from the store
 * in a read-only grid. Its buttons either open an AccountDialog for the selected row or flip that
 * account's enabled state. AccountDialog only gathers the fields; store::saveAccount checks and
 * writes them, and the list is read again only when that dialog closed as accepted. UsersDialog
 * keeps its own copy of the accounts in m_accounts, in the same order as the grid rows, so a row
 * index read from the grid is used directly as an index into that list.
 */
#include "records/usersdialog.h"

#include "receipts/desk.h"
#include "store/clock.h"
#include "store/receiptconnection.h"
#include "store/receiptlog.h"
#include "widgets/dialogs.h"
#include "widgets/fonts.h"
#include "widgets/guard.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace records {

namespace {

// Auto-default is turned off so that a button holding the focus does not take the Enter key; only
// a button given setDefault, such as 保存, answers it.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setAutoDefault(false);
    return made;
}

// Add and Change have their own titles; NewPassword, and any other value, falls through to 重设密码.
QString titleOf(AccountDialog::Purpose purpose) {
    switch (purpose) {
    case AccountDialog::Purpose::Add:
        return QStringLiteral("新增收费员");
    case AccountDialog::Purpose::Change:
        return QStringLiteral("修改收费员");
    case AccountDialog::Purpose::NewPassword:
        break;
    }
    return QStringLiteral("重设密码");
}

} // namespace

// m_id comes from the account given: 0 for the empty account passed when adding, which
// store::saveAccount treats as a new account.
AccountDialog::AccountDialog(receipts::Desk& desk, Purpose purpose, const store::Account& account,
                             QWidget* parent)
    : QDialog(parent), m_desk(desk), m_purpose(purpose), m_id(account.id) {
    setObjectName(QStringLiteral("dlguser"));
    setWindowTitle(titleOf(purpose));
    setModal(true);
    setFont(widgets::uiFont(16));
    m_code = new QLineEdit(account.code, this);
    m_code->setObjectName(QStringLiteral("edtusercode"));
    m_name = new QLineEdit(account.name, this);
    m_name->setObjectName(QStringLiteral("edtusername"));
    m_role = new QComboBox(this);
    m_role->setObjectName(QStringLiteral("cmbuserrole"));
    m_role->addItems({store::cashierRole, store::managerRole});
    // An empty role, as in the default account used for Add, starts the combo on 收费员.
    m_role->setCurrentText(account.role.isEmpty() ? store::cashierRole : account.role);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtuserpwd"));
    m_repeated = new QLineEdit(this);
    m_repeated->setObjectName(QStringLiteral("edtuserpwd2"));
    for (QLineEdit* field : {m_password, m_repeated}) {
        field->setEchoMode(QLineEdit::Password);
        field->setMinimumWidth(220);
    }
    // Only Change may leave the password empty to keep the old one, so only there does the field
    // say so.
    if (purpose == Purpose::Change)
        m_password->setPlaceholderText(QStringLiteral("不修改密码时留空"));
    // A new password changes nothing else of the account.
    const bool fixed = purpose == Purpose::NewPassword;
    m_code->setReadOnly(fixed);
    m_name->setReadOnly(fixed);
    m_role->setEnabled(!fixed);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("工号："), m_code);
    form->addRow(QStringLiteral("姓名："), m_name);
    form->addRow(QStringLiteral("角色："), m_role);
    form->addRow(QStringLiteral("密码："), m_password);
    form->addRow(QStringLiteral("确认密码："), m_repeated);
    QPushButton* save = button(this, "btnusersave", QStringLiteral("保存"));
    save->setDefault(true);
    QPushButton* cancel = button(this, "btnusercancel", QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The member is named with its class because the local variable save, the button, hides it
    // inside this constructor.
    connect(save, &QPushButton::clicked, this, widgets::guard([this] { AccountDialog::save(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    (fixed ? m_password : m_code)->setFocus();
}

// Without this check an empty password for NewPassword would reach saveAccount, which takes an
// empty password on an existing account as keeping the old hash; the account would be saved
// unchanged and the dialog would close as if the password had been reset.
void AccountDialog::save() {
    if (m_purpose == Purpose::NewPassword && m_password->text().isEmpty()) {
        widgets::showMessage(QStringLiteral("密码至少 %1 个字符").arg(store::shortestPassword));
        return;
    }
    // Every other rule, such as the repeated password and the 工号 checks, is left to the store; the
    // clock's current time is passed as the created value, which saveAccount writes only when
    // adding.
    const QString refusal = store::saveAccount(
        m_desk.connection(), m_id, m_code->text(), m_name->text(), m_role->currentText(),
        m_password->text(), m_repeated->text(), store::recordedMoment(m_desk.clock().now()));
    if (!refusal.isEmpty()) {
        widgets::showMessage(refusal);
        return;
    }
    // The dialog is accepted only after the store took the account, and acceptance is what makes
    // UsersDialog reload.
    accept();
}

// With no parent given, the window active at that moment becomes the parent.
UsersDialog::UsersDialog(receipts::Desk& desk, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), m_desk(desk) {
    setObjectName(QStringLiteral("dlgusers"));
    setWindowTitle(QStringLiteral("收费员管理"));
    setModal(true);
    setFont(widgets::uiFont(16));
    resize(560, 380);
    // Four columns, which reload fills in the order 工号, 姓名, 角色, 状态.
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("dbgrdusers"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("工号"), QStringLiteral("姓名"),
                                       QStringLiteral("角色"), QStringLiteral("状态")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    QPushButton* add = button(this, "btnuseradd", QStringLiteral("新增"));
    QPushButton* change = button(this, "btnuseredit", QStringLiteral("修改"));
    QPushButton* password = button(this, "btnuserpwd", QStringLiteral("重设密码"));
    m_disable = button(this, "btnuserdisable", QStringLiteral("停用"));
    QPushButton* close = button(this, "btnuserclose", QStringLiteral("关闭"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* each : {add, change, password, m_disable})
        buttons->addWidget(each);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, widgets::guard([this] { addAccount(); }));
    connect(change, &QPushButton::clicked, this, widgets::guard([this] { changeAccount(); }));
    connect(password, &QPushButton::clicked, this, widgets::guard([this] { newPassword(); }));
    connect(m_disable, &QPushButton::clicked, this, widgets::guard([this] { toggleActive(); }));
    connect(m_grid, &QTableWidget::doubleClicked, this,
            widgets::guard([this] { changeAccount(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Keeps the 停用/启用 label in step with whichever row becomes current.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { followSelection(); });
    reload();
}

// The id of the selected row is read before m_accounts is replaced and looked for afterwards. For
// example, if id 7 sits in row 2 and an added account sorts before it, id 7 comes back in row 3
// and row 3 is made current; if the id is gone, row 0 is chosen.
void UsersDialog::reload() {
    const qint64 before = m_grid->currentRow() >= 0 && m_grid->currentRow() < m_accounts.size()
                              ? m_accounts[m_grid->currentRow()].id
                              : -1;
    const std::optional<QList<store::Account>> present = store::accounts(m_desk.connection());
    // A failed read is reported and leaves the grid empty rather than showing the old rows.
    if (!present)
        widgets::showMessage(
            QStringLiteral("无法读取收费员账号：%1").arg(m_desk.connection().lastError()));
    m_accounts = present.value_or(QList<store::Account>());
    m_grid->setRowCount(int(m_accounts.size()));
    int current = m_accounts.isEmpty() ? -1 : 0;
    for (int row = 0; row < m_accounts.size(); ++row) {
        const store::Account& account = m_accounts[row];
        const QStringList cells{account.code, account.name, account.role,
                                account.active ? QStringLiteral("启用") : QStringLiteral("停用")};
        for (int column = 0; column < cells.size(); ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells[column]));
        if (account.id == before)
            current = row;
    }
    if (current >= 0)
        m_grid->setCurrentCell(current, 0);
    // Called directly because a reload can leave the same row current, as after toggleActive;
    // currentCellChanged may then not fire, and the button would keep its old label.
    followSelection();
}

// The button reads 启用 only for a selected inactive account; with no row chosen, or an active one,
// it reads 停用.
void UsersDialog::followSelection() {
    const int row = m_grid->currentRow();
    const bool inactive = row >= 0 && row < m_accounts.size() && !m_accounts[row].active;
    m_disable->setText(inactive ? QStringLiteral("启用") : QStringLiteral("停用"));
}

// The pointer goes into m_accounts and stays valid only until the next reload replaces that list.
const store::Account* UsersDialog::chosen() {
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_accounts.size()) {
        widgets::showMessage(QStringLiteral("请先选中一个收费员"));
        return nullptr;
    }
    return &m_accounts[row];
}

void UsersDialog::addAccount() {
    AccountDialog dialog(m_desk, AccountDialog::Purpose::Add, {}, this);
    // With no account yet the store accepts only a 管理员 (第一个账号必须是管理员), so the role is preset to it;
    // the combo is reached through its object name.
    if (m_accounts.isEmpty())
        dialog.findChild<QComboBox*>(QStringLiteral("cmbuserrole"))
            ->setCurrentText(store::managerRole);
    if (widgets::runModal(dialog) == QDialog::Accepted)
        reload();
}

void UsersDialog::changeAccount() {
    if (const store::Account* account = chosen()) {
        AccountDialog dialog(m_desk, AccountDialog::Purpose::Change, *account, this);
        if (widgets::runModal(dialog) == QDialog::Accepted)
            reload();
    }
}

void UsersDialog::newPassword() {
    if (const store::Account* account = chosen()) {
        AccountDialog dialog(m_desk, AccountDialog::Purpose::NewPassword, *account, this);
        // No reload happens here: only the hash changed, which the grid does not show, so account
        // still points at the same entry when its name is shown.
        if (widgets::runModal(dialog) == QDialog::Accepted)
            widgets::showMessage(QStringLiteral("%1 的密码已重设").arg(account->name));
    }
}

void UsersDialog::toggleActive() {
    const store::Account* account = chosen();
    if (!account)
        return;
    // Only disabling asks first, with No as the default answer; enabling goes straight to the
    // store.
    const bool enable = !account->active;
    if (!enable && widgets::askYesNo(QStringLiteral("停用 %1（工号 %2）吗？停用后不能再登录。")
                                         .arg(account->name, account->code),
                                     QMessageBox::No) != QMessageBox::Yes)
        return;
    // The store refuses to disable the last enabled 管理员; its reason is then shown and the grid is
    // left as it was.
    if (const QString refusal = store::setAccountActive(m_desk.connection(), account->id, enable);
        !refusal.isEmpty()) {
        widgets::showMessage(refusal);
        return;
    }
    reload();
}

} // namespace records
