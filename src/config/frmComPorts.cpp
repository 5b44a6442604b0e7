/*
 * Builds the serial-port settings dialog and hands every user action to its ComPortsLogic member,
 * which holds the values; the dialog only mirrors them into its widgets. Run constructs the
 * window, Load fills the combos and time boxes from the logic, and after the modal run the
 * settings' transponder port is compared with the one the logic recorded. OK, Cancel and the close
 * box all end in CloseIfAllowed, which asks the logic whether closing is permitted. A focus filter
 * checks each time box as it is left, and OK passes all texts to Accept, which may name a box to
 * send the focus back to.
 */
#include "config/frmComPorts.h"

#include "config/clsSettings.h"
#include "core/Services.h"
#include "widgets/WidgetKit.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
using WidgetKit::Button;
using WidgetKit::Combo;
using WidgetKit::Label;
} // namespace

bool frmComPorts::Run(QWidget* parent) {
    frmComPorts window(parent);
    // Both exits return the same comparison, so the caller hears of a transponder port change even
    // when Load fails and the window is never shown.
    if (!window.Load())
        return services().settings->TpdrComPort() != window.logic().SavedTpdrPort();
    window.exec();
    return services().settings->TpdrComPort() != window.logic().SavedTpdrPort();
}

frmComPorts::frmComPorts(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmComPorts"));
    setWindowTitle(QStringLiteral("Serial Port Settings"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);

    auto* tpdr = new QGroupBox(QStringLiteral("Transponder"), this);
    tpdr->setObjectName(QStringLiteral("fraTransponder"));
    auto* grid = new QGridLayout(tpdr);
    m_cboTpdrPort = Combo(tpdr, "cboTpdrPort");
    m_cboTpdrBaud = Combo(tpdr, "cboTpdrBaud");
    m_txtTpdrTelemWait = new QLineEdit(tpdr);
    m_txtTpdrTelemWait->setObjectName(QStringLiteral("txtTpdrTelemWait"));
    m_txtDelayBetweenCmds = new QLineEdit(tpdr);
    m_txtDelayBetweenCmds->setObjectName(QStringLiteral("txtDelayBetweenCmds"));
    const char* const captions[] = {"Serial Communications Wait", "Delay between commands",
                                    "seconds", "seconds", "Serial Baud Rate"};
    // The list order matters to the grid below: entries 0 and 1 caption the two time boxes, 2 and
    // 3 are their units, 4 captions the baud rate. The port's own label is not in the list, so
    // cboTpdrPort_Click never disables it.
    for (int i = 0; i < 5; ++i)
        m_lblTpdr << Label(tpdr, QStringLiteral("lblTpdr%1").arg(i), captions[i]);
    grid->addWidget(Label(tpdr, QStringLiteral("lblTpdrPort"), "Serial Port"), 0, 0);
    grid->addWidget(m_cboTpdrPort, 0, 1);
    grid->addWidget(m_lblTpdr[4], 1, 0);
    grid->addWidget(m_cboTpdrBaud, 1, 1);
    grid->addWidget(m_lblTpdr[0], 2, 0);
    grid->addWidget(m_txtTpdrTelemWait, 2, 1);
    grid->addWidget(m_lblTpdr[2], 2, 2);
    grid->addWidget(m_lblTpdr[1], 3, 0);
    grid->addWidget(m_txtDelayBetweenCmds, 3, 1);
    grid->addWidget(m_lblTpdr[3], 3, 2);
    layout->addWidget(tpdr);

    auto* tonebox = new QGroupBox(QStringLiteral("Tonebox"), this);
    tonebox->setObjectName(QStringLiteral("fraTonebox"));
    auto* toneboxLayout = new QHBoxLayout(tonebox);
    m_cboToneboxPort = Combo(tonebox, "cboToneboxPort");
    toneboxLayout->addWidget(Label(tonebox, QStringLiteral("lblTonebox"), "Serial Port"));
    toneboxLayout->addWidget(m_cboToneboxPort, 1);
    layout->addWidget(tonebox);

    const WidgetKit::SettingsButtons buttons = WidgetKit::SettingsButtonRow(this, true);
    layout->addLayout(buttons.row);
    connect(buttons.defaults, &QPushButton::clicked, this, [this] { cmdDefaults(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { cmdCancel(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { cmdOK(); });
    // Only the transponder port combo is connected; a change of selection re-decides whether the
    // rest of the transponder group is usable.
    connect(m_cboTpdrPort, &QComboBox::currentIndexChanged, this, [this] { cboTpdrPort_Click(); });

    // The filter consults ValidateBox for each watched time box, and the Cancel button is handed
    // to AddEscape.
    auto* keepFocus =
        new KeepFocusFilter(this, [this](QLineEdit* box) { return ValidateBox(box); });
    keepFocus->Watch(m_txtTpdrTelemWait);
    keepFocus->Watch(m_txtDelayBetweenCmds);
    keepFocus->AddEscape(buttons.cancel);
}

bool frmComPorts::Load() {
    if (!m_logic.Open())
        return false;

    // Signals stay blocked while the list is cleared and refilled, so no half-filled list reaches
    // cboTpdrPort_Click; it is called once by hand after the selection is set.
    m_cboTpdrPort->blockSignals(true);
    m_cboTpdrPort->clear();
    m_cboToneboxPort->clear();
    // Both port combos receive the same entries, so the logic's selection indexes fit either; each
    // item's data is the port number that SelectedPort reads back.
    for (const ComPortsLogic::PortEntry& entry : m_logic.PortEntries()) {
        m_cboTpdrPort->addItem(entry.text, entry.port);
        m_cboToneboxPort->addItem(entry.text, entry.port);
    }
    m_cboTpdrPort->setCurrentIndex(m_logic.TpdrSelection());
    m_cboTpdrPort->blockSignals(false);
    cboTpdrPort_Click();
    m_cboToneboxPort->setCurrentIndex(m_logic.ToneboxSelection());

    m_cboTpdrBaud->clear();
    m_cboTpdrBaud->addItems(m_logic.BaudEntries());
    m_cboTpdrBaud->setCurrentIndex(m_logic.BaudSelection());

    ShowTimes();

    m_cboTpdrPort->setToolTip(ComPortsLogic::TpdrPortToolTip());
    m_cboToneboxPort->setToolTip(ComPortsLogic::ToneboxPortToolTip());
    m_txtTpdrTelemWait->setToolTip(ComPortsLogic::TelemWaitToolTip());
    m_txtDelayBetweenCmds->setToolTip(ComPortsLogic::DelayToolTip());
    return true;
}

void frmComPorts::ShowTimes() {
    m_txtTpdrTelemWait->setText(m_logic.TelemWaitText());
    m_txtDelayBetweenCmds->setText(m_logic.DelayText());
}

int32_t frmComPorts::SelectedPort(const QComboBox* combo) {
    // With no current item (an empty combo gives index -1) the port reads as 0 rather than
    // whatever the item data would give.
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

void frmComPorts::cboTpdrPort_Click() {
    const bool enabled = ComPortsLogic::TpdrControlsEnabled(SelectedPort(m_cboTpdrPort));
    for (QLabel* label : m_lblTpdr)
        label->setEnabled(enabled);
    m_cboTpdrBaud->setEnabled(enabled);
    m_txtTpdrTelemWait->setEnabled(enabled);
    m_txtDelayBetweenCmds->setEnabled(enabled);
}

bool frmComPorts::ValidateBox(QLineEdit* box) {
    // Any box other than the reply-wait box is treated as the delay box.
    const auto which = box == m_txtTpdrTelemWait ? ComPortsLogic::TimeBox::TelemWait
                                                 : ComPortsLogic::TimeBox::DelayBetweenCmds;
    if (!m_logic.ValidateTime(which, box->text()))
        return false;
    // After a valid entry both boxes are rewritten from the logic, so the shown text takes the
    // logic's own formatting.
    ShowTimes();
    return true;
}

bool frmComPorts::txtTpdrTelemWait_Validate() {
    return ValidateBox(m_txtTpdrTelemWait);
}

bool frmComPorts::txtDelayBetweenCmds_Validate() {
    return ValidateBox(m_txtDelayBetweenCmds);
}

void frmComPorts::cmdDefaults() {
    m_logic.UseDefaults();
    ShowTimes();
}

void frmComPorts::cmdOK() {
    const auto failed = m_logic.Accept(m_cboTpdrBaud->currentText(), m_txtTpdrTelemWait->text(),
                                       m_txtDelayBetweenCmds->text(), SelectedPort(m_cboTpdrPort),
                                       SelectedPort(m_cboToneboxPort));
    // When Accept names a failing box, the window stays open with that box focused and its text
    // selected for retyping.
    if (failed) {
        QLineEdit* box = *failed == ComPortsLogic::TimeBox::TelemWait ? m_txtTpdrTelemWait
                                                                      : m_txtDelayBetweenCmds;
        box->setFocus();
        box->selectAll();
        return;
    }
    CloseIfAllowed(ComPortsLogic::CloseKind::OK);
}

void frmComPorts::cmdCancel() {
    // The logic's Cancel runs before the closing check, so it takes effect even if MayClose then
    // keeps the window open.
    m_logic.Cancel();
    CloseIfAllowed(ComPortsLogic::CloseKind::Cancel);
}

void frmComPorts::reject() {
    // QDialog's own reject is replaced, so the close box and Escape face the same closing rule as
    // the buttons.
    CloseIfAllowed(ComPortsLogic::CloseKind::CloseBox);
}

void frmComPorts::CloseIfAllowed(ComPortsLogic::CloseKind kind) {
    if (!m_logic.MayClose(kind))
        return;
    // Only the OK kind ends the run as Accepted; Run itself does not look at the result.
    done(kind == ComPortsLogic::CloseKind::OK ? QDialog::Accepted : QDialog::Rejected);
}
