// The floor of the start-up benchmark: a bare Qt 6 window linked against Qt Widgets alone —
// a main window with the six page tabs' Chinese captions and a status bar, at the program's
// size. Prints "idle <peak RSS MB>" once painted and idle, then quits.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

namespace {

double peakRssMb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

class IdleReporter : public QObject {
public:
    explicit IdleReporter(QWidget* window) : m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            QTimer::singleShot(0, [] {
                std::printf("idle %.2f\n", peakRssMb());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_reported = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    auto* tabs = new QTabWidget(&window);
    for (const char* caption : {"门诊医药费收据", "住院费用收据", "门诊医药费收据查询",
                                "住院费用收据查询", "系统设置", "收费日结"})
        tabs->addTab(new QWidget, QString::fromUtf8(caption));
    window.setCentralWidget(tabs);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("门诊住院收费系统 V1.0")));
    window.resize(845, 614);
    IdleReporter reporter(&window);
    window.show();
    return application.exec();
}
