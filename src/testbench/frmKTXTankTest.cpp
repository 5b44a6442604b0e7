/*
 * Builds the tank test dialog. It shows fixed plan facts from clsKTXTankTest (TAT, reply and
 * interrogation channels), a box for the number of interrogations, one group box each for the
 * source-level and receive-sensitivity steps, a read-only log, the action buttons and a status
 * bar. The dialog owns a TankTestSequence and passes itself to it as the TankTestView. Button
 * presses are forwarded to the sequence, and each Go first hands the box's text to TakeNumOfInts.
 * The sequence drives the window back through SetActive, the highlight calls, MarkDone and
 * LogChanged. Load runs only after every widget exists.
 */
#include "testbench/frmKTXTankTest.h"

#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "widgets/WidgetKit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// The prefix used in the object names of a group's row widgets.
const char* GroupName(TankGroup group) {
    return group == TankGroup::SourceLevel ? "SL" : "RxSens";
}
// For example, 12000 becomes "12000 Hz".
QString Hz(int32_t hz) {
    return QStringLiteral("%1 Hz").arg(hz);
}
} // namespace

frmKTXTankTest::frmKTXTankTest(ProgramObjects& objects, QWidget* parent)
    : QDialog(parent),
      m_seq(std::make_unique<TankTestSequence>(static_cast<TankTestView&>(*this), objects)) {
    setObjectName(QStringLiteral("frmKTXTankTest"));
    setWindowTitle(QString::fromLatin1(TankText::Caption));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* fixed = new QGridLayout;
    fixed->addWidget(new QLabel(QStringLiteral("TAT (mSec)"), this), 0, 0);
    auto* tat = WidgetKit::Label(this, QStringLiteral("lblTAT"), "");
    tat->setText(FormatNumber(clsKTXTankTest::TAT(), QStringLiteral("####0.0")));
    fixed->addWidget(tat, 0, 1);
    fixed->addWidget(new QLabel(QStringLiteral("Reply channel (RxSens)"), this), 1, 0);
    auto* reply = WidgetKit::Label(this, QStringLiteral("lblReplyChan"), "");
    reply->setText(clsKTXTankTest::ReplyChanString() + QStringLiteral("  ") +
                   Hz(clsKTXTankTest::ReplyChanFreq()));
    fixed->addWidget(reply, 1, 1);
    fixed->addWidget(new QLabel(QStringLiteral("Interrogation channel (SL)"), this), 2, 0);
    auto* interrogation = WidgetKit::Label(this, QStringLiteral("lblIntChan"), "");
    interrogation->setText(clsKTXTankTest::IntChanString() + QStringLiteral("  ") +
                           Hz(clsKTXTankTest::IntChanFreq()));
    fixed->addWidget(interrogation, 2, 1);
    fixed->addWidget(new QLabel(QStringLiteral("Number of Interrogations"), this), 3, 0);
    m_txtNumOfInts = new QLineEdit(this);
    m_txtNumOfInts->setObjectName(QStringLiteral("txtNumOfInterrogations"));
    m_txtNumOfInts->setToolTip(clsKTXTankTest::NumOfIntsToolTip());
    fixed->addWidget(m_txtNumOfInts, 3, 1);
    layout->addLayout(fixed);

    auto* groups = new QHBoxLayout;
    groups->addWidget(BuildGroup(TankGroup::SourceLevel));
    groups->addWidget(BuildGroup(TankGroup::RxSensitivity));
    layout->addLayout(groups);

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("txtLog"));
    m_log->setReadOnly(true);
    // Beyond 2000 lines QPlainTextEdit drops the oldest. SaveLog writes from the sequence's log,
    // not from this widget.
    m_log->setMaximumBlockCount(2000);
    m_log->setMinimumHeight(90);
    layout->addWidget(m_log);

    // The button's text comes from the plan, not from a literal, and it has no tool tip.
    m_cmdReset = WidgetKit::Button(this, "cmdResetKTX", "", nullptr);
    m_cmdReset->setText(clsKTXTankTest::HPRChanBeforeQuitString());
    m_cmdSaveLog = WidgetKit::Button(this, "cmdSaveLog", "Save &Log...",
                                     "Save the record of what was written (CSV)");
    m_cmdCancel = WidgetKit::Button(this, "cmdCancel", "&Cancel", "Cancel operation");
    m_cmdExit = WidgetKit::Button(this, "cmdExit", "E&xit", "Back to main menu");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_cmdReset, m_cmdSaveLog, m_cmdCancel, m_cmdExit})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("staKTX"));
    status->setSizeGripEnabled(false);
    m_panel1 = WidgetKit::Label(status, QStringLiteral("staKTXPanel1"), "");
    m_panel1->setTextFormat(Qt::PlainText);
    m_panel2 = WidgetKit::Label(status, QStringLiteral("staKTXPanel2"), "");
    m_panel2->setTextFormat(Qt::PlainText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgKTX"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    status->addWidget(m_panel1, 2);
    status->addWidget(m_panel2, 1);
    status->addPermanentWidget(m_progress);
    layout->addWidget(status);

    connect(m_cmdReset, &QPushButton::clicked, this, [this] { m_seq->Reset(); });
    connect(m_cmdSaveLog, &QPushButton::clicked, this, [this] { SaveLog(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { m_seq->Cancel(); });
    connect(m_cmdExit, &QPushButton::clicked, this, [this] { reject(); });

    m_seq->Load();
    // The box is filled from the plan after Load, so it shows the count the sequence has loaded.
    m_txtNumOfInts->setText(QString::number(m_seq->Plan().NumOfInts()));
}

frmKTXTankTest::~frmKTXTankTest() = default;

// The result is read from the sequence before the window, a local, is destroyed at the end of the
// call.
bool frmKTXTankTest::Run(QWidget* parent, ProgramObjects& objects) {
    frmKTXTankTest window(objects, parent);
    window.exec();
    return window.sequence().FirmwareReadFailed();
}

// Any group other than SourceLevel maps to the receive-sensitivity rows.
QList<frmKTXTankTest::Row>& frmKTXTankTest::Rows(TankGroup group) {
    return group == TankGroup::SourceLevel ? m_slRows : m_rxRows;
}

// Step i goes in grid row i + 1, and Go All goes one row below the last step. Only the
// source-level group fills column 1, the written reply frequency. Rows are appended in step order,
// so Rows(group)[i] is step i, the index HighlightLevel and MarkDone use.
QWidget* frmKTXTankTest::BuildGroup(TankGroup group) {
    const bool sl = group == TankGroup::SourceLevel;
    auto* box =
        new QGroupBox(sl ? QStringLiteral("Source Level") : QStringLiteral("Rx Sensitivity"), this);
    box->setObjectName(sl ? QStringLiteral("fraSL") : QStringLiteral("fraRxSens"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(sl ? QStringLiteral("Reply") : QStringLiteral("Interrogation"), box),
                    0, 0);
    grid->addWidget(new QLabel(sl ? QStringLiteral("Written") : QString(), box), 0, 1);
    grid->addWidget(new QLabel(sl ? QStringLiteral("Power") : QStringLiteral("Gain"), box), 0, 2);
    const int16_t count =
        sl ? clsKTXTankTest::NumOfSL_Tests() : clsKTXTankTest::NumOfRxSens_Tests();
    const QString prefix = QString::fromLatin1(GroupName(group));
    for (int16_t i = 0; i < count; ++i) {
        Row row;
        const QString text =
            sl ? clsKTXTankTest::SL_TestString(i) : clsKTXTankTest::RxSens_TestString(i);
        const int32_t hz = sl ? clsKTXTankTest::SL_TestFreq(i) : clsKTXTankTest::RxSens_TestFreq(i);
        row.text = WidgetKit::Label(box, QStringLiteral("lbl%1_Test%2").arg(prefix).arg(i), "");
        // A step with empty text shows only its frequency; otherwise the text and frequency are
        // separated by two spaces.
        row.text->setText((text.isEmpty() ? QString() : text + QStringLiteral("  ")) + Hz(hz));
        grid->addWidget(row.text, i + 1, 0);
        if (sl) {
            // The reply the block really asks for; it can differ from the plan's label.
            auto* written = WidgetKit::Label(box, QStringLiteral("lblSL_Written%1").arg(i), "");
            written->setText(Hz(TankTestSequence::WrittenReplyFrequency(i)));
            grid->addWidget(written, i + 1, 1);
        }
        const QString level = sl ? clsKTXTankTest::PowerLevelString(clsKTXTankTest::PowerLevel(i))
                                 : clsKTXTankTest::GainLevelString(clsKTXTankTest::GainLevel(i));
        row.level = WidgetKit::Label(box,
                                     sl ? QStringLiteral("lblSL_Power%1").arg(i)
                                        : QStringLiteral("lblRxSens_Gain%1").arg(i),
                                     "");
        row.level->setText(level);
        grid->addWidget(row.level, i + 1, 2);
        row.go = WidgetKit::Button(box, "", "Go", nullptr);
        // The object name is set afterwards because it depends on the group and the step index.
        row.go->setObjectName(sl ? QStringLiteral("cmdSL_Go%1").arg(i)
                                 : QStringLiteral("cmdRxSens_Go%1").arg(i));
        grid->addWidget(row.go, i + 1, 3);
        // The group and the index are captured by value, so each Go button keeps its own step.
        connect(row.go, &QPushButton::clicked, this, [this, group, i] { Go(group, i); });
        Rows(group) << row;
    }
    QPushButton* all = WidgetKit::Button(box, "", "Go All", nullptr);
    all->setObjectName(sl ? QStringLiteral("cmdSL_GoAll") : QStringLiteral("cmdRxSens_GoAll"));
    grid->addWidget(all, count + 1, 3);
    connect(all, &QPushButton::clicked, this, [this, group] { GoAll(group); });
    (sl ? m_slGoAll : m_rxGoAll) = all;
    return box;
}

void frmKTXTankTest::Go(TankGroup group, int16_t row) {
    // If the sequence refuses the typed count, no step starts.
    if (!m_seq->TakeNumOfInts(m_txtNumOfInts->text()))
        return;
    m_seq->Go(group, row);
}

void frmKTXTankTest::GoAll(TankGroup group) {
    if (!m_seq->TakeNumOfInts(m_txtNumOfInts->text()))
        return;
    m_seq->GoAll(group);
}

// Nothing happens when no prompter is set or the save dialog returns an empty path. A failed save
// shows a warning with the sequence's error text.
void frmKTXTankTest::SaveLog() {
    Prompter* prompter = services().prompter;
    if (!prompter)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Save Tank Test Record");
    request.filter = QStringLiteral("Tank test record (*.csv)|*.csv");
    request.initialName = QStringLiteral("TankTest.csv");
    const QString path = prompter->saveFileName(request);
    if (path.isEmpty())
        return;
    QString error;
    if (!m_seq->SaveLog(path, &error))
        prompter->message(QStringLiteral("Save Tank Test Record"),
                          QStringLiteral("The record could not be saved: ") + error, MsgButtons::Ok,
                          MsgIcon::Warning);
}

// Exit, Escape and the close box: refused while a step runs; otherwise the offer to put
// back what the test overwrote, then the window closes.
void frmKTXTankTest::reject() {
    // Busy is checked first, so Exit's offer is never made while a step runs. If Exit returns
    // false, the window stays open.
    if (m_seq->Busy() || !m_seq->Exit())
        return;
    QDialog::reject();
}

void frmKTXTankTest::closeEvent(QCloseEvent* event) {
    // When idle, QDialog::closeEvent calls reject(), so the close box also gets Exit's offer. It
    // ignores the event if reject leaves the window visible.
    if (m_seq->Busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ---- TankTestView ------------------------------------------------------------------------

void frmKTXTankTest::ShowStatus(const QString& text) {
    m_panel1->setText(text);
}

void frmKTXTankTest::ShowProgress(float fraction) {
    m_progress->setValue(fraction >= 1.0f ? m_progress->maximum()
                                          : int(fraction * float(m_progress->maximum())));
}

// While a step is active, Cancel is the only button enabled, and it takes the focus. When the step
// ends, the bar is reset and the second panel shows the dormant text.
void frmKTXTankTest::SetActive(bool active) {
    for (QList<Row>* rows : {&m_slRows, &m_rxRows})
        for (const Row& row : *rows)
            row.go->setEnabled(!active);
    for (QWidget* w : std::initializer_list<QWidget*>{m_slGoAll, m_rxGoAll, m_cmdReset,
                                                      m_cmdSaveLog, m_cmdExit, m_txtNumOfInts})
        w->setEnabled(!active);
    m_cmdCancel->setEnabled(active);
    if (!active) {
        m_progress->setValue(m_progress->minimum());
        m_panel2->setText(QString::fromLatin1(TankText::Dormant));
    } else {
        m_cmdCancel->setFocus();
        m_panel2->clear();
    }
}

void frmKTXTankTest::ResetHighlights() {
    for (QList<Row>* rows : {&m_slRows, &m_rxRows}) {
        for (const Row& row : *rows) {
            row.level->setStyleSheet(QString());
            row.level->setProperty("highlight", false);
            row.go->setStyleSheet(QString());
            row.go->setProperty("done", false);
        }
    }
}

void frmKTXTankTest::HighlightLevel(TankGroup group, int16_t row) {
    // QList::value returns an empty Row for an index out of range, so a bad row leaves every label
    // unchanged.
    QLabel* level = Rows(group).value(row).level;
    if (!level)
        return;
    level->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    level->setProperty("highlight", true);
}

void frmKTXTankTest::MarkDone(TankGroup group, int16_t row) {
    // Rows out of range are ignored. Otherwise the row's Go button turns red, and focus moves to
    // the next row's Go button unless this is the last row.
    QList<Row>& rows = Rows(group);
    if (row < 0 || row >= rows.size())
        return;
    rows[row].go->setStyleSheet(QStringLiteral("background-color: rgb(255, 0, 0);"));
    rows[row].go->setProperty("done", true);
    if (row + 1 < rows.size())
        rows[row + 1].go->setFocus();
}

void frmKTXTankTest::FocusExit() {
    m_cmdExit->setFocus();
}

void frmKTXTankTest::LogChanged() {
    // Only the newest entry is appended, so this must be called once per entry added, and only
    // when the log is not empty, since last() on an empty list is undefined. Fields are separated
    // by two spaces, and the frames are joined by "; ".
    const TankLogEntry& e = m_seq->Log().last();
    m_log->appendPlainText(QStringLiteral("%1  %2  %3  %4")
                               .arg(e.time, e.step, e.result, e.frames.join(QStringLiteral("; "))));
}
