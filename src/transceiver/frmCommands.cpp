/*
 * Builds the basic commands window on the shared frmCommandsCommon base. It holds five command
 * buttons, an Extended button, the interrogation channel, and the range and delay interrogations
 * with their repeat and range-wait boxes. Each start button is registered through AddStart with a
 * command or sequence index, so a press reaches the base's Start. Settings supply the starting
 * channel, waits and repeat flag, and edits go back to settings. The channel is saved when chosen,
 * the repeat flag when toggled, and the two boxes only when they validate. The Extended button
 * hides this window while the extended one runs, then reloads the address.
 */
#include "transceiver/frmCommands.h"

#include "config/clsSettings.h"
#include "core/NumberFormat.h"
#include "core/Services.h"
#include "transceiver/TcvrSupport.h"
#include "transceiver/frmCommands2.h"
#include "widgets/WidgetKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using WidgetKit::Button;
using WidgetKit::Combo;

namespace {
// A narrow, named line edit for the repeat-time and range-wait numbers.
QLineEdit* Box(QWidget* parent, const char* name) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMaximumWidth(60);
    return b;
}
} // namespace

frmCommands::frmCommands(ProgramObjects& objects, QWidget* parent)
    : frmCommandsCommon(objects, false, parent), m_objects(objects) {
    setObjectName(QStringLiteral("frmCommands"));
    setWindowTitle(QStringLiteral("Transponder Commands & Interrogations"));

    auto* commands = new QGroupBox(QStringLiteral("Commands"), this);
    commands->setObjectName(QStringLiteral("fraCommands"));
    auto* commandRow = new QVBoxLayout(commands);
    // Indices 2 to 6 are clsCommands values: Enable, Disable, SecondaryRelease, PrimaryRelease and
    // InstrumentOn. "Actuate" and "Release" are their older-firmware names.
    commandRow->addWidget(AddStart(commands, 2, "E&nable", "Send the Enable command"));
    commandRow->addWidget(AddStart(commands, 3, "&Disable", "Send the Disable command"));
    commandRow->addWidget(AddStart(commands, 4, "&Actuate", "Send the Actuate command"));
    commandRow->addWidget(AddStart(commands, 5, "Relea&se", "Send the Release command"));
    commandRow->addWidget(
        AddStart(commands, 6, "Instrument &On", "Send the Instrument On command"));
    m_extended =
        Button(commands, "cmdExtended", "Ex&tended...", "Access an extended set of commands");
    commandRow->addWidget(m_extended);
    // SetActive disables every control in m_controls while a command runs.
    m_controls << m_extended;

    auto* channelFrame = new QGroupBox(QStringLiteral("Interrogation Channel"), this);
    channelFrame->setObjectName(QStringLiteral("fraChannel"));
    m_channel = Combo(channelFrame, "cboChannel");
    // Items are 1 to 99 in order, so an item's index is its channel minus MinChannel. The settings
    // load below relies on that.
    for (int c = clsTransceiver::MinChannel; c <= clsTransceiver::MaxChannel; ++c)
        m_channel->addItem(QString::number(c));
    auto* channelRow = new QHBoxLayout(channelFrame);
    channelRow->addWidget(new QLabel(QStringLiteral("Channel"), channelFrame));
    channelRow->addWidget(m_channel);
    // The whole channel frame, not just the combo, is locked while active.
    m_controls << channelFrame;

    auto* result = new QGroupBox(QStringLiteral("Range/Instrument Delay"), this);
    result->setObjectName(QStringLiteral("fraResult"));
    m_repeatOn = new QCheckBox(QStringLiteral("Re&peat every"), result);
    m_repeatOn->setObjectName(QStringLiteral("chkRepeat"));
    m_repeatTime = Box(result, "txtRepeat");
    m_rangeWait = Box(result, "txtRangeWait");
    auto* grid = new QGridLayout(result);
    // Both interrogations use the same AddStart path, but pass sequence indices rather than
    // command values.
    grid->addWidget(AddStart(result, CommandsSequence::RangeInterrogation, "&Interrogate",
                             "Interrogate the Transponder for Range"),
                    0, 0);
    // The result labels come from the base, which reserves room for "9999999.9".
    grid->addWidget(m_rangeResult, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("mSec"), result), 0, 2);
    grid->addWidget(AddStart(result, CommandsSequence::DelayInterrogation, "Inte&rrogate",
                             "Interrogate the Transponder for Range"),
                    1, 0);
    grid->addWidget(m_delayResult, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("mSec"), result), 1, 2);
    grid->addWidget(m_repeatOn, 2, 0);
    grid->addWidget(m_repeatTime, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Seconds"), result), 2, 2);
    // The label carries the box's mnemonic (Alt+W), not a literal "&".
    auto* rangeWaitLabel = new QLabel(QStringLiteral("Range &Wait"), result);
    rangeWaitLabel->setBuddy(m_rangeWait);
    grid->addWidget(rangeWaitLabel, 3, 0);
    grid->addWidget(m_rangeWait, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("seconds"), result), 3, 2);
    m_controls << m_repeatOn << m_repeatTime << m_rangeWait;

    auto* status = new QGroupBox(QStringLiteral("Command Status"), this);
    status->setObjectName(QStringLiteral("fraStatus"));
    auto* statusRow = new QHBoxLayout(status);
    // Both lamps share the row, but only one is visible at a time.
    statusRow->addWidget(m_imgInactive);
    statusRow->addWidget(m_imgActive);
    statusRow->addWidget(m_reply[0]);
    statusRow->addWidget(m_reply[1], 1);

    auto* left = new QVBoxLayout;
    // The address frame is built by the base and only placed here.
    left->addWidget(m_addressFrame);
    left->addWidget(commands);
    auto* right = new QVBoxLayout;
    right->addWidget(channelFrame);
    right->addWidget(result);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_exit);
    auto* foot = new QHBoxLayout;
    foot->addWidget(m_status, 1);
    foot->addWidget(m_progress);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(status);
    layout->addWidget(m_results, 1);
    layout->addLayout(buttons);
    layout->addLayout(foot);

    if (clsSettings* s = services().settings) {
        // std::max keeps a stored channel below 1 on the first item.
        m_channel->setCurrentIndex(std::max(0, s->TcvrPKBChannel() - clsTransceiver::MinChannel));
        m_rangeWait->setText(QString::number(s->TargetTpdrRangeWait()));
        m_repeatTime->setText(QString::number(s->RepeatTcvrTime()));
        m_repeatOn->setChecked(s->RepeatTcvrTest());
    }
    // activated is emitted only on a user's choice, not by the setCurrentIndex above, so loading
    // writes nothing back. The item text is the channel number itself.
    connect(m_channel, &QComboBox::activated, this, [this] {
        if (clsSettings* s = services().settings)
            s->setTcvrPKBChannel(int16_t(m_channel->currentText().toInt()));
    });
    // toggled would fire for setChecked, but this connection is made after the load, so the stored
    // flag is not rewritten at start.
    connect(m_repeatOn, &QCheckBox::toggled, this, [](bool on) {
        if (clsSettings* s = services().settings)
            s->setRepeatTcvrTest(on);
    });
    // The extended window is modal and returns when closed. The address is reloaded because that
    // window saves any address it validates into settings.
    connect(m_extended, &QPushButton::clicked, this, [this] {
        hide();
        frmCommands2::Run(parentWidget(), m_objects);
        show();
        if (const clsSettings* s = services().settings)
            m_address->setText(
                clsCommands::ComposeFullAddressCode(s->AddressCode(), s->ICFChannel()));
    });
    // ValidateBox checks the repeat and range-wait boxes. Cancel and Exit are added as escapes.
    auto* filter = new KeepFocusFilter(this, [this](QLineEdit* box) { return ValidateBox(box); });
    filter->Watch(m_repeatTime);
    filter->Watch(m_rangeWait);
    filter->AddEscape(m_cancel);
    filter->AddEscape(m_exit);
    // Starts idle: controls enabled, Cancel hidden, Exit shown.
    SetActive(false);
}

// Without settings, any text passes and nothing is stored.
bool frmCommands::ValidateBox(QLineEdit* box) {
    clsSettings* s = services().settings;
    if (!s)
        return true;
    const QString text = box->text().trimmed();
    const bool number = IsNumericText(text);
    // Non-numeric text counts as 0, which fails both ranges below.
    const double value = number ? LeadingNumericValue(text) : 0;
    // Any box other than m_repeatTime is treated as the range wait.
    if (box == m_repeatTime) {
        if (!number || value < clsTransceiver::RepeatMin || value > clsTransceiver::RepeatMax)
            return false;
        // The int16_t cast drops a fraction: 2.7 passes the 2 to 10 check and stores 2.
        s->setRepeatTcvrTime(int16_t(value));
        return true;
    }
    if (!number || value < clsTransceiver::RangeWaitMin || value > clsTransceiver::RangeWaitMax)
        return false;
    s->setTargetTpdrRangeWait(int16_t(value));
    return true;
}

// Modal: returns after the window is closed, and the window is destroyed on return.
void frmCommands::Run(QWidget* parent, ProgramObjects& objects) {
    frmCommands window(objects, parent);
    window.exec();
}
