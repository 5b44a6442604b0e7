/*
 * Builds the extended commands window on frmCommandsCommon with extended set to true. One column
 * holds the status and control commands: Get Status, start and stop recording, and eight preset
 * delays. The other column holds the release commands. Every button goes through AddStart with its
 * clsCommands value, so a press runs the shared Start. The range label stays hidden, and the delay
 * label sits in the status row as the status period.
 */
#include "transceiver/frmCommands2.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

frmCommands2::frmCommands2(ProgramObjects& objects, QWidget* parent)
    : frmCommandsCommon(objects, true, parent) {
    setObjectName(QStringLiteral("frmCommands2"));
    setWindowTitle(QStringLiteral("Transponder Commands & Interrogations - Extended"));

    auto* control = new QGroupBox(QStringLiteral("Status/Control Commands"), this);
    auto* controlColumn = new QVBoxLayout(control);
    controlColumn->addWidget(AddStart(control, 7, "&Get Status", "Send the Get Status command"));
    controlColumn->addWidget(
        AddStart(control, 8, "St&art Data Recording", "Send the Start Data Recording command"));
    controlColumn->addWidget(
        AddStart(control, 9, "Sto&p Data Recording", "Send the Stop Data Recording command"));
    // Entries are in delay order. Entry i starts command 10 + i, so Preset Time Delay 1 is 10 and
    // Preset Time Delay 8 is PresetDelay8, 17.
    static const char* const kDelays[] = {
        "Preset Time Delay 1", "Preset Time Delay 2", "Preset Time Delay 3", "Preset Time Delay 4",
        "Preset Time Delay 5", "Preset Time Delay 6", "Preset Time Delay 7", "Preset Time Delay 8"};
    for (int i = 0; i < 8; ++i)
        controlColumn->addWidget(AddStart(control, int16_t(10 + i), kDelays[i], nullptr));

    auto* release = new QGroupBox(QStringLiteral("Status/Release  Commands"), this);
    auto* releaseColumn = new QVBoxLayout(release);
    // Enable, Disable and Instrument On use the same indices as in the basic window.
    // PrimaryRelease (5) and SecondaryRelease (4) appear under their newer names.
    releaseColumn->addWidget(AddStart(release, 2, "E&nable", "Send the Enable command"));
    releaseColumn->addWidget(AddStart(release, 3, "&Disable", "Send the Disable command"));
    releaseColumn->addWidget(
        AddStart(release, 6, "Instrument &On", "Send the Instrument On command"));
    releaseColumn->addWidget(
        AddStart(release, 5, "Pri&mary Release", "Send the Primary Release command"));
    releaseColumn->addWidget(
        AddStart(release, 4, "&Secondary Release", "Send the Secondary Release command"));
    releaseColumn->addStretch();

    auto* status = new QGroupBox(QStringLiteral("Command Status"), this);
    status->setObjectName(QStringLiteral("fraStatus"));
    auto* statusRow = new QHBoxLayout(status);
    statusRow->addWidget(m_imgInactive);
    statusRow->addWidget(m_imgActive);
    statusRow->addWidget(m_reply[0]);
    statusRow->addWidget(m_reply[1], 1);
    statusRow->addWidget(new QLabel(QStringLiteral("Status Period"), status));
    statusRow->addWidget(m_delayResult);
    // The range label built by the base is placed in no layout, so it is hidden to keep it from
    // showing at the window's corner.
    m_rangeResult->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(m_addressFrame);
    top->addWidget(control);
    top->addWidget(release);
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
    // Starts idle, as the basic window does.
    SetActive(false);
}

// Modal: returns when the window closes, and the window is destroyed on return.
void frmCommands2::Run(QWidget* parent, ProgramObjects& objects) {
    frmCommands2 window(objects, parent);
    window.exec();
}
