#include "core/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTime>
#include <QTimer>

float SystemClock::secondsSinceMidnight() {
    const QTime now = QTime::currentTime();
    return static_cast<float>(now.msecsSinceStartOfDay()) / 1000.0f;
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
