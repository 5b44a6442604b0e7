/*
 * Builds the depth dialog from the depth field table and passes its buttons, combo choices and
 * line-edit entries to the sequence (m_seq), which calls back through the DepthView methods to
 * show fields, values, progress, status and the busy state. Each table row gets one control, kept
 * in m_controls by object name. ShowField records the last FieldShown of each key in m_shown, and
 * ApplyEnabling reads those records together with m_busy. The scale byte and HiPap gain rows share
 * one box, switched by the scale byte's caption button, and a single-shot timer starts the first
 * read once the dialog runs.
 */
#include "ui/frmDepth.h"

#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "tasks/ProgramObjects.h"
#include "widgets/WidgetKit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

using WidgetKit::Button;
using WidgetKit::Label;

namespace {
// Rows are told apart here by their parameter number, not by their key.
bool Is(const FieldInfo<clsDepth>& row, int16_t param) {
    return row.param == param;
}

} // namespace

frmDepthPassword::frmDepthPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDepthPassword"));
    setWindowTitle(QStringLiteral("Depth Password"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    QPushButton* ok = Button(this, "cmdPassword", "&OK", "Back to Main menu");
    QPushButton* cancel = Button(this, "cmdCancel", "&Cancel", "Back to Main menu");
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label(this, QStringLiteral("lblPassword"), "Enter Password:"));
    layout->addWidget(m_password);
    auto* row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs the box modally on the stack. Any result other than Accepted (Cancel, Escape, the close
// box) gives nullopt, while an accepted empty entry gives an empty string.
std::optional<QString> frmDepthPassword::Ask(QWidget* parent) {
    frmDepthPassword box(parent);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.m_password->text();
}

// m_seq gets this window as its view in the initialiser list, before any widget exists; the body
// calls ShowFields and ShowValues only after every control has been made.
frmDepth::frmDepth(ProgramObjects& objects, QWidget* parent)
    : QDialog(parent), m_objects(objects), m_seq(*this, objects) {
    setObjectName(QStringLiteral("frmDepth"));
    setWindowTitle(QString::fromLatin1(DepthText::Caption));

    auto* telemetry = new QGroupBox(QStringLiteral("Depth Telemetry"), this);
    auto* tLayout = new QHBoxLayout(telemetry);
    m_onOffButton = Button(telemetry, "cmdOnOff", "Depth On/Off", nullptr);
    // The on/off label goes into m_controls under its own object name, so the table loop below
    // skips a row that names it and ShowField can still find it.
    QWidget* onOff = WidgetKit::FieldControl(telemetry, "lblOnOff");
    m_controls.insert(onOff->objectName(), onOff);
    tLayout->addWidget(m_onOffButton);
    tLayout->addWidget(onOff);

    auto* grid = new QGridLayout;
    int row = 0;
    // One grid row per table row whose control name is not yet made: column 0 holds the caption
    // (or the toggle button for the scale byte), column 1 the control, and column 2 the unit when
    // there is one.
    for (const FieldInfo<clsDepth>& field : m_seq.Fields().rows) {
        const QString name = QString::fromLatin1(field.control);
        // The HiPap gain shares the scale byte's box.
        if (name.isEmpty() || m_controls.contains(name))
            continue;
        QWidget* control = WidgetKit::FieldControl(this, field.control);
        m_controls.insert(name, control);
        // Combo boxes are filled once, from the row's syntax; ShowField later selects an entry by
        // matching its text.
        if (auto* box = qobject_cast<QComboBox*>(control))
            box->addItems(FieldText::Entries(field.syntax));
        if (Is(field, clsDepth::Byte400Param)) {
            // The caption is a button that swaps the box between the byte and the HiPap gain.
            m_byte400Button = Button(this, "cmdByte400", "HPR400 Scale Byte",
                                     "Toggle between HPR400 Depth Byte and HiPap Gain");
            grid->addWidget(m_byte400Button, row, 0);
        } else {
            grid->addWidget(new QLabel(QString::fromLatin1(field.label), this), row, 0);
        }
        grid->addWidget(control, row, 1);
        // The scales are in milliseconds per metre; the zero offset is a factory step.
        QString unit = QLatin1String(field.unit);
        // The zero offset's unit column shows its allowed range instead, as "<ZeroOffsetMin> to
        // <ZeroOffsetMax>, not metres".
        if (Is(field, clsDepth::ZeroOffsetParam))
            unit = QStringLiteral("%1 to %2, not metres")
                       .arg(clsDepth::ZeroOffsetMin)
                       .arg(clsDepth::ZeroOffsetMax);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, this), row, 2);
        ++row;
    }

    auto* buttons = new QHBoxLayout;
    QPushButton* read =
        Button(this, "cmdDepthRead", "Get", "Read Depth parameters from Transponder");
    QPushButton* write =
        Button(this, "cmdDepthWrite", "Set", "Send Depth parameters to Transponder");
    QPushButton* reset =
        Button(this, "cmdDepthCancel", "Cancel", "Reset all unsent Depth parameters");
    QPushButton* apply = Button(this, "cmdDepthApply", "OK", "Confirm Depth parameter selection");
    QPushButton* exit = Button(this, "cmdExit", "E&xit", "Exit program");
    // Shown only while busy (see SetBusy); it asks the sequence to cancel the running exchange.
    m_progressCancel = Button(this, "cmdProgressCancel", "&Cancel", "Cancel operation");
    m_progressCancel->hide();
    for (QPushButton* b : {read, write, reset, apply, exit, m_progressCancel})
        buttons->addWidget(b);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgDepth"));
    m_progress->setRange(0, 100);
    m_status = Label(this, QStringLiteral("staDepthPanel1"), "");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(telemetry);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);

    // The filter passes a watched line edit here, and the result says whether the entry was taken.
    // The zero offset is checked by the sequence, and a refused value is reported here with the
    // trimmed text and the allowed whole-number range. The HPR400 scale box has its own sequence
    // call, and any other watched edit is passed to Byte400Entered.
    auto* filter = new KeepFocusFilter(this, [this](QLineEdit* box) {
        const QString name = box->objectName();
        if (name == QLatin1String("txtZeroOffset")) {
            if (m_seq.ZeroOffsetEntered(box->text()))
                return true;
            services().prompter->message(
                windowTitle(),
                QStringLiteral("Zero Depth Offset: \"%1\" is not allowed.\nEnter a whole "
                               "number from %2 to %3.")
                    .arg(box->text().trimmed())
                    .arg(clsDepth::ZeroOffsetMin)
                    .arg(clsDepth::ZeroOffsetMax),
                MsgButtons::Ok, MsgIcon::Warning);
            return false;
        }
        if (name == QLatin1String("txtScale400"))
            return m_seq.Scale400Entered(box->text());
        return m_seq.Byte400Entered(box->text());
    });
    // Every line edit made from the table is watched; combo boxes and labels are not.
    for (QWidget* control : std::as_const(m_controls))
        if (auto* box = qobject_cast<QLineEdit*>(control))
            filter->Watch(box);
    for (QPushButton* b : {reset, exit, m_progressCancel})
        filter->AddEscape(b);

    connect(m_onOffButton, &QPushButton::clicked, this, [this] { m_seq.ToggleOnOff(); });
    // The sensor combo is found by name. The chosen index is mapped through the DepthSensors code
    // list, and an index with no code is passed as -1.
    connect(qobject_cast<QComboBox*>(m_controls.value(QStringLiteral("cboSensor"))),
            &QComboBox::activated, this, [this](int index) {
                m_seq.SensorChosen(int16_t(DepthSensors().codes.value(index, -1)));
            });
    connect(m_byte400Button, &QPushButton::clicked, this, [this] { m_seq.ToggleHiPap(); });
    // Focus goes back to Get after both Get and Set; the button pointer is captured by value for
    // that.
    connect(read, &QPushButton::clicked, this, [this, read] {
        m_seq.Read();
        read->setFocus();
    });
    connect(write, &QPushButton::clicked, this, [this, read] {
        m_seq.Write();
        read->setFocus();
    });
    connect(reset, &QPushButton::clicked, this, [this] { m_seq.ResetEdits(); });
    // OK only re-applies the enabling of the controls; it sends nothing to the transponder.
    connect(apply, &QPushButton::clicked, this, [this] { ApplyEnabling(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_progressCancel, &QPushButton::clicked, this, [this] { m_seq.Cancel(); });

    // Timer events are delivered only while an event loop runs, so the first read starts after Run
    // has called exec and the window is up.
    m_readTimer = new QTimer(this);
    m_readTimer->setObjectName(QStringLiteral("tmrReadParams"));
    m_readTimer->setSingleShot(true);
    m_readTimer->setInterval(100);
    connect(m_readTimer, &QTimer::timeout, this, [this] { m_seq.Read(); });
    m_seq.ShowFields();
    ShowValues();
    m_readTimer->start();
}

frmDepth::~frmDepth() = default;

void frmDepth::Run(QWidget* parent, ProgramObjects& objects) {
    frmDepth window(objects, parent);
    window.exec();
}

// Tests set passwordAnswer to answer without a modal box; otherwise the box opens over this
// window.
std::optional<QString> frmDepth::AskDepthPassword() {
    if (passwordAnswer)
        return passwordAnswer();
    return frmDepthPassword::Ask(this);
}

// The colour is set both as a named dynamic property, which can be read back, and as the style
// sheet that actually colours the control.
void frmDepth::Paint(QWidget* control, DepthColour colour) {
    control->setProperty("fieldColour", QString::fromLatin1(WidgetKit::EditColourName(colour)));
    control->setStyleSheet(WidgetKit::EditColourStyle(colour));
}

QWidget* frmDepth::Control(const FieldInfo<clsDepth>& row) const {
    return m_controls.value(QString::fromLatin1(row.control));
}

// Unknown keys and rows without a control are dropped before anything is stored in m_shown.
void frmDepth::ShowField(const FieldShown& shown) {
    const FieldInfo<clsDepth>* row = m_seq.Fields().Find(shown.key);
    QWidget* control = row ? Control(*row) : nullptr;
    if (!control)
        return;
    m_shown.insert(shown.key, shown);
    const clsDepth& e = m_objects.depthEdit;
    // The scale byte and the HiPap gain share a box: it shows the one its button says, in
    // the scale byte's colour.
    const bool shares = Is(*row, clsDepth::Byte400Param) || Is(*row, clsDepth::HiPapParam);
    // For the row the shared box is not showing, no text is written. Only the scale byte's colour
    // is still painted, so the box always carries the scale byte's colour, even while it shows the
    // gain, whose own colour is never painted.
    if (shares && e.HiPapShow() != Is(*row, clsDepth::HiPapParam)) {
        if (Is(*row, clsDepth::Byte400Param))
            Paint(control, shown.colour);
        return;
    }
    // A value that may not be written is not shown at all.
    const QString text = shown.valid ? shown.text : QStringLiteral(" ");
    if (Is(*row, clsDepth::OnOffParam)) {
        // The on/off label takes its text from the sequence, not from shown.text.
        static_cast<QLabel*>(control)->setText(m_seq.OnOffText());
    } else if (auto* box = qobject_cast<QComboBox*>(control)) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(shown.valid ? box->findText(shown.text) : -1);
    } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
        // A box that has focus keeps the text being typed.
        if (!box->hasFocus())
            box->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    }
    if (!Is(*row, clsDepth::HiPapParam))
        Paint(control, shown.colour);
}

// The tips depend on whether status telemetry is on. While the HiPap gain is shown, the shared box
// takes the gain's tip instead of the scale byte's.
void frmDepth::ShowValues() {
    const clsDepth& e = m_objects.depthEdit;
    const bool status = m_seq.StatusTelemetry();
    m_onOffButton->setText(m_seq.OnOffCaption());
    m_onOffButton->setToolTip(m_objects.depthEdit.ToolTip(clsDepth::OnOffParam, status));
    m_byte400Button->setText(e.HiPapCaption());
    // The scale ranges follow the sensor, so the tips change with it.
    clsDepth& tips = m_objects.depthEdit;
    for (const FieldInfo<clsDepth>& row : m_seq.Fields().rows) {
        QWidget* control = Control(row);
        if (!control || Is(row, clsDepth::OnOffParam) || Is(row, clsDepth::HiPapParam))
            continue;
        const int16_t n =
            Is(row, clsDepth::Byte400Param) && e.HiPapShow() ? clsDepth::HiPapParam : row.param;
        control->setToolTip(tips.ToolTip(n, status));
    }
    ApplyEnabling();
}

// A control is enabled only when not busy and when its row's last FieldShown said enabled. The
// on/off and scale byte buttons use the records under the keys "telemetry" and "scale-byte", and
// Set also needs SetAllowed.
void frmDepth::ApplyEnabling() {
    auto on = [&](const char* key) {
        return !m_busy && m_shown.value(QString::fromLatin1(key)).enabled;
    };
    for (const FieldInfo<clsDepth>& row : m_seq.Fields().rows) {
        QWidget* control = Control(row);
        // Labels only show; the HiPap gain is edited in the scale byte's box.
        if (!control || qobject_cast<QLabel*>(control) || Is(row, clsDepth::HiPapParam))
            continue;
        control->setEnabled(on(row.key));
    }
    m_onOffButton->setEnabled(on("telemetry"));
    m_byte400Button->setEnabled(on("scale-byte"));
    for (const char* name : {"cmdDepthCancel", "cmdDepthApply", "cmdDepthRead", "cmdExit"})
        findChild<QPushButton*>(QString::fromLatin1(name))->setEnabled(!m_busy);
    findChild<QPushButton*>(QStringLiteral("cmdDepthWrite"))
        ->setEnabled(!m_busy && m_seq.SetAllowed());
}

void frmDepth::ShowStatus(const QString& text) {
    m_status->setText(WidgetKit::StatusText(text));
}

// The fraction is scaled to the bar's 0–100 range and truncated, e.g. 0.456 gives 45.
void frmDepth::ShowProgress(float fraction) {
    m_progress->setValue(int(fraction * 100.0f));
}

// Leaving the busy state resets the bar to 0 and re-enables the controls from their m_shown
// records.
void frmDepth::SetBusy(bool busy) {
    m_busy = busy;
    m_progressCancel->setVisible(busy);
    if (!busy)
        m_progress->setValue(0);
    ApplyEnabling();
}

// While busy, the close is refused and the sequence is asked to cancel, so the window stays open.
// Otherwise the pending first-read timer is stopped so that it cannot fire after the close.
void frmDepth::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        m_seq.Cancel();
        event->ignore();
        return;
    }
    m_readTimer->stop();
    QDialog::closeEvent(event);
}
