#pragma once

#include <QDate>
#include <QDateTime>

namespace store {

// The program's one reading of the current date and time: the status bar, the dates a page
// starts with, the moments stamped on voids, reprints and backups, the day report's print time.
// Tests set it to a moment of their choosing and move it on; it then stands still until moved.
class Clock {
public:
    QDateTime now() const;
    QDate today() const { return now().date(); }

    // From now on the clock reads `moment` until it is moved or set again.
    void setNow(const QDateTime& moment);
    // Moves a set clock on by `seconds`; a running clock is set first to the present moment.
    void advance(qint64 seconds);
    // Back to the computer's own time.
    void useSystemTime();
    bool isSet() const { return m_set.isValid(); }

    // The program's clock.
    static Clock& program();

private:
    QDateTime m_set;
};

} // namespace store
