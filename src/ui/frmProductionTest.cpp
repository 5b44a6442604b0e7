/*
 * Runs a JSON test plan on the unit and shows the run. One table row per step follows the runner's
 * StepChanged reports in text and colour. A second table lists the measurements of the step shown,
 * with a progress bar and time estimate below, and a large verdict at the end. StartPlan runs the
 * whole plan inside one call to m_runner.Run, and the runner's callbacks keep m_busy,
 * m_runningStep and m_shownStep current in the meantime. Closing or Escape during a run only
 * cancels it; a close asked for then is completed after Run returns, through m_closeWhenDone.
 * After a run, the certificate button writes a PDF from the unit records.
 */
#include "ui/frmProductionTest.h"

#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "core/ControlText.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "records/Certificate.h"
#include "records/RecordStore.h"
#include "records/Recording.h"
#include "records/UnitEvent.h"
#include "records/UnitRecords.h"
#include "ui/frmDepth.h"
#include "widgets/WidgetKit.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Serves as the window title and as the caption of every message Tell shows.
const char* const kTitle = "Production Test";

// Both enums index the cells SetRow writes in order, so their order must match the headings handed
// to Table.
enum StepColumn { StepNumber, StepName, StepKind, StepState, StepNote, StepColumns };
enum MeasureColumn { MName, MValue, MUnit, MLow, MHigh, MVerdict, MeasureColumns };

// The progress bar counts in thousandths of the plan.
constexpr int kProgressSteps = 1000;

// The steps' states as the list shows them: a verdict in capitals.
QString StateText(PlanStepState state) {
    const QString name = PlanStepStateName(state);
    return state == PlanStepState::Pass || state == PlanStepState::Fail ? name.toUpper() : name;
}

// A row's background for its state; an invalid colour leaves the table's own.
QColor StateColour(PlanStepState state) {
    // Waiting gives an invalid colour, so SetRow leaves the table's default background. The final
    // return covers any value outside the listed cases.
    switch (state) {
    case PlanStepState::Waiting:
        return {};
    case PlanStepState::Running:
        return QColor(0xFF, 0xF0, 0x9A);
    case PlanStepState::Pass:
        return QColor(0xB8, 0xE6, 0xB8);
    case PlanStepState::Fail:
        return QColor(0xF4, 0xB0, 0xB0);
    case PlanStepState::Skipped:
        return QColor(0xDC, 0xDC, 0xDC);
    }
    return {};
}

QString ValueText(const QJsonValue& value) {
    // Numbers are formatted with the pattern and trimmed of surrounding space. Values of any other
    // JSON type give empty text; AddMeasurementRow shows a null value as "-" before it gets here.
    if (value.isDouble())
        return FormatNumber(value.toDouble(), QStringLiteral("######0.0##")).trimmed();
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    return {};
}

// Decides whether the download password box is shown on load and checked at start.
bool HasFirmwareStep(const TestPlan& plan) {
    for (const PlanStep& step : plan.steps)
        if (step.kind == QLatin1String("firmware"))
            return true;
    return false;
}

QTableWidget* Table(QWidget* parent, const char* name, const QStringList& headings) {
    auto* table = new QTableWidget(0, int(headings.size()), parent);
    table->setObjectName(QLatin1String(name));
    table->setHorizontalHeaderLabels(headings);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    // Every column but the last sizes to its contents; the last takes the remaining width.
    for (int c = 0; c + 1 < headings.size(); ++c)
        table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Each cell gets a fresh item, so a tooltip or font set on the old item is lost. Cells beyond the
// list's length keep their items.
void SetRow(QTableWidget* table, int row, const QStringList& cells, const QColor& background) {
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells.at(c));
        if (background.isValid())
            item->setBackground(background);
        table->setItem(row, c, item);
    }
}

} // namespace

frmProductionTest::frmProductionTest(MainSequence& main, NavigationEntry& navigation,
                                     ProgramObjects& objects, QWidget* parent)
    : QDialog(parent), m_runner(*this, objects, main, navigation) {
    setObjectName(QStringLiteral("frmProductionTest"));
    setWindowTitle(QLatin1String(kTitle));
    auto* layout = new QVBoxLayout(this);

    auto* choice = new QGridLayout;
    m_cmdChoosePlan =
        WidgetKit::Button(this, "cmdChoosePlan", "Choose &Plan...", "Open a test plan file (JSON)");
    m_lblPlan = WidgetKit::Label(this, QStringLiteral("lblPlan"), "No plan chosen.");
    m_lblPlan->setTextInteractionFlags(Qt::TextSelectableByMouse);
    choice->addWidget(m_cmdChoosePlan, 0, 0);
    choice->addWidget(m_lblPlan, 0, 1, 1, 3);
    m_lblProblems = WidgetKit::Label(this, QStringLiteral("lblProblems"), "");
    m_lblProblems->setWordWrap(true);
    m_lblProblems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblProblems->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0);"));
    m_lblProblems->hide();
    choice->addWidget(m_lblProblems, 1, 0, 1, 4);
    auto* lblOperator = WidgetKit::Label(this, QStringLiteral("lblOperator"), "&Operator:");
    // The box starts with the operator name already stored, and StartPlan writes it back.
    m_txtOperator = new QLineEdit(OperatorName(), this);
    m_txtOperator->setObjectName(QStringLiteral("txtOperator"));
    lblOperator->setBuddy(m_txtOperator);
    choice->addWidget(lblOperator, 2, 0);
    choice->addWidget(m_txtOperator, 2, 1);
    m_lblPassword = WidgetKit::Label(this, QStringLiteral("lblPassword"), "Download pass&word:");
    m_txtPassword = new QLineEdit(this);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_lblPassword->setBuddy(m_txtPassword);
    choice->addWidget(m_lblPassword, 2, 2);
    choice->addWidget(m_txtPassword, 2, 3);
    // The password row stays hidden until a plan with a firmware step is loaded.
    m_lblPassword->hide();
    m_txtPassword->hide();
    choice->setColumnStretch(1, 1);
    choice->setColumnStretch(3, 1);
    layout->addLayout(choice);

    m_tblSteps = Table(this, "tblSteps",
                       {QStringLiteral("#"), QStringLiteral("Step"), QStringLiteral("Kind"),
                        QStringLiteral("State"), QStringLiteral("Note")});
    m_tblSteps->setMinimumSize(560, 160);
    layout->addWidget(m_tblSteps, 1);
    m_tblMeasurements =
        Table(this, "tblMeasurements",
              {QStringLiteral("Measurement"), QStringLiteral("Value"), QStringLiteral("Unit"),
               QStringLiteral("Low"), QStringLiteral("High"), QStringLiteral("Verdict")});
    m_tblMeasurements->setMinimumSize(560, 160);
    m_lblMeasurements = WidgetKit::Label(this, QStringLiteral("lblMeasurements"), "Measurements");
    layout->addWidget(m_lblMeasurements);
    layout->addWidget(m_tblMeasurements, 1);

    auto* progress = new QHBoxLayout;
    m_prgPlan = new QProgressBar(this);
    m_prgPlan->setObjectName(QStringLiteral("prgPlan"));
    m_prgPlan->setRange(0, kProgressSteps);
    m_prgPlan->setValue(0);
    m_prgPlan->setTextVisible(false);
    m_lblTimeLeft = WidgetKit::Label(this, QStringLiteral("lblTimeLeft"), "");
    m_lblTimeLeft->setMinimumWidth(140);
    progress->addWidget(m_prgPlan, 1);
    progress->addWidget(m_lblTimeLeft);
    layout->addLayout(progress);
    m_lblStatus = WidgetKit::StatusPanel(this, QStringLiteral("lblStatus"));
    layout->addWidget(m_lblStatus);

    m_lblVerdict = WidgetKit::Label(this, QStringLiteral("lblVerdict"), "");
    QFont big = m_lblVerdict->font();
    // The verdict uses three times the default point size, with a floor of 24: a 9-point default
    // gives 27, a 7-point default gives 24. The floor also applies when pointSize reports -1 for a
    // font set in pixels.
    big.setPointSize(std::max(24, big.pointSize() * 3));
    big.setBold(true);
    m_lblVerdict->setFont(big);
    m_lblVerdict->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_lblVerdict);
    m_lblReason = WidgetKit::Label(this, QStringLiteral("lblReason"), "");
    m_lblReason->setWordWrap(true);
    m_lblReason->setAlignment(Qt::AlignCenter);
    m_lblReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_lblReason);

    auto* buttons = new QHBoxLayout;
    m_cmdStart = WidgetKit::Button(this, "cmdStart", "&Start", "Run the plan on the unit");
    m_cmdCancel = WidgetKit::Button(this, "cmdCancel", "Ca&ncel",
                                    "Stop the plan: the running step ends, the rest are skipped");
    m_cmdCertificate = WidgetKit::Button(this, "cmdCertificate", "Ce&rtificate...",
                                         "Save the unit's certificate as a PDF");
    m_cmdClose = WidgetKit::Button(this, "cmdClose", "&Close", nullptr);
    buttons->addStretch(1);
    for (QPushButton* b : {m_cmdStart, m_cmdCancel, m_cmdCertificate, m_cmdClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Start waits for a plan that reads cleanly, Cancel for a run, and Certificate for a finished
    // run.
    m_cmdStart->setEnabled(false);
    m_cmdCancel->setEnabled(false);
    m_cmdCertificate->setEnabled(false);

    // While a step runs, the half-second tick refreshes the estimate between the runner's own
    // progress reports.
    m_tick.setInterval(500);
    connect(&m_tick, &QTimer::timeout, this, [this] { TickTimeLeft(); });
    connect(m_cmdChoosePlan, &QPushButton::clicked, this, [this] { ChoosePlan(); });
    connect(m_cmdStart, &QPushButton::clicked, this, [this] { StartPlan(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(m_cmdCertificate, &QPushButton::clicked, this, [this] { WriteUnitCertificate(); });
    connect(m_cmdClose, &QPushButton::clicked, this, [this] { close(); });
    // After a run, choosing a step shows what it measured.
    connect(m_tblSteps, &QTableWidget::itemSelectionChanged, this, [this] {
        // The m_busy check keeps a click during a run from replacing the running step's live
        // measurements.
        const int row = m_tblSteps->currentRow();
        if (!m_busy && m_outcome && row >= 0)
            ShowMeasurements(row);
    });
}

frmProductionTest::~frmProductionTest() = default;

void frmProductionTest::Run(QWidget* parent, MainSequence& main, NavigationEntry& navigation,
                            ProgramObjects& objects) {
    // The window lives on the stack; Run returns only after the dialog has closed.
    frmProductionTest window(main, navigation, objects, parent);
    window.setModal(true);
    window.exec();
}

void frmProductionTest::Tell(const QString& text, bool problem) {
    services().prompter->message(QLatin1String(kTitle), text, MsgButtons::Ok,
                                 problem ? MsgIcon::Warning : MsgIcon::Information);
}

// A new plan cannot replace the one being run.
void frmProductionTest::ChoosePlan() {
    if (m_busy)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Choose a Test Plan");
    request.filter = QStringLiteral("Test plans (*.json)|*.json");
    // The dialog opens in the folder of the last plan chosen, even a refused one. A cancelled
    // dialog returns an empty path and the current plan stays.
    request.initialDir = m_planPath.isEmpty() ? QString() : QFileInfo(m_planPath).absolutePath();
    request.mustExist = true;
    const QString path = services().prompter->openFileName(request);
    if (!path.isEmpty())
        LoadPlan(path);
}

bool frmProductionTest::LoadPlan(const QString& path) {
    if (m_busy)
        return false;
    // On refusal m_planPath still takes the path, and m_plan is emptied so ListSteps clears the
    // steps table.
    const PlanRead read = PlanFile::ReadFile(path);
    m_planPath = path;
    m_planOk = read.ok();
    m_plan = m_planOk ? read.plan : TestPlan();
    // The previous outcome is dropped, so selecting a step no longer shows old measurements, and
    // the certificate stays off until a new run ends.
    m_outcome.reset();
    m_lblVerdict->clear();
    m_lblReason->clear();
    m_lblStatus->clear();
    m_lblTimeLeft->clear();
    m_prgPlan->setValue(0);
    m_tblMeasurements->setRowCount(0);
    m_cmdCertificate->setEnabled(false);
    m_shownStep = -1;
    ShowMeasurementsHeading(-1);
    const QString file = QFileInfo(path).fileName();
    if (m_planOk) {
        m_lblPlan->setText(QStringLiteral("%1 (version %2), %3 steps: %4")
                               .arg(EscapeControls(m_plan.name))
                               .arg(m_plan.version)
                               .arg(m_plan.steps.size())
                               .arg(file));
        m_lblProblems->clear();
        m_lblProblems->hide();
    } else {
        m_lblPlan->setText(QStringLiteral("%1: refused, it cannot run").arg(file));
        // The reader's problems, one per line, are shown under the plan label so the operator sees
        // why the plan cannot run.
        m_lblProblems->setText(read.Lines(file).join(QLatin1Char('\n')));
        m_lblProblems->show();
    }
    const bool firmware = m_planOk && HasFirmwareStep(m_plan);
    m_lblPassword->setVisible(firmware);
    m_txtPassword->setVisible(firmware);
    // A password typed for an earlier plan is not carried over to a plan without a firmware step.
    if (!firmware)
        m_txtPassword->clear();
    ListSteps();
    m_cmdStart->setEnabled(m_planOk);
    return m_planOk;
}

void frmProductionTest::ListSteps() {
    // Every step is listed afresh as Waiting; the runner's reports repaint the rows during a run.
    m_tblSteps->setRowCount(int(m_plan.steps.size()));
    for (int i = 0; i < m_plan.steps.size(); ++i) {
        const PlanStep& step = m_plan.steps.at(i);
        SetRow(m_tblSteps, i,
               {QString::number(i + 1), step.name, step.kind, StateText(PlanStepState::Waiting),
                QString()},
               StateColour(PlanStepState::Waiting));
    }
}

void frmProductionTest::SetBusy(bool busy) {
    m_busy = busy;
    m_cmdChoosePlan->setEnabled(!busy);
    m_txtOperator->setEnabled(!busy);
    m_txtPassword->setEnabled(!busy);
    m_cmdStart->setEnabled(!busy && m_planOk);
    m_cmdCancel->setEnabled(busy);
    m_cmdClose->setEnabled(!busy);
    // The certificate needs a finished run in this window.
    m_cmdCertificate->setEnabled(!busy && m_outcome.has_value());
}

void frmProductionTest::StartPlan() {
    if (m_busy || !m_planOk)
        return;
    // The operator typed here is the one every event of the run names, and the certificate.
    SetOperatorName(m_txtOperator->text());
    // The box shows the name as SetOperatorName stored it, which need not be the text as typed.
    m_txtOperator->setText(OperatorName());
    bool downloadAllowed = false;
    // The password is checked only for a plan with a firmware step. A wrong, non-empty password
    // gets a status note, and the run still starts with downloads not allowed.
    if (HasFirmwareStep(m_plan)) {
        downloadAllowed =
            IsDownloadPassword(m_txtPassword->text(), services().settings->DownloadPasswordHash());
        if (!downloadAllowed && !m_txtPassword->text().isEmpty())
            m_lblStatus->setText(QStringLiteral("That is not the download password."));
    }
    m_runner.setDownloadAllowed(downloadAllowed);
    m_runner.setPlanFile(m_planPath);

    // Everything shown by the previous run is cleared before the new one starts, so stale rows or
    // verdicts do not mix in.
    m_outcome.reset();
    m_lblVerdict->clear();
    m_lblVerdict->setStyleSheet(QString());
    m_lblReason->clear();
    m_tblMeasurements->clearSpans();
    m_tblMeasurements->setRowCount(0);
    m_shownStep = -1;
    ShowMeasurementsHeading(-1);
    m_runningStep = -1;
    ListSteps();
    SetBusy(true);
    m_runClock.start();
    m_tick.start();
    // Run returns only when the plan has ended. Meanwhile StepChanged, MeasurementTaken and the
    // tick update the window.
    const PlanOutcome outcome = m_runner.Run(m_plan);
    m_tick.stop();
    m_runningStep = -1;
    m_outcome = outcome;
    SetBusy(false);
    ShowVerdict(outcome);
    // std::exchange reads and resets the flag in one step, so a close asked for during the run
    // completes here, once.
    if (std::exchange(m_closeWhenDone, false))
        close();
}

void frmProductionTest::Cancel() {
    if (!m_busy)
        return;
    // Cancel only asks: the runner ends the running step and skips the rest.
    m_lblStatus->setText(QStringLiteral("Cancelling: the running step ends, the rest are "
                                        "skipped..."));
    m_runner.Cancel();
}

// ---- what the runner reports ---------------------------------------------------------------

void frmProductionTest::StepChanged(int index, const PlanStepResult& step) {
    // A report for an index with no row is ignored.
    if (index < 0 || index >= m_tblSteps->rowCount())
        return;
    SetRow(m_tblSteps, index,
           {QString::number(index + 1), step.name, step.kind, StateText(step.state), step.note},
           StateColour(step.state));
    if (!step.note.isEmpty())
        m_tblSteps->item(index, StepNote)->setToolTip(step.note);
    // A step that starts running becomes the shown step, and its table is emptied to receive its
    // live measurements. A step that leaves Running clears m_runningStep, so the tick stops
    // refreshing the estimate.
    if (step.state == PlanStepState::Running) {
        m_runningStep = index;
        m_shownStep = index;
        ShowMeasurementsHeading(index);
        m_tblMeasurements->clearSpans();
        m_tblMeasurements->setRowCount(0);
        m_tblSteps->scrollToItem(m_tblSteps->item(index, StepName));
    } else if (index == m_runningStep) {
        m_runningStep = -1;
    }
}

void frmProductionTest::MeasurementTaken(int index, const PlanMeasurement& measurement) {
    // Measurements of a step not on show are dropped here; ShowMeasurements reads them later from
    // m_runner.Steps().
    if (index != m_shownStep)
        return;
    AddMeasurementRow(measurement);
    m_tblMeasurements->scrollToBottom();
}

void frmProductionTest::AddMeasurementRow(const PlanMeasurement& m) {
    const int row = m_tblMeasurements->rowCount();
    m_tblMeasurements->setRowCount(row + 1);
    // A null value shows as "-" rather than as empty text.
    const QString value = m.value.isNull() ? QStringLiteral("-") : ValueText(m.value);
    // A text is matched against a pattern: the pattern stands where the limits would.
    const QString low =
        m.expected.isEmpty() ? ValueText(m.low) : QStringLiteral("matches %1").arg(m.expected);
    const QString high = m.expected.isEmpty() ? ValueText(m.high) : QString();
    SetRow(m_tblMeasurements, row,
           {m.name, value, m.unit, low, high,
            m.pass ? QStringLiteral("PASS") : QStringLiteral("FAIL")},
           {});
    // Only the verdict cell is coloured; a failing row is also set in bold in every column.
    m_tblMeasurements->item(row, MVerdict)
        ->setBackground(StateColour(m.pass ? PlanStepState::Pass : PlanStepState::Fail));
    if (!m.pass)
        for (int c = 0; c < MeasureColumns; ++c) {
            QFont font = m_tblMeasurements->item(row, c)->font();
            font.setBold(true);
            m_tblMeasurements->item(row, c)->setFont(font);
        }
    // The pattern's text spans the Low and High columns, over the empty High cell.
    if (!m.expected.isEmpty())
        m_tblMeasurements->setSpan(row, MLow, 1, 2);
}

// Steps outside the runner's list are ignored, so the table keeps what it shows.
void frmProductionTest::ShowMeasurements(int step) {
    const QList<PlanStepResult>& steps = m_runner.Steps();
    if (step < 0 || step >= steps.size())
        return;
    m_shownStep = step;
    ShowMeasurementsHeading(step);
    // Spans left by earlier pattern rows are cleared before the rows are rebuilt.
    m_tblMeasurements->clearSpans();
    m_tblMeasurements->setRowCount(0);
    for (const PlanMeasurement& m : steps.at(step).measurements)
        AddMeasurementRow(m);
}

void frmProductionTest::ShowMeasurementsHeading(int step) {
    // An index outside the plan gives the plain heading; a valid index also names the step.
    m_lblMeasurements->setText(step < 0 || step >= m_plan.steps.size()
                                   ? QStringLiteral("Measurements")
                                   : QStringLiteral("Measurements of step %1 (%2)")
                                         .arg(step + 1)
                                         .arg(EscapeControls(m_plan.steps.at(step).name)));
}

// The reported figures are not used; the estimate comes from the runner each time.
void frmProductionTest::ShowPlanProgress(double, double) {
    ShowTimeLeft(m_runner.Estimate());
}

void frmProductionTest::TickTimeLeft() {
    if (m_runningStep >= 0)
        ShowTimeLeft(m_runner.Estimate());
}

void frmProductionTest::ShowTimeLeft(const PlanEstimate& estimate) {
    // The fraction is clamped to 0 through 1 and scaled to thousandths: 0.4567 becomes 456.7,
    // which rounds to 457.
    m_prgPlan->setValue(int(std::lround(std::clamp(estimate.fraction, 0.0, 1.0) * kProgressSteps)));
    // A step that runs longer than expected (a slow reply, an operator's answer) leaves only
    // the steps after it to count.
    m_lblTimeLeft->setText((estimate.overrun ? QStringLiteral("about %1 s left after this step")
                                             : QStringLiteral("about %1 s left"))
                               .arg(std::lround(estimate.secondsLeft)));
}

std::optional<bool> frmProductionTest::AskPrompt(const QString& stepName, const QString& text) {
    // Yes gives true and any other answer gives false, so the optional always holds a value.
    return services().prompter->message(stepName, text, MsgButtons::YesNo, MsgIcon::Question) ==
           MsgResult::Yes;
}

std::optional<QString> frmProductionTest::AskDepthPassword() {
    return frmDepthPassword::Ask(this);
}

void frmProductionTest::ShowStatus(const QString& text) {
    m_lblStatus->setText(WidgetKit::StatusText(text));
}

// ---- the end -------------------------------------------------------------------------------

void frmProductionTest::ShowVerdict(PlanOutcome outcome) {
    const QList<PlanStepResult>& steps = m_runner.Steps();
    // FirstFailure is negative when no step failed, and that choice runs through the reason and
    // the measurements shown.
    const int failed = m_runner.FirstFailure();
    auto at = [&steps](int i) {
        return QStringLiteral("step %1 (%2)").arg(i + 1).arg(EscapeControls(steps.at(i).name));
    };
    QString word;
    QString colour;
    QString reason;
    switch (outcome) {
    case PlanOutcome::Pass:
        word = QStringLiteral("PASS");
        colour = QStringLiteral("rgb(0, 128, 0)");
        reason = QStringLiteral("Every step passed.");
        break;
    case PlanOutcome::Fail:
        word = QStringLiteral("FAIL");
        colour = QStringLiteral("rgb(192, 0, 0)");
        // A failure with no failing step found leaves the reason empty.
        if (failed >= 0)
            reason =
                QStringLiteral("Failed at ") + at(failed) +
                (steps.at(failed).note.isEmpty() ? QString()
                                                 : QStringLiteral(": ") + steps.at(failed).note);
        break;
    case PlanOutcome::Cancelled: {
        word = QStringLiteral("CANCELLED");
        colour = QStringLiteral("rgb(96, 96, 96)");
        int stopped = -1;
        // The first step whose failure is Cancelled is the one the run stopped in. If none is
        // found, the cancel fell between steps.
        for (int i = 0; i < steps.size() && stopped < 0; ++i)
            if (steps.at(i).failure == PlanFailure::Cancelled)
                stopped = i;
        reason = stopped >= 0 ? QStringLiteral("Cancelled during %1; the steps after it were "
                                               "skipped.")
                                    .arg(at(stopped))
                              : QStringLiteral("Cancelled between steps; the rest were skipped.");
        break;
    }
    case PlanOutcome::Refused:
        word = QStringLiteral("REFUSED");
        colour = QStringLiteral("rgb(160, 0, 0)");
        // The runner's problems are listed one per line.
        reason = m_runner.Problems().join(QLatin1Char('\n'));
        break;
    }
    m_lblVerdict->setText(word);
    m_lblVerdict->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    m_lblReason->setText(reason);
    // Elapsed milliseconds round to whole seconds: 61 500 ms shows as "took 62 s".
    m_lblTimeLeft->setText(
        QStringLiteral("took %1 s").arg(std::lround(m_runClock.elapsed() / 1000.0)));
    // What failed first is what the operator wants to see; else the last step that measured.
    int shown = failed;
    // With no failure, the search runs backwards for the last step that measured anything. If no
    // step measured anything, the table stays empty.
    for (int i = int(steps.size()) - 1; i >= 0 && shown < 0; --i)
        if (!steps.at(i).measurements.isEmpty())
            shown = i;
    if (shown >= 0)
        ShowMeasurements(shown);
}

void frmProductionTest::WriteUnitCertificate() {
    if (m_busy)
        return;
    // Without installed records there is no store to read, so the operator is told and nothing is
    // asked.
    UnitRecords* records = recording::Installed();
    if (!records) {
        Tell(QStringLiteral("No unit records are kept in this session, so there is nothing to "
                            "make a certificate from."),
             true);
        return;
    }
    const QString serial = recording::Unit().serialNumber.trimmed();
    if (serial.isEmpty()) {
        Tell(QStringLiteral("The unit on the bench has no serial number on record: a "
                            "certificate needs the unit identified."),
             true);
        return;
    }
    // An empty path means the operator cancelled the save dialog.
    const QString path = services().prompter->saveFileName(CertificateSaveRequest(serial));
    if (path.isEmpty())
        return;
    // The run's own event is still on its way to the database.
    records->flush();
    // The store is opened at the records' own location, after the flush, so the run's event can be
    // found there.
    RecordStore store(records->location());
    QString error;
    // On failure the error text is shown as a warning and the status is left as it was.
    if (!WriteCertificateFrom(store, serial, path, &error)) {
        Tell(error, true);
        return;
    }
    m_lblStatus->setText(
        QStringLiteral("Certificate of %1 written to %2").arg(EscapeControls(serial), path));
}

void frmProductionTest::closeEvent(QCloseEvent* event) {
    // A running plan is cancelled first; the window closes once its step has ended.
    if (m_busy) {
        // StartPlan reads this flag after Run returns and closes the window then.
        m_closeWhenDone = true;
        Cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape while a plan runs stops it and keeps the window open on its verdict.
void frmProductionTest::reject() {
    // When idle, Escape closes the dialog as usual.
    if (m_busy) {
        Cancel();
        return;
    }
    QDialog::reject();
}
