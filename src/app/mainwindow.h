#pragma once

#include "printing/reportcomponent.h"
#include "receipts/receiptdesk.h"
#include "store/numbering.h"
#include "store/runsql.h"
#include "store/storelocation.h"

#include <QMainWindow>
#include <memory>

class QLabel;
class QTabWidget;
class QTimer;

namespace store {
class ReceiptConnection;
class StoreQuery;
} // namespace store

namespace receipts {
class ReceiptPage;
class OutpatientPage;
class InpatientPage;
} // namespace receipts

namespace widgets {
class LazyPage;
} // namespace widgets

namespace app {

// The main window, frmMain: the five pages, the status-bar clock, the connection to the
// receipt store with its queries, and the operations the pages share.
class TfrmMain : public QMainWindow, public receipts::ReceiptDesk {
    Q_OBJECT
public:
    explicit TfrmMain(const store::StoreLocation& storeLocation, QWidget* parent = nullptr);
    ~TfrmMain() override;

    static const QString caption;
    // The window's designed client size and the status bar's height (pixels at 96 dpi).
    static constexpr int designedWidth = 845;
    static constexpr int designedHeight = 614;
    static constexpr int statusHeight = 26;

    // Runs one statement on `query` (qry_Tmp when none is given): rows affected by a command,
    // rows fetched by a query, store::StatementFailed on any failure, silently.
    store::StatementResult RunSql(const QString& statement, bool execute, store::StoreQuery* query);
    store::StatementResult RunSql(const QString& statement, bool execute) override {
        return RunSql(statement, execute, nullptr);
    }

    // The next receipt number of a kind as ten-digit text; "自动编号失败" and the empty text
    // when it cannot be read.
    QString GetNextNumber(int kind) override;

    store::SaveOutcome StoreReceipt(const store::ReceiptRow& row, qint64 number,
                                    const QString& numberText, bool proposed) override;

    printing::ReportComponent& frxReport1() override { return m_frxReport1; }

    // "下一张": every single-line field of the window back to its start (names and filters
    // empty, amounts "0.00"), both totals cleared, then both receipt numbers fetched anew.
    void ResetForNextReceipt();

    // "报表设计（门诊）" and "报表设计（住院）" (btnReportClick, btnReportZYClick): the template
    // loaded by its bare name from the working directory, opened in the designer.
    void designTemplate(const QString& fileName);

    store::ReceiptConnection& connection() const { return *m_con1; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPages();
    QWidget* buildSettingsPage();
    void buildStatusBar();
    void openStore();
    QList<receipts::ReceiptPage*> receiptPages();
    receipts::InpatientPage* inpatientPage();
    QWidget* buildInpatientPage();

    void FormShow();
    void tmr1Timer();
    void ts1Show();
    void ts2Show();

    QTabWidget* m_pgc1 = nullptr;
    receipts::OutpatientPage* m_ts1 = nullptr;
    widgets::LazyPage* m_ts2 = nullptr;
    // The searches, the settings and the day report, built when first opened.
    widgets::LazyPage* m_ts3 = nullptr;
    widgets::LazyPage* m_ts4 = nullptr;
    widgets::LazyPage* m_ts5 = nullptr;
    widgets::LazyPage* m_ts6 = nullptr;
    QLabel* m_clockPanel = nullptr;
    QTimer* m_tmr1 = nullptr;
    printing::ReportComponent m_frxReport1;

    std::unique_ptr<store::ReceiptConnection> m_con1;
    store::StoreQuery* m_qry_Tmp = nullptr;
    store::StoreQuery* m_adomz = nullptr;
    store::StoreQuery* m_adozy = nullptr;
    store::StoreQuery* m_adomzKeys = nullptr;
    store::StoreQuery* m_adozyKeys = nullptr;
    store::ReceiptNumbering m_numbering;

    bool m_formShown = false;
};

} // namespace app
