/*
 * Builds the main window, shows the unit's values, and passes each command to MainSequence, which
 * drives the unit and reports back through this window's view methods (ShowField, ShowNavigation,
 * ApplyEnabling, ShowStatus and the rest). Controls are found by object name: the sequence enables
 * and shows them by those names, and ConnectCommands wires them after both build steps have run.
 * While ShowNavigation fills the navigation controls, m_showingNavigation stops their edit
 * handlers from reporting back to the sequence. Closing during a command cancels it and polls
 * until it has ended, then shuts the ports and saves the operator mode once.
 */
#include "ui/frmMain.h"
#include "ui/frmBattLife.h"
#include "ui/frmDepth.h"
#include "ui/frmGenSettings.h"
#include "ui/frmProductionTest.h"
#include "ui/frmRelease.h"
#include "ui/frmUnitConfig.h"

#include "config/FileHandler.h"
#include "config/clsSettings.h"
#include "config/frmComPorts.h"
#include "core/AppError.h"
#include "core/Prompter.h"
#include "core/SerialPort.h"
#include "core/Services.h"
#include "core/SessionLog.h"
#include "download/DownloadProcedure.h"
#include "download/frmDownload.h"
#include "link/LinkProcs.h"
#include "params/DepthFields.h"
#include "params/GeneralFields.h"
#include "tasks/AppIdentity.h"
#include "tasks/ConnectionBar.h"
#include "tasks/MainSequence.h"
#include "tasks/NavigationFields.h"
#include "tasks/ProgramObjects.h"
#include "tasks/UnitReport.h"
#include "testbench/frmCalSelectors.h"
#include "testbench/frmChanTest.h"
#include "testbench/frmKTXTankTest.h"
#include "testbench/frmPingTest.h"
#include "testbench/frmToneboxParams.h"
#include "transceiver/frmCommands.h"
#include "transceiver/frmTransceiver.h"
#include "ui/frmAbout.h"
#include "ui/frmIOlist.h"
#include "ui/frmSessionLog.h"
#include "ui/frmUnitHistory.h"
#include "widgets/WidgetKit.h"

#include "records/Recording.h"
#include "records/UnitRecords.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The commands of this window that have their window or sequence in this build.
const QSet<QString> kAvailableCommands = {"cmdStatus",
                                          "cmdRead",
                                          "cmdSet",
                                          "cmdVoltage",
                                          "mnuDiagnosticsInitialise",
                                          "mnuDiagnosticsReset",
                                          "mnuDiagnosticsIO",
                                          "mnuAbout",
                                          "mnuComms",
                                          "cmdDownload",
                                          "cmdSettings",
                                          "cmdQuickset",
                                          "mnuPing",
                                          "mnuFreqTest",
                                          "mnuDepthTest",
                                          "mnuToneboxParams",
                                          "cmdDepth",
                                          "cmdRelease",
                                          "cmdBattLife",
                                          "mnuCalChanSelectors",
                                          "mnuDiagnosticsTankTest",
                                          "mnuTransceiver",
                                          "mnuCommands"};

// A colour that is not listed gives an empty style, which leaves the label's look as it was.
QString ColourStyle(FieldColour colour) {
    switch (colour) {
    case FieldColour::Awaiting:
        return "background-color: rgb(255, 0, 255);";
    case FieldColour::Good:
        return "background-color: rgb(255, 255, 255);";
    case FieldColour::Failed:
        return "background-color: rgb(255, 0, 0);";
    }
    return {};
}

// The tool tip of a value the last command could not refresh.
const char* const kStaleTip = "Not refreshed by the last command: this value may not hold for "
                              "the unit on the bench.";

// A value field's look: its colour with black text, or, when the last command could not
// refresh it, grey with italic text whatever its colour.
QString FieldStyle(FieldColour colour, bool stale) {
    // A stale value is grey and italic with a dashed border, whatever colour it had, so it stands
    // apart from red and magenta.
    if (stale)
        return QStringLiteral("background-color: rgb(224, 224, 224); color: rgb(0, 0, 0); "
                              "font-style: italic; border: 1px dashed rgb(64, 64, 64);");
    // The field's colour with black text, so a value stays readable on every background.
    return ColourStyle(colour) + QStringLiteral(" color: rgb(0, 0, 0);");
}

// The colour by name, kept on the label so that it can be read back.
const char* ColourName(FieldColour colour) {
    // The name is stored in the label's fieldColour property; ColourOfName turns it back into a
    // colour when MarkStale restyles the label.
    switch (colour) {
    case FieldColour::Awaiting:
        return "magenta";
    case FieldColour::Good:
        return "white";
    case FieldColour::Failed:
        return "red";
    }
    return "";
}

// Any other name, including the empty one of a label never coloured, reads as Good, so such a
// label is restyled white.
FieldColour ColourOfName(const QString& name) {
    if (name == QLatin1String("magenta"))
        return FieldColour::Awaiting;
    if (name == QLatin1String("red"))
        return FieldColour::Failed;
    return FieldColour::Good;
}

QLabel* ValueLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // The values come from the unit: shown as the text they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // A fixed size, wide enough for a serial number, so that nothing moves as values arrive.
    const QFontMetrics metrics = label->fontMetrics();
    // The width is 150 pixels or the width of the sample serial number plus 24, whichever is
    // larger; the height is the font's height plus 10.
    label->setFixedSize(std::max(150, metrics.horizontalAdvance("SN00000000012345") + 24),
                        metrics.height() + 10);
    label->setAlignment(Qt::AlignCenter);
    // A filled background lets the style sheet colours cover the whole panel.
    label->setAutoFillBackground(true);
    // The operator can select a value and copy it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QGroupBox* Frame(const QString& name, const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    return box;
}

QComboBox* Combo(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    // At least 120 pixels and ten characters wide, whatever entries are loaded later.
    combo->setMinimumWidth(120);
    // Its width does not follow the entries it is given.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(10);
    return combo;
}

// Style rules for one control alone, by its object name: its tool tip (which takes the
// control's style sheet) keeps its own readable colours.
QString Scoped(const QWidget* control, const QString& rules) {
    // Example: a label named lblVoltage gets "QLabel#lblVoltage { rules }", which matches that one
    // label and not its tool tip or children.
    return QStringLiteral("%1#%2 { %3 }")
        .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName(), rules);
}

// A value edited and not yet written: orange, as the task windows show it.
QString EditedStyle() {
    // Shared by the address box and the navigation lists, so every edited value looks the same.
    return QStringLiteral("background-color: rgb(255, 128, 0); color: rgb(0, 0, 0);");
}

} // namespace

// m_sequence is made from *m_objects, so m_objects has to exist before it.
frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent), m_objects(std::make_unique<ProgramObjects>()),
      m_sequence(std::make_unique<MainSequence>(*this, *m_objects)) {
    setObjectName("frmMain");
    // The sequence learns which commands exist before its first Refresh sets what is enabled.
    m_sequence->setAvailableCommands(kAvailableCommands);
    BuildMenus();
    BuildWindow();
    // ConnectCommands looks controls up by object name, so it has to follow BuildMenus and
    // BuildWindow.
    ConnectCommands();
    ShowCaption(m_sequence->Caption());
    // Values and labels stay readable while the window is busy.
    WidgetKit::MakeReadable(this);
    // An application-wide filter, so key presses and the address box's focus events reach
    // eventFilter whichever widget gets them.
    qApp->installEventFilter(this);
    m_sequence->Refresh();
    UpdateConnectionBar();
}

frmMain::~frmMain() {
    // The filter goes first so that no event arrives at a window being taken down.
    qApp->removeEventFilter(this);
    Unload();
    // The prompter is put back only while it is still the quiet one that BeginClosing put in
    // place.
    if (services().prompter == &m_quietPrompter)
        services().prompter = m_replacedPrompter;
}

// ---- layout ----------------------------------------------------------------------------

QAction* frmMain::AddAction(QMenu* menu, const QString& name, const QString& caption) {
    // The object name is how ConnectCommands and ApplyEnabling find the action later.
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

void frmMain::BuildMenus() {
    QMenu* setup = menuBar()->addMenu("S&etup");
    setup->setObjectName("mnuSetup");
    AddAction(setup, "mnuComms", "&Serial Port Settings...");
    AddAction(setup, "mnuSetupUsermode", "&User Mode...");
    AddAction(setup, "mnuSessionLog", "Session &Log...");
    setup->addSeparator();
    AddAction(setup, "mnuSaveConfig", "Save Unit &Configuration...");
    AddAction(setup, "mnuCompareConfig", "Co&mpare with Configuration...");
    AddAction(setup, "mnuApplyConfig", "&Apply Configuration...");

    QMenu* diagnostics = menuBar()->addMenu("&Diagnostics");
    diagnostics->setObjectName("mnuDiagnostics");
    AddAction(diagnostics, "mnuPing", "Responder &Trigger (Ping) Test...");
    AddAction(diagnostics, "mnuFreqTest", "Channel &Range Test...");
    AddAction(diagnostics, "mnuDepthTest", "Channel &Depth Test...");
    AddAction(diagnostics, "mnuToneboxParams", "T&onebox Parameters...");
    AddAction(diagnostics, "mnuTransceiver", "Tr&ansponder-to-Transponder Test...");
    AddAction(diagnostics, "mnuCommands", "&Commands...");
    AddAction(diagnostics, "mnuDiagnosticsTankTest", "&KTX Tank Test...");
    AddAction(diagnostics, "mnuDiagnosticsReset", "R&eset Transponder...");
    AddAction(diagnostics, "mnuDiagnosticsInitialise", "&Initialise Transponder");
    AddAction(diagnostics, "mnuUnitHistory", "Unit &History...");
    AddAction(diagnostics, "mnuProductionTest", "&Production Test...");
    QAction* io = AddAction(diagnostics, "mnuDiagnosticsIO", "Display Beacon &Serial IO...");
    // Checkable: mnuDiagnosticsIO_Click and the list's unloaded signal keep the mark in step with
    // IOListActive.
    io->setCheckable(true);

    QMenu* calibration = menuBar()->addMenu("&Calibration");
    calibration->setObjectName("mnuCalibration");
    AddAction(calibration, "mnuCalChanSelectors", "&Channel Selectors...");

    QAction* about = menuBar()->addAction("&About");
    about->setObjectName("mnuAbout");
}

QWidget* frmMain::BuildStatusFrame() {
    QGroupBox* fraStatus = Frame("fraStatus", "General Status", this);
    auto* grid = new QGridLayout(fraStatus);
    // The first of each pair names the value label; its caption label gets the same name with
    // "Caption" added.
    const QList<QPair<QString, QString>> rows = {{"lblFirmware", "Firmware"},
                                                 {"lblTxFirmware", "Tx Firmware"},
                                                 {"lblTypeNumber", "Type Number"},
                                                 {"lblSerialNumber", "Serial Number"},
                                                 {"lblDepthOnOff", "Depth Status"}};
    int row = 0;
    for (const auto& [name, caption] : rows) {
        auto* text = new QLabel(caption, fraStatus);
        text->setObjectName(name + "Caption");
        grid->addWidget(text, row, 0);
        grid->addWidget(ValueLabel(name, fraStatus), row, 1);
        ++row;
    }
    QPushButton* cmdDepth = AddButton("cmdDepth", "&More...", "Access Depth settings");
    // More... goes beside the last row, Depth Status, at row - 1, because row has already moved
    // past it.
    grid->addWidget(cmdDepth, row - 1, 2);
    QPushButton* cmdStatus = AddButton("cmdStatus", "Get &Status");
    // Get Status goes on the row below the values.
    grid->addWidget(cmdStatus, row, 1);
    QPushButton* cmdCopyReport =
        AddButton("cmdCopyReport", "Copy &unit report",
                  "Copy the unit's identity and values to the clipboard, as text and JSON");
    connect(cmdCopyReport, &QPushButton::clicked, this, [this] { cmdCopyReport_Click(); });
    grid->addWidget(cmdCopyReport, row, 2);
    return fraStatus;
}

QWidget* frmMain::BuildVoltageFrame() {
    QGroupBox* fraVoltage = Frame("fraVoltage", "Battery Voltage", this);
    auto* layout = new QHBoxLayout(fraVoltage);
    layout->addWidget(ValueLabel("lblVoltage", fraVoltage), 1);
    layout->addWidget(AddButton("cmdVoltage", "Get &Voltage"));
    layout->addWidget(
        AddButton("cmdBattLife", "Battery Li&fe...", "Estimate the battery life left"));
    return fraVoltage;
}

QWidget* frmMain::BuildNavigationFrames() {
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* schemes = new QHBoxLayout;
    QGroupBox* fraChanScheme = Frame("fraChanScheme", "Nav Scheme", area);
    auto* chanLayout = new QHBoxLayout(fraChanScheme);
    const QList<QPair<QString, QString>> chanOptions = {{"optChanScheme1", "Vendra&kos"},
                                                        {"optChanScheme2", "HPR"}};
    for (const auto& [name, caption] : chanOptions) {
        auto* option = new QRadioButton(caption, fraChanScheme);
        option->setObjectName(name);
        chanLayout->addWidget(option);
    }
    QGroupBox* fraReplyType = Frame("fraReplyType", "Reply Type", area);
    auto* replyLayout = new QHBoxLayout(fraReplyType);
    const QList<QPair<QString, QString>> replyOptions = {
        {"optReplyType1", " T&one"}, {"optReplyType2", QString(" S&panwave") + QChar(0x2122)}};
    for (const auto& [name, caption] : replyOptions) {
        auto* option = new QRadioButton(caption, fraReplyType);
        option->setObjectName(name);
        replyLayout->addWidget(option);
    }
    schemes->addWidget(fraChanScheme);
    schemes->addWidget(fraReplyType);
    layout->addLayout(schemes);

    // One frame per navigation scheme; only the current one is shown.
    auto addCaptioned = [](QGridLayout* grid, int row, const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, w->parentWidget()), row, 0);
        grid->addWidget(w, row, 1);
    };
    // The frame for scheme 0 has no title and no controls.
    QGroupBox* frame0 = Frame("fraNavScheme0", QString(), area);
    m_navGrid[0] = new QGridLayout(frame0);

    QGroupBox* frame1 = Frame("fraNavScheme1", "Channel Select", area);
    auto* grid1 = new QGridLayout(frame1);
    m_navGrid[1] = grid1;
    addCaptioned(grid1, 0, "Programmed", Combo("cboProgrammedChan", frame1));
    addCaptioned(grid1, 1, "Dual Personality", Combo("cboDualModeChan", frame1));
    auto* lblEndcap = ValueLabel("lblEndcap", frame1);
    addCaptioned(grid1, 2, "Endcap (Read Only)", lblEndcap);

    QGroupBox* frame2 = Frame("fraNavScheme2", "HPR Channel", area);
    auto* grid2 = new QGridLayout(frame2);
    m_navGrid[2] = grid2;
    addCaptioned(grid2, 0, "HPR300/400", Combo("cboHPRChan", frame2));
    // The address box starts in the HPR frame; ShowNavigation moves it into the tone frame for
    // scheme 3.
    txtAddress = new QLineEdit(frame2);
    txtAddress->setObjectName("txtAddress");
    addCaptioned(grid2, 1, "Address", txtAddress);

    QGroupBox* frame3 = Frame("fraNavScheme3", "Vendrakos Tone", area);
    auto* grid3 = new QGridLayout(frame3);
    m_navGrid[3] = grid3;
    // The interrogation list starts in the tone frame; ShowNavigation moves it into the spanwave
    // frame for scheme 4.
    cboVendrakosIntChan = Combo("cboVendrakosIntChan", frame3);
    addCaptioned(grid3, 0, "Interrogate", cboVendrakosIntChan);
    addCaptioned(grid3, 1, "Reply", Combo("cboVendrakosReplyChan", frame3));
    // Only a caption here: the address box is put beside it, at row 2, column 1, when the tone
    // scheme shows.
    grid3->addWidget(new QLabel("Address", frame3), 2, 0);

    QGroupBox* frame4 = Frame("fraNavScheme4", "Vendrakos Spanwave", area);
    auto* grid4 = new QGridLayout(frame4);
    m_navGrid[4] = grid4;
    // Only a caption: the interrogation list is put beside it, at row 0, column 1, when the
    // spanwave scheme shows.
    grid4->addWidget(new QLabel("Interrogate", frame4), 0, 0);
    auto* lblAddr = ValueLabel("lblAddr", frame4);
    grid4->addWidget(new QLabel("Address", frame4), 1, 0);
    grid4->addWidget(lblAddr, 1, 1);
    grid4->addWidget(new QLabel("Use the Settings Button to modify", frame4), 2, 0, 1, 2);

    for (QGroupBox* frame : {frame0, frame1, frame2, frame3, frame4})
        layout->addWidget(frame);
    layout->addStretch(1);
    // Only one frame shows at a time: the area is as large as the largest of them (with the
    // address box and interrogation list that move between them), so that showing another
    // one moves nothing.
    QSize largest;
    // The size hints are taken while each moving control sits in its first frame, so a frame it
    // moves into may be smaller in its hint than once it holds it.
    for (QGroupBox* frame : {frame0, frame1, frame2, frame3, frame4})
        largest = largest.expandedTo(frame->sizeHint());
    // Room for one moving row: the taller of the two moving controls plus the grid spacing. It is
    // added twice below, once for each control that can move in.
    const int movingRow =
        std::max(txtAddress->sizeHint().height(), cboVendrakosIntChan->sizeHint().height()) +
        grid3->spacing();
    const int movingWidth =
        std::max(txtAddress->sizeHint().width(), cboVendrakosIntChan->sizeHint().width());
    // Width: the larger of the largest frame and the two scheme boxes side by side, plus the wider
    // moving control. Height: the scheme row, the spacing, the largest frame and two moving rows.
    // For example, a largest frame 120 high with 30-pixel moving rows adds 60.
    area->setMinimumSize(
        std::max(largest.width(), fraChanScheme->sizeHint().width() +
                                      fraReplyType->sizeHint().width() + schemes->spacing()) +
            movingWidth,
        schemes->sizeHint().height() + layout->spacing() + largest.height() + 2 * movingRow);
    return area;
}

QPushButton* frmMain::AddButton(const QString& name, const QString& caption, const QString& tip) {
    // Parented to the window; the caller places it.
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}

QWidget* frmMain::BuildButtons() {
    auto* area = new QWidget(this);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(AddButton("cmdRead", "&Get"), 0, 0);
    grid->addWidget(AddButton("cmdSet", "Se&t"), 0, 1);
    grid->addWidget(
        AddButton("cmdSettings", "Setti&ngs...", "Access Multi-TAT and General Parameters"), 1, 0);
    grid->addWidget(AddButton("cmdQuickset", QString("Quickset Spanwave") + QChar(0x2122),
                              "Access Multi-TAT and General Parameters"),
                    1, 1);
    grid->addWidget(AddButton("cmdRelease", "Re&lease...", "Access Release Controls"), 2, 0);
    grid->addWidget(AddButton("cmdDownload", "Do&wnload...", "Download firmware to Flash Memory"),
                    2, 1);
    // Exit and Cancel share a place: Cancel shows while a command runs.
    grid->addWidget(AddButton("cmdExit", "E&xit", "Exit program"), 3, 0, 1, 2);
    // Put in the same cell as Exit; ApplyEnabling sets by name which of the two is visible.
    grid->addWidget(AddButton("cmdCancel", "&Cancel", "Cancel operation"), 3, 0, 1, 2);
    return area;
}

QWidget* frmMain::BuildConnectionBar() {
    auto* bar = new QFrame(this);
    bar->setObjectName("fraConnection");
    bar->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* lines = new QVBoxLayout;
    // The two labels are set up by the same steps through their addresses, so they cannot drift
    // apart.
    for (QLabel** label : {&m_tpdrConnection, &m_toneboxConnection}) {
        *label = new QLabel(bar);
        (*label)->setTextFormat(Qt::PlainText);
        (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long description is cut, never widens the window.
        (*label)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        lines->addWidget(*label);
    }
    m_tpdrConnection->setObjectName("lblTpdrConnection");
    m_toneboxConnection->setObjectName("lblToneboxConnection");
    layout->addLayout(lines, 1);
    m_cmdReconnect = new QPushButton("&Reconnect", bar);
    m_cmdReconnect->setObjectName("cmdReconnect");
    m_cmdReconnect->setToolTip("Open the transponder port again");
    // The bar keeps its place whether the button shows or not.
    QSizePolicy keep = m_cmdReconnect->sizePolicy();
    // The bar keeps its place whether the button shows or not, so nothing moves as it comes and
    // goes.
    keep.setRetainSizeWhenHidden(true);
    m_cmdReconnect->setSizePolicy(keep);
    m_cmdReconnect->hide();
    connect(m_cmdReconnect, &QPushButton::clicked, this, [this] { cmdReconnect_Click(); });
    layout->addWidget(m_cmdReconnect);
    // The bar is brought up to date once a second, and once more after a reconnect.
    m_connectionTimer = new QTimer(this);
    m_connectionTimer->setInterval(1000);
    connect(m_connectionTimer, &QTimer::timeout, this, [this] { UpdateConnectionBar(); });
    m_connectionTimer->start();
    return bar;
}

void frmMain::UpdateConnectionBar() {
    // After Unload the ports may be closed, so the bar is left as it last was.
    if (m_unloaded)
        return;
    const PortStatus tpdr = CurrentPortStatus("Transponder", services().tpdrPort);
    const PortStatus tonebox = CurrentPortStatus("Tonebox", services().toneboxPort);
    for (auto [label, status] :
         {std::pair{m_tpdrConnection, &tpdr}, {m_toneboxConnection, &tonebox}}) {
        label->setText(status->text());
        label->setToolTip(status->text());
        // The state is also kept on the label as a property, by the name PortStatus gives it.
        label->setProperty("portState", PortStatus::StateName(status->state));
    }
    using State = PortStatus::State;
    // Reconnect is offered only for a transponder port that is back or closed, and never while a
    // command runs or the window is closing.
    const bool offer = (tpdr.state == State::Returned || tpdr.state == State::Closed) &&
                       !m_sequence->CommandRunning() && !m_closing;
    m_cmdReconnect->setVisible(offer);
    // A device that comes back is offered once in the status bar as well, and the offer goes
    // once the port is open again.
    static const QString backHint =
        QStringLiteral("The transponder's device is back: press Reconnect to use it again.");
    // The hint is shown only as the state turns to Returned, not each second, and it is cleared
    // only while the panel still shows it, so a later message stays.
    if (tpdr.state == State::Returned && m_lastTpdrState != int(State::Returned))
        ShowStatus(backHint);
    else if (tpdr.state != State::Returned && m_statusPanel->text() == backHint)
        ShowStatus(QString());
    // Kept as an int so the next poll can see a change of state.
    m_lastTpdrState = int(tpdr.state);
}

void frmMain::cmdCopyReport_Click() {
    // The report holds the status, the time, the program and the connection text, and a group for
    // each parameter set already read.
    UnitReport report;
    report.status = m_sequence->Report();
    report.taken = QDateTime::currentDateTime();
    report.program = AppIdentity::VersionText();
    report.connection = m_tpdrConnection->text();
    const int16_t fw = m_objects->firmware.FWVersion();
    // A set that has not been read is left out; each group is formatted for the firmware version
    // read.
    if (m_objects->general.HasBeenRead())
        report.groups << UnitGroupOf(GeneralFields(), m_objects->general, fw);
    if (m_objects->depth.HasBeenRead())
        report.groups << UnitGroupOf(DepthFields(), m_objects->depth, fw);
    // One clipboard entry carries both forms; the clipboard takes ownership of the data.
    auto* data = new QMimeData;
    data->setText(report.text());
    data->setData(QStringLiteral("application/json"), report.json());
    QApplication::clipboard()->setMimeData(data);
    ShowStatus(QStringLiteral("Unit report copied to the clipboard (text and JSON)."));
}

void frmMain::cmdReconnect_Click() {
    // No reconnect while a command holds the port.
    if (m_sequence->CommandRunning())
        return;
    // A failure is reported by the port's own message.
    OpenTpdrCommPort(0);
    UpdateConnectionBar();
    // The sequence refreshes after the reopen attempt, whether or not it succeeded.
    m_sequence->Refresh();
}

void frmMain::BuildWindow() {
    // Connection bar across the top; below it the status and voltage frames on the left and the
    // navigation area and buttons on the right.
    auto* central = new QWidget(this);
    auto* rows = new QVBoxLayout(central);
    rows->addWidget(BuildConnectionBar());
    auto* columns = new QHBoxLayout;
    rows->addLayout(columns, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(BuildStatusFrame());
    left->addWidget(BuildVoltageFrame());
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildNavigationFrames(), 1);
    right->addWidget(BuildButtons());
    columns->addLayout(left);
    columns->addLayout(right);
    setCentralWidget(central);

    prgMain = new QProgressBar(this);
    prgMain->setObjectName("prgMain");
    // ShowProgress maps a fraction onto this 0 to 100 range.
    prgMain->setRange(0, 100);
    prgMain->setTextVisible(false);
    prgMain->setMaximumWidth(200);
    QStatusBar* staMain = statusBar();
    staMain->setObjectName("staMain");
    m_statusPanel = new QLabel(staMain);
    m_statusPanel->setObjectName("staMainPanel1");
    m_statusPanel->setTextFormat(Qt::PlainText);
    // A long text is cut, never widens the window.
    m_statusPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With the Ignored policy, a width of 1 lets the panel shrink to any size.
    m_statusPanel->setMinimumWidth(1);
    staMain->addWidget(m_statusPanel, 1);
    // Where a command has got to, beside the documented panel; wide enough for its longest
    // text so that nothing moves while it changes.
    m_stepPanel = new QLabel(staMain);
    m_stepPanel->setObjectName("lblStep");
    m_stepPanel->setTextFormat(Qt::PlainText);
    // Fixed to the width of a sample of the longest step text plus 8 pixels.
    m_stepPanel->setFixedWidth(m_stepPanel->fontMetrics().horizontalAdvance(
                                   "Step 88 of 88: Writing the parameter block, about 888 s left") +
                               8);
    staMain->addPermanentWidget(m_stepPanel);
    staMain->addPermanentWidget(prgMain);
}

void frmMain::StartRecordsStatus() {
    // Without installed records there is no records status to show.
    UnitRecords* records = recording::Installed();
    if (!records)
        return;
    // An existing label is reused rather than a second one added.
    auto* label = findChild<QLabel*>("lblRecords");
    if (!label) {
        label = new QLabel(statusBar());
        label->setObjectName("lblRecords");
        label->setTextFormat(Qt::PlainText);
        statusBar()->addPermanentWidget(label);
    }
    auto show = [label](const RecordsState& state) {
        label->setText(state.queued > 0 ? QStringLiteral("records: %1 queued").arg(state.queued)
                                        : QStringLiteral("records: up to date"));
        label->setToolTip(state.text());
        label->setStyleSheet(state.error.isEmpty() ? QString() : QStringLiteral("color: #a00000;"));
    };
    show(records->state());
    // Queued, so the label is updated in the event loop of the thread the label lives in,
    // whichever thread raises the state change.
    connect(records, &UnitRecords::stateChanged, label, show, Qt::QueuedConnection);
}

void frmMain::ConnectCommands() {
    // Controls are found by the object names given as they were built.
    auto button = [this](const char* name) { return findChild<QPushButton*>(name); };
    auto action = [this](const char* name) { return findChild<QAction*>(name); };
    connect(button("cmdStatus"), &QPushButton::clicked, this, [this] { m_sequence->GetStatus(); });
    connect(button("cmdRead"), &QPushButton::clicked, this, [this] { m_sequence->Get(); });
    connect(button("cmdSet"), &QPushButton::clicked, this, [this] { m_sequence->SetNavParams(); });
    connect(button("cmdVoltage"), &QPushButton::clicked, this,
            [this] { m_sequence->GetVoltage(); });
    connect(button("cmdDownload"), &QPushButton::clicked, this, [this] { cmdDownload_Click(); });
    connect(button("cmdSettings"), &QPushButton::clicked, this, [this] { cmdSettings_Click(); });
    connect(button("cmdBattLife"), &QPushButton::clicked, this,
            [this] { frmBattLife::Run(this, *m_objects); });
    connect(button("cmdRelease"), &QPushButton::clicked, this,
            [this] { frmRelease::Run(this, *m_objects); });
    connect(button("cmdDepth"), &QPushButton::clicked, this, [this] {
        frmDepth::Run(this, *m_objects);
        m_sequence->ShowDepthState();
    });
    connect(button("cmdQuickset"), &QPushButton::clicked, this, [this] {
        // Quickset puts the spanwave record in scheme 4 first, so the settings window opens on its
        // spanwave page.
        m_objects->spanwave.setNavScheme(4);
        cmdSettings_Click();
    });
    connect(action("mnuDiagnosticsReset"), &QAction::triggered, this,
            [this] { m_sequence->ResetTransponderCommand(); });
    connect(action("mnuComms"), &QAction::triggered, this, [this] { mnuComms_Click(); });
    connect(action("mnuPing"), &QAction::triggered, this, [this] { frmPingTest::Run(this); });
    // The transceiver windows take the main window's place while they are open; the firmware
    // they read is shown when it comes back.
    connect(action("mnuTransceiver"), &QAction::triggered, this, [this] {
        // Run returns only when the window closes, so the main window stays hidden until then.
        hide();
        frmTransceiver::Run(this, *m_objects);
        show();
        m_sequence->Refresh();
    });
    connect(action("mnuCommands"), &QAction::triggered, this, [this] {
        hide();
        frmCommands::Run(this, *m_objects);
        show();
        m_sequence->Refresh();
    });
    // One loop wires both channel tests; the depth flag goes into the settings before the window
    // opens.
    for (const bool depth : {false, true}) {
        connect(action(depth ? "mnuDepthTest" : "mnuFreqTest"), &QAction::triggered, this,
                [this, depth] {
                    hide();
                    services().settings->setToneboxDepthTest(depth);
                    frmChanTest::Run(*m_objects, this);
                    show();
                });
    }
    connect(action("mnuToneboxParams"), &QAction::triggered, this,
            [this] { frmToneboxParams::Run(this); });
    // The engineering windows open only in engineering mode.
    // As the test windows above, these take the main window's place while they are open.
    connect(action("mnuCalChanSelectors"), &QAction::triggered, this, [this] {
        // Checked again here, because a menu entry can still be triggered while engineering mode
        // is off.
        if (!m_sequence->EngineeringOn())
            return;
        hide();
        frmCalSelectors::Run(this);
        show();
    });
    connect(action("mnuDiagnosticsTankTest"), &QAction::triggered, this, [this] {
        if (m_sequence->EngineeringOn()) {
            hide();
            const bool changed = frmKTXTankTest::Run(this, *m_objects);
            show();
            // A tank test that reports a change redraws the firmware field in red with the caption
            // held; Refresh runs in every case.
            if (changed)
                ShowField(StatusFieldControl(StatusField::Firmware), m_objects->firmware.Caption(),
                          FieldColour::Failed);
        }
        m_sequence->Refresh();
    });
    connect(button("cmdCancel"), &QPushButton::clicked, this, [this] { m_sequence->Cancel(); });
    connect(button("cmdExit"), &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(action("mnuDiagnosticsInitialise"), &QAction::triggered, this,
            [this] { m_sequence->InitialiseCommand(); });
    connect(action("mnuDiagnosticsIO"), &QAction::triggered, this,
            [this] { mnuDiagnosticsIO_Click(); });
    connect(action("mnuSessionLog"), &QAction::triggered, this, [this] { mnuSessionLog_Click(); });
    connect(action("mnuUnitHistory"), &QAction::triggered, this,
            [this] { frmUnitHistory::Open(this); });
    connect(action("mnuProductionTest"), &QAction::triggered, this,
            [this] { frmProductionTest::Run(this, *m_sequence, *this, *m_objects); });
    // Save, compare and apply open the same window, each in its own mode.
    for (auto [name, mode] : {std::pair{"mnuSaveConfig", frmUnitConfig::Mode::Save},
                              std::pair{"mnuCompareConfig", frmUnitConfig::Mode::Compare},
                              std::pair{"mnuApplyConfig", frmUnitConfig::Mode::Apply}})
        connect(action(name), &QAction::triggered, this,
                [this, mode] { frmUnitConfig::Run(this, *m_sequence, *this, *m_objects, mode); });
    connect(action("mnuSetupUsermode"), &QAction::triggered, this,
            [this] { mnuSetupUsermode_Click(); });
    connect(action("mnuAbout"), &QAction::triggered, this, [this] { mnuAbout_Click(); });
    ConnectNavigationEditing();
}

void frmMain::ConnectNavigationEditing() {
    // Option i of each pair stands for value i of the chan scheme or reply type.
    for (int i = 1; i <= 2; ++i) {
        auto* chan = findChild<QRadioButton*>(QString("optChanScheme%1").arg(i));
        connect(chan, &QRadioButton::clicked, this, [this, i] {
            // Ignored while ShowNavigation is filling the controls, so only the operator's choices
            // reach the sequence.
            if (!m_showingNavigation)
                m_sequence->ChooseChanScheme(i);
        });
        auto* reply = findChild<QRadioButton*>(QString("optReplyType%1").arg(i));
        connect(reply, &QRadioButton::clicked, this, [this, i] {
            if (!m_showingNavigation)
                m_sequence->ChooseReplyType(i);
        });
    }
    // The address is passed on only when editing ends, not at each key.
    connect(txtAddress, &QLineEdit::editingFinished, this, [this] {
        if (!m_showingNavigation)
            m_sequence->AddressEdited(txtAddress->text());
    });
    // Selecting or focusing the address box selects all of it.
    txtAddress->installEventFilter(this);
    connect(cboVendrakosIntChan, &QComboBox::activated, this, [this](int index) {
        if (!m_showingNavigation)
            m_sequence->IntChanChosen(index);
    });
    auto* reply = findChild<QComboBox*>("cboVendrakosReplyChan");
    connect(reply, &QComboBox::activated, this, [this](int index) {
        if (!m_showingNavigation)
            m_sequence->ReplyChanChosen(index);
    });
    // The first scheme's lists are read only when Set runs: a choice other than the one read
    // is marked until then.
    for (auto [name, list] : {std::pair{"cboProgrammedChan", &NavigationDisplay::programmed},
                              std::pair{"cboDualModeChan", &NavigationDisplay::dualMode}}) {
        auto* combo = findChild<QComboBox*>(name);
        connect(combo, &QComboBox::activated, this, [this, combo, list](int index) {
            const bool edited = (m_lastNavigation.*list).selected != index;
            combo->setProperty("edited", edited);
            combo->setStyleSheet(edited ? Scoped(combo, EditedStyle()) : QString());
        });
    }
    auto* hpr = findChild<QComboBox*>("cboHPRChan");
    connect(hpr, &QComboBox::activated, this, [this, hpr](int) {
        if (!m_showingNavigation)
            m_sequence->HPRChanChosen(hpr->currentText());
    });
}

// ---- start-up and shut-down ------------------------------------------------------------

bool frmMain::Load(const QString& settingsDir) {
    // The sequence loads the settings from the folder given and returns whether it succeeded.
    return m_sequence->Load(settingsDir);
}

void frmMain::cmdDownload_Click() {
    // Get Status shows the unit once a download has run and the port is open again.
    if (RunFirmwareDownload(this, m_objects->firmware) && !m_closing)
        m_sequence->GetStatus();
}

void frmMain::cmdSettings_Click() {
    // Modal. Afterwards Get reads the unit again, unless the window is closing.
    frmGenSettings::Run(this, *m_objects, *m_sequence, m_sequence->EngineeringOn());
    if (m_closing)
        return;
    m_sequence->Get();
    QPushButton* settings = findChild<QPushButton*>("cmdSettings");
    // Focus returns to the Settings button only where it can take it.
    if (settings->isVisible() && settings->isEnabled())
        settings->setFocus();
}

void frmMain::mnuComms_Click() {
    // The sequence is told whether the port settings changed.
    const bool changed = frmComPorts::Run(this);
    m_sequence->CommsChanged(changed);
}

void frmMain::cmdExit_Click() {
    // A failed write has been reported; the program ends all the same.
    WriteINIParams();
    close();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The ports stay open until the running exchange has ended: closing them under it would
    // only turn the cancel into port faults.
    if (CommandRunning()) {
        event->ignore();
        BeginClosing();
        return;
    }
    Unload();
    QMainWindow::closeEvent(event);
}

// A busy download window counts as a running command too.
bool frmMain::CommandRunning() const {
    if (m_sequence->CommandRunning())
        return true;
    const QList<frmDownload*> downloads = findChildren<frmDownload*>();
    return std::any_of(downloads.begin(), downloads.end(),
                       [](frmDownload* w) { return w->Procedure().Busy(); });
}

void frmMain::BeginClosing() {
    // Stop and abort run on each request, even a repeated one; only the first one goes on to set
    // up the closing.
    m_sequence->Stop();
    for (frmDownload* download : findChildren<frmDownload*>())
        download->Procedure().Abort();
    if (m_closing)
        return;
    m_closing = true;
    // The operator has asked to leave: nothing more is asked or shown.
    m_replacedPrompter = services().prompter;
    services().prompter = &m_quietPrompter;
    if (QWidget* central = centralWidget())
        central->setEnabled(false);
    menuBar()->setEnabled(false);
    ShowStatus(QStringLiteral("Closing: the running command is being cancelled..."));
    m_closeTimer = new QTimer(this);
    // Polls every 50 ms until nothing is running.
    m_closeTimer->setInterval(50);
    connect(m_closeTimer, &QTimer::timeout, this, [this] { ContinueClosing(); });
    m_closeTimer->start();
}

void frmMain::ContinueClosing() {
    if (CommandRunning()) {
        // A step that started after the first request (a download's next record) ends too.
        for (frmDownload* download : findChildren<frmDownload*>())
            download->Procedure().Abort();
        return;
    }
    // Windows still open over this one close first; their callers run on to their end
    // before this window goes. One that refuses to close does not keep the program alive.
    constexpr int kDialogTicks = 100;
    bool dialogOpen = false;
    for (QDialog* dialog : findChildren<QDialog*>()) {
        if (dialog->isVisible()) {
            // Each visible dialog is asked to close, so its Run returns to its caller.
            dialog->reject();
            dialogOpen = true;
        }
    }
    if (dialogOpen && ++m_closeDialogTicks < kDialogTicks)
        return;
    m_closeTimer->stop();
    // This close finds no command running, so closeEvent unloads and the window closes.
    close();
}

void frmMain::Unload() {
    // The destructor and closeEvent both call Unload; the flag keeps its work to once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The trace window closes first, so it is gone before the ports close.
    CloseTraceWindow();
    for (SerialPort* port : {services().tpdrPort, services().toneboxPort}) {
        try {
            // Only an open port is closed; a closing error is caught here.
            if (port && port->isOpen())
                port->close();
        } catch (const AppError&) {
            // The program is ending; a port that cannot be closed is left to the system.
        }
    }
    // The operator mode is saved last, after the ports.
    m_sequence->SaveOperatorMode();
}

// ---- menus -----------------------------------------------------------------------------

void frmMain::mnuDiagnosticsIO_Click() {
    // The menu entry toggles the list: it closes an open one, or else opens a new one on the main
    // window's log.
    if (IOListActive && m_ioList) {
        m_ioList->close();
    } else {
        m_ioList = new frmIOlist(this, &m_traceLog);
        // The window is deleted once closed, so each open makes a new one.
        m_ioList->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_ioList, &frmIOlist::unloaded, this, [this] {
            if (auto* io = findChild<QAction*>("mnuDiagnosticsIO"))
                io->setChecked(false);
        });
        m_ioList->show();
    }
    // Pending events run first, so the check mark follows IOListActive as it stands after the
    // window has opened or closed.
    QApplication::processEvents();
    if (auto* io = findChild<QAction*>("mnuDiagnosticsIO"))
        io->setChecked(IOListActive);
}

void frmMain::mnuSessionLog_Click() {
    SessionLog* log = services().sessionLog;
    // Without a session log the operator is told so, and no window opens.
    if (!log) {
        services().prompter->message("Session Log", "This session keeps no log.", MsgButtons::Ok,
                                     MsgIcon::Information);
        return;
    }
    // The first request makes the window; later ones show it and bring it to the front.
    if (!m_sessionLog) {
        m_sessionLog = new frmSessionLog(*log, this);
        m_sessionLog->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_sessionLog->show();
    m_sessionLog->raise();
}

void frmMain::mnuSetupUsermode_Click() {
    const MsgResult answer =
        services().prompter->message(AppIdentity::VersionText(), "Revert to User Mode ?",
                                     MsgButtons::OkCancel, MsgIcon::Question);
    // The user mode is restored only on Ok.
    if (answer == MsgResult::Ok)
        m_sequence->RevertToUserMode();
}

void frmMain::mnuAbout_Click() {
    // Shown modally on the stack and gone when it closes.
    frmAbout about(AppIdentity::VersionText(), AppIdentity::Revision(), AppIdentity::Company(),
                   this);
    about.exec();
}

// ---- keys typed on the window ----------------------------------------------------------

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // The select-all is queued so that it runs after the click or focus has placed the cursor,
    // which would otherwise undo it.
    if (watched == txtAddress &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease))
        QTimer::singleShot(0, txtAddress, [box = txtAddress] { box->selectAll(); });
    // Example: with the Get button focused, typing "a" reaches the filter for the button, where it
    // is counted, and again for the window as it travels up, where it is not.
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys typed on the window and its buttons count; text typed into an entry box
        // (an address, a list) does not.
        const bool entryBox = qobject_cast<QLineEdit*>(watched) ||
                              qobject_cast<QComboBox*>(watched) ||
                              qobject_cast<QAbstractSpinBox*>(watched);
        // A key that a control ignores travels on to its parents: it is counted where it
        // arrives first, the focus widget (or the window when nothing has the focus). Shift,
        // Caps Lock and the like bring no text, so capitals count like any letter.
        QWidget* first = QApplication::focusWidget();
        // A focus widget in another window counts as none, so keys arriving at this window are
        // counted on the window itself.
        if (!first || first->window() != this)
            first = this;
        if (widget && widget == first && !entryBox) {
            auto* key = static_cast<QKeyEvent*>(event);
            for (const QChar c : key->text())
                m_sequence->KeyTyped(c);
        }
    }
    // The filter passes every event on; it only watches.
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::changeEvent(QEvent* event) {
    // Typed keys are cleared when the window loses activation, so a key sequence cannot carry over
    // from another window.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        m_sequence->ClearTypedKeys();
    QMainWindow::changeEvent(event);
}

// ---- MainView --------------------------------------------------------------------------

void frmMain::ShowField(const QString& field, const QString& text, FieldColour colour) {
    // A name with no label shows nothing.
    if (auto* label = findChild<QLabel*>(field)) {
        label->setText(text);
        ColourField(field, colour);
    }
}

void frmMain::ColourField(const QString& field, FieldColour colour) {
    if (auto* label = findChild<QLabel*>(field)) {
        // A newly coloured value is fresh: the stale mark and its tool tip go.
        label->setProperty("fieldColour", ColourName(colour));
        label->setProperty("stale", false);
        label->setToolTip(QString());
        label->setStyleSheet(Scoped(label, FieldStyle(colour, false)));
    }
}

void frmMain::MarkStale(const QString& field, bool stale) {
    if (auto* label = findChild<QLabel*>(field)) {
        label->setProperty("stale", stale);
        label->setToolTip(stale ? QString::fromLatin1(kStaleTip) : QString());
        // The colour is read back from the label's property, so marking and unmarking keeps the
        // colour it had.
        label->setStyleSheet(Scoped(
            label, FieldStyle(ColourOfName(label->property("fieldColour").toString()), stale)));
    }
}

void frmMain::ShowStatus(const QString& text) {
    // The text goes through WidgetKit::StatusText before it is shown.
    m_statusPanel->setText(WidgetKit::StatusText(text));
}

void frmMain::ShowProgress(float fraction) {
    // Example: 0.37 on the 0 to 100 range gives 37; the fraction is truncated, not rounded.
    const int span = prgMain->maximum() - prgMain->minimum();
    prgMain->setValue(prgMain->minimum() + static_cast<int>(fraction * static_cast<float>(span)));
}

void frmMain::ShowStep(const StepProgress& progress) {
    m_stepPanel->setText(progress.text());
}

// Each name is tried as a menu, then as an action, then as a widget. A menu name such as
// mnuDiagnostics enables or hides the whole menu through its menu action.
void frmMain::ApplyEnabling(const QMap<QString, ControlState>& states) {
    for (auto it = states.begin(); it != states.end(); ++it) {
        const ControlState& state = it.value();
        if (auto* menu = menuBar()->findChild<QMenu*>(it.key())) {
            menu->menuAction()->setEnabled(state.enabled);
            menu->menuAction()->setVisible(state.visible);
        } else if (auto* action = findChild<QAction*>(it.key())) {
            action->setEnabled(state.enabled);
            action->setVisible(state.visible);
        } else if (auto* widget = findChild<QWidget*>(it.key())) {
            widget->setEnabled(state.enabled);
            widget->setVisible(state.visible);
        }
    }
    // Painted at once, so the new states show before the next step of a running command.
    repaint();
}

void frmMain::ShowCaption(const QString& caption) {
    setWindowTitle(caption);
}

// A count keeps nested on/off calls balanced: each off restores one on, and an off with none
// pending does nothing.
void frmMain::SetHourglass(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_hourglass;
    } else if (m_hourglass > 0) {
        QApplication::restoreOverrideCursor();
        --m_hourglass;
    }
}

void frmMain::FocusControl(const QString& name) {
    // Focus is set only on a control that exists and is enabled.
    if (auto* widget = findChild<QWidget*>(name); widget && widget->isEnabled())
        widget->setFocus();
}

void frmMain::CloseTraceWindow() {
    // Closing the list runs its own unload, which clears IOListActive.
    if (m_ioList)
        m_ioList->close();
}

namespace {
// A missing list is skipped. The list is refilled, and the selected index is set after the entries
// exist.
void FillList(QComboBox* combo, const NavList& list) {
    if (!combo)
        return;
    combo->clear();
    combo->addItems(list.items);
    combo->setCurrentIndex(list.selected);
}

// 0x00BBGGRR as a style sheet colour.
QString BackgroundOf(int32_t colour) {
    // Red is the low byte: 0x0000FF gives rgb(255, 0, 0).
    return QString("background-color: rgb(%1, %2, %3); color: rgb(0, 0, 0);")
        .arg(colour & 0xFF)
        .arg((colour >> 8) & 0xFF)
        .arg((colour >> 16) & 0xFF);
}
} // namespace

void frmMain::ShowNavigation(const NavigationDisplay& d) {
    // Set while the controls are filled so that their handlers do not report these changes to the
    // sequence.
    m_showingNavigation = true;
    // The address box belongs to the HPR and tone frames, the interrogation list to the tone
    // and spanwave frames.
    if (d.scheme == 3)
        m_navGrid[3]->addWidget(txtAddress, 2, 1);
    else if (d.scheme == 2)
        m_navGrid[2]->addWidget(txtAddress, 1, 1);
    if (d.scheme == 4)
        m_navGrid[4]->addWidget(cboVendrakosIntChan, 0, 1);
    else if (d.scheme == 3)
        m_navGrid[3]->addWidget(cboVendrakosIntChan, 0, 1);

    for (int i = 1; i <= 2; ++i) {
        auto* chan = findChild<QRadioButton*>(QString("optChanScheme%1").arg(i));
        auto* reply = findChild<QRadioButton*>(QString("optReplyType%1").arg(i));
        // Neither option is checked for a value other than 1 or 2.
        for (auto [option, value] : {std::pair{chan, d.chanType}, std::pair{reply, d.replyType}}) {
            // With auto-exclusive on, a checked option cannot be unchecked by setChecked, so it is
            // turned off for the change and back on after.
            option->setAutoExclusive(false);
            option->setChecked(value == i);
            option->setAutoExclusive(true);
        }
    }

    // An edited address is orange until written, unless it is not valid (red).
    const bool addressEdited = d.edited.contains("txtAddress");
    // Orange only when the address is edited and its colour is white (0xFFFFFF); any other colour,
    // such as red for an address that is not valid, is kept.
    const QString background = addressEdited && d.addressColour == 0xFFFFFF
                                   ? EditedStyle()
                                   : BackgroundOf(d.addressColour);
    txtAddress->setText(d.addressText);
    txtAddress->setToolTip(d.addressToolTip);
    txtAddress->setStyleSheet(Scoped(txtAddress, background));
    txtAddress->setProperty("edited", addressEdited);
    // The spanwave frame's read-only address shows the colour given and never the edited orange.
    if (auto* lblAddr = findChild<QLabel*>("lblAddr")) {
        lblAddr->setText(d.addressText);
        lblAddr->setToolTip(d.addressToolTip);
        lblAddr->setStyleSheet(Scoped(lblAddr, BackgroundOf(d.addressColour)));
    }
    // The other controls edited and not yet written.
    for (const char* name :
         {"cboVendrakosIntChan", "cboVendrakosReplyChan", "cboHPRChan", "optChanScheme1",
          "optChanScheme2", "optReplyType1", "optReplyType2"}) {
        if (auto* control = findChild<QWidget*>(name)) {
            const bool edited = d.edited.contains(name);
            control->setProperty("edited", edited);
            control->setStyleSheet(edited ? Scoped(control, EditedStyle()) : QString());
        }
    }
    // Kept so that the programmed and dual lists can tell an edited choice from the one read.
    m_lastNavigation = d;
    // Each display of the values clears the edited mark of these two lists.
    for (const char* name : {"cboProgrammedChan", "cboDualModeChan"}) {
        if (auto* combo = findChild<QComboBox*>(name)) {
            combo->setProperty("edited", false);
            combo->setStyleSheet(QString());
        }
    }
    // The channel lists and the endcap channel, as the navigation table's rows show them (the
    // address box and the option buttons are painted above).
    for (const FieldInfo<NavigationDisplay>& row : NavigationFields().rows) {
        QWidget* control = findChild<QWidget*>(QString::fromLatin1(row.control));
        if (auto* combo = qobject_cast<QComboBox*>(control))
            FillList(combo, NavList{row.SyntaxOf(d, 0).names, row.get(d).toInt()});
        else if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(row.Format(d, 0));
    }
    m_showingNavigation = false;
}

void frmMain::SelectEntry(NavListId list, const QString& entry) {
    // Text that is not in the list, or a list not found, changes nothing.
    auto* combo =
        findChild<QComboBox*>(list == NavListId::Programmed ? QStringLiteral("cboProgrammedChan")
                                                            : QStringLiteral("cboDualModeChan"));
    const int index = combo ? combo->findText(entry) : -1;
    if (index < 0)
        return;
    combo->setCurrentIndex(index);
    // activated is raised by hand so that the edited mark follows as if the operator had chosen
    // the entry.
    emit combo->activated(index);
}

QString frmMain::SelectedText(NavListId list) const {
    const auto* combo =
        findChild<QComboBox*>(list == NavListId::Programmed ? QStringLiteral("cboProgrammedChan")
                                                            : QStringLiteral("cboDualModeChan"));
    // Empty when the list is not found or has no selection.
    return combo && combo->currentIndex() >= 0 ? combo->currentText() : QString();
}
