/*
 * Declares the modal range test window. The window owns its TransceiverSequence and shows what the
 * sequence reports through the TransceiverView overrides. Run is the entry point: it builds the
 * window on the stack and executes it modally. The private helpers build the controls, load and
 * store the settings, and validate the two timing boxes.
 */
#pragma once

#include "transceiver/TransceiverSequence.h"
#include "transceiver/TransceiverView.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QtRangePlot;
struct ProgramObjects;

// "Transponder-to-Transponder Test Mode": the range to a target transponder on a chosen
// channel, once or repeated, with a log of the ranges that can be saved and their plot.
class frmTransceiver : public QDialog, public TransceiverView {
    Q_OBJECT
public:
    explicit frmTransceiver(ProgramObjects& objects, QWidget* parent = nullptr);
    ~frmTransceiver() override;

    static void Run(QWidget* parent, ProgramObjects& objects);
    TransceiverSequence& sequence() { return m_seq; }

    // TransceiverView
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void SetActive(bool active) override;
    void ShowRange(const QString& text) override;
    void AddLine(const QString& line) override;
    void StartRepeat(int ms) override;
    void StopRepeat() override;
    void RangeLogged(const RangeLogEntry& entry) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape: as the close box.
    void reject() override;

private:
    void BuildControls();
    void LoadSettings();
    void ShowTestType();
    void StoreChannel();
    void ShowUnits();
    // The focus filter's test for the range wait and repeat time boxes; true means the value was
    // accepted and, when settings exist, stored.
    bool ValidateBox(QLineEdit* box);
    void SaveLog();

    // Constructed first, with this window as its view, because it is the first member after the
    // bases.
    TransceiverSequence m_seq;
    QRadioButton* m_quorvatTest = nullptr;
    QRadioButton* m_pkbTest = nullptr;
    QGroupBox* m_pkbFrame = nullptr;
    QGroupBox* m_quorvatFrame = nullptr;
    QComboBox* m_pkbChannel = nullptr;
    QComboBox* m_quorvatTx = nullptr;
    QComboBox* m_quorvatRx = nullptr;
    QComboBox* m_tat = nullptr;
    QLineEdit* m_rangeWait = nullptr;
    QCheckBox* m_repeat = nullptr;
    QLineEdit* m_repeatTime = nullptr;
    QCheckBox* m_subtractTAT = nullptr;
    QRadioButton* m_metres = nullptr;
    QRadioButton* m_milliseconds = nullptr;
    QLabel* m_range = nullptr;
    QLabel* m_units = nullptr;
    QListWidget* m_results = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_saveLog = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    // Single-shot repeat timer. Its timeout calls the sequence's Tick, and while it is pending a
    // close or Escape is allowed.
    QTimer* m_timer = nullptr;
    // Receives every logged range through RangeLogged.
    QtRangePlot* m_plot = nullptr;
    QList<QWidget*> m_controls; // disabled while a test runs
};
