/*
 * Wraps a BenchWorld behind a mutex and serves its transponder and Tonebox over two PtyLink
 * pseudo-terminals that run in a thread of their own. Each link's callback runs in that thread: it
 * locks the mutex, brings the world's clock up to wall time with catchUp, then hands the bytes to
 * the matching device and returns its replies. The public accessors take the same mutex, and those
 * whose answer depends on elapsed time call catchUp first. start() creates and starts the links;
 * stop() ends them, stops the thread and only then deletes them.
 */
#include "sim/BenchSimulator.h"

#include "sim/PtyLink.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <memory>

namespace sim {

// The clock starts here, not in start(), so simulated time counts from construction.
BenchSimulator::BenchSimulator(QObject* parent) : QObject(parent) {
    m_thread.setObjectName(QStringLiteral("BenchSimulator"));
    m_clock.start();
}

BenchSimulator::~BenchSimulator() {
    stop();
}

bool BenchSimulator::start(QString* error) {
    // A second start() while running does nothing and reports success.
    if (isRunning())
        return true;
    // Runs in the simulator's thread, where m_transponderLink is already set.
    auto transponder = std::make_unique<PtyLink>([this](const QByteArray& bytes) {
        // Read outside the lock; the callback only runs after start() has set m_transponderLink,
        // because begin is invoked after the assignment.
        const int baud = m_transponderLink->baudRate();
        QMutexLocker lock(&m_mutex);
        catchUp();
        return m_world.transponderReceive(bytes, baud);
    });
    // The Tonebox's line starts at its own speed, so a port closed by the program (which puts
    // back the speed it found) never turns its last command into noise.
    auto tonebox = std::make_unique<PtyLink>(
        [this](const QByteArray& bytes) {
            // True only when the line format matches the Tonebox's own speed; the Tonebox is told
            // when bytes arrive on a mismatched line.
            const bool understood = m_toneboxLink->lineFormat().is(VirtualTonebox::Baud);
            QMutexLocker lock(&m_mutex);
            catchUp();
            return m_world.toneboxReceive(bytes, understood);
        },
        nullptr, VirtualTonebox::Baud);
    // If the transponder fails to open, the Tonebox is not tried; both unique_ptrs free their
    // links on return, and isRunning() stays false.
    if (!transponder->open(error) || !tonebox->open(error))
        return false;

    m_transponderPath = transponder->devicePath();
    m_toneboxPath = tonebox->devicePath();
    // Ownership passes to the raw members here, and stop() deletes them; setting m_transponderLink
    // is what makes isRunning() true.
    m_transponderLink = transponder.release();
    m_toneboxLink = tonebox.release();
    // Moved before the thread starts, so the links' events and callbacks run in m_thread.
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
    // Each link is ended in its own thread, and the thread is stopped before the links are
    // deleted, so no callback is still running during the delete.
    QMetaObject::invokeMethod(m_transponderLink, &PtyLink::end, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(m_toneboxLink, &PtyLink::end, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_transponderLink;
    delete m_toneboxLink;
    // Clearing the link pointers makes isRunning() false, and clearing the paths makes the device
    // getters return empty while stopped.
    m_transponderLink = m_toneboxLink = nullptr;
    m_transponderPath.clear();
    m_toneboxPath.clear();
}

bool BenchSimulator::isRunning() const {
    // Only the transponder link is checked; start() and stop() set and clear both links together.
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
    // The world is brought to the present before the profile changes, so the time up to now is
    // applied under the old profile.
    catchUp();
    m_world.transponder().setProfile(profile);
}

TransponderProfile BenchSimulator::profile() const {
    QMutexLocker lock(&m_mutex);
    return m_world.transponder().profile();
}

void BenchSimulator::injectFault(const Fault& fault) {
    QMutexLocker lock(&m_mutex);
    m_world.transponder().injectFault(fault);
}

void BenchSimulator::clearFaults() {
    QMutexLocker lock(&m_mutex);
    m_world.transponder().clearFaults();
}

void BenchSimulator::closeTransponderPort() {
    // Blocking, so the port is already closed when this returns; while stopped it does nothing.
    if (isRunning())
        QMetaObject::invokeMethod(m_transponderLink, &PtyLink::closePort,
                                  Qt::BlockingQueuedConnection);
}

QList<QByteArray> BenchSimulator::receivedFrames() const {
    QMutexLocker lock(&m_mutex);
    return m_world.transponder().receivedFrames();
}

void BenchSimulator::clearReceivedFrames() {
    QMutexLocker lock(&m_mutex);
    m_world.transponder().clearReceivedFrames();
}

QByteArray BenchSimulator::readMemory(quint8 bank, quint16 address, int length, bool second) const {
    QMutexLocker lock(&m_mutex);
    return m_world.transponder().readMemory(bank, address, length, second);
}

void BenchSimulator::writeMemory(quint8 bank, quint16 address, const QByteArray& data,
                                 bool second) {
    QMutexLocker lock(&m_mutex);
    m_world.transponder().writeMemory(bank, address, data, second);
}

double BenchSimulator::nowMs() const {
    // Example: 1.5e9 ns elapsed and 120000 ms skipped give 121500 ms.
    return double(m_clock.nsecsElapsed()) / 1e6 + double(m_skippedMs);
}

void BenchSimulator::advanceTime(qint64 ms) {
    QMutexLocker lock(&m_mutex);
    // Negative amounts are clamped to 0, so this never moves time back; skipped time adds up for
    // the simulator's whole life.
    m_skippedMs += qMax<qint64>(0, ms);
    catchUp();
}

int BenchSimulator::timeLeftCount() const {
    QMutexLocker lock(&m_mutex);
    // A const method, yet it moves the world's clock forward; m_world is mutable for this.
    catchUp();
    return m_world.transponder().timeLeftCount();
}

bool BenchSimulator::releaseOpen() const {
    QMutexLocker lock(&m_mutex);
    catchUp();
    return m_world.transponder().releaseOpen();
}

void BenchSimulator::announceDownload(int delayMs) {
    QByteArray announcement;
    {
        QMutexLocker lock(&m_mutex);
        catchUp();
        // The request is made under the lock even while stopped, so the transponder's state
        // changes whether or not anything is sent.
        announcement = m_world.transponder().requestDownload();
    }
    // Checked after the lock is released; when stopped, nothing goes out on the line.
    if (!isRunning())
        return;
    PtyLink* link = m_transponderLink;
    // Queued without blocking, so sendUnprompted runs in the simulator's thread and this call
    // returns at once; the link waits delayMs before sending.
    QMetaObject::invokeMethod(
        link, [link, announcement, delayMs] { link->sendUnprompted(announcement, delayMs); },
        Qt::QueuedConnection);
}

VirtualTransponder::Mode BenchSimulator::transponderMode() const {
    QMutexLocker lock(&m_mutex);
    catchUp();
    return m_world.transponder().mode();
}

VirtualTransponder::DownloadResult BenchSimulator::lastDownload() const {
    QMutexLocker lock(&m_mutex);
    return m_world.transponder().lastDownload();
}

QList<QByteArray> BenchSimulator::downloadedRecords() const {
    QMutexLocker lock(&m_mutex);
    return m_world.transponder().downloadedRecords();
}

int BenchSimulator::downloadBaud() const {
    QMutexLocker lock(&m_mutex);
    return m_world.transponder().downloadBaud();
}

} // namespace sim

namespace sim {

QList<qint64> BenchSimulator::triggerTimes() const {
    QMutexLocker lock(&m_mutex);
    return m_world.transponder().triggerTimes();
}

void BenchSimulator::clearTriggerTimes() {
    QMutexLocker lock(&m_mutex);
    m_world.transponder().clearTriggerTimes();
}

void BenchSimulator::injectToneboxFault(const ToneboxFault& fault) {
    QMutexLocker lock(&m_mutex);
    m_world.tonebox().injectFault(fault);
}

void BenchSimulator::clearToneboxFaults() {
    QMutexLocker lock(&m_mutex);
    m_world.tonebox().clearFaults();
}

void BenchSimulator::resetTonebox() {
    QMutexLocker lock(&m_mutex);
    // The world catches up first, so the reset happens at the current simulated time.
    catchUp();
    m_world.tonebox().reset();
}

void BenchSimulator::closeToneboxPort() {
    if (isRunning())
        QMetaObject::invokeMethod(m_toneboxLink, &PtyLink::closePort, Qt::BlockingQueuedConnection);
}

QList<VirtualTonebox::Command> BenchSimulator::toneboxCommands() const {
    QMutexLocker lock(&m_mutex);
    return m_world.tonebox().receivedCommands();
}

void BenchSimulator::clearToneboxCommands() {
    QMutexLocker lock(&m_mutex);
    m_world.tonebox().clearReceivedCommands();
}

QByteArray BenchSimulator::toneboxMemory(quint16 address, int length) const {
    QMutexLocker lock(&m_mutex);
    return m_world.tonebox().readMemory(address, length);
}

VirtualTonebox::Sequence BenchSimulator::lastToneboxSequence() const {
    QMutexLocker lock(&m_mutex);
    return m_world.tonebox().lastSequence();
}

VirtualTonebox::Monitor BenchSimulator::toneboxMonitor() const {
    QMutexLocker lock(&m_mutex);
    return m_world.tonebox().monitor();
}

void BenchSimulator::setCarryQuirk(bool on) {
    QMutexLocker lock(&m_mutex);
    m_world.tonebox().setCarryQuirk(on);
}

void BenchSimulator::setToneboxValidateTime(double ms) {
    QMutexLocker lock(&m_mutex);
    m_world.tonebox().setValidateTimeMs(ms);
}

void BenchSimulator::setTank(const Tank& tank) {
    QMutexLocker lock(&m_mutex);
    m_world.setTank(tank);
}

Tank BenchSimulator::tank() const {
    QMutexLocker lock(&m_mutex);
    return m_world.tank();
}

double BenchSimulator::time() const {
    QMutexLocker lock(&m_mutex);
    // Returns the wall-derived time now, not the time of the last update.
    catchUp();
    return m_world.time();
}

} // namespace sim

namespace sim {

void BenchSimulator::setTarget(const TargetTransponder::Setup& setup) {
    QMutexLocker lock(&m_mutex);
    m_world.target().setSetup(setup);
}

TargetTransponder::Setup BenchSimulator::target() const {
    QMutexLocker lock(&m_mutex);
    return m_world.target().setup();
}

void BenchSimulator::injectTargetFault(const TargetTransponder::Fault& fault) {
    QMutexLocker lock(&m_mutex);
    m_world.target().injectFault(fault);
}

QList<int> BenchSimulator::targetCommandsHeard() const {
    QMutexLocker lock(&m_mutex);
    return m_world.target().commandsHeard();
}

} // namespace sim
