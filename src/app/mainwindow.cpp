#include "app/mainwindow.h"

#include "app/clocktext.h"
#include "app/dailybackuprun.h"
#include "app/serverwatch.h"
#include "receipts/cashierdialogs.h"
#include "receipts/dayreport.h"
#include "receipts/desk.h"
#include "receipts/ledgercheck.h"
#include "receipts/receiptpage.h"
#include "receipts/receiptpages.h"
#include "receipts/receipttemplates.h"
#include "records/dayreportpage.h"
#include "records/searchpage.h"
#include "records/settingspage.h"
#include "records/settlementpage.h"
#include "store/clock.h"
#include "store/dailybackup.h"
#include "store/deskkey.h"
#include "store/receiptconnection.h"
#include "widgets/dialogs.h"
#include "widgets/fonts.h"
#include "widgets/guard.h"
#include "widgets/lazypage.h"
#include "widgets/page.h"
#include "widgets/pagetabs.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace app {

const QString TfrmMain::caption = QStringLiteral(" 门诊住院收费系统 V1.0");
const QString TfrmMain::geometryKey = QStringLiteral("window/geometry");

TfrmMain::TfrmMain(const store::StoreLocation& storeLocation, QWidget* parent)
    : TfrmMain(storeLocation, store::Clock::program(), parent) {}

TfrmMain::TfrmMain(const store::StoreLocation& storeLocation, store::Clock& clock, QWidget* parent)
    : QMainWindow(parent), m_desk(std::make_unique<receipts::Desk>(storeLocation, clock)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(caption);
    setFont(widgets::uiFont(11));
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_dailyBackup = new DailyBackupRun(this);
    buildPages();
    buildStatusBar();

    auto* lock = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    lock->setObjectName(QStringLiteral("actlock"));
    connect(lock, &QShortcut::activated, this, widgets::guard([this] { lockDesk(); }));

    m_tmr1 = new QTimer(this);
    m_tmr1->setObjectName(QStringLiteral("tmr1"));
    m_tmr1->setInterval(1000);
    connect(m_tmr1, &QTimer::timeout, this, widgets::guard([this] { tmr1Timer(); }));
    m_tmr1->start();
    tmr1Timer();

    // The first start centres the designed size; later ones take the size and place this
    // computer's window was closed with (a screen since gone is left for one that is there).
    resize(designedWidth, designedHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    if (const QByteArray kept = QSettings().value(geometryKey).toByteArray(); !kept.isEmpty())
        restoreGeometry(kept);

    openStore();
}

TfrmMain::~TfrmMain() {
    delete m_serverWatch;
}

QList<receipts::ReceiptPage*> TfrmMain::receiptPages() {
    QList<receipts::ReceiptPage*> pages;
    for (widgets::LazyPage* page : m_receiptPages)
        pages << static_cast<receipts::ReceiptPage*>(page->page());
    return pages;
}

void TfrmMain::buildPages() {
    // The frame first, the pages into it: nothing built is moved into another parent later,
    // which would have every widget below it restyled.
    // A window smaller than designed (a laptop's screen, a large scale factor) scrolls the
    // pages rather than cutting the receipts; a larger one lets them grow.
    m_frame = std::make_unique<QScrollArea>(this);
    m_frame->setObjectName(QStringLiteral("pgc1Scroll"));
    m_frame->setFrameShape(QFrame::NoFrame);
    m_frame->setWidgetResizable(true);
    m_frame->setFocusPolicy(Qt::NoFocus); // Tab goes from the last control to the tabs
    setCentralWidget(m_frame.get());
    m_pgc1 = new widgets::PageTabs(30);
    m_pgc1->setObjectName(QStringLiteral("pgc1"));
    m_pgc1->setFont(widgets::uiFont(19));
    m_pgc1->setUsesScrollButtons(true);
    m_pgc1->setElideMode(Qt::ElideNone);
    m_pgc1->setMinimumSize(designedWidth, designedHeight - statusHeight);
    m_frame->setWidget(m_pgc1);

    // A receipt page per kind, then a search page per kind; the first receipt page is built
    // at once, every other page when first opened.
    for (const receipts::ReceiptKind* kind : receipts::receiptKinds()) {
        auto* lazy = new widgets::LazyPage(QString::fromLatin1(kind->pageName), [this, kind] {
            receipts::ReceiptPage* page = receipts::makeReceiptPage(*kind, *m_desk);
            connect(page, &widgets::Page::shown, this,
                    widgets::guard([this, page] { receiptPageShown(page); }));
            connect(page, &receipts::ReceiptPage::nextReceiptRequested, this,
                    widgets::guard([this] { ResetForNextReceipt(); }));
            connect(page, &receipts::ReceiptPage::logInRequested, this,
                    widgets::guard([this] { lockDesk(); }));
            if (m_desk->onDuty())
                page->takeCashier(m_desk->cashierName());
            return page;
        });
        m_receiptPages << lazy;
        m_pgc1->addTab(lazy, QString::fromUtf8(kind->pageCaption));
    }
    for (const receipts::ReceiptKind* kind : receipts::receiptKinds()) {
        auto* lazy =
            new widgets::LazyPage(QString::fromLatin1(kind->search.pageName),
                                  [this, kind] { return new records::SearchPage(*kind, *m_desk); });
        m_searchPages << lazy;
        m_pgc1->addTab(lazy, QString::fromUtf8(kind->search.caption));
    }
    m_pgc1->addTab(
        new widgets::LazyPage(QStringLiteral("ts5"), [this] { return buildSettingsPage(); }),
        QStringLiteral("系统设置"));
    m_pgc1->addTab(new widgets::LazyPage(QStringLiteral("ts6"),
                                         [this] { return new records::DayReportPage(*m_desk); }),
                   QStringLiteral("收费日结"));
    m_pgc1->addTab(new widgets::LazyPage(QStringLiteral("ts7"),
                                         [this] { return new records::SettlementPage(*m_desk); }),
                   QStringLiteral("交班结账"));
    m_receiptPages.first()->page();
    m_pgc1->setCurrentWidget(m_receiptPages.first());
}

QWidget* TfrmMain::buildSettingsPage() {
    auto* settings = new records::SettingsPage(*m_desk);
    // A restored store counts on: each receipt page proposes the restored next number.
    connect(settings, &records::SettingsPage::storeRestored, this, widgets::guard([this] {
                for (receipts::ReceiptPage* page : receiptPages())
                    page->proposeNumber(m_desk->nextNumber(page->kind().itype));
                // A backup older than this desk's key does not know it: registered again.
                if (const QString problem = m_desk->prepareLedger(store::deskKeyPath(), false);
                    !problem.isEmpty())
                    widgets::showMessage(
                        QStringLiteral("收据签名不可用，收据将不带签名保存：%1").arg(problem));
            }));
    connect(settings, &records::SettingsPage::accountsChanged, this,
            widgets::guard([this] { accountsChanged(); }));
    connect(settings, &records::SettingsPage::designRequested, this,
            [this](const QString& templateFile) {
                widgets::guarded([this, &templateFile] { designTemplate(templateFile); });
            });
    return settings;
}

void TfrmMain::buildStatusBar() {
    QStatusBar* s1 = statusBar();
    s1->setObjectName(QStringLiteral("s1"));
    s1->setFixedHeight(statusHeight);
    s1->setFont(widgets::uiFont(11));

    auto* fixedPanel = new QLabel(caption, s1);
    fixedPanel->setObjectName(QStringLiteral("s1Panel1"));
    fixedPanel->setFixedWidth(300);
    fixedPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    s1->addWidget(fixedPanel);

    // Shown while the connection to a server store is broken.
    m_connectionPanel = new QLabel(QStringLiteral("服务器连接中断"), s1);
    m_connectionPanel->setObjectName(QStringLiteral("s1Connection"));
    QPalette alarm = m_connectionPanel->palette();
    alarm.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
    m_connectionPanel->setPalette(alarm);
    m_connectionPanel->setFont(widgets::uiFont(11, true));
    m_connectionPanel->setVisible(m_desk->connection().lost());
    s1->addWidget(m_connectionPanel);
    m_serverWatch = new ServerWatch(*m_desk, m_connectionPanel, this);

    // Shown when the start's check of the ledger found a fault.
    m_ledgerPanel = new QLabel(s1);
    m_ledgerPanel->setObjectName(QStringLiteral("s1Ledger"));
    m_ledgerPanel->setPalette(alarm);
    m_ledgerPanel->setFont(widgets::uiFont(11, true));
    m_ledgerPanel->setVisible(false);
    s1->addWidget(m_ledgerPanel);

    // The cashier on duty and the lock, shown while the desk logs cashiers in.
    m_cashierPanel = new QLabel(s1);
    m_cashierPanel->setObjectName(QStringLiteral("s1Cashier"));
    m_cashierPanel->setVisible(false);
    s1->addWidget(m_cashierPanel);
    m_btnlock = new QPushButton(QStringLiteral("锁屏/换班"), s1);
    m_btnlock->setObjectName(QStringLiteral("btnlock"));
    m_btnlock->setFocusPolicy(Qt::NoFocus);
    m_btnlock->setToolTip(QStringLiteral("Ctrl+L"));
    m_btnlock->setVisible(false);
    s1->addWidget(m_btnlock);
    connect(m_btnlock, &QPushButton::clicked, this, widgets::guard([this] { lockDesk(); }));

    m_clockPanel = new QLabel(s1);
    m_clockPanel->setObjectName(QStringLiteral("s1Panel2"));
    m_clockPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    s1->addWidget(m_clockPanel, 1);
}

void TfrmMain::ResetForNextReceipt() {
    // Page by page in the order the window makes them; each change of an amount runs its
    // recomputation at once, as typing would.
    const QList<receipts::ReceiptPage*> pages = receiptPages();
    for (receipts::ReceiptPage* page : pages)
        page->resetForNextReceipt();
    // A search page not opened yet has no filters to clear.
    for (widgets::LazyPage* search : m_searchPages)
        if (search->isBuilt())
            static_cast<records::SearchPage*>(search->page())->clearFilters();
    for (receipts::ReceiptPage* page : pages)
        page->proposeNumber(m_desk->nextNumber(page->kind().itype));
}

bool TfrmMain::logIn() {
    if (!m_desk->logsCashiersIn())
        return true;
    if (!receipts::logInAtDesk(*m_desk))
        return false;
    showCashierOnDuty();
    return true;
}

void TfrmMain::lockDesk() {
    if (!m_desk->logsCashiersIn())
        return;
    if (!logIn())
        close();
}

void TfrmMain::showCashierOnDuty() {
    const bool onDuty = m_desk->onDuty().has_value();
    m_cashierPanel->setText(QStringLiteral("收费员：%1").arg(m_desk->cashierName()));
    m_cashierPanel->setVisible(onDuty);
    m_btnlock->setVisible(onDuty);
    for (widgets::LazyPage* page : m_receiptPages)
        if (page->isBuilt() && onDuty)
            static_cast<receipts::ReceiptPage*>(page->page())->takeCashier(m_desk->cashierName());
}

void TfrmMain::accountsChanged() {
    if (!m_desk->onDuty()) {
        // The first account: from now on this desk logs its cashiers in.
        lockDesk();
        return;
    }
    if (const std::optional<store::Account> account =
            store::accountOfCode(m_desk->connection(), m_desk->cashierCode())) {
        m_desk->setOnDuty(account);
        showCashierOnDuty();
    }
}

void TfrmMain::designTemplate(const QString& fileName) {
    // A template that cannot be read is reported and left alone rather than opened blank,
    // where a save would overwrite it.
    m_desk->report().LoadFromFile(fileName);
    m_desk->report().DesignReport(receipts::filledObjectsFor(fileName));
}

void TfrmMain::openStore() {
    store::ReceiptConnection& connection = m_desk->connection();
    // A new workplace prints at once: the shipped templates go where they are looked up.
    connection.setStoreCreatedHandler([] { receipts::installShippedTemplates(QDir::current()); });
    // A store that cannot be reached is reported; the window still opens and every later
    // statement tries to open the connection again.
    if (!connection.open()) {
        widgets::showStandardErrorBox(connection.lastError());
        return;
    }
    // Each desk is a workplace of its own: it gets the shipped templates it lacks (never
    // overwriting one) although the store itself is not new: a desk of a shared store, or a
    // template a newer version ships (the settlement's).
    receipts::installShippedTemplates(QDir::current());
    // The desk signs every receipt it stores with its own key, made at its first start.
    if (const QString problem = m_desk->prepareLedger(store::deskKeyPath()); !problem.isEmpty())
        widgets::showMessage(QStringLiteral("收据签名不可用，收据将不带签名保存：%1").arg(problem));
    // The entries added since this desk last looked, by any desk of the store.
    showLedgerFaults(receipts::checkNewLedgerEntries(*m_desk));
    // The first start of a day keeps a copy of the store of the day before: a data source's
    // through the connection now, a store file's once the window is shown (FormShow).
    if (connection.location().kind == store::StoreLocation::Kind::OdbcDataSource)
        if (const QString error = store::dailyBackup(connection, m_desk->clock().today());
            !error.isEmpty())
            widgets::showMessage(QStringLiteral("自动备份失败：%1").arg(error));
}

void TfrmMain::showLedgerFaults(const QStringList& faults) {
    m_ledgerPanel->setVisible(!faults.isEmpty());
    if (faults.isEmpty())
        return;
    const QString first = QStringLiteral("收据记录校验失败：%1").arg(faults.first());
    m_ledgerPanel->setText(
        faults.size() > 1 ? first + QStringLiteral("（共 %1 处）").arg(faults.size()) : first);
    m_ledgerPanel->setToolTip(faults.join(QLatin1Char('\n')));
    QString listed = QStringList(faults.mid(0, 10)).join(QLatin1Char('\n'));
    if (faults.size() > 10)
        listed += QStringLiteral("\n……共 %1 处").arg(faults.size());
    widgets::showMessage(QStringLiteral("收据记录校验失败，数据库中的收据与签名记录不符：\n%1\n"
                                        "请管理员用 clinic-cashier --verify 检查整个数据库。")
                             .arg(listed));
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    QSettings().setValue(geometryKey, saveGeometry());
    QMainWindow::closeEvent(event);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_formShown && !event->spontaneous()) {
        m_formShown = true;
        widgets::guarded([this] { FormShow(); });
    }
}

void TfrmMain::waitForDailyBackup() {
    m_dailyBackup->wait();
}

void TfrmMain::FormShow() {
    const QDate today = m_desk->clock().today();
    // The window is on the screen before the day's backup is begun, on a thread of its own.
    QTimer::singleShot(0, this, widgets::guard([this] {
                           if (m_desk->connection().isOpen())
                               m_dailyBackup->start(m_desk->connection().location(),
                                                    m_desk->clock().today());
                       }));
    for (widgets::LazyPage* page : m_receiptPages)
        if (page->isBuilt())
            static_cast<receipts::ReceiptPage*>(page->page())->setDates(today);
}

void TfrmMain::tmr1Timer() {
    m_clockPanel->setText(clockText(m_desk->clock().now()));
}

void TfrmMain::receiptPageShown(receipts::ReceiptPage* page) {
    page->proposeNumber(m_desk->nextNumber(page->kind().itype));
    page->firstField()->setFocus();
}

} // namespace app
