// Measures the cashier's moments in the real window (offscreen), each beside its floor:
//  - "是" to preview on an empty store: from answering the print question until the preview
//    is open; floor: SQLite storing the same receipt through its own interface (the row and
//    the counter in one transaction) plus Qt painting the filled receipt page once;
//  - the same right after an empty-filter search of a large inpatient store, its grid still
//    fetching; floor: the same moment with no search;
//  - a keystroke in an amount field: from the key to the totals in figures and capitals
//    updated; floor: the same key into a bare QLineEdit.
// Medians; ratios to the floors.
//
//   build/bench/bench_desk [inpatient-receipts] [repeats]    (defaults 1,000,000 and 30)
#include "app/mainwindow.h"
#include "inpatientstore.h"
#include "printing/renderer.h"
#include "printing/reportpreview.h"
#include "printing/templatefile.h"
#include "store/receiptconnection.h"
#include "store/receiptsave.h"
#include "store/storelocation.h"
#include "widgets/appstyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Answers the print question with Yes and closes the preview, timing the moment between.
class PrintTimer : public QObject {
public:
    PrintTimer() {
        m_poll.setInterval(0);
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start();
    }
    double lastMs() const { return m_lastMs; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (!box->isVisible())
                return;
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                m_clock.start();
                yes->click();
            } else {
                std::fprintf(stderr, "unexpected message: %s\n", qPrintable(box->text()));
                box->button(box->standardButtons().testFlag(QMessageBox::Ok) ? QMessageBox::Ok
                                                                             : QMessageBox::No)
                    ->click();
            }
        } else if (auto* preview = qobject_cast<printing::ReportPreview*>(modal)) {
            if (!preview->isVisible())
                return;
            m_lastMs = m_clock.nsecsElapsed() / 1e6;
            preview->reject();
        }
    }
    QTimer m_poll;
    QElapsedTimer m_clock;
    double m_lastMs = 0;
};

// Prints `repeats` inpatient receipts through the window; the "是"-to-preview times.
std::vector<double> printReceipts(app::TfrmMain& window, int repeats) {
    auto* pages = window.findChild<QTabWidget*>("pgc1");
    pages->setCurrentIndex(1);
    QCoreApplication::processEvents();
    PrintTimer timer;
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        window.findChild<QLineEdit*>("EDtzyname")->setText(QStringLiteral("张三"));
        window.findChild<QLineEdit*>("cwf")->setText(QStringLiteral("120.50"));
        window.findChild<QPushButton*>("btnPrintzy")->click();
        times.push_back(timer.lastMs());
        window.findChild<QPushButton*>("btnzynext")->click();
    }
    return times;
}

// The floor of a print: SQLite storing a receipt row and moving the counter in one
// transaction through its own interface, and Qt painting the filled page once.
std::vector<double> printFloor(const QString& folder, int repeats) {
    const QString path = QDir(folder).filePath("floor.db");
    {
        store::ReceiptConnection connection(store::StoreLocation::sqliteFile(path));
        connection.open();
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "pragma journal_mode=wal", nullptr, nullptr, nullptr);
    printing::Report report = printing::readTemplateFile(QDir(folder).filePath("zy.fr3"));
    report.findObject("edtzyname")->text = QStringLiteral("张三");
    report.findObject("cwf")->text = QStringLiteral("120.50");
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer clock;
        clock.start();
        sqlite3_exec(db,
                     "begin immediate;"
                     "insert into tzy(num,name,cwf,hj) values('0000000001','张三',120.5,120.5);"
                     "update tnum set num=num+1 where itype=1;commit",
                     nullptr, nullptr, nullptr);
        const QImage page = printing::renderPageImage(report.pages.front(), 96);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    sqlite3_close(db);
    return times;
}

// Keys typed into the outpatient 中药费 field: from each key to the totals shown.
std::vector<double> keystrokes(app::TfrmMain& window, int repeats) {
    auto* pages = window.findChild<QTabWidget*>("pgc1");
    pages->setCurrentIndex(0);
    QCoreApplication::processEvents();
    auto* field = window.findChild<QLineEdit*>("edtzyf");
    field->setFocus();
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        field->selectAll();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(field, char('1' + i % 9));
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return times;
}

std::vector<double> bareKeystrokes(int repeats) {
    QLineEdit field;
    field.show();
    field.setFocus();
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        field.selectAll();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(&field, char('1' + i % 9));
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return times;
}

// The two parts of a print on their own: the store's save, and the preview opened and shown.
std::pair<std::vector<double>, std::vector<double>> printParts(const QString& folder, int repeats) {
    store::ReceiptConnection connection(
        store::StoreLocation::sqliteFile(QDir(folder).filePath("parts.db")));
    connection.open();
    printing::Report report = printing::readTemplateFile(QDir(folder).filePath("zy.fr3"));
    std::vector<double> saves, previews;
    for (int i = 0; i < repeats; ++i) {
        store::ReceiptRow row{1, "tzy", {"num", "name", "cwf", "hj"}, {}, 0};
        row.values = {QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')),
                      QStringLiteral("张三"), 120.5, 120.5};
        QElapsedTimer clock;
        clock.start();
        store::saveReceipt(connection, row, i + 1, row.values[0].toString(), true);
        saves.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        printing::ReportPreview preview(report, nullptr, "zy.fr3");
        preview.show();
        previews.push_back(clock.nsecsElapsed() / 1e6);
    }
    return {saves, previews};
}

void row(const char* what, double ms, double floorMs) {
    std::printf("%-52s %9.3f %9.3f %7.2f\n", what, ms, floorMs, ms / floorMs);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int receipts = argc > 1 ? QString(argv[1]).toInt() : 1000000;
    const int repeats = argc > 2 ? std::max(3, QString(argv[2]).toInt()) : 30;
    widgets::applyStyle(application, widgets::defaultStyleName);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    std::printf("%-52s %9s %9s %7s\n", "medians, ms", "program", "floor", "ratio");
    std::vector<double> emptyStore, floor;
    {
        app::TfrmMain window(store::StoreLocation::sqliteFile(QStringLiteral("empty.db")));
        window.show();
        emptyStore = printReceipts(window, repeats);
        floor = printFloor(folder.path(), repeats);
        row("\"是\" to preview, empty store", median(emptyStore), median(floor));
        const auto [saves, previews] = printParts(folder.path(), repeats);
        std::printf(
            "  of which the store's save %.2f ms, a new preview window built and shown %.2f ms\n",
            median(saves), median(previews));
        row("keystroke in an amount field to the totals", median(keystrokes(window, 200)),
            median(bareKeystrokes(200)));
    }

    const QString large = QStringLiteral("large.db");
    {
        store::ReceiptConnection create(store::StoreLocation::sqliteFile(large));
        create.open();
    }
    fillInpatientStore(QDir(folder.path()).filePath(large), receipts);
    app::TfrmMain window(store::StoreLocation::sqliteFile(large));
    window.show();
    const std::vector<double> quiet = printReceipts(window, repeats);
    auto* pages = window.findChild<QTabWidget*>("pgc1");
    pages->setCurrentIndex(3);
    QCoreApplication::processEvents();
    window.findChild<QPushButton*>("btnzyquery")->click();
    // Prints while the grid is still fetching the search's rows in steps.
    const std::vector<double> afterSearch = printReceipts(window, 5);
    char what[80];
    std::snprintf(what, sizeof what, "\"是\" to preview after a search of %d receipts", receipts);
    row(what, median(afterSearch), median(quiet));
    return 0;
}
