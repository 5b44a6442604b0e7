#pragma once

#include "sim/Fault.h"
#include "sim/TransponderProfile.h"
#include "sim/VirtualTransponder.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

namespace sim {

class PtyLink;

// A bench without hardware: a transponder and a Tonebox, each on a pseudo-terminal that the
// program opens as its serial port. The devices run in a thread of their own, so the
// program's blocking waits never starve them. start() and stop() belong to the owner's thread;
// the other members may be called from any thread but the simulator's own.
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

private:
    mutable QMutex m_mutex; // guards m_transponder
    VirtualTransponder m_transponder;
    QThread m_thread;
    PtyLink* m_transponderLink = nullptr;
    PtyLink* m_toneboxLink = nullptr;
    QString m_transponderPath;
    QString m_toneboxPath;
};

} // namespace sim
