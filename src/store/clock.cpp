#include "store/clock.h"

namespace store {

QDateTime Clock::now() const {
    // The only place the program reads the computer's time.
    return m_set.isValid() ? m_set : QDateTime::currentDateTime();
}

void Clock::setNow(const QDateTime& moment) {
    m_set = moment;
}

void Clock::advance(qint64 seconds) {
    m_set = now().addSecs(seconds);
}

void Clock::useSystemTime() {
    m_set = QDateTime();
}

Clock& Clock::program() {
    static Clock clock;
    return clock;
}

} // namespace store
