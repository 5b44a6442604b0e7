#pragma once

#include "cli/CliReport.h"
#include "cli/ConsoleProgress.h"
#include "testbench/CalSelectorsSequence.h"
#include "testbench/CheckSelCalSequence.h"

#include <QString>
#include <cstdio>

// "calibrate": the calibration window's sequence on the terminal. The operator is asked to
// turn both selectors to each position and press Enter ("abort" stops); with positionsReady
// a fixture sets them and no one is asked. The calibration password comes from
// --password-file or the terminal.
class ConsoleCalibrate : private CalSelectorsView {
public:
    ConsoleCalibrate(ConsoleProgress& progress, QString passwordFile, bool positionsReady,
                     FILE* in = stdin);

    void Run(Report& report);
    void Cancel() { m_seq.Cancel(); }

private:
    void ShowStatus(const QString& text) override { m_progress.SetLabel(text); }
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void ShowState(CalState state, const QString& status) override;
    void ShowPosition(int16_t position, const QString& calibrateCaption) override;
    void ShowPartial(const QString& note) override { m_partial = note; }
    void AskCalPassword() override;

    // False when the operator stopped (typed "abort" or ended the input).
    bool WaitForOperator(int16_t position);

    ConsoleProgress& m_progress;
    QString m_passwordFile;
    bool m_positionsReady;
    FILE* m_in;
    QString m_status;
    QString m_partial;
    CalSelectorsSequence m_seq;
};

// "calcheck": reads both stored tables and judges them; a FAIL is a rejected reply.
class ConsoleCalCheck : private CheckSelCalView {
public:
    explicit ConsoleCalCheck(ConsoleProgress& progress);

    void Run(Report& report);
    void Cancel() { m_seq.Cancel(); }

private:
    void ShowStatus(const QString& text) override { m_progress.SetLabel(text); }
    void ShowProgress(float fraction) override { m_progress.Show(fraction); }
    void ShowCheckState(CheckState, const QString& status) override { m_status = status; }
    void ShowTables(const SelectorCalibration::SelectorTable&,
                    const SelectorCalibration::SelectorTable&, bool) override {}

    ConsoleProgress& m_progress;
    QString m_status;
    CheckSelCalSequence m_seq;
};
