/*
 * Builds and runs the modal transponder-to-transponder range test window. Its controls are
 * described by the transceiver field table and filled from the stored settings, and each later
 * change is written back when a settings object exists. The window implements TransceiverView, so
 * the TransceiverSequence member drives the test and calls back here for status, progress, range
 * text, result lines, the repeat timer and each logged range. Start, Cancel and the repeat timer
 * only forward to the sequence, and SetActive switches the controls between the idle and running
 * states. Closing the window or pressing Escape while a run is in progress cancels the run instead
 * of closing.
 */
#include "transceiver/frmTransceiver.h"

#include "config/clsSettings.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "tasks/ProgramObjects.h"
#include "transceiver/QtRangePlot.h"
#include "transceiver/RangeLog.h"
#include "transceiver/TcvrSupport.h"
#include "transceiver/TransceiverFields.h"
#include "widgets/WidgetKit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using TcvrSupport::Msg;
using WidgetKit::Button;
using WidgetKit::Combo;
using WidgetKit::Label;

namespace {
// Callers test services().settings before using this, because it dereferences the pointer without
// a check.
clsSettings& Settings() {
    return *services().settings;
}

// Looks the key up in the transceiver field table and dereferences the result, so the key must be
// one that the table holds.
const FieldInfo<clsSettings>& Field(const char* key) {
    return *TransceiverFields().Find(QLatin1String(key));
}

// A list's entries: a choice's texts, or every whole number of the range.
QStringList Entries(const FieldInfo<clsSettings>& field) {
    // For example, a range field with minimum 1 and maximum 3 gives "1", "2" and "3". A range with
    // no maximum loops from its minimum (or 0) up to -1 and so gives an empty list.
    if (field.syntax.kind == FieldKind::Choice)
        return FieldText::Entries(field.syntax);
    QStringList entries;
    for (int n = int(field.syntax.minimum.value_or(0)); n <= int(field.syntax.maximum.value_or(-1));
         ++n)
        entries << QString::number(n);
    return entries;
}

// "1 - 99", as the tool tips give a range.
QString Range(const FieldInfo<clsSettings>& field) {
    // A bound that is not set prints as 0.
    return QString::number(field.syntax.minimum.value_or(0)) + QStringLiteral(" - ") +
           QString::number(field.syntax.maximum.value_or(0));
}

QRadioButton* Option(QWidget* parent, const char* name, const char* text) {
    auto* o = new QRadioButton(QString::fromLatin1(text), parent);
    o->setObjectName(QString::fromLatin1(name));
    return o;
}

QLineEdit* Box(QWidget* parent, const char* name, const QString& tip) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setMaximumWidth(60);
    return b;
}
} // namespace

// m_seq is built with this window as its view before any widget exists. The controls are then
// built, filled from the settings only when a settings object is present, and finally put in the
// idle state.
frmTransceiver::frmTransceiver(ProgramObjects& objects, QWidget* parent)
    : QDialog(parent), m_seq(*this, objects) {
    setObjectName(QStringLiteral("frmTransceiver"));
    setWindowTitle(QStringLiteral("Transponder-to-Transponder Test Mode"));
    BuildControls();
    if (services().settings)
        LoadSettings();
    // This runs last because SetActive(false) enables every control and then ShowTestType disables
    // the channel frame of the test type that is not chosen.
    SetActive(false);
    ShowStatus(QStringLiteral("Stopped"));
}

frmTransceiver::~frmTransceiver() = default;

// The window lives only for the modal exec, so the sequence and its range log go with it when Run
// returns.
void frmTransceiver::Run(QWidget* parent, ProgramObjects& objects) {
    frmTransceiver window(objects, parent);
    window.exec();
}

void frmTransceiver::BuildControls() {
    m_quorvatTest = Option(this, "optTestType0", "&Quorvat test");
    m_pkbTest = Option(this, "optTestType1", "PK&B/RMV/Other test");

    m_pkbFrame = new QGroupBox(QStringLiteral("PKB/RMV/Other Channel"), this);
    m_pkbFrame->setObjectName(QStringLiteral("fraPKBChannel"));
    // The field table supplies the combo's object name, its entries, its label and the range
    // quoted in the tip.
    const FieldInfo<clsSettings>& pkbChannel = Field("pkb-channel");
    m_pkbChannel = Combo(m_pkbFrame, pkbChannel.control);
    m_pkbChannel->addItems(Entries(pkbChannel));
    m_pkbChannel->setToolTip(
        QStringLiteral("PKB/RMV (non-Quorvat) Channel to test on Target Transponder (") +
        Range(pkbChannel) + QLatin1Char(')'));
    auto* pkb = new QHBoxLayout(m_pkbFrame);
    pkb->addWidget(new QLabel(QLatin1String(pkbChannel.label), m_pkbFrame));
    pkb->addWidget(m_pkbChannel);

    m_quorvatFrame = new QGroupBox(QStringLiteral("Quorvat Channel"), this);
    m_quorvatFrame->setObjectName(QStringLiteral("fraQuorvatChannel"));
    const FieldInfo<clsSettings>& quorvatTx = Field("quorvat-tx");
    const FieldInfo<clsSettings>& quorvatRx = Field("quorvat-rx");
    m_quorvatTx = Combo(m_quorvatFrame, quorvatTx.control);
    m_quorvatRx = Combo(m_quorvatFrame, quorvatRx.control);
    m_quorvatTx->addItems(Entries(quorvatTx));
    m_quorvatRx->addItems(Entries(quorvatRx));
    auto* quorvat = new QGridLayout(m_quorvatFrame);
    quorvat->addWidget(new QLabel(QLatin1String(quorvatTx.label), m_quorvatFrame), 0, 0);
    quorvat->addWidget(m_quorvatTx, 0, 1);
    quorvat->addWidget(new QLabel(QLatin1String(quorvatRx.label), m_quorvatFrame), 1, 0);
    quorvat->addWidget(m_quorvatRx, 1, 1);

    m_tat = Combo(this, Field("tat").control);
    m_tat->addItems(Entries(Field("tat")));
    m_rangeWait = Box(this, Field("range-wait").control,
                      QStringLiteral("Maximum time to wait for a Target Transponder reply"));
    m_repeat = new QCheckBox(QLatin1String(Field("repeat").label), this);
    m_repeat->setObjectName(QLatin1String(Field("repeat").control));
    m_repeatTime = Box(this, Field("repeat-time").control,
                       QStringLiteral("Continuous interrogation rate (") +
                           Range(Field("repeat-time")) + QStringLiteral(" Seconds)"));
    m_subtractTAT = new QCheckBox(QLatin1String(Field("subtract-tat").label), this);
    m_subtractTAT->setObjectName(QLatin1String(Field("subtract-tat").control));
    m_metres = Option(this, "optRange0", "Display 1-way Range in me&tres");
    m_milliseconds = Option(this, "optRange1", "Display 2-way Range in m&s");
    // The two option pairs are placed in separate container widgets, and adding them to those
    // widgets' layouts reparents them. Qt radio buttons are exclusive among siblings, so the
    // test-type choice and the units choice stay independent of each other.
    auto* rangeGroup = new QWidget(this);
    auto* rangeOptions = new QVBoxLayout(rangeGroup);
    rangeOptions->addWidget(m_metres);
    rangeOptions->addWidget(m_milliseconds);
    auto* testGroup = new QWidget(this);
    auto* testOptions = new QVBoxLayout(testGroup);
    testOptions->addWidget(m_quorvatTest);
    testOptions->addWidget(m_pkbTest);

    m_range = Label(this, QStringLiteral("lblRange"), "");
    // Keeps the range label at least 80 pixels wide even before ShowRange has put any text in it.
    m_range->setMinimumWidth(80);
    m_units = Label(this, QStringLiteral("lblTextRangeUnits"), "metres");
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("lstResult"));
    m_clear = Button(this, "cmdListClear", "Cl&ear Text", "Clear text from list above");
    m_saveLog = Button(this, "cmdSaveLog", "Sa&ve Log...", "Save the ranges measured as CSV");
    m_start = Button(this, "cmdStart", "St&art Test", "Start the range test");
    m_cancel = Button(this, "cmdProgressCancel", "&Cancel", "Cancel the test");
    m_exit = Button(this, "cmdExit", "E&xit", "Back to main menu");
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgTcvr"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_status = Label(this, QStringLiteral("staTcvr"), "");
    m_status->setTextFormat(Qt::PlainText);
    m_plot = new QtRangePlot(this);
    // The timer is single-shot, so each StartRepeat arms one timeout, and that timeout's Tick goes
    // to the sequence.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmrRepeat"));
    m_timer->setSingleShot(true);

    // The grid rows are: 0 for TAT, 1 for the range wait and its unit, 2 for the repeat box and
    // its interval, and 3 for subtract-TAT spread across all three columns.
    auto* settings = new QGridLayout;
    settings->addWidget(new QLabel(QStringLiteral("TAT"), this), 0, 0);
    settings->addWidget(m_tat, 0, 1);
    // The label carries the box's mnemonic (Alt+W), not a literal "&".
    auto* rangeWaitLabel = new QLabel(QStringLiteral("Range &Wait"), this);
    rangeWaitLabel->setBuddy(m_rangeWait);
    settings->addWidget(rangeWaitLabel, 1, 0);
    settings->addWidget(m_rangeWait, 1, 1);
    settings->addWidget(new QLabel(QStringLiteral("seconds"), this), 1, 2);
    settings->addWidget(m_repeat, 2, 0);
    settings->addWidget(m_repeatTime, 2, 1);
    settings->addWidget(new QLabel(QStringLiteral("Seconds"), this), 2, 2);
    settings->addWidget(m_subtractTAT, 3, 0, 1, 3);
    auto* top = new QHBoxLayout;
    top->addWidget(testGroup);
    top->addWidget(m_pkbFrame);
    top->addWidget(m_quorvatFrame);
    auto* middle = new QHBoxLayout;
    middle->addLayout(settings);
    middle->addWidget(rangeGroup);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(Label(this, QStringLiteral("lblTextRange"), "Range"));
    rangeRow->addWidget(m_range);
    rangeRow->addWidget(m_units);
    rangeRow->addStretch();
    auto* buttons = new QHBoxLayout;
    // Cancel and Exit share this row, and SetActive shows only one of them at a time.
    for (QPushButton* b : {m_start, m_cancel, m_clear, m_saveLog, m_exit})
        buttons->addWidget(b);
    auto* foot = new QHBoxLayout;
    foot->addWidget(m_status, 1);
    foot->addWidget(m_progress);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addLayout(rangeRow);
    layout->addWidget(m_results, 1);
    layout->addWidget(m_plot, 1);
    layout->addLayout(buttons);
    layout->addLayout(foot);

    // These are the controls SetActive disables while a test runs. m_cancel is handled apart
    // because it is enabled exactly when these are not, while m_clear and m_results stay usable
    // throughout.
    m_controls = {m_quorvatTest,  m_pkbTest, m_pkbFrame,   m_quorvatFrame, m_tat,
                  m_rangeWait,    m_repeat,  m_repeatTime, m_subtractTAT,  m_metres,
                  m_milliseconds, m_start,   m_exit,       m_saveLog};

    connect(m_start, &QPushButton::clicked, this, [this] { m_seq.Start(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_seq.Cancel(); });
    connect(m_timer, &QTimer::timeout, this, [this] { m_seq.Tick(); });
    connect(m_exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_clear, &QPushButton::clicked, m_results, &QListWidget::clear);
    connect(m_saveLog, &QPushButton::clicked, this, [this] { SaveLog(); });
    // Only m_pkbTest is connected. Its toggled signal fires when either test-type button changes,
    // since checking one button unchecks the other.
    connect(m_pkbTest, &QRadioButton::toggled, this, [this] {
        if (services().settings)
            Settings().setIsPKBTcvrTest(m_pkbTest->isChecked());
        ShowTestType();
    });
    connect(m_metres, &QRadioButton::toggled, this, [this] {
        if (services().settings)
            Settings().setDisplayMetres(m_metres->isChecked());
        ShowUnits();
    });
    // activated fires only on a user's choice, so the setCurrentIndex calls in LoadSettings and
    // StoreChannel do not write the channels back a second time.
    connect(m_pkbChannel, &QComboBox::activated, this, [this] { StoreChannel(); });
    connect(m_quorvatTx, &QComboBox::activated, this, [this] { StoreChannel(); });
    connect(m_quorvatRx, &QComboBox::activated, this, [this] { StoreChannel(); });
    // The combo index itself is stored as the TAT, and LoadSettings accepts indexes from 0 to
    // TATCount - 1.
    connect(m_tat, &QComboBox::activated, this, [this](int index) {
        if (services().settings)
            Settings().setTargetTAT(index);
    });
    connect(m_repeat, &QCheckBox::toggled, this, [this](bool on) {
        if (services().settings)
            Settings().setRepeatTcvrTest(on);
    });
    connect(m_subtractTAT, &QCheckBox::toggled, this, [this](bool on) {
        if (services().settings)
            Settings().setSubractTAT(on);
    });
    // ValidateBox is the filter's test for the two boxes, and Cancel and Exit are registered with
    // the filter as escapes.
    auto* filter = new KeepFocusFilter(this, [this](QLineEdit* box) { return ValidateBox(box); });
    filter->Watch(m_rangeWait);
    filter->Watch(m_repeatTime);
    filter->AddEscape(m_cancel);
    filter->AddEscape(m_exit);
}

// Shows the stored values in the controls and repairs any that are out of limits: the user is told
// through TcvrMsg, and the setting is rewritten with a default before the control shows it.
// Checking the radio buttons fires their toggled handlers, which store the same value back and
// update the frames and the units label.
void frmTransceiver::LoadSettings() {
    clsSettings& s = Settings();
    m_pkbTest->setChecked(s.IsPKBTcvrTest());
    m_quorvatTest->setChecked(!s.IsPKBTcvrTest());
    ShowTestType();
    int32_t tat = s.TargetTAT();
    // For example, a stored TAT of -1 or of TATCount shows the message, and then index 0 is both
    // stored and selected.
    if (tat < 0 || tat >= clsTransceiver::TATCount) {
        TcvrSupport::TcvrMsg(Msg::TATInvalid);
        tat = 0;
        s.setTargetTAT(0);
    }
    m_tat->setCurrentIndex(tat);
    const int16_t chan = s.TcvrPKBChannel();
    // Only the channel of the chosen test type is checked. The other one is shown as stored,
    // within the clamps further down.
    if (s.IsPKBTcvrTest() && !clsTransceiver::ChannelIsInLimits(chan, -1)) {
        TcvrSupport::TcvrMsg(Msg::ChannelInvalid, QString::number(chan));
        s.setTcvrPKBChannel(clsTransceiver::MinChannel);
    } else if (!s.IsPKBTcvrTest() && !clsTransceiver::ChannelIsInLimits(
                                         int16_t(std::clamp<int32_t>(s.QuorvatRxChan(), -1, 99)),
                                         int16_t(std::clamp<int32_t>(s.QuorvatTxChan(), -1, 99)))) {
        // The Quorvat values are clamped to -1..99 before the int16_t casts so that a large stored
        // number cannot wrap; for example, 70000 is checked as 99. An invalid pair resets both
        // channels to 0.
        TcvrSupport::TcvrMsg(Msg::ChannelInvalid);
        s.setQuorvatRxChan(0);
        s.setQuorvatTxChan(0);
    }
    // The index is the channel minus MinChannel, floored at 0, so a channel equal to MinChannel
    // selects the first entry.
    m_pkbChannel->setCurrentIndex(std::max(0, s.TcvrPKBChannel() - clsTransceiver::MinChannel));
    // The index is clamped to 0..16, so a stored -1 or a larger value still selects an existing
    // entry.
    m_quorvatRx->setCurrentIndex(std::clamp<int32_t>(s.QuorvatRxChan(), 0, 16));
    m_quorvatTx->setCurrentIndex(std::clamp<int32_t>(s.QuorvatTxChan(), 0, 16));
    // A range wait out of its limits is shown as it is and refused at Start.
    m_rangeWait->setText(QString::number(s.TargetTpdrRangeWait()));
    // Unlike the range wait, a repeat time outside RepeatMin..RepeatMax is replaced by
    // RepeatDefault before the box shows it.
    if (s.RepeatTcvrTime() < clsTransceiver::RepeatMin ||
        s.RepeatTcvrTime() > clsTransceiver::RepeatMax) {
        TcvrSupport::TcvrMsg(Msg::RepeatInvalid);
        s.setRepeatTcvrTime(clsTransceiver::RepeatDefault);
    }
    m_repeatTime->setText(QString::number(s.RepeatTcvrTime()));
    m_repeat->setChecked(s.RepeatTcvrTest());
    m_subtractTAT->setChecked(s.SubractTAT());
    m_metres->setChecked(s.DisplayMetres());
    m_milliseconds->setChecked(!s.DisplayMetres());
    ShowUnits();
}

void frmTransceiver::ShowTestType() {
    // A channel frame is enabled only while its test type is chosen and no test runs. An enabled
    // m_start stands for the idle state, so SetActive must have set m_controls before it calls
    // this.
    m_pkbFrame->setEnabled(m_pkbTest->isChecked() && m_start->isEnabled());
    m_quorvatFrame->setEnabled(!m_pkbTest->isChecked() && m_start->isEnabled());
}

void frmTransceiver::ShowUnits() {
    m_units->setText(m_metres->isChecked() ? QStringLiteral("metres") : QStringLiteral("mSec"));
}

// Stores all three channel combos together, whichever one the user changed. The PKB channel comes
// from the entry's text, while the Quorvat channels come from the combo index.
void frmTransceiver::StoreChannel() {
    if (!services().settings)
        return;
    clsSettings& s = Settings();
    const int16_t chan = int16_t(m_pkbChannel->currentText().toInt());
    s.setTcvrPKBChannel(chan);
    s.setQuorvatTxChan(m_quorvatTx->currentIndex());
    s.setQuorvatRxChan(m_quorvatRx->currentIndex());
    // When TATCombo gives 0 or 1 for the PKB channel, the TAT follows it. The TAT is both selected
    // and stored here because setCurrentIndex does not emit activated. Any other result leaves the
    // TAT as it is.
    const int16_t combo = clsTransceiver::TATCombo(chan);
    if (combo == 0 || combo == 1) {
        m_tat->setCurrentIndex(combo);
        s.setTargetTAT(combo);
    }
}

// Without settings, every entry is accepted. Otherwise the trimmed text must be numeric and lie
// inside the field's bounds, where a missing bound never rejects. The int() of the value is then
// stored through the field's setter, so "2.7" within bounds is stored as 2. A false result goes
// back to the focus filter.
bool frmTransceiver::ValidateBox(QLineEdit* box) {
    if (!services().settings)
        return true;
    const QString text = box->text().trimmed();
    const bool number = IsNumericText(text);
    const double value = number ? LeadingNumericValue(text) : 0;
    const bool rangeWait = box == m_rangeWait;
    // The box decides which field's bounds, setter and message apply, and any box other than the
    // range wait box is treated as the repeat time.
    const FieldInfo<clsSettings>& field = Field(rangeWait ? "range-wait" : "repeat-time");
    // The box keeps the whole seconds of what is typed, as it always has.
    if (!number || value < field.syntax.minimum.value_or(value) ||
        value > field.syntax.maximum.value_or(value)) {
        TcvrSupport::TcvrMsg(rangeWait ? Msg::RangeWaitInvalid : Msg::RepeatInvalid);
        return false;
    }
    field.set(Settings(), int(value));
    return true;
}

// Does nothing without a prompter or when the save dialog returns an empty path. A failed save
// shows the reason from RangeLog::Save in a warning.
void frmTransceiver::SaveLog() {
    if (!services().prompter)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Save Range Log");
    request.filter = QStringLiteral("Range Log (*.csv)|*.csv");
    request.initialName = QStringLiteral("ranges.csv");
    const QString path = services().prompter->saveFileName(request);
    if (path.isEmpty())
        return;
    QString error;
    // The sequence supplies both the logged entries and the subject that is written with them.
    if (!RangeLog::Save(m_seq.Log(), m_seq.LogSubject(), path, &error))
        services().prompter->message(QStringLiteral("Save Range Log"),
                                     QStringLiteral("The log could not be saved: ") + error,
                                     MsgButtons::Ok, MsgIcon::Warning);
}

void frmTransceiver::ShowStatus(const QString& text) {
    m_status->setText(text);
}

void frmTransceiver::ShowProgress(float fraction) {
    // Any fraction at or above 1 shows as full. Below that the percentage is truncated, so 0.996
    // shows as 99.
    m_progress->setValue(fraction >= 1.0f ? 100 : int(fraction * 100.0f));
}

// Running disables every control in m_controls, swaps Exit for Cancel and gives Cancel the focus.
// Idle re-enables the controls, and ShowTestType then disables the unused channel frame.
void frmTransceiver::SetActive(bool active) {
    for (QWidget* w : m_controls)
        w->setEnabled(!active);
    m_cancel->setEnabled(active);
    m_cancel->setVisible(active);
    m_exit->setVisible(!active);
    if (!active)
        ShowTestType();
    else
        m_cancel->setFocus();
}

void frmTransceiver::ShowRange(const QString& text) {
    m_range->setText(text);
}

void frmTransceiver::AddLine(const QString& line) {
    m_results->addItem(line);
    // Making the newest line the current row keeps the latest result in view.
    m_results->setCurrentRow(m_results->count() - 1);
}

void frmTransceiver::StartRepeat(int ms) {
    m_timer->start(ms);
}

void frmTransceiver::StopRepeat() {
    m_timer->stop();
}

void frmTransceiver::RangeLogged(const RangeLogEntry& entry) {
    // Each logged range goes to the plot as soon as the sequence reports it, while the log itself
    // stays with the sequence for SaveLog.
    m_plot->Add(entry);
}

void frmTransceiver::closeEvent(QCloseEvent* event) {
    // A running test is asked to stop first; between repeats the window simply closes.
    if (m_seq.Sequence().Busy() && !m_timer->isActive()) {
        // Ignoring the event keeps the window open, and a later close goes through once the
        // sequence is no longer busy.
        m_seq.Cancel();
        event->ignore();
        return;
    }
    // The pending repeat is stopped so that no Tick reaches the sequence after the window has
    // closed.
    m_timer->stop();
    QDialog::closeEvent(event);
}

void frmTransceiver::reject() {
    // Escape follows the same rule as the close box: it cancels a run in progress and returns
    // without closing.
    if (m_seq.Sequence().Busy() && !m_timer->isActive()) {
        m_seq.Cancel();
        return;
    }
    m_timer->stop();
    QDialog::reject();
}
