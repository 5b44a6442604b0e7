#include "ui/frmDepth.h"

#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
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
#include <array>

using WidgetKit::Button;
using WidgetKit::Label;

namespace {
// cboSensor's entries, in list order, and the sensor codes they stand for.
constexpr std::array<int16_t, 4> kSensorCodes{1, 2, 4, 6};
const QStringList kSensorNames{"1000m", "2000m", "3000m/4000m", "5000m/6000m"};

QString Shown(bool valid, double value) {
    return valid ? AddLeadingZero(SingleToText(float(value))) : QStringLiteral(" ");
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

std::optional<QString> frmDepthPassword::Ask(QWidget* parent) {
    frmDepthPassword box(parent);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.m_password->text();
}

frmDepth::frmDepth(ProgramObjects& objects, QWidget* parent)
    : QDialog(parent), m_objects(objects), m_seq(*this, objects) {
    setObjectName(QStringLiteral("frmDepth"));
    setWindowTitle(QString::fromLatin1(DepthText::Caption));

    auto* telemetry = new QGroupBox(QStringLiteral("Depth Telemetry"), this);
    auto* tLayout = new QHBoxLayout(telemetry);
    m_onOffButton = Button(telemetry, "cmdOnOff", "Depth On/Off", nullptr);
    m_onOff = Label(telemetry, QStringLiteral("lblOnOff"), "");
    m_onOff->setAutoFillBackground(true);
    tLayout->addWidget(m_onOffButton);
    tLayout->addWidget(m_onOff);

    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](const char* caption, QWidget* control) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        grid->addWidget(control, row++, 1);
    };
    m_zeroOffset = new QLineEdit(this);
    m_zeroOffset->setObjectName(QStringLiteral("txtZeroOffset"));
    add("Zero Depth Offset", m_zeroOffset);
    m_sensor = WidgetKit::Combo(this, "cboSensor");
    m_sensor->addItems(kSensorNames);
    add("Depth Sensor", m_sensor);
    m_scale300 = Label(this, QStringLiteral("lblScale300"), "");
    m_scale300->setAutoFillBackground(true);
    add("Sensor Scale - HPR300", m_scale300);
    m_scale400 = new QLineEdit(this);
    m_scale400->setObjectName(QStringLiteral("txtScale400"));
    add("Sensor Scale - HPR400", m_scale400);
    m_byte400Button = Button(this, "cmdByte400", "HPR400 Scale Byte",
                             "Toggle between HPR400 Depth Byte and HiPap Gain");
    m_byte400 = new QLineEdit(this);
    m_byte400->setObjectName(QStringLiteral("txtByte400"));
    grid->addWidget(m_byte400Button, row, 0);
    grid->addWidget(m_byte400, row++, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* read =
        Button(this, "cmdDepthRead", "Get", "Read Depth parameters from Transponder");
    QPushButton* write =
        Button(this, "cmdDepthWrite", "Set", "Send Depth parameters to Transponder");
    QPushButton* reset =
        Button(this, "cmdDepthCancel", "Cancel", "Reset all unsent Depth parameters");
    QPushButton* apply = Button(this, "cmdDepthApply", "OK", "Confirm Depth parameter selection");
    QPushButton* exit = Button(this, "cmdExit", "E&xit", "Exit program");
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

    auto* filter = new KeepFocusFilter(this, [this](QLineEdit* box) {
        if (box == m_zeroOffset)
            return m_seq.ZeroOffsetEntered(box->text());
        if (box == m_scale400)
            return m_seq.Scale400Entered(box->text());
        return m_seq.Byte400Entered(box->text());
    });
    for (QLineEdit* box : {m_zeroOffset, m_scale400, m_byte400})
        filter->Watch(box);
    for (QPushButton* b : {reset, exit, m_progressCancel})
        filter->AddEscape(b);

    connect(m_onOffButton, &QPushButton::clicked, this, [this] { m_seq.ToggleOnOff(); });
    connect(m_sensor, &QComboBox::activated, this, [this](int index) {
        m_seq.SensorChosen(index >= 0 && index < int(kSensorCodes.size())
                               ? kSensorCodes[size_t(index)]
                               : int16_t(-1));
    });
    connect(m_byte400Button, &QPushButton::clicked, this, [this] { m_seq.ToggleHiPap(); });
    connect(read, &QPushButton::clicked, this, [this, read] {
        m_seq.Read();
        read->setFocus();
    });
    connect(write, &QPushButton::clicked, this, [this, read] {
        m_seq.Write();
        read->setFocus();
    });
    connect(reset, &QPushButton::clicked, this, [this] { m_seq.ResetEdits(); });
    connect(apply, &QPushButton::clicked, this, [this] { ApplyEnabling(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_progressCancel, &QPushButton::clicked, this, [this] { m_seq.Cancel(); });

    m_readTimer = new QTimer(this);
    m_readTimer->setObjectName(QStringLiteral("tmrReadParams"));
    m_readTimer->setSingleShot(true);
    m_readTimer->setInterval(100);
    connect(m_readTimer, &QTimer::timeout, this, [this] { m_seq.Read(); });
    ShowValues();
    m_readTimer->start();
}

frmDepth::~frmDepth() = default;

void frmDepth::Run(QWidget* parent, ProgramObjects& objects) {
    frmDepth window(objects, parent);
    window.exec();
}

std::optional<QString> frmDepth::AskDepthPassword() {
    if (passwordAnswer)
        return passwordAnswer();
    return frmDepthPassword::Ask(this);
}

void frmDepth::Paint(QWidget* control, DepthColour colour) {
    control->setProperty("fieldColour", QString::fromLatin1(WidgetKit::EditColourName(colour)));
    control->setStyleSheet(WidgetKit::EditColourStyle(colour));
}

void frmDepth::ShowValues() {
    const clsDepth& e = m_objects.depthEdit;
    const bool status = m_seq.StatusTelemetry();
    m_onOff->setText(m_seq.OnOffText());
    m_onOffButton->setText(m_seq.OnOffCaption());
    m_onOffButton->setToolTip(m_objects.depthEdit.ToolTip(clsDepth::OnOffParam, status));
    if (!m_zeroOffset->hasFocus())
        m_zeroOffset->setText(
            e.OKToWrite(clsDepth::ZeroOffsetParam) ? QString::number(e.ZeroOffset()) : " ");
    {
        const QSignalBlocker block(m_sensor);
        int index = -1;
        for (size_t i = 0; i < kSensorCodes.size(); ++i)
            if (kSensorCodes[i] == e.Sensor() && e.OKToWrite(clsDepth::SensorParam))
                index = int(i);
        m_sensor->setCurrentIndex(index);
    }
    m_scale300->setText(Shown(e.OKToWrite(clsDepth::Scale300Param), e.Scale300()));
    if (!m_scale400->hasFocus())
        m_scale400->setText(Shown(e.OKToWrite(clsDepth::Scale400Param), e.Scale400()));
    if (!m_byte400->hasFocus())
        m_byte400->setText(e.HiPapShow() ? Shown(e.OKToWrite(clsDepth::HiPapParam), e.HiPap())
                                         : Shown(e.OKToWrite(clsDepth::Byte400Param), e.Byte400()));
    m_byte400Button->setText(e.HiPapCaption());
    // The scale ranges follow the sensor, so the tips change with it.
    clsDepth& tips = m_objects.depthEdit;
    m_zeroOffset->setToolTip(tips.ToolTip(clsDepth::ZeroOffsetParam, status));
    m_sensor->setToolTip(tips.ToolTip(clsDepth::SensorParam, status));
    m_scale300->setToolTip(tips.ToolTip(clsDepth::Scale300Param, status));
    m_scale400->setToolTip(tips.ToolTip(clsDepth::Scale400Param, status));
    m_byte400->setToolTip(
        tips.ToolTip(e.HiPapShow() ? clsDepth::HiPapParam : clsDepth::Byte400Param, status));

    Paint(m_onOff, m_seq.Colour(clsDepth::OnOffParam));
    Paint(m_zeroOffset, m_seq.Colour(clsDepth::ZeroOffsetParam));
    Paint(m_sensor, m_seq.Colour(clsDepth::SensorParam));
    Paint(m_scale300, m_seq.Colour(clsDepth::Scale300Param));
    Paint(m_scale400, m_seq.Colour(clsDepth::Scale400Param));
    Paint(m_byte400, m_seq.Colour(clsDepth::Byte400Param));
    ApplyEnabling();
}

void frmDepth::ApplyEnabling() {
    const bool read = m_objects.depth.HasBeenRead();
    auto on = [&](int16_t n) { return !m_busy && read && m_seq.Enabled(n); };
    m_onOffButton->setEnabled(on(clsDepth::OnOffParam));
    m_zeroOffset->setEnabled(on(clsDepth::ZeroOffsetParam));
    m_sensor->setEnabled(on(clsDepth::SensorParam));
    m_scale400->setEnabled(on(clsDepth::Scale400Param));
    m_byte400->setEnabled(on(clsDepth::Byte400Param));
    m_byte400Button->setEnabled(on(clsDepth::Byte400Param));
    for (const char* name : {"cmdDepthCancel", "cmdDepthApply", "cmdDepthRead", "cmdExit"})
        findChild<QPushButton*>(QString::fromLatin1(name))->setEnabled(!m_busy);
    findChild<QPushButton*>(QStringLiteral("cmdDepthWrite"))
        ->setEnabled(!m_busy && m_seq.SetAllowed());
}

void frmDepth::ShowStatus(const QString& text) {
    m_status->setText(text);
}

void frmDepth::ShowProgress(float fraction) {
    m_progress->setValue(int(fraction * 100.0f));
}

void frmDepth::SetBusy(bool busy) {
    m_busy = busy;
    m_progressCancel->setVisible(busy);
    if (!busy)
        m_progress->setValue(0);
    ApplyEnabling();
}

void frmDepth::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        m_seq.Cancel();
        event->ignore();
        return;
    }
    m_readTimer->stop();
    QDialog::closeEvent(event);
}
