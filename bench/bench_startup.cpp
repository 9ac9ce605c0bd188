// Measures the program's start against its floor, a bare Qt window built beside it
// (bench_bare_window: Qt Widgets alone, a main window with the six page tabs' Chinese captions
// and a status bar): the time from starting the process until its window is painted and the
// event loop idle, and the process's peak resident memory by then. Each start is a fresh
// process; medians of the runs are printed with their ratios.
//
//   build/bench/bench_startup [runs]      (default 15; QT_QPA_PLATFORM as set, else offscreen)
//   build/bench/bench_startup --phases    one start in the working directory, phase by phase
#include "app/mainwindow.h"
#include "idlereport.h"
#include "store/storelocation.h"
#include "widgets/appstyle.h"
#include "widgets/translations.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The program's start, as main() makes it, on the store in the working directory.
int runCashier(int argc, char** argv) {
    QApplication application(argc, argv);
    widgets::useChineseDialogs(application);
    widgets::applyStyle(application, widgets::defaultStyleName);
    app::TfrmMain window(store::StoreLocation::sqliteFile(QStringLiteral("receipts.db")));
    IdleReporter reporter(&window);
    window.show();
    return application.exec();
}

// One start in this process, phase by phase: where the time and the memory go.
int runPhases(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    auto lap = [&](const char* phase) {
        std::printf("%-28s %8.1f ms  peak RSS %6.1f MB\n", phase, clock.nsecsElapsed() / 1e6,
                    peakRssMb());
        std::fflush(stdout);
        clock.restart();
    };
    QApplication application(argc, argv);
    lap("QApplication");
    widgets::useChineseDialogs(application);
    lap("Chinese dialogs");
    widgets::applyStyle(application, widgets::defaultStyleName);
    lap("style");
    app::TfrmMain window(store::StoreLocation::sqliteFile(QStringLiteral("receipts.db")));
    lap("main window");
    window.show();
    lap("show");
    IdleReporter reporter(&window);
    const int result = application.exec();
    lap("painted and idle");
    return result;
}

struct Start {
    double ms;
    double peakMb;
};

Start startOnce(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess child;
    child.setWorkingDirectory(folder);
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    while (child.state() != QProcess::NotRunning && !child.canReadLine())
        child.waitForReadyRead(5000);
    const double ms = clock.nsecsElapsed() / 1e6;
    const QByteArray line = child.readLine().trimmed();
    child.waitForFinished(10000);
    if (!line.startsWith("idle "))
        return {-1, -1};
    return {ms, line.mid(5).toDouble()};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && QByteArray(argv[1]) == "--phases")
        return runPhases(1, argv);
    if (argc == 2 && QByteArray(argv[1]) == "--child")
        return runCashier(1, argv);

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 15;
    QTemporaryDir folder;
    // A first start lays out the store and its templates and makes the day's backup, as a
    // clinic's first start does once; the runs measure the starts of every day after.
    const QString self = QCoreApplication::applicationFilePath();
    const QString bareWindow = QCoreApplication::applicationDirPath() + "/bench_bare_window";
    startOnce(self, {QStringLiteral("--child")}, folder.path());
    std::vector<double> bareMs, bareMb, cashierMs, cashierMb;
    for (int i = 0; i < runs; ++i) {
        // Alternating, so that both see the same state of the machine's caches.
        const Start bare = startOnce(bareWindow, {}, folder.path());
        const Start cashier = startOnce(self, {QStringLiteral("--child")}, folder.path());
        bareMs.push_back(bare.ms);
        bareMb.push_back(bare.peakMb);
        cashierMs.push_back(cashier.ms);
        cashierMb.push_back(cashier.peakMb);
    }
    std::printf("platform %s, %d runs each, medians\n", qgetenv("QT_QPA_PLATFORM").constData(),
                runs);
    std::printf("%-28s %10s %10s %7s\n", "", "program", "bare Qt", "ratio");
    std::printf("%-28s %10.1f %10.1f %7.2f\n", "start to idle ms", median(cashierMs),
                median(bareMs), median(cashierMs) / median(bareMs));
    std::printf("%-28s %10.1f %10.1f %7.2f\n", "peak RSS MB", median(cashierMb), median(bareMb),
                median(cashierMb) / median(bareMb));
    return 0;
}
