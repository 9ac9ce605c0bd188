#pragma once

#include <QFile>
#include <QList>

// A figure of this process's memory in MB from /proc ("VmRSS:" resident, "VmHWM:" its peak).
inline double memoryMb(const char* key) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
