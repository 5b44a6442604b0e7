/*
 * Reads the system time in microseconds, shifts it into local time with a UTC offset cached for
 * one second, and folds it into one day; events and idling use the Qt event loop.
 */
#include "core/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

qint64 SystemClock::usecsSinceMidnight() {
    constexpr qint64 kDayUs = 86400000000;
    const qint64 utc = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // The initial empty window forces a lookup on the first call; a clock that jumps backwards
    // also forces one.
    if (utc < m_offsetFrom || utc >= m_offsetUntil) {
        m_offsetUs = qint64(QDateTime::fromMSecsSinceEpoch(utc / 1000).offsetFromUtc()) * 1000000;
        m_offsetFrom = utc;
        m_offsetUntil = utc + 1000000;
    }
    // The double modulo keeps the result within a day: a sum of -5 µs gives a day minus 5 µs.
    return ((utc + m_offsetUs) % kDayUs + kDayUs) % kDayUs;
}

float SystemClock::secondsSinceMidnight() {
    // Whole milliseconds, as the time of day has always been read.
    return static_cast<float>(usecsSinceMidnight() / 1000) / 1000.0f;
}

double SystemClock::preciseSecondsSinceMidnight() {
    return double(usecsSinceMidnight()) / 1e6;
}

void SystemClock::processEvents() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void SystemClock::idle(int ms) {
    if (ms <= 0) {
        processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
