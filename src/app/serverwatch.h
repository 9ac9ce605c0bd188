#pragma once

#include <QObject>
#include <QTimer>

class QLabel;
class QThread;

namespace receipts {
class Desk;
}

namespace app {

// Watches a server store's connection while it is broken. Every two seconds a connection of
// its own, on a thread of its own, asks whether the server answers again (after a failover:
// whether the promoted standby does, through the same address list), so the window never
// waits on a server that is gone. Once it answers, the desk's connection is made anew and the
// status bar's "服务器连接中断" goes; a save whose commit answer was lost is then looked up by
// its token and the cashier told what became of it.
class ServerWatch : public QObject {
public:
    // `panel` is the status bar's line, shown while the connection is broken.
    ServerWatch(receipts::Desk& desk, QLabel* panel, QObject* parent);
    // Waits for a probe still running (at most the connection's own time-out).
    ~ServerWatch() override;

    static constexpr int probeIntervalMs = 2000;

private:
    void lostChanged(bool lost);
    void probe();
    void probed(bool answers);
    void settleUncertainSave();

    receipts::Desk& m_desk;
    QLabel* m_panel;
    QTimer m_timer;
    QThread* m_probe = nullptr;
};

} // namespace app
