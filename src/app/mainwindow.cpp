#include "app/mainwindow.h"

#include "app/clock.h"
#include "receipts/dayreport.h"
#include "receipts/inpatientpage.h"
#include "receipts/outpatientpage.h"
#include "receipts/receipttemplates.h"
#include "records/dayreportpage.h"
#include "records/searchpage.h"
#include "records/settingspage.h"
#include "store/backup.h"
#include "store/numbering.h"
#include "store/receiptconnection.h"
#include "store/receiptsave.h"
#include "store/storequery.h"
#include "widgets/datepicker.h"
#include "widgets/dialogs.h"
#include "widgets/fonts.h"
#include "widgets/guard.h"
#include "widgets/lazypage.h"
#include "widgets/page.h"
#include "widgets/pagetabs.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace app {

const QString TfrmMain::caption = QStringLiteral(" 门诊住院收费系统 V1.0");

TfrmMain::TfrmMain(const store::StoreLocation& storeLocation, QWidget* parent)
    : QMainWindow(parent), m_con1(std::make_unique<store::ReceiptConnection>(storeLocation)),
      m_numbering([this](const QString& statement,
                         bool execute) { return RunSql(statement, execute, nullptr); },
                  [this](const QString& column) { return m_qry_Tmp->fieldText(column); },
                  [](const QString& text) { widgets::showMessage(text); }) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(caption);
    setFont(widgets::uiFont(11));
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_qry_Tmp = new store::StoreQuery(QStringLiteral("qry_Tmp"), m_con1.get(), this);
    m_adomz = new store::StoreQuery(QStringLiteral("adomz"), m_con1.get(), this);
    m_adozy = new store::StoreQuery(QStringLiteral("adozy"), m_con1.get(), this);
    // The search grids may list every receipt of years; they fetch in steps.
    m_adomz->setFetchMode(store::StoreQuery::Fetch::InSteps);
    m_adozy->setFetchMode(store::StoreQuery::Fetch::InSteps);
    // Each search's companion: the ids and totals of its rows, for voids, reprints and the
    // totals line; its count is the search's.
    auto companion = [this](const QString& name) {
        auto* keys = new store::StoreQuery(name, m_con1.get(), this);
        keys->setFetchMode(store::StoreQuery::Fetch::InSteps);
        keys->setCounted(false);
        return keys;
    };
    m_adomzKeys = companion(QStringLiteral("adomzkeys"));
    m_adozyKeys = companion(QStringLiteral("adozykeys"));

    buildPages();
    buildStatusBar();

    m_tmr1 = new QTimer(this);
    m_tmr1->setObjectName(QStringLiteral("tmr1"));
    m_tmr1->setInterval(1000);
    connect(m_tmr1, &QTimer::timeout, this, widgets::guard([this] { tmr1Timer(); }));
    m_tmr1->start();
    tmr1Timer();

    resize(designedWidth, designedHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    openStore();
}

TfrmMain::~TfrmMain() {
    // Qt deletes a window's children after its members. The pages go first (they use the
    // queries), then the queries (they unregister from the connection), while the connection,
    // a member, still exists.
    delete takeCentralWidget();
    for (store::StoreQuery* query : {m_qry_Tmp, m_adomz, m_adozy, m_adomzKeys, m_adozyKeys})
        delete query;
}

QList<receipts::ReceiptPage*> TfrmMain::receiptPages() {
    return {m_ts1, inpatientPage()};
}

receipts::InpatientPage* TfrmMain::inpatientPage() {
    return static_cast<receipts::InpatientPage*>(m_ts2->page());
}

void TfrmMain::buildPages() {
    // The frame first, the pages into it: nothing built is moved into another parent later,
    // which would have every widget below it restyled.
    // A window smaller than designed (a laptop's screen, a large scale factor) scrolls the
    // pages rather than cutting the receipts; a larger one lets them grow.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pgc1Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from the last control to the tabs
    setCentralWidget(scroll);
    m_pgc1 = new widgets::PageTabs(30);
    m_pgc1->setObjectName(QStringLiteral("pgc1"));
    m_pgc1->setFont(widgets::uiFont(19));
    m_pgc1->setUsesScrollButtons(true);
    m_pgc1->setElideMode(Qt::ElideNone);
    m_pgc1->setMinimumSize(designedWidth, designedHeight - statusHeight);
    scroll->setWidget(m_pgc1);

    // The outpatient page is built at once; the others when first opened (the inpatient page
    // also when the reset for the next receipt needs it).
    m_ts1 = new receipts::OutpatientPage(*this);
    m_pgc1->addTab(m_ts1, QStringLiteral("门诊医药费收据"));
    m_ts2 = new widgets::LazyPage(QStringLiteral("ts2"), [this] { return buildInpatientPage(); });
    m_pgc1->addTab(m_ts2, QStringLiteral("住院费用收据"));
    // A search ignores its result: a failure leaves the grid empty and says nothing.
    const auto runSearch = [this](const QString& sql, store::StoreQuery* query) {
        RunSql(sql, false, query);
    };
    m_ts3 = new widgets::LazyPage(QStringLiteral("ts3"), [this, runSearch] {
        return new records::SearchPage(
            records::SearchPageLayout::outpatient(),
            {m_adomz, m_adomzKeys, runSearch, m_con1.get(), &m_frxReport1});
    });
    m_pgc1->addTab(m_ts3, QStringLiteral("门诊医药费收据查询"));
    m_ts4 = new widgets::LazyPage(QStringLiteral("ts4"), [this, runSearch] {
        return new records::SearchPage(
            records::SearchPageLayout::inpatient(),
            {m_adozy, m_adozyKeys, runSearch, m_con1.get(), &m_frxReport1});
    });
    m_pgc1->addTab(m_ts4, QStringLiteral("住院费用收据查询"));
    m_ts5 = new widgets::LazyPage(QStringLiteral("ts5"), [this] { return buildSettingsPage(); });
    m_pgc1->addTab(m_ts5, QStringLiteral("系统设置"));
    m_ts6 = new widgets::LazyPage(QStringLiteral("ts6"), [this] {
        return new records::DayReportPage(*m_con1, m_frxReport1);
    });
    m_pgc1->addTab(m_ts6, QStringLiteral("收费日结"));
    m_pgc1->setCurrentWidget(m_ts1);

    connect(m_ts1, &widgets::Page::shown, this, widgets::guard([this] { ts1Show(); }));
    connect(m_ts1, &receipts::ReceiptPage::nextReceiptRequested, this,
            widgets::guard([this] { ResetForNextReceipt(); }));
}

QWidget* TfrmMain::buildInpatientPage() {
    auto* page = new receipts::InpatientPage(*this);
    // Built when first needed: its dates start as the window's did, at today.
    page->setDates(QDate::currentDate());
    connect(page, &widgets::Page::shown, this, widgets::guard([this] { ts2Show(); }));
    connect(page, &receipts::ReceiptPage::nextReceiptRequested, this,
            widgets::guard([this] { ResetForNextReceipt(); }));
    return page;
}

QWidget* TfrmMain::buildSettingsPage() {
    auto* settings = new records::SettingsPage(*m_con1);
    // A restored store counts on: each receipt page proposes the restored next number.
    connect(settings, &records::SettingsPage::storeRestored, this, widgets::guard([this] {
                for (receipts::ReceiptPage* page : receiptPages())
                    page->proposeNumber(GetNextNumber(page->kind().itype));
            }));
    connect(settings->btnReport(), &QPushButton::clicked, this,
            widgets::guard([this] { designTemplate(QStringLiteral("mz.fr3")); }));
    connect(settings->btnReportZY(), &QPushButton::clicked, this,
            widgets::guard([this] { designTemplate(QStringLiteral("zy.fr3")); }));
    connect(settings->btnReportRJ(), &QPushButton::clicked, this,
            widgets::guard([this] { designTemplate(receipts::dayReportTemplate); }));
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

    m_clockPanel = new QLabel(s1);
    m_clockPanel->setObjectName(QStringLiteral("s1Panel2"));
    m_clockPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    s1->addWidget(m_clockPanel, 1);
}

void TfrmMain::ResetForNextReceipt() {
    // Page by page in the order the window makes them; each change of an amount runs its
    // recomputation at once, as typing would.
    m_ts1->resetForNextReceipt();
    inpatientPage()->resetForNextReceipt();
    // A search page not opened yet has no filters to clear.
    for (widgets::LazyPage* search : {m_ts3, m_ts4})
        if (search->isBuilt())
            static_cast<records::SearchPage*>(search->page())->clearFilters();
    for (receipts::ReceiptPage* page : receiptPages())
        page->proposeNumber(GetNextNumber(page->kind().itype));
}

void TfrmMain::designTemplate(const QString& fileName) {
    // A template that cannot be read is reported and left alone rather than opened blank,
    // where a save would overwrite it.
    m_frxReport1.LoadFromFile(fileName);
    m_frxReport1.DesignReport(receipts::filledObjectsFor(fileName));
}

void TfrmMain::openStore() {
    // A new workplace prints at once: the shipped templates go where they are looked up.
    m_con1->setStoreCreatedHandler([] { receipts::installShippedTemplates(QDir::current()); });
    // A store that cannot be reached is reported; the window still opens and every later
    // statement tries to open the connection again.
    if (!m_con1->open()) {
        widgets::showStandardErrorBox(m_con1->lastError());
        return;
    }
    // Each desk of a shared store (a server's or a data source's) is a workplace of its own:
    // it gets the shipped templates it lacks (never overwriting one) although the store itself
    // is not new.
    if (m_con1->location().kind != store::StoreLocation::Kind::SqliteFile)
        receipts::installShippedTemplates(QDir::current());
    // The first start of a day keeps a copy of the store of the day before.
    if (const QString error = store::dailyBackup(*m_con1, QDate::currentDate()); !error.isEmpty())
        widgets::showMessage(QStringLiteral("自动备份失败：%1").arg(error));
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_formShown && !event->spontaneous()) {
        m_formShown = true;
        widgets::guarded([this] { FormShow(); });
    }
}

void TfrmMain::FormShow() {
    const QDate today = QDate::currentDate();
    m_ts1->setDates(today);
    if (m_ts2->isBuilt())
        inpatientPage()->setDates(today);
}

void TfrmMain::tmr1Timer() {
    m_clockPanel->setText(clockText(QDateTime::currentDateTime()));
}

void TfrmMain::ts1Show() {
    m_ts1->proposeNumber(GetNextNumber(store::Outpatient));
    m_ts1->control(QStringLiteral("edtname"))->setFocus();
}

void TfrmMain::ts2Show() {
    inpatientPage()->proposeNumber(GetNextNumber(store::Inpatient));
    inpatientPage()->numberField()->setFocus();
}

store::StatementResult TfrmMain::RunSql(const QString& statement, bool execute,
                                        store::StoreQuery* query) {
    return store::runSql(query ? *query : *m_qry_Tmp, *m_con1, statement, execute);
}

QString TfrmMain::GetNextNumber(int kind) {
    return m_numbering.next(kind);
}

store::SaveOutcome TfrmMain::StoreReceipt(const store::ReceiptRow& row, qint64 number,
                                          const QString& numberText, bool proposed) {
    return store::saveReceipt(*m_con1, row, number, numberText, proposed);
}

} // namespace app
