#include "sim/BenchSimulator.h"

#include "sim/PtyLink.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <memory>

namespace sim {

BenchSimulator::BenchSimulator(QObject* parent) : QObject(parent) {
    m_thread.setObjectName(QStringLiteral("BenchSimulator"));
    m_clock.start();
}

BenchSimulator::~BenchSimulator() {
    stop();
}

bool BenchSimulator::start(QString* error) {
    if (isRunning())
        return true;
    // Runs in the simulator's thread, where m_transponderLink is already set.
    auto transponder = std::make_unique<PtyLink>([this](const QByteArray& bytes) {
        const int baud = m_transponderLink->baudRate();
        QMutexLocker lock(&m_mutex);
        m_transponder.setTime(now());
        m_transponder.setLineBaud(baud);
        return m_transponder.receive(bytes);
    });
    // The Tonebox listens but does not answer yet.
    auto tonebox = std::make_unique<PtyLink>([](const QByteArray&) { return DeviceReplies{}; });
    if (!transponder->open(error) || !tonebox->open(error))
        return false;

    m_transponderPath = transponder->devicePath();
    m_toneboxPath = tonebox->devicePath();
    m_transponderLink = transponder.release();
    m_toneboxLink = tonebox.release();
    m_transponderLink->moveToThread(&m_thread);
    m_toneboxLink->moveToThread(&m_thread);
    m_thread.start();
    // Blocking, so the devices are listening before the program is told where they are.
    QMetaObject::invokeMethod(m_transponderLink, &PtyLink::begin, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(m_toneboxLink, &PtyLink::begin, Qt::BlockingQueuedConnection);
    return true;
}

void BenchSimulator::stop() {
    if (!isRunning())
        return;
    QMetaObject::invokeMethod(m_transponderLink, &PtyLink::end, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(m_toneboxLink, &PtyLink::end, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_transponderLink;
    delete m_toneboxLink;
    m_transponderLink = m_toneboxLink = nullptr;
    m_transponderPath.clear();
    m_toneboxPath.clear();
}

bool BenchSimulator::isRunning() const {
    return m_transponderLink != nullptr;
}

QString BenchSimulator::transponderDevice() const {
    return m_transponderPath;
}
QString BenchSimulator::toneboxDevice() const {
    return m_toneboxPath;
}

void BenchSimulator::setProfile(const TransponderProfile& profile) {
    QMutexLocker lock(&m_mutex);
    m_transponder.setTime(now());
    m_transponder.setProfile(profile);
}

TransponderProfile BenchSimulator::profile() const {
    QMutexLocker lock(&m_mutex);
    return m_transponder.profile();
}

void BenchSimulator::injectFault(const Fault& fault) {
    QMutexLocker lock(&m_mutex);
    m_transponder.injectFault(fault);
}

void BenchSimulator::clearFaults() {
    QMutexLocker lock(&m_mutex);
    m_transponder.clearFaults();
}

void BenchSimulator::closeTransponderPort() {
    if (isRunning())
        QMetaObject::invokeMethod(m_transponderLink, &PtyLink::closePort,
                                  Qt::BlockingQueuedConnection);
}

QList<QByteArray> BenchSimulator::receivedFrames() const {
    QMutexLocker lock(&m_mutex);
    return m_transponder.receivedFrames();
}

void BenchSimulator::clearReceivedFrames() {
    QMutexLocker lock(&m_mutex);
    m_transponder.clearReceivedFrames();
}

QByteArray BenchSimulator::readMemory(quint8 bank, quint16 address, int length, bool second) const {
    QMutexLocker lock(&m_mutex);
    return m_transponder.readMemory(bank, address, length, second);
}

void BenchSimulator::writeMemory(quint8 bank, quint16 address, const QByteArray& data,
                                 bool second) {
    QMutexLocker lock(&m_mutex);
    m_transponder.writeMemory(bank, address, data, second);
}

qint64 BenchSimulator::now() const {
    return m_clock.elapsed() + m_skippedMs;
}

void BenchSimulator::advanceTime(qint64 ms) {
    QMutexLocker lock(&m_mutex);
    m_skippedMs += qMax<qint64>(0, ms);
    m_transponder.setTime(now());
}

int BenchSimulator::timeLeftCount() const {
    QMutexLocker lock(&m_mutex);
    m_transponder.setTime(now());
    return m_transponder.timeLeftCount();
}

bool BenchSimulator::releaseOpen() const {
    QMutexLocker lock(&m_mutex);
    m_transponder.setTime(now());
    return m_transponder.releaseOpen();
}

void BenchSimulator::announceDownload(int delayMs) {
    QByteArray announcement;
    {
        QMutexLocker lock(&m_mutex);
        m_transponder.setTime(now());
        announcement = m_transponder.requestDownload();
    }
    if (!isRunning())
        return;
    PtyLink* link = m_transponderLink;
    QMetaObject::invokeMethod(
        link, [link, announcement, delayMs] { link->sendUnprompted(announcement, delayMs); },
        Qt::QueuedConnection);
}

VirtualTransponder::Mode BenchSimulator::transponderMode() const {
    QMutexLocker lock(&m_mutex);
    m_transponder.setTime(now());
    return m_transponder.mode();
}

VirtualTransponder::DownloadResult BenchSimulator::lastDownload() const {
    QMutexLocker lock(&m_mutex);
    return m_transponder.lastDownload();
}

QList<QByteArray> BenchSimulator::downloadedRecords() const {
    QMutexLocker lock(&m_mutex);
    return m_transponder.downloadedRecords();
}

int BenchSimulator::downloadBaud() const {
    QMutexLocker lock(&m_mutex);
    return m_transponder.downloadBaud();
}

} // namespace sim
