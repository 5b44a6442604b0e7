/*
 * Test doubles for the two transceiver views. Each override stores what it was handed in public
 * fields, in call order, so a test can drive the presenters and then read back the statuses,
 * lines, ranges, replies and repeat periods they produced. Progress is not stored: it goes to an
 * optional callback, which lets a test act partway through an operation.
 */
#pragma once

#include "transceiver/CommandsView.h"
#include "transceiver/RangeLog.h"
#include "transceiver/TransceiverView.h"

#include <QStringList>
#include <functional>

// The transceiver window as a record: what it was told to show, in order. The lines keep
// only what follows the time of day.
struct RecordingTransceiverView : TransceiverView {
    QStringList statuses, lines, ranges;
    QList<int> repeats;
    QList<RangeLogEntry> logged;
    bool active = false;
    int stopRepeats = 0;
    // Called with each progress report (to cancel in the middle of a wait, say).
    std::function<void(float)> onProgress;

    void ShowStatus(const QString& text) override { statuses << text; }
    void ShowProgress(float fraction) override {
        // Without a callback the report is dropped, so progress leaves no record by default.
        if (onProgress)
            onProgress(fraction);
    }
    void SetActive(bool on) override { active = on; }
    void ShowRange(const QString& text) override { ranges << text; }
    void AddLine(const QString& line) override { lines << line.mid(8); }
    void StartRepeat(int ms) override { repeats << ms; }
    void StopRepeat() override { ++stopRepeats; }
    void RangeLogged(const RangeLogEntry& e) override { logged << e; }
};

// Records the commands window. Unlike the transceiver recorder, it keeps only the latest value of
// each reply, range and delay result rather than a list.
struct RecordingCommandsView : CommandsView {
    QStringList statuses, lines, addresses;
    QString reply[2], range, delay;
    QList<int> repeats;
    int successes = 0;
    bool active = false;
    std::function<void(float)> onProgress;

    void ShowStatus(const QString& text) override { statuses << text; }
    void ShowProgress(float fraction) override {
        if (onProgress)
            onProgress(fraction);
    }
    void SetActive(bool on) override { active = on; }
    // Masking with 1 keeps any index within the two slots. Even indexes write reply[0] and odd
    // ones reply[1], so an index of 2 overwrites the first.
    void ShowReply(int index, const QString& text) override { reply[index & 1] = text; }
    void ShowRangeResult(const QString& text) override { range = text; }
    void ShowDelayResult(const QString& text) override { delay = text; }
    void AddLine(const QString& line) override { lines << line.mid(8); }
    void ShowAddress(const QString& text) override { addresses << text; }
    void ShowSuccess() override { ++successes; }
    void StartRepeat(int ms) override { repeats << ms; }
    // Stop requests are ignored here, so a test of this window cannot count them as it can with
    // stopRepeats.
    void StopRepeat() override {}
};
