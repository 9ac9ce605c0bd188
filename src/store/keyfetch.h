#pragma once

#include "store/cursor.h"
#include "store/keylist.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QThread;

namespace store {

// The keys of a search's rows, with its totals, read on a thread of its own, so that neither a
// long aggregate nor a filter that matches rarely holds the window's event loop.
//
// The thread opens the keys' statement apart (its own connection, one snapshot), reads the
// first keys, then the totals at the same moment (and the count: the sum of `countColumns` of
// the totals, else a count statement's), and tells that the result is open; then it reads the
// other keys in batches until the end. Each step it takes is told by progressed(), queued to
// the thread that made the fetch. cancel() (also the destructor) stops the statement running
// and lets the thread end on its own.
class KeyFetch : public QObject {
    Q_OBJECT
public:
    struct Statements {
        QString keys;
        QString totals;                // may be empty
        std::vector<int> countColumns; // of the totals; empty: `count` gives the count
        QString count;
    };

    KeyFetch(ApartSource source, Statements statements, int firstKeys, QObject* parent = nullptr);
    ~KeyFetch() override;

    void start();
    void cancel();

    // Waits up to `milliseconds` for the result to open (or fail); whether it did.
    bool waitOpened(int milliseconds);
    bool isOpen() const;
    bool hasFailed() const;
    QString error() const;
    std::vector<qint64> totals() const;
    qint64 count() const;

    // Moves the keys read since the last call to the end of `keys`; whether the fetch had
    // ended when they were taken (then they were the last: none follow).
    bool takeKeys(KeyList& keys);
    // Waits until `count` keys in all have been read (or the fetch ended).
    void waitForKeys(qint64 count);

signals:
    void progressed();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QPointer<QThread> m_thread;
};

} // namespace store
