#pragma once

#include "link/CommandSequence.h"

#include <QString>
#include <cstdint>
#include <functional>

// What the channel test shows. The window implements it; the console, the bench and the
// tests record it.

// The test window's states, by their documented numbers.
enum class ChanTestState : int16_t {
    Stopped = 0,
    Running = 1,
    Paused = 2,
    RS232Activity = 3,
    Waiting = 4,
};

// The controls of a state, decided by the sequence.
struct ChanTestControls {
    bool startEnabled = false;
    bool stopEnabled = false;
    bool exitVisible = true, exitEnabled = true;
    bool cancelVisible = false, cancelEnabled = false;
    bool previousEnabled = false, nextEnabled = false;
    bool showChannelsEnabled = false;
    bool selectVisible = true, selectEnabled = true;
    bool ccfVisible = false, ccfEnabled = false;
    bool rateEnabled = true;
    bool closeAllowed = true;
    bool operator==(const ChanTestControls&) const = default;
};

// One result row of the fifteen: the texts of its five labels.
struct ChanTestRow {
    QString testNum, chanNum, validCheck, tat, result;
};

// How a row's five labels look: the newest row (yellow, black, bold), the row before it
// (white, blue, normal) or cleared to white before the first row is written again.
enum class ChanTestRowStyle { Newest, Previous, Cleared };

class ChanTestView : public SequenceView {
public:
    // ShowStatus is status panel 1; the state's text goes to panel 2.
    virtual void ShowState(ChanTestState state, const QString& text,
                           const ChanTestControls& controls) = 0;
    virtual void ShowRow(int row, const ChanTestRow& texts) = 0;
    virtual void StyleRow(int row, ChanTestRowStyle style) = 0;
    // The channels to test, modally (the test is paused meanwhile).
    virtual void ShowChannels() = 0;
    // A new run begins: the rows, results and summary of the last run are cleared.
    virtual void NewRun() {}
};

// The interrogation timer (tmrToneboxRate): one shot after the given interval. The window
// drives a QTimer; tests fire it by hand.
class ChanTestTimer {
public:
    virtual ~ChanTestTimer() = default;
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool Enabled() const = 0;
    std::function<void()> Tick;
};
