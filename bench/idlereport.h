#pragma once

// What the start-up benchmark's two windows (the program's and the bare one) share: the
// process's peak resident memory, and the report, once the window has been painted and the
// events queued by then are done, of "idle <peak RSS MB>" on standard output, after which
// the event loop ends. Qt Widgets alone, so that the bare window links nothing more.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>

inline double peakRssMb() {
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
