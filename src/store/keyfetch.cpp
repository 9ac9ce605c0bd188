/*
 * Reads a search's keys, totals and count on a thread made with QThread::create, while the
 * KeyFetch object lives on the thread that made it. Both sides share a Shared record behind one
 * mutex, held by shared_ptr in the thread's lambda and in the owner, so it lasts as long as
 * whichever side ends last. The thread opens a Cursor apart, reads up to firstKeys keys, fetches
 * totals and count, and publishes them with `open`. It then adds batches of batchKeys keys until
 * the end or a cancel. Each publication goes through `tell`, which queues progressed() to the
 * owner and wakes waiters on the condition variable. The owner's getters read or swap the shared
 * fields under the lock; start() runs the thread.
 */
#include "store/keyfetch.h"

#include "store/storeerror.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace store {

struct KeyFetch::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<qint64> arrived; // keys read, not taken yet
    qint64 read = 0;             // keys read in all
    bool open = false;
    bool finished = false;
    bool cancelled = false;
    QString error;
    std::vector<qint64> totals;
    // -1 while the count is not known, and also when neither totals columns nor a count statement
    // give one.
    qint64 count = -1;
    // Set only while the cursor is open, so cancel() can stop a statement that is running.
    std::function<void()> interrupt;
    KeyFetch* owner = nullptr; // nulled by its destructor, under the lock
};

namespace {

// The size of every batch after the first, which is `firstKeys`.
constexpr int batchKeys = 4096;

} // namespace

KeyFetch::KeyFetch(ApartSource source, Statements statements, int firstKeys, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()) {
    m_shared->owner = this;
    std::shared_ptr<Shared> shared = m_shared;
    // The lambda holds its own shared_ptr, so Shared outlives a KeyFetch that is deleted while the
    // thread still runs.
    m_thread = QThread::create(
        [shared, source = std::move(source), statements = std::move(statements), firstKeys] {
            // Tells the owner, in its own thread, that something changed.
            // Posted under the lock: the owner cannot go away in between.
            const auto tell = [&shared] {
                {
                    std::lock_guard lock(shared->mutex);
                    // The owner is checked under the lock that the destructor takes to null it, so
                    // the queued call never targets a deleted object.
                    if (shared->owner)
                        QMetaObject::invokeMethod(shared->owner, &KeyFetch::progressed,
                                                  Qt::QueuedConnection);
                }
                shared->changed.notify_all();
            };
            const auto cancelled = [&shared] {
                std::lock_guard lock(shared->mutex);
                return shared->cancelled;
            };
            std::unique_ptr<Cursor> cursor;
            try {
                // A failure to open throws; the catch below turns it into `error`.
                cursor = Cursor::openApart(source, statements.keys);
                {
                    std::lock_guard lock(shared->mutex);
                    shared->interrupt = cursor->interrupter();
                    // A cancel() that came before the interrupter existed found nothing to call,
                    // so the thread calls it here itself.
                    if (shared->cancelled && shared->interrupt)
                        shared->interrupt();
                }
                std::vector<qint64> batch;
                qint64 key = 0;
                bool more = true;
                // `more` turns false only when nextKey reports the end; with a `firstKeys` of 0 or
                // less no key is read and `more` stays true.
                while (int(batch.size()) < firstKeys && (more = cursor->nextKey(key)))
                    batch.push_back(key);
                std::vector<qint64> totals;
                if (!statements.totals.isEmpty() && !cancelled())
                    totals = *cursor->integersAtSameMoment(statements.totals);
                qint64 count = -1;
                // When every key fit in the first batch, the count is simply how many there were:
                // a firstKeys of 100 with 40 matching rows gives 40, with no count query.
                if (!more)
                    count = qint64(batch.size());
                else if (!totals.empty() && !statements.countColumns.empty()) {
                    // The count is the sum of the chosen totals columns; an index past the totals
                    // makes at() throw std::out_of_range, which the catch turns into the error.
                    count = 0;
                    for (int column : statements.countColumns)
                        count += totals.at(std::size_t(column));
                } else if (!statements.count.isEmpty() && !cancelled())
                    count = cursor->integersAtSameMoment(statements.count)->at(0);
                {
                    std::lock_guard lock(shared->mutex);
                    shared->arrived.insert(shared->arrived.end(), batch.begin(), batch.end());
                    shared->read += qint64(batch.size());
                    shared->totals = std::move(totals);
                    shared->count = count;
                    // `open` is set only here, after the first keys and the totals, which is what
                    // waitOpened waits for.
                    shared->open = true;
                    shared->finished = !more;
                }
                tell();
                // A cancel is seen only between batches, apart from the interrupter stopping the
                // statement itself.
                while (more && !cancelled()) {
                    batch.clear();
                    while (int(batch.size()) < batchKeys && (more = cursor->nextKey(key)))
                        batch.push_back(key);
                    {
                        std::lock_guard lock(shared->mutex);
                        shared->arrived.insert(shared->arrived.end(), batch.begin(), batch.end());
                        shared->read += qint64(batch.size());
                        shared->finished = !more;
                    }
                    tell();
                }
            } catch (const std::exception& e) {
                // An exception with an empty message is still recorded as a failure, because
                // hasFailed tests for a non-empty error.
                std::lock_guard lock(shared->mutex);
                shared->error = QString::fromUtf8(e.what());
                if (shared->error.isEmpty())
                    shared->error = QStringLiteral("查询失败");
            }
            {
                std::lock_guard lock(shared->mutex);
                // The interrupter is cleared under the lock before the cursor goes, so a later
                // cancel() never calls into a destroyed cursor.
                shared->interrupt = nullptr;
                // Every path, whether it reached the end, was cancelled or failed, ends with
                // `finished` set and a last notification.
                shared->finished = true;
            }
            cursor.reset();
            tell();
        });
    // The thread ends on its own, also after its fetch was abandoned.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

KeyFetch::~KeyFetch() {
    // Stops the statement first, so the wait below is normally short.
    cancel();
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
    }
    // Stopped, the thread ends within moments; a desk closing waits for it so that no
    // connection outlives the program's. One that does not end in time (a server that does
    // not answer) is left to end on its own.
    if (m_thread && m_thread->isRunning())
        m_thread->wait(QDeadlineTimer(3000));
}

void KeyFetch::start() {
    m_thread->start();
}

// Does nothing once the fetch has ended, and the flag cannot be set afterwards.
void KeyFetch::cancel() {
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->finished)
        return;
    m_shared->cancelled = true;
    if (m_shared->interrupt)
        m_shared->interrupt();
}

// False on timeout, and also when the fetch ended without opening, for example after an exception
// before the first keys were published.
bool KeyFetch::waitOpened(int milliseconds) {
    std::unique_lock lock(m_shared->mutex);
    return m_shared->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] {
        return m_shared->open || m_shared->finished;
    }) && m_shared->open;
}

bool KeyFetch::isOpen() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->open;
}

bool KeyFetch::hasFailed() const {
    std::lock_guard lock(m_shared->mutex);
    // A fetch that ended without ever opening counts as failed even when it recorded no error
    // text.
    return !m_shared->error.isEmpty() || (m_shared->finished && !m_shared->open);
}

QString KeyFetch::error() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->error;
}

std::vector<qint64> KeyFetch::totals() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->totals;
}

qint64 KeyFetch::count() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->count;
}

bool KeyFetch::takeKeys(KeyList& keys) {
    std::vector<qint64> arrived;
    bool finished = false;
    {
        // Whether it ended is read with the keys: a last batch read just after them would
        // otherwise be lost to a fetch seen as ended.
        std::lock_guard lock(m_shared->mutex);
        // Swapping leaves the shared list empty, so each key is handed out once; `read` still
        // counts it.
        arrived.swap(m_shared->arrived);
        finished = m_shared->finished;
    }
    for (qint64 key : arrived)
        keys.append(key);
    return finished;
}

void KeyFetch::waitForKeys(qint64 count) {
    std::unique_lock lock(m_shared->mutex);
    // `read` counts every key ever read, so keys already taken with takeKeys still count toward
    // `count`.
    m_shared->changed.wait(lock,
                           [this, count] { return m_shared->read >= count || m_shared->finished; });
}

} // namespace store
