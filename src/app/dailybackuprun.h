#pragma once

#include "store/storelocation.h"

#include <QDate>
#include <QObject>
#include <memory>

class QThread;

namespace app {

// The first start of a day writes the day's backup of an SQLite store after the window is
// shown, on a thread and a connection of its own (store::writeDailyBackup), so the window
// opens at once and stays live while a store of gigabytes is copied, and a save meanwhile is
// never refused. A failure is told when it ends ("自动备份失败：…").
class DailyBackupRun : public QObject {
public:
    explicit DailyBackupRun(QObject* parent) : QObject(parent) {}
    // Waits for a backup still being written.
    ~DailyBackupRun() override;

    void start(const store::StoreLocation& location, const QDate& today);
    bool isRunning() const { return m_thread != nullptr; }
    // Until the backup is written and its outcome told.
    void wait();

private:
    void finished();

    QThread* m_thread = nullptr;
    std::shared_ptr<QString> m_error;
};

} // namespace app
