/*
 * Builds the settings page ts5: a column of buttons for clearing the store, a designer and a
 * restore-default button for each receipt kind and for the day report and settlement templates,
 * then backup, restore and cashier management. On the right it shows the desk's key, the standby
 * state and the clinic name. Most actions first ask receipts::managerApproval; backup does not.
 * Restoring first backs up the current data through backupBeside. Effects are reported outward
 * through the designRequested, accountsChanged and storeRestored signals, and the desk identity is
 * refreshed each time the page is shown.
 */
#include "records/settingspage.h"

#include "receipts/cashierdialogs.h"
#include "receipts/dayreport.h"
#include "receipts/desk.h"
#include "receipts/receiptkinds.h"
#include "receipts/receipttemplates.h"
#include "receipts/settlement.h"
#include "records/usersdialog.h"
#include "store/backup.h"
#include "store/clinicname.h"
#include "store/clock.h"
#include "store/compressedfile.h"
#include "store/receiptconnection.h"
#include "store/receiptkinds.h"
#include "store/restore.h"
#include "store/standby.h"
#include "store/transaction.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/guard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace records {

namespace {

// The save dialog offers plain .db files only; btnbackupClick appends .db when the chosen name
// lacks it.
const QString backupFilter = QStringLiteral("收据数据库 (*.db)");
// The restore also takes the daily backups, kept compressed.
const QString restoreFilter = QStringLiteral("收据数据库 (*.db *.db.zst)");

} // namespace

const QString SettingsPage::clearQuestion =
    QStringLiteral("数据清空后将无法找回,确定要清空所有数据吗?");

SettingsPage::SettingsPage(receipts::Desk& desk, QWidget* parent)
    : widgets::Page(QStringLiteral("ts5"), parent), m_desk(desk), m_connection(desk.connection()) {
    // Wide enough for the whole of "报表设计（门诊）" at the page's font.
    constexpr int width = 190;
    // A column of buttons 48 pixels apart.
    int top = 17;
    // place puts a button at the current top and advances top by 48, so buttons come out in call
    // order: 清空数据 at 17, the first designer at 65, the next at 113.
    const auto place = [this, &top](const QString& name, const QString& caption) {
        QPushButton* button = widgets::placeButton(this, name, caption, 22, top, width, 31);
        top += 48;
        return button;
    };
    m_btndel = place(QStringLiteral("btndel"), QStringLiteral("清空数据"));
    QList<QPushButton*> order{m_btndel};
    // Beside each designer button, the one that puts the shipped template back.
    const auto designs = [this, &order, width](QPushButton* button, const QString& templateFile) {
        connect(button, &QPushButton::clicked, this, widgets::guard([this, templateFile] {
                    if (receipts::managerApproval(m_desk))
                        emit designRequested(templateFile);
                }));
        QPushButton* shipped = widgets::placeButton(
            this,
            button->objectName().replace(QStringLiteral("btnReport"), QStringLiteral("btnDefault")),
            QStringLiteral("恢复默认模板"), 22 + width + 16, button->y(), 150, 31);
        connect(shipped, &QPushButton::clicked, this,
                widgets::guard([this, templateFile] { restoreTemplate(templateFile); }));
        order << button << shipped;
    };
    // One designer row per receipt kind comes before the day report and settlement rows, so every
    // later button moves down 48 pixels per kind.
    for (const receipts::ReceiptKind* kind : receipts::receiptKinds())
        designs(place(QString::fromLatin1(kind->designButton),
                      QString::fromUtf8(kind->designButtonCaption)),
                QString::fromLatin1(kind->templateFile));
    designs(place(QStringLiteral("btnReportRJ"), QStringLiteral("报表设计（日结）")),
            receipts::dayReportTemplate);
    designs(place(QStringLiteral("btnReportJZ"), QStringLiteral("报表设计（结账）")),
            receipts::settlementTemplate);
    m_btnbackup = place(QStringLiteral("btnbackup"), QStringLiteral("备份数据"));
    m_btnrestore = place(QStringLiteral("btnrestore"), QStringLiteral("恢复数据"));
    m_btnusers = place(QStringLiteral("btnusers"), QStringLiteral("收费员管理"));
    order << m_btnbackup << m_btnrestore << m_btnusers;
    // Chains the column top to bottom, each designer followed by its default button; the clinic
    // name edit and its save button are chained after 收费员管理 further down.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    connect(m_btndel, &QPushButton::clicked, this, widgets::guard([this] { btndelClick(); }));
    connect(m_btnbackup, &QPushButton::clicked, this, widgets::guard([this] { btnbackupClick(); }));
    connect(m_btnrestore, &QPushButton::clicked, this,
            widgets::guard([this] { btnrestoreClick(); }));
    connect(m_btnusers, &QPushButton::clicked, this, widgets::guard([this] { btnusersClick(); }));

    // This desk's key, as an auditor compares it with the journal and the receipts' codes.
    m_deskIdentity =
        widgets::placeLabel(this, QString(), 410, 17, 420, 120, 14, QStringLiteral("lbldesk"));
    m_deskIdentity->setWordWrap(true);
    m_deskIdentity->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selectable, so the desk id and key fingerprint can be copied from the page.
    m_deskIdentity->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // On a server store: whether a synchronous standby protects the receipts.
    m_standby =
        widgets::placeLabel(this, QString(), 410, 140, 420, 48, 14, QStringLiteral("lblstandby"));
    m_standby->setWordWrap(true);
    m_standby->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    showDeskIdentity();

    // The clinic's name the reports print, the same on every desk of the store.
    widgets::placeLabel(this, QStringLiteral("医院名称"), 410, 209, 80, 31, 16);
    m_clinicName = widgets::placeEdit(this, QStringLiteral("edtyymc"), 490, 209, 250, 31, 16);
    // Input is capped at store::clinicNameLimit characters, and the initial text is the name read
    // from the store.
    m_clinicName->setMaxLength(store::clinicNameLimit);
    m_clinicName->setText(store::clinicName(m_connection));
    QPushButton* saveName = widgets::placeButton(this, QStringLiteral("btnyymcsave"),
                                                 QStringLiteral("保存"), 750, 209, 80, 31, 16);
    setTabOrder(m_btnusers, m_clinicName);
    setTabOrder(m_clinicName, saveName);
    connect(saveName, &QPushButton::clicked, this, widgets::guard([this] { btnyymcsaveClick(); }));
}

// On error the message is shown and the edit keeps what was typed. On success the edit is refilled
// from the store, so it shows the name as stored.
void SettingsPage::btnyymcsaveClick() {
    if (!receipts::managerApproval(m_desk))
        return;
    const QString error = store::saveClinicName(m_connection, m_clinicName->text());
    if (!error.isEmpty()) {
        widgets::showMessage(error);
        return;
    }
    m_clinicName->setText(store::clinicName(m_connection));
    widgets::showMessage(QStringLiteral("医院名称已保存"));
}

// Only a definite false from standbyProtects turns the text red; no value leaves the default
// colour. Without a desk key the text says receipts are stored unsigned; with one it shows the
// key's id and fingerprint.
void SettingsPage::showDeskIdentity() {
    const std::optional<bool> protects = store::standbyProtects(m_connection);
    m_standby->setText(store::standbyText(protects));
    m_standby->setStyleSheet(protects && !*protects ? QStringLiteral("color: #b00020;")
                                                    : QString());
    const std::optional<store::DeskKey>& key = m_desk.deskKey();
    m_deskIdentity->setText(
        key ? QStringLiteral("本收费台编号：%1\n密钥指纹：%2\n收据上的二维码和校验码由本收费台的"
                             "密钥签名。")
                  .arg(key->id(), store::keyFingerprint(key->publicKey))
            : QStringLiteral("本收费台没有签名密钥：收据不带签名保存。"));
}

// Refreshed on every show, so a standby or key change since construction appears the next time the
// page is opened.
void SettingsPage::showEvent(QShowEvent* event) {
    widgets::Page::showEvent(event);
    showDeskIdentity();
}

// accountsChanged is emitted after the dialog closes, however it was closed.
void SettingsPage::btnusersClick() {
    if (!receipts::managerApproval(m_desk))
        return;
    UsersDialog dialog(m_desk);
    widgets::runModal(dialog);
    emit accountsChanged();
}

// Needs approval and a yes to the question. restoreShippedTemplate works in the current directory
// and reports through backedUp whether a .bak copy was written, which picks one of the two success
// messages.
void SettingsPage::restoreTemplate(const QString& templateFile) {
    if (!receipts::managerApproval(m_desk))
        return;
    if (widgets::askYesNo(QStringLiteral("用程序自带的模板替换 %1 吗?\n现有的模板会保存为 %1.bak。")
                              .arg(templateFile),
                          QMessageBox::No) != QMessageBox::Yes)
        return;
    bool backedUp = false;
    const QString error =
        receipts::restoreShippedTemplate(QDir::current(), templateFile, &backedUp);
    if (!error.isEmpty())
        widgets::showMessage(QStringLiteral("默认模板没有恢复：%1").arg(error));
    else if (backedUp)
        widgets::showMessage(
            QStringLiteral("已恢复默认模板 %1，原来的模板保存为 %1.bak").arg(templateFile));
    else
        widgets::showMessage(QStringLiteral("已恢复默认模板 %1").arg(templateFile));
}

// error must point to a string. It receives backupStore's message, and the path is returned only
// when that message is empty. The file lands in the store's backup folder under a name built from
// the desk clock's now.
std::optional<QString> SettingsPage::backupBeside(QString* error) {
    const QString path =
        store::newBackupPath(store::backupFolder(m_connection.location()), m_desk.clock().now());
    *error = store::backupStore(m_connection, path);
    return error->isEmpty() ? std::optional<QString>(path) : std::nullopt;
}

// Requires approval and a yes. The text returned by clearWithBackup is shown as it is, whatever
// the outcome.
void SettingsPage::btndelClick() {
    if (!receipts::managerApproval(m_desk))
        return;
    if (widgets::askYesNo(clearQuestion, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    widgets::showMessage(
        store::clearWithBackup(m_connection, m_desk.clock().now(), m_desk.signer()));
}

void SettingsPage::btnbackupClick() {
    // A non-empty advice from backupFilesAdvice stops the backup before any dialog.
    if (const QString advice = store::backupFilesAdvice(m_connection); !advice.isEmpty()) {
        widgets::showMessage(advice);
        return;
    }
    const QDir folder = store::backupFolder(m_connection.location());
    // The folder is created first so the save dialog can open in it.
    folder.mkpath(QStringLiteral("."));
    QString path =
        widgets::chooseFileToSave(this, QStringLiteral("备份数据"),
                                  store::newBackupPath(folder, m_desk.clock().now()), backupFilter);
    if (path.isEmpty())
        return;
    // The suffix test ignores case: backup becomes backup.db, while backup.DB is kept as is.
    if (!path.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        path += QStringLiteral(".db");
    // The file dialog has asked before a file is replaced.
    const QString error = store::backupStore(m_connection, path, true);
    widgets::showMessage(error.isEmpty()
                             ? QStringLiteral("数据已备份到 %1").arg(QDir::toNativeSeparators(path))
                             : QStringLiteral("备份失败：%1").arg(error));
}

// Everything up to the question only reads: the file is opened, inspected, counted and confirmed.
// Then the current data is backed up beside the store, and restoreStore runs only if that backup
// was written. Each failing step shows its message and returns.
void SettingsPage::btnrestoreClick() {
    if (!receipts::managerApproval(m_desk))
        return;
    if (const QString advice = store::backupFilesAdvice(m_connection); !advice.isEmpty()) {
        widgets::showMessage(advice);
        return;
    }
    const QDir folder = store::backupFolder(m_connection.location());
    const QString path =
        widgets::chooseFileToOpen(this, QStringLiteral("恢复数据"), folder.path(),
                                  restoreFilter + QStringLiteral(";;所有文件 (*)"));
    if (path.isEmpty())
        return;
    // A daily backup is compressed: read decompressed, the file itself is only read.
    const store::ReadableBackup readable(path);
    if (!readable.error().isEmpty()) {
        widgets::showMessage(QStringLiteral("不能恢复：%1").arg(readable.error()));
        return;
    }
    store::BackupContents contents;
    if (const QString problem = store::inspectBackup(readable.path(), &contents);
        !problem.isEmpty()) {
        widgets::showMessage(QStringLiteral("不能恢复：%1").arg(problem));
        return;
    }
    // One count per receipt kind, in receiptKinds order, joined with a full-width comma in the
    // question.
    QStringList counts;
    for (qsizetype k = 0; k < qsizetype(store::receiptKinds().size()); ++k)
        counts << QStringLiteral("%1收据 %2 张")
                      .arg(QString::fromUtf8(store::receiptKinds()[k]->name))
                      .arg(contents.receipts.value(k));
    QString question =
        QStringLiteral("用 %1 替换现有的全部数据吗?\n备份时间：%2\n%3\n现有数据会先备份。")
            .arg(QDir::toNativeSeparators(path),
                 contents.written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 counts.join(QStringLiteral("，")));
    // Only the receipts, counters, voids and reprints are restored.
    if (const QStringList leftOut = store::leftOutOfBackup(readable.path()); !leftOut.isEmpty())
        question += QStringLiteral("\n备份中的以下内容不会恢复：%1")
                        .arg(leftOut.join(QStringLiteral("、")));
    if (widgets::askYesNo(question, QMessageBox::No) != QMessageBox::Yes)
        return;
    QString backupError;
    const std::optional<QString> backup = backupBeside(&backupError);
    if (!backup) {
        widgets::showMessage(QStringLiteral("数据没有恢复：现有数据的备份无法写入。\n") +
                             backupError);
        return;
    }
    const store::RestoreOutcome restored =
        store::restoreStore(m_connection, readable.path(), m_desk.signer(), m_desk.clock().now());
    if (!restored.error.isEmpty()) {
        widgets::showMessage(QStringLiteral("恢复失败：%1").arg(restored.error));
        return;
    }
    // storeRestored is emitted only after a successful restore, before the confirmation is shown.
    emit storeRestored();
    QString told = QStringLiteral("数据已恢复。恢复前的数据已备份到 %1")
                       .arg(QDir::toNativeSeparators(*backup));
    // Each kind whose ticket counter the restore rebuilt from the existing numbers is named in the
    // message.
    if (!restored.repairedCounters.isEmpty())
        told += QStringLiteral("\n备份中%1收据的票号计数缺失或无效，已按已有的票号修复")
                    .arg(restored.repairedCounters.join(QStringLiteral("、")));
    widgets::showMessage(told);
}

} // namespace records
