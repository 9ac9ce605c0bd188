/*
 * Drives the main window `TfrmMain` through Qt Test, each test on a fresh temporary folder and a
 * `receipts.db` path inside it that `init` sets up and `cleanup` removes. A test builds the window
 * from a `StoreLocation`, sometimes with a fixed `store::Clock`, shows it and switches pages with
 * `choosePage`. It then checks layout, saved geometry, the receipt numbers fetched from the `tnum`
 * table, date pickers, focus order and the boxes recorded by `ModalAnswerer`. `rawScalar` and
 * `rawExec` read and change the store file directly, so the tests can set and check the counters
 * behind the window's back. Windows are locals of each test, so each is destroyed before `cleanup`
 * runs.
 */
#include "app/clocktext.h"
#include "app/mainwindow.h"
#include "modalanswerer.h"
#include "rawstore.h"
#include "store/clock.h"
#include "widgets/controls.h"
#include "widgets/datepicker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using app::TfrmMain;
using store::StoreLocation;

namespace {

// Looks a control up by object name and aborts the whole run with `qFatal`, rather than failing
// one test, when no such control exists; the type defaults to `QWidget`.
template <typename T = QWidget> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control named %s", name);
    return found;
}

void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    // A `QVERIFY` failure here only returns from this helper: the failure is recorded but the
    // calling test goes on.
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Chooses a page as the cashier does and lets its show handler run.
void choosePage(QTabWidget* pages, int index) {
    pages->setCurrentIndex(index);
    // Only events already queued by the page change are handled; nothing posted later is waited
    // for.
    QCoreApplication::processEvents();
}

QString lineText(QWidget& window, const char* name) {
    return child<QLineEdit>(window, name)->text();
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void windowLayout();
    void sizeAndPlaceAreKept();
    void startsInEmptyDirectoryOnNewStore();
    void formShowSetsDatesOnce();
    void pageShowFetchesNumberEveryTime();
    void clockFormat_data();
    void clockFormat();
    void clockPanelTicks();
    void pagesStartAtTheClocksToday();
    void enterMovesFocusLikeTab_data();
    void enterMovesFocusLikeTab();
    void enterPressesFocusedButton();
    void missingStoreStartsAndRecovers();
    void foreignStoreIsNamedOnce();
    void receiptPanelsStayCentred();
    void laterPagesAreBuiltWhenFirstOpened();

private:
    // Owned by the test and new for each test function, so every test starts with no store file at
    // `m_path`.
    QTemporaryDir* m_dir = nullptr;
    QString m_path;
    ModalAnswerer* m_answerer = nullptr;
};

void TestMainWindow::init() {
    // Drops the saved window geometry so each test sees a first start at the designed, centred
    // size.
    QSettings().remove(TfrmMain::geometryKey);
    m_dir = new QTemporaryDir;
    m_path = m_dir->filePath("receipts.db");
    m_answerer = new ModalAnswerer;
}

void TestMainWindow::cleanup() {
    // Runs after the test's stack-local window is gone, so no window still uses the answerer or
    // the folder.
    delete m_answerer;
    delete m_dir;
}

void TestMainWindow::windowLayout() {
    TfrmMain window(StoreLocation::sqliteFile(m_path));
    showActive(window);

    QCOMPARE(window.windowTitle(), QStringLiteral(" 门诊住院收费系统 V1.0"));
    // The designed size, which is also what the window gets when `init` has removed any saved
    // geometry.
    QCOMPARE(window.size(), QSize(845, 614));
    QCOMPARE(window.font().pixelSize(), 11);

    auto* pages = child<QTabWidget>(window, "pgc1");
    QCOMPARE(pages->font().pixelSize(), 19);
    // The five pages of the receipts, then the day report and the settlement.
    const QStringList names{"ts1", "ts2", "ts3", "ts4", "ts5", "ts6", "ts7"};
    const QStringList captions{"门诊医药费收据",   "住院费用收据", "门诊医药费收据查询",
                               "住院费用收据查询", "系统设置",     "收费日结",
                               "交班结账"};
    QCOMPARE(pages->count(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(pages->widget(i)->objectName(), names[i]);
        QCOMPARE(pages->tabText(i), captions[i]);
        // Every tab, not just the current one, must be 30 pixels high.
        QCOMPARE(pages->tabBar()->tabRect(i).height(), 30);
    }
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("ts1"));

    auto* s1 = child<QStatusBar>(window, "s1");
    QCOMPARE(s1->height(), 26);
    // The status bar is flush with the bottom edge of the window.
    QCOMPARE(s1->geometry().bottom(), window.rect().bottom());
    auto* fixed = child<QLabel>(window, "s1Panel1");
    QCOMPARE(fixed->text(), QStringLiteral(" 门诊住院收费系统 V1.0"));
    QCOMPARE(fixed->width(), 300);
    auto* clock = child<QLabel>(window, "s1Panel2");
    QVERIFY(clock->alignment() & Qt::AlignRight);
    // With an 845-pixel-wide window this places the clock panel in the right part of the bar, past
    // the 300-pixel fixed panel.
    QVERIFY(clock->geometry().right() > 700);

    // The inpatient page is built when first opened.
    QVERIFY(!window.findChild<QWidget*>("Panel1"));
    choosePage(pages, 1);
    // Both the page's outer control and its frame keep the receipt's designed 812 x 502.
    for (const char* page : {"pnl1", "Panel1"})
        QCOMPARE(child(window, page)->size(), QSize(812, 502));
}

// The first start centres the designed size; a later start takes the size and place the
// window was closed with on this computer.
void TestMainWindow::sizeAndPlaceAreKept() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TfrmMain window(StoreLocation::sqliteFile(m_path));
        showActive(window);
        QCOMPARE(window.size(), QSize(845, 614));
        // Allows three pixels of rounding between the frame's centre and the centre of the
        // available screen area.
        QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 3);
        QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 3);
        window.setGeometry(30, 40, 1000, 700);
        // Lets the move and resize reach the window before it is closed, so the geometry it saves
        // is the new one.
        QCoreApplication::processEvents();
        window.close();
    }
    // The settings are not cleared between the two windows, since `init` runs only once per test
    // function.
    TfrmMain again(StoreLocation::sqliteFile(m_path));
    showActive(again);
    QCOMPARE(again.geometry(), QRect(30, 40, 1000, 700));
}

void TestMainWindow::startsInEmptyDirectoryOnNewStore() {
    const QString before = QDir::currentPath();
    // `defaultStore` is resolved against the current folder, so pointing it at the empty temporary
    // folder makes this a new workplace.
    QDir::setCurrent(m_dir->path());
    {
        TfrmMain window(StoreLocation::defaultStore());
        showActive(window);
        QVERIFY(QFile::exists(m_dir->filePath("receipts.db")));
        // A new workplace gets the shipped templates beside its store.
        QVERIFY(QFile::exists(m_dir->filePath("mz.fr3")));
        QVERIFY(QFile::exists(m_dir->filePath("zy.fr3")));
        // A fresh counter stands at 0 and the page shows the next number, 0 + 1, padded to ten
        // digits.
        QCOMPARE(lineText(window, "edtno"), QStringLiteral("0000000001"));
        QCOMPARE(QApplication::focusWidget(), child(window, "edtname"));
    }
    // Restored so later tests do not resolve paths against the removed temporary folder.
    QDir::setCurrent(before);
    // After the window is gone, both `tnum` counters still read 0, so showing a number did not use
    // it up.
    QCOMPARE(rawScalar(m_path, "select count(*) from tnum where num=0").toInt(), 2);
    QVERIFY(m_answerer->seen().isEmpty());
}

// The first show of the window sets the outpatient date to today; the inpatient page, built
// when first opened, starts with today's dates. Later shows change neither.
void TestMainWindow::formShowSetsDatesOnce() {
    TfrmMain window(StoreLocation::sqliteFile(m_path));
    const QDate old(2000, 1, 1);
    // Set before the first show to prove that show overwrites it.
    child<QDateEdit>(window, "dtp1")->setDate(old);
    showActive(window);
    choosePage(child<QTabWidget>(window, "pgc1"), 1);
    const char* pickers[] = {"dtp1", "dtpzyrq", "dtpcyrq", "dtpjsrq"};
    for (const char* name : pickers) {
        auto* picker = child<QDateEdit>(window, name);
        QCOMPARE(picker->date(), QDate::currentDate());
        QCOMPARE(picker->displayFormat(), QStringLiteral("yyyy年MM月dd日"));
        picker->setDate(old);
    }
    // Hiding and showing the window again, or the page, is no first show.
    window.hide();
    showActive(window);
    choosePage(child<QTabWidget>(window, "pgc1"), 0);
    choosePage(child<QTabWidget>(window, "pgc1"), 1);
    for (const char* name : pickers)
        QCOMPARE(child<QDateEdit>(window, name)->date(), old);
}

void TestMainWindow::pageShowFetchesNumberEveryTime() {
    TfrmMain window(StoreLocation::sqliteFile(m_path));
    showActive(window);
    auto* pages = child<QTabWidget>(window, "pgc1");

    choosePage(pages, 1);
    QCOMPARE(lineText(window, "EDtzyno"), QStringLiteral("0000000001"));
    QCOMPARE(QApplication::focusWidget(), child(window, "EDtzyno"));

    // Typed text that the next visit to the page must replace.
    child<QLineEdit>(window, "edtno")->setText("77");
    // The outpatient counter (`itype` 0) is set to 41, so returning to the page must show 41 + 1
    // as `0000000042`.
    QVERIFY(rawExec(m_path, "update tnum set num=41 where itype=0"));
    choosePage(pages, 0);
    QCOMPARE(lineText(window, "edtno"), QStringLiteral("0000000042"));
    QCOMPARE(QApplication::focusWidget(), child(window, "edtname"));

    // Other pages fetch nothing.
    child<QLineEdit>(window, "edtno")->setText("77");
    // Page 4 is the settings page; leaving `edtno` at `77` shows no number was fetched.
    choosePage(pages, 4);
    QCOMPARE(lineText(window, "edtno"), QStringLiteral("77"));
    QVERIFY(m_answerer->seen().isEmpty());
}

void TestMainWindow::clockFormat_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    QTest::newRow("last second of 2023")
        << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << "2023-12-31 23:59:59    ";
    QTest::newRow("one second later")
        << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)).addSecs(1)
        << "2024-01-01 00:00:00    ";
    QTest::newRow("morning, two-digit fields")
        << QDateTime(QDate(2024, 3, 2), QTime(9, 5, 3)) << "2024-03-02 09:05:03    ";
    QTest::newRow("afternoon on the 24-hour clock")
        << QDateTime(QDate(2024, 7, 6), QTime(13, 0, 0)) << "2024-07-06 13:00:00    ";
    QTest::newRow("noon") << QDateTime(QDate(2024, 7, 6), QTime(12, 30, 0))
                          << "2024-07-06 12:30:00    ";
}

void TestMainWindow::clockFormat() {
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    QCOMPARE(app::clockText(moment), text);
    // 19 characters of date and time plus the four spaces make 23.
    QCOMPARE(app::clockText(moment).size(), 23);
}

// Every page starts its dates at the desk clock's today, whenever it is first opened.
void TestMainWindow::pagesStartAtTheClocksToday() {
    store::Clock clock;
    const QDate day(2025, 2, 28);
    // A fixed moment, the last second of a non-leap February, keeps the test independent of the
    // real date.
    clock.setNow(QDateTime(day, QTime(23, 59, 59)));
    TfrmMain window(StoreLocation::sqliteFile(m_path), clock);
    showActive(window);
    auto* pages = child<QTabWidget>(window, "pgc1");
    // Opens every later page once so each is built and sets its dates.
    for (int page = 1; page < pages->count(); ++page)
        choosePage(pages, page);
    for (const char* name : {"dtp1", "dtpzyrq", "dtpcyrq", "dtpjsrq", "dtpmzfrom", "dtpmzto",
                             "dtpzyfrom", "dtpzyto", "dtprjfrom", "dtprjto"})
        QCOMPARE(child<QDateEdit>(window, name)->date(), day);
}

void TestMainWindow::clockPanelTicks() {
    store::Clock clock;
    clock.setNow(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 59)));
    TfrmMain window(StoreLocation::sqliteFile(m_path), clock);
    auto* panel = child<QLabel>(window, "s1Panel2");
    // The panel is filled when the window is built, before any show or tick.
    QCOMPARE(panel->text(), QStringLiteral("2026-12-12 09:05:59    "));
    // The next tick shows the clock's new second, across the minute.
    clock.advance(1);
    // Fires the timer's signal directly instead of waiting a second; after `advance(1)`, 09:05:59
    // becomes 09:06:00.
    QVERIFY(QMetaObject::invokeMethod(child<QTimer>(window, "tmr1"), "timeout"));
    QCOMPARE(panel->text(), QStringLiteral("2026-12-12 09:06:00    "));
}

void TestMainWindow::enterMovesFocusLikeTab_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("order");
    // After the last control of a page the focus reaches the page control's tabs.
    QTest::newRow("outpatient") << 0 << QStringList{"edtname", "dtp1",     "edtno",     "edtzyf",
                                                    "edtxyf",  "edttszxf", "edthyzjf",  "edtczzsf",
                                                    "edtssf",  "edtqtf",   "edtmzzffs", "btnPrint",
                                                    "btn1",    "tabs"};
    QTest::newRow("inpatient") << 1 << QStringList{"EDtzyno",   "EDtzyh", "EDtzyname",  "EDtzydw",
                                                   "EDtzyts",   "cwf",    "xyf",        "zcy",
                                                   "zcaoy",     "jcf",    "zlf",        "fsf",
                                                   "ssf",       "hyf",    "sxf",        "syf",
                                                   "zhenlf",    "hlf",    "qtzl",       "ysk",
                                                   "yjk",       "ytk",    "zffs",       "dtpjsrq",
                                                   "dtpzyrq",   "jsy",    "btnPrintzy", "dtpcyrq",
                                                   "btnzynext", "tabs"};
}

void TestMainWindow::enterMovesFocusLikeTab() {
    QFETCH(int, page);
    QFETCH(QStringList, order);
    TfrmMain window(StoreLocation::sqliteFile(m_path));
    showActive(window);
    auto* pages = child<QTabWidget>(window, "pgc1");
    choosePage(pages, page);

    auto widgetFor = [&](const QString& name) -> QWidget* {
        return name == "tabs" ? static_cast<QWidget*>(pages->tabBar())
                              : window.findChild<QWidget*>(name);
    };
    const QDate today = QDate::currentDate();
    // Stops one short of the end, since each step checks that the focus reached the next name.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        QWidget* from = widgetFor(order[i]);
        from->setFocus();
        QCOMPARE(QApplication::focusWidget(), from);
        // Enter moves on from a field; on a button it would press it, so Tab moves on there.
        QTest::keyClick(from, qobject_cast<QPushButton*>(from) ? Qt::Key_Tab : Qt::Key_Return);
        QVERIFY2(QApplication::focusWidget() == widgetFor(order[i + 1]),
                 qPrintable(order[i] + " should pass the focus to " + order[i + 1]));
        // Enter on a date picker moves on without changing the date the first show set.
        if (auto* picker = qobject_cast<QDateEdit*>(from))
            QCOMPARE(picker->date(), today);
    }
    // Tab takes the same path through a date picker.
    QWidget* picker = widgetFor(order[1]);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), widgetFor(order[2]));
    // Tabbing through the controls must not switch the page.
    QCOMPARE(pages->currentIndex(), page);
}

void TestMainWindow::enterPressesFocusedButton() {
    QWidget window;
    // Built on a plain widget, so only `placeButton`'s own key handling is tested, not the main
    // window's.
    QPushButton* button = widgets::placeButton(&window, "btnTry", "查询", 10, 10, 99, 41);
    // Gives the window a second focusable control, so a move of the focus instead of a press would
    // be possible.
    auto* after = new QLineEdit(&window);
    after->setGeometry(10, 60, 100, 30);
    showActive(window);
    QSignalSpy clicked(button, &QPushButton::clicked);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(clicked.count(), 1);
    // The keypad Enter key must press the button just as Return does.
    QTest::keyClick(button, Qt::Key_Enter);
    QCOMPARE(clicked.count(), 2);
}

void TestMainWindow::missingStoreStartsAndRecovers() {
    const QString folder = m_dir->filePath("later");
    const QString path = folder + "/receipts.db";
    // The folder does not exist, so opening the store fails while the window is being built.
    TfrmMain window(StoreLocation::sqliteFile(path));
    QCOMPARE(m_answerer->seen().size(), 1);
    const auto error = m_answerer->seen().first();
    QCOMPARE(error.icon, QMessageBox::Critical);
    QVERIFY(error.text.contains("unable to open", Qt::CaseInsensitive));
    QVERIFY(error.text.endsWith('.'));

    window.show();
    // The numbering error comes only after the show, so this waits for it; `mid(1)` skips the open
    // error.
    QTRY_COMPARE(m_answerer->texts().mid(1), QStringList{"自动编号失败"});
    QCOMPARE(lineText(window, "edtno"), QString());
    // Uses the window's own focus widget, because the window is not yet active here.
    QCOMPARE(window.focusWidget(), child(window, "edtname"));
    showActive(window);

    // Once the folder exists, the next page's show opens the store, creates the file and gets
    // number 1.
    QVERIFY(QDir().mkpath(folder));
    choosePage(child<QTabWidget>(window, "pgc1"), 1);
    QCOMPARE(lineText(window, "EDtzyno"), QStringLiteral("0000000001"));
    QVERIFY(QFile::exists(path));
    // Only the two earlier boxes: recovering shows none.
    QCOMPARE(m_answerer->seen().size(), 2);
}

// A file that is no receipt store gives one box naming it and why; the window opens, and the
// file is left exactly as it was.
void TestMainWindow::foreignStoreIsNamedOnce() {
    QFile foreign(m_path);
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    // 3000 bytes of `0x01` carry no SQLite header.
    foreign.write(QByteArray(3000, '\x01'));
    foreign.close();
    TfrmMain window(StoreLocation::sqliteFile(m_path));
    QCOMPARE(m_answerer->texts(), QStringList{m_path + " 不是收据数据库：文件不是 SQLite 数据库."});
    window.show();
    QTRY_COMPARE(m_answerer->texts().mid(1), QStringList{"自动编号失败"});
    // The size is unchanged and no `backups` folder appears, so the file was neither rewritten nor
    // copied away.
    QCOMPARE(QFileInfo(m_path).size(), 3000);
    QVERIFY(!QFile::exists(m_dir->filePath("backups")));
}

void TestMainWindow::receiptPanelsStayCentred() {
    TfrmMain window(StoreLocation::sqliteFile(m_path));
    showActive(window);
    auto* pages = child<QTabWidget>(window, "pgc1");
    for (int index : {0, 1}) {
        choosePage(pages, index);
        QWidget* page = pages->currentWidget();
        QWidget* panel = page->findChild<QFrame*>(index == 0 ? "pnl1" : "Panel1");
        // At the designed size the panel sits near its designed place, wholly inside the page.
        QVERIFY(page->rect().contains(panel->geometry()));
        // Allows a few pixels of tolerance around the designed offset of (12, 23).
        QVERIFY(qAbs(panel->x() - 12) <= 4 && qAbs(panel->y() - 23) <= 6);

        const QSize designed = page->size();
        // Grows the window by 400 x 300 over the designed 845 x 614; the page must widen by the
        // same 400.
        window.resize(1245, 914);
        QTRY_COMPARE(page->width(), designed.width() + 400);
        QCOMPARE(panel->size(), QSize(812, 502));
        // The panel's designed centre is (12 + 406, 23 + 251) = (418, 274) in an 837 x 548 page,
        // so it must stay at the same fraction of the grown page.
        const double cx = (12 + 406) / 837.0 * page->width();
        const double cy = (23 + 251) / 548.0 * page->height();
        // `QRect::center` rounds toward the top left, so half a pixel is added before comparing
        // within one pixel.
        QVERIFY(qAbs(panel->geometry().center().x() + 0.5 - cx) <= 1.0);
        QVERIFY(qAbs(panel->geometry().center().y() + 0.5 - cy) <= 1.0);
        window.resize(845, 614);
        QTRY_COMPARE(page->size(), designed);

        // Smaller than designed (a 1366 x 768 laptop at a large scale factor): the pages scroll
        // and the receipt stays whole.
        window.resize(640, 420);
        auto* scroll = child<QScrollArea>(window, "pgc1Scroll");
        QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(page->rect().contains(panel->geometry()));
        QCOMPARE(panel->size(), QSize(812, 502));
        window.resize(845, 614);
        QTRY_COMPARE(page->size(), designed);
        // Back at the designed size, the horizontal bar must go away again.
        QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
    }
}

// The searches, the settings and the day report are built the first time they are opened,
// fill their page and keep what was typed when the cashier comes back.
void TestMainWindow::laterPagesAreBuiltWhenFirstOpened() {
    TfrmMain window(StoreLocation::sqliteFile(m_path));
    showActive(window);
    auto* pages = child<QTabWidget>(window, "pgc1");
    for (const char* control : {"dbgrdmz", "dbgrd1", "btndel", "tblrj"})
        QVERIFY2(!window.findChild<QWidget*>(control), control);
    const std::pair<int, const char*> built[] = {
        {2, "dbgrdmz"}, {3, "dbgrd1"}, {4, "btndel"}, {5, "tblrj"}};
    for (const auto& [index, control] : built) {
        choosePage(pages, index);
        auto* widget = window.findChild<QWidget*>(control);
        QVERIFY2(widget && widget->isVisible(), control);
        // The built page is the only item in its page's layout.
        QCOMPARE(pages->widget(index)->layout()->count(), 1);
    }
    child<QLineEdit>(window, "EDmzname")->setText(QStringLiteral("张"));
    choosePage(pages, 0);
    choosePage(pages, 2);
    // Text typed on the search page survives a trip to another page and back.
    QCOMPARE(lineText(window, "EDmzname"), QStringLiteral("张"));
    // Coming back does not build the page a second time.
    QCOMPARE(window.findChildren<QWidget*>("dbgrdmz").size(), 1);
}

// Creates the application object and runs each slot, with `init` and `cleanup` around every test
// and each `_data` slot's rows feeding its test.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
