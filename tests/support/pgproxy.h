#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

class QTcpServer;
class QTcpSocket;

// A TCP proxy between a desk and a PostgreSQL server, on a thread of its own (the desk's
// statements block the test's thread), to break the connection at chosen moments: refuse new
// connections, cut the open ones, or forward the next COMMIT and drop the connection before
// the server's answer comes back, as a server that dies between its commit and its reply.
class PgProxy {
public:
    PgProxy(const QString& host, quint16 port);
    ~PgProxy();
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;

    quint16 port() const { return m_port; }
    // New connections are closed at once while refusing.
    void setRefusing(bool refusing);
    // Every open connection is dropped now.
    void cutAll();
    // The next COMMIT reaches the server; its answer never reaches the desk.
    void dropNextCommitAnswer() { m_dropCommit = true; }
    // As dropNextCommitAnswer, then refusing every connection, as a server that is gone.
    void dropNextCommitAnswerAndRefuse() {
        m_refuseAfterDrop = true;
        m_dropCommit = true;
    }
    // The next COMMIT never reaches the server: the connection is dropped before it.
    void dropNextCommit() { m_swallowCommit = true; }
    // As dropNextCommit, then refusing every connection.
    void dropNextCommitAndRefuse() {
        m_refuseAfterDrop = true;
        m_swallowCommit = true;
    }
    int commitsDropped() const { return m_dropped; }
    // How many times a desk sent something and waited: its round trips to the server.
    int clientWrites() const { return m_clientWrites; }

private:
    class Worker;
    QThread m_thread;
    Worker* m_worker = nullptr;
    quint16 m_port = 0;
    std::atomic<bool> m_refusing{false};
    std::atomic<bool> m_dropCommit{false};
    std::atomic<bool> m_refuseAfterDrop{false};
    std::atomic<bool> m_swallowCommit{false};
    std::atomic<int> m_dropped{0};
    std::atomic<int> m_clientWrites{0};
};
