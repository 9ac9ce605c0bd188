/*
 * Runs the day's backup on a low-priority thread and reports a failure on the GUI thread. The
 * thread writes its result into a string shared with this object. finished() detaches and clears
 * the thread, so any later call to it does nothing.
 */
#include "app/dailybackuprun.h"

#include "store/dailybackup.h"
#include "widgets/dialogs.h"
#include "widgets/guard.h"

#include <QThread>

namespace app {

// Disconnecting first keeps a finished signal from reaching an object being destroyed.
DailyBackupRun::~DailyBackupRun() {
    if (m_thread) {
        m_thread->disconnect(this);
        m_thread->wait();
        delete m_thread;
    }
}

void DailyBackupRun::start(const store::StoreLocation& location, const QDate& today) {
    if (m_thread || !store::dailyBackupDue(location, today))
        return;
    // A fresh string for each run, owned jointly with the thread's lambda.
    m_error = std::make_shared<QString>();
    m_thread = QThread::create(
        [location, today, error = m_error] { *error = store::writeDailyBackup(location, today); });
    connect(m_thread, &QThread::finished, this, widgets::guard([this] { finished(); }));
    m_thread->start(QThread::LowPriority);
}

void DailyBackupRun::wait() {
    if (!m_thread)
        return;
    m_thread->wait();
    finished();
}

void DailyBackupRun::finished() {
    if (!m_thread)
        return;
    m_thread->disconnect(this);
    m_thread->deleteLater();
    m_thread = nullptr;
    if (!m_error->isEmpty())
        widgets::showMessage(QStringLiteral("自动备份失败：%1").arg(*m_error));
}

} // namespace app
