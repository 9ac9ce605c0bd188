/*
 * Forwards TCP traffic between a local listening port and an upstream server, with a worker object
 * that does all socket work on the proxy's own thread. For each accepted client the worker opens
 * one upstream socket and copies bytes in both directions. The PgProxy methods called from the
 * test thread either set atomic flags, which the worker reads on each chunk it forwards, or run a
 * worker call on its thread through a blocking queued invocation and wait for it. port() holds its
 * value only once the constructor has returned, because listen() runs before the constructor
 * finishes. The destructor stops the thread, whose finished signal schedules the worker's
 * deletion.
 */
#include "pgproxy.h"

#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class PgProxy::Worker : public QObject {
public:
    Worker(PgProxy& proxy, QString host, quint16 port)
        : m_proxy(proxy), m_host(std::move(host)), m_upstreamPort(port) {}

    // Binding to port 0 lets the system pick a free port, and the returned port is the one a desk
    // connects to. This runs on the worker thread, so the server and every socket it creates
    // belong to that thread.
    quint16 listen() {
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        return m_server->serverPort();
    }

    // abort drops each socket at once without flushing what is queued. The pairs stay in the list,
    // so the indices captured in accept() still point at the same pairs.
    void cutAll() {
        for (const Pair& pair : m_pairs) {
            pair.client->abort();
            pair.server->abort();
        }
    }

private:
    // dropAnswer marks a pair whose COMMIT was forwarded and whose next chunk from the server must
    // never reach the client.
    struct Pair {
        QTcpSocket* client;
        QTcpSocket* server;
        bool dropAnswer = false;
    };

    void accept() {
        // One newConnection signal can stand for several waiting clients, so the loop drains all
        // of them.
        while (QTcpSocket* client = m_server->nextPendingConnection()) {
            // Refusing is checked only when a connection is accepted; connections that are already
            // open keep running.
            if (m_proxy.m_refusing) {
                client->abort();
                client->deleteLater();
                continue;
            }
            auto* server = new QTcpSocket(this);
            client->setParent(this);
            m_pairs.append(Pair{client, server, false});
            // This is the index of the pair just appended (the third connection gets 2), captured
            // by both lambdas. Pairs are never removed, so the index stays valid.
            const int at = int(m_pairs.size()) - 1;
            server->connectToHost(m_host, m_upstreamPort);
            connect(client, &QTcpSocket::readyRead, this, [this, at] { fromClient(at); });
            connect(server, &QTcpSocket::readyRead, this, [this, at] { fromServer(at); });
            // A close on either side closes the other, so the desk sees the server go away and the
            // other way round.
            connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
            connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        }
    }

    // Every chunk read counts as one client write, before the upstream check, even if it is then
    // dropped. waitForConnected blocks the worker thread for up to 5 seconds while the upstream
    // connection begun in accept() completes; if it does not connect, the chunk is discarded.
    void fromClient(int at) {
        Pair& pair = m_pairs[at];
        const QByteArray data = pair.client->readAll();
        ++m_proxy.m_clientWrites;
        if (!pair.server->waitForConnected(5000))
            return;
        // The && short-circuits, so the flag is consumed only by a chunk that contains COMMIT: a
        // "BEGIN" chunk leaves it set, and the next chunk with COMMIT clears it and drops the
        // pair. exchange(false) limits the effect to one COMMIT.
        if (data.contains("COMMIT") && m_proxy.m_swallowCommit.exchange(false)) {
            ++m_proxy.m_dropped;
            // The refuse request is consumed only when a drop actually happens, so it turns on
            // refusing for every later connection.
            if (m_proxy.m_refuseAfterDrop.exchange(false))
                m_proxy.m_refusing = true;
            pair.client->abort();
            pair.server->abort();
            return;
        }
        // Here the COMMIT is still written upstream; only the reply is lost, in fromServer().
        if (data.contains("COMMIT") && m_proxy.m_dropCommit.exchange(false))
            pair.dropAnswer = true;
        pair.server->write(data);
    }

    // The first chunk from the server after a marked COMMIT is discarded along with both sockets,
    // so the client never reads it.
    void fromServer(int at) {
        Pair& pair = m_pairs[at];
        const QByteArray data = pair.server->readAll();
        if (pair.dropAnswer) {
            pair.dropAnswer = false;
            ++m_proxy.m_dropped;
            if (m_proxy.m_refuseAfterDrop.exchange(false))
                m_proxy.m_refusing = true;
            pair.client->abort();
            pair.server->abort();
            return;
        }
        pair.client->write(data);
    }

    PgProxy& m_proxy;
    QString m_host;
    quint16 m_upstreamPort;
    QTcpServer* m_server = nullptr;
    QList<Pair> m_pairs;
};

// The worker is moved to the thread before the thread starts, so its slots run there. The blocking
// invocation returns only after listen() has run on that thread and set m_port.
PgProxy::PgProxy(const QString& host, quint16 port) {
    m_worker = new Worker(*this, host, port);
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
}

// wait() blocks until the thread's event loop has ended, so no worker code runs after the proxy is
// gone.
PgProxy::~PgProxy() {
    m_thread.quit();
    m_thread.wait();
}

// This is an atomic store that the worker reads at its next accept.
void PgProxy::setRefusing(bool refusing) {
    m_refusing = refusing;
}

// The call blocks, so every socket has been aborted by the time this returns.
void PgProxy::cutAll() {
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->cutAll(); }, Qt::BlockingQueuedConnection);
}
