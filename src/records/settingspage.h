#pragma once

#include "widgets/page.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace receipts {
class Desk;
}

namespace store {
class ReceiptConnection;
}

namespace records {

// ts5, "系统设置": clearing all data, the buttons that open the template designer (one per
// receipt kind, then the day report's) each with "恢复默认模板" beside it, backing the store
// up and restoring it, and the cashiers' accounts. On a desk that logs cashiers in, all but
// the backup need a 管理员 (receipts::managerApproval), asked first.
class SettingsPage : public widgets::Page {
    Q_OBJECT
public:
    explicit SettingsPage(receipts::Desk& desk, QWidget* parent = nullptr);

    static const QString clearQuestion;
    // "清空数据": on Yes, a backup of the whole store goes to backups/ first; then every
    // receipt goes and both counters are set to 1, all in one transaction; the message says
    // where the backup is. A backup that cannot be written clears nothing.
    void btndelClick();
    // "备份数据": a backup of the whole store to a file the cashier chooses.
    void btnbackupClick();
    // "恢复数据": replaces the store by a chosen backup, once it is found sound, the current
    // store is backed up and the cashier confirms the backup's date and receipt counts.
    void btnrestoreClick();
    // "恢复默认模板" beside a designer button: on Yes the shipped template of that file name
    // replaces the one in the working directory, which is kept beside as "<name>.bak".
    void restoreTemplate(const QString& templateFile);
    // "收费员管理": the accounts dialog, dlgusers.
    void btnusersClick();

signals:
    // A "报表设计" button was pressed: the template of that file name is to be designed.
    void designRequested(const QString& templateFile);
    // The store now holds a restored backup.
    void storeRestored();
    // The accounts dialog was closed: accounts may have been added or changed.
    void accountsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The desk's id and key fingerprint (lbldesk), and on a server store whether a synchronous
    // standby protects the receipts (lblstandby).
    void showDeskIdentity();
    // "保存" beside "医院名称": keeps the clinic's name in the store for every desk.
    void btnyymcsaveClick();
    // Writes a backup of the store into backups/ under the present moment's name: its path,
    // or nothing with the reason in *error.
    std::optional<QString> backupBeside(QString* error);

    receipts::Desk& m_desk;
    store::ReceiptConnection& m_connection;
    QPushButton* m_btndel;
    QPushButton* m_btnbackup;
    QPushButton* m_btnrestore;
    QLabel* m_deskIdentity = nullptr;
    QLabel* m_standby = nullptr;
    QLineEdit* m_clinicName = nullptr;
    QPushButton* m_btnusers;
};

} // namespace records
