#pragma once

#include "production/PlanRunner.h"
#include "production/TestPlan.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <optional>

class MainSequence;
class NavigationEntry;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
struct ProgramObjects;

// "Production Test...": a test plan run on the unit on the bench, from its identification to a
// verdict. The steps are listed with their state, the running step's measurements against their
// limits as they arrive, the progress over the whole plan with the time left; at the end a
// large verdict and the unit's certificate. Everything goes through PlanRunner: the window only
// shows what the runner reports and forwards the operator's choices.
class frmProductionTest : public QDialog, private PlanView, private SequenceView {
    Q_OBJECT
public:
    frmProductionTest(MainSequence& main, NavigationEntry& navigation, ProgramObjects& objects,
                      QWidget* parent = nullptr);
    ~frmProductionTest() override;

    // Opened from the main window, modal: the main window takes no command while a plan runs.
    static void Run(QWidget* parent, MainSequence& main, NavigationEntry& navigation,
                    ProgramObjects& objects);

    // Reads the plan at path: shows its name and version and lists its steps, or shows why it
    // was refused and keeps Start disabled. True when it may run.
    bool LoadPlan(const QString& path);
    // cmdStart: runs the loaded plan to its end, a stop or a cancel (returns then).
    void StartPlan();
    // cmdCertificate: the unit's certificate as a PDF, from the unit records.
    void WriteUnitCertificate();

    bool Busy() const { return m_busy; }
    // The outcome of the last run; nullopt before the first.
    std::optional<PlanOutcome> LastOutcome() const { return m_outcome; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // PlanView
    void StepChanged(int index, const PlanStepResult& step) override;
    void MeasurementTaken(int index, const PlanMeasurement& measurement) override;
    void ShowPlanProgress(double fraction, double secondsLeft) override;
    std::optional<bool> AskPrompt(const QString& stepName, const QString& text) override;
    SequenceView& StepView() override { return *this; }
    std::optional<QString> AskDepthPassword() override;
    // SequenceView of the running step's sequence
    void ShowStatus(const QString& text) override;
    void ShowProgress(float) override {}

    void ChoosePlan();
    void Cancel();
    void SetBusy(bool busy);
    void ListSteps();
    void ShowMeasurements(int step);
    void ShowMeasurementsHeading(int step);
    void AddMeasurementRow(const PlanMeasurement& measurement);
    void ShowVerdict(PlanOutcome outcome);
    // The time left between the runner's reports: the running step's expected time counts
    // down as it is spent.
    void TickTimeLeft();
    void ShowTimeLeft(const PlanEstimate& estimate);
    void Tell(const QString& text, bool problem);

    PlanRunner m_runner;
    TestPlan m_plan;
    QString m_planPath;
    bool m_planOk = false;
    bool m_busy = false;
    bool m_closeWhenDone = false;
    std::optional<PlanOutcome> m_outcome;
    int m_shownStep = -1;

    int m_runningStep = -1;
    QElapsedTimer m_runClock;
    QTimer m_tick;

    QLabel* m_lblPlan = nullptr;
    QLabel* m_lblProblems = nullptr;
    QLineEdit* m_txtOperator = nullptr;
    QLabel* m_lblPassword = nullptr;
    QLineEdit* m_txtPassword = nullptr;
    QTableWidget* m_tblSteps = nullptr;
    QLabel* m_lblMeasurements = nullptr;
    QTableWidget* m_tblMeasurements = nullptr;
    QProgressBar* m_prgPlan = nullptr;
    QLabel* m_lblTimeLeft = nullptr;
    QLabel* m_lblStatus = nullptr;
    QLabel* m_lblVerdict = nullptr;
    QLabel* m_lblReason = nullptr;
    QPushButton* m_cmdChoosePlan = nullptr;
    QPushButton* m_cmdStart = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdCertificate = nullptr;
    QPushButton* m_cmdClose = nullptr;
};
