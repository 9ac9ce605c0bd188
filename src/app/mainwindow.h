#pragma once

#include "store/storelocation.h"

#include <QList>
#include <QMainWindow>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace receipts {
class Desk;
class ReceiptPage;
} // namespace receipts

namespace store {
class Clock;
}

namespace widgets {
class LazyPage;
} // namespace widgets

namespace app {

class DailyBackupRun;
class ServerWatch;

// The main window, frmMain: composes the desk's pages (a receipt page and a search page per
// receipt kind, the settings, the day report) and the status-bar clock, and owns the desk
// they all work with.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(const store::StoreLocation& storeLocation, QWidget* parent = nullptr);
    TfrmMain(const store::StoreLocation& storeLocation, store::Clock& clock,
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    static const QString caption;
    // Where this computer keeps the window's size and place (QSettings).
    static const QString geometryKey;
    // The window's designed client size and the status bar's height (pixels at 96 dpi).
    static constexpr int designedWidth = 845;
    static constexpr int designedHeight = 614;
    static constexpr int statusHeight = 26;

    receipts::Desk& desk() const { return *m_desk; }

    // "下一张": every single-line field of the window back to its start (names and filters
    // empty, amounts "0.00"), both totals cleared, then every receipt number fetched anew.
    void ResetForNextReceipt();

    // "报表设计（门诊）" and "报表设计（住院）": the template loaded by its bare name from the
    // working directory, opened in the designer.
    void designTemplate(const QString& fileName);

    // The log-in at start: on a store that keeps cashiers' accounts, dlglogin over the window;
    // false when it is cancelled (the program ends). True at once on a store without accounts.
    bool logIn();
    // Ctrl+L and "锁屏/换班": back to the log-in, everything typed left as it is; the cashier
    // who logs in takes over the desk. Cancelled, the window closes. Nothing on a desk without
    // log-in.
    void lockDesk();

    // Until the day's backup, begun once the window is shown, is written and its outcome told.
    void waitForDailyBackup();

protected:
    void showEvent(QShowEvent* event) override;
    // Keeps the window's size and place for this computer's next start.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPages();
    QWidget* buildSettingsPage();
    void buildStatusBar();
    void openStore();
    // The start's check of the ledger: its first fault in the status bar (s1Ledger), all of them
    // in a message; nothing when clean.
    void showLedgerFaults(const QStringList& faults);
    // The receipt page of each kind, built now where it was not yet.
    QList<receipts::ReceiptPage*> receiptPages();
    void receiptPageShown(receipts::ReceiptPage* page);

    void FormShow();
    void tmr1Timer();
    // The cashier on duty has changed: the status bar and the pages' cashier fields follow.
    void showCashierOnDuty();
    // The accounts were changed on the settings page: the first account asks for a log-in, the
    // account on duty is read again.
    void accountsChanged();

    // Declared first, so destroyed last: every page below works with it to the end.
    std::unique_ptr<receipts::Desk> m_desk;
    // The pages' frame (the window's central widget), destroyed before the desk.
    std::unique_ptr<QScrollArea> m_frame;
    QTabWidget* m_pgc1 = nullptr;
    // Per kind: its receipt page (the first built at once, the others when first opened or
    // when the reset for the next receipt needs them) and its search page.
    QList<widgets::LazyPage*> m_receiptPages;
    QList<widgets::LazyPage*> m_searchPages;
    QLabel* m_clockPanel = nullptr;
    QLabel* m_connectionPanel = nullptr;
    ServerWatch* m_serverWatch = nullptr;
    DailyBackupRun* m_dailyBackup = nullptr;
    QLabel* m_cashierPanel = nullptr;
    QLabel* m_ledgerPanel = nullptr;
    QPushButton* m_btnlock = nullptr;
    QTimer* m_tmr1 = nullptr;

    bool m_formShown = false;
};

} // namespace app
