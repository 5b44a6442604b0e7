#pragma once

#include "sim/BenchWorld.h"
#include "sim/Fault.h"
#include "sim/ToneboxFault.h"
#include "sim/TransponderProfile.h"
#include "sim/VirtualTonebox.h"
#include "sim/VirtualTransponder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

namespace sim {

class PtyLink;

// A bench without hardware: a transponder and a Tonebox, each on a pseudo-terminal that the
// program opens as its serial port, in one world whose time runs with the wall clock (the
// water between them included). The devices run in a thread of their own, so the program's
// blocking waits never starve them. start() and stop() belong to the owner's thread; the
// other members may be called from any thread but the simulator's own.
class BenchSimulator : public QObject {
    Q_OBJECT
public:
    explicit BenchSimulator(QObject* parent = nullptr);
    ~BenchSimulator() override;

    // Creates both pseudo-terminals and starts the devices. False (with a reason) on failure.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;

    // The paths the program opens, empty while stopped.
    QString transponderDevice() const;
    QString toneboxDevice() const;

    void setProfile(const TransponderProfile& profile);
    TransponderProfile profile() const;

    void injectFault(const Fault& fault);
    void clearFaults();
    // Cuts the transponder's line at once (the program's reads fail until a restart).
    void closeTransponderPort();

    QList<QByteArray> receivedFrames() const;
    void clearReceivedFrames();

    QByteArray readMemory(quint8 bank, quint16 address, int length, bool second = false) const;
    void writeMemory(quint8 bank, quint16 address, const QByteArray& data, bool second = false);

    // The transponder's time runs with the wall clock; this moves it on at once (for the
    // timed release, which counts in 2-minute units).
    void advanceTime(qint64 ms);
    int timeLeftCount() const;
    bool releaseOpen() const;

    // Download mode. The unit can also ask for a download by itself: it announces "Downl"
    // `delayMs` from now and waits for records.
    void announceDownload(int delayMs = 0);
    VirtualTransponder::Mode transponderMode() const;
    VirtualTransponder::DownloadResult lastDownload() const;
    QList<QByteArray> downloadedRecords() const;
    // The line speed the records came in at.
    int downloadBaud() const;
    // Trigger pings the transponder received, by simulated time (milliseconds).
    QList<qint64> triggerTimes() const;
    void clearTriggerTimes();

    // ---- the Tonebox and the water ----------------------------------------------------
    void injectToneboxFault(const ToneboxFault& fault);
    void clearToneboxFaults();
    // Power-cycles the Tonebox (memory and monitor back to their start).
    void resetTonebox();
    // Cuts the Tonebox's line at once.
    void closeToneboxPort();
    QList<VirtualTonebox::Command> toneboxCommands() const;
    void clearToneboxCommands();
    QByteArray toneboxMemory(quint16 address, int length) const;
    VirtualTonebox::Sequence lastToneboxSequence() const;
    VirtualTonebox::Monitor toneboxMonitor() const;
    void setCarryQuirk(bool on);
    void setToneboxValidateTime(double ms);
    void setTank(const Tank& tank);
    Tank tank() const;
    // The simulated time now, in milliseconds.
    double time() const;

    // ---- the target transponder in the water ------------------------------------------
    void setTarget(const TargetTransponder::Setup& setup);
    TargetTransponder::Setup target() const;
    void injectTargetFault(const TargetTransponder::Fault& fault);
    QList<int> targetCommandsHeard() const;

private:
    double nowMs() const;                              // the world's time by the wall clock
    void catchUp() const { m_world.setTime(nowMs()); } // call with m_mutex held

    mutable QMutex m_mutex; // guards m_world and m_skippedMs
    // Mutable because time moves on for the devices even when they are only looked at.
    mutable BenchWorld m_world;
    QElapsedTimer m_clock;
    qint64 m_skippedMs = 0;
    QThread m_thread;
    PtyLink* m_transponderLink = nullptr;
    PtyLink* m_toneboxLink = nullptr;
    QString m_transponderPath;
    QString m_toneboxPath;
};

} // namespace sim
