#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "transceiver/TransceiverSequence.h"
#include "transceiver/TransceiverView.h"

#include <QString>
#include <QStringList>

struct ProgramObjects;

// "range --channel N [--count N] [--csv OUT]": the transceiver window's range test on a PKB/RMV
// channel, as many times as asked, each line of its result list reported; the ranges measured
// can be saved as CSV.
class ConsoleRange : private TransceiverView {
public:
    ConsoleRange(ProgramObjects& objects, ConsoleProgress& progress);

    void Run(int channel, int count, const QString& csvPath, Report& report);
    void Cancel() { m_seq.Cancel(); }

private:
    void ShowStatus(const QString& text) override { m_progress.SetLabel(text); }
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void SetActive(bool) override {}
    void ShowRange(const QString&) override {}
    void AddLine(const QString& line) override { m_lines << line; }
    // Each run is started by the console; the window's repeat timer has no part here.
    void StartRepeat(int) override {}
    void StopRepeat() override {}

    ConsoleProgress& m_progress;
    TransceiverSequence m_seq;
    QStringList m_lines;
};
