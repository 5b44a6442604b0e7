#include "ui/frmGenSettings.h"

#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
#include "params/SpanwavePresets.h"
#include "params/clsTimedRelease.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"
#include "widgets/WidgetKit.h"
#include "ui/frmMultiTAT.h"
#include "ui/frmTimedRelease.h"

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
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using WidgetKit::Button;
using WidgetKit::Combo;
using WidgetKit::Label;

namespace {
constexpr int16_t kGain = 1, kAddress = 2, kIdentity = 3, kTAT = 4, kPulseWidth = 5, kBlock = 6,
                  kRelayOnTime = 7, kChannelCode = 8, kPowerLevel = 9, kVariableTAT = 10;

// The worse of two colours, for a control that shows two parameters.
GenColour Worse(GenColour a, GenColour b) {
    return int(b) > int(a) ? b : a;
}

void Select(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
}

QString Number(float value, const char* format) {
    return FormatNumber(value, QString::fromLatin1(format));
}
} // namespace

frmGenSettings::frmGenSettings(ProgramObjects& objects, MainSequence& main, bool engineering,
                               QWidget* parent)
    : QDialog(parent), m_objects(objects), m_main(main), m_seq(*this, objects, main) {
    setObjectName(QStringLiteral("frmGenSettings"));
    QString title = QString::fromLatin1(GenText::Caption);
    if (engineering)
        title += QString::fromLatin1(MainText::EngineeringSuffix);
    setWindowTitle(title);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(BuildAdvancedPage());
    m_pages->addWidget(BuildQuickPage());

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgGenSettings"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    m_progressCancel = Button(this, "cmdProgressCancel", "&Cancel", "Cancel operation");
    m_progressCancel->hide();
    m_status = Label(this, QStringLiteral("staSettingsPanel1"), "");
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_progress);
    statusRow->addWidget(m_progressCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(statusRow);

    m_readTimer = new QTimer(this);
    m_readTimer->setObjectName(QStringLiteral("tmrReadParams"));
    m_readTimer->setSingleShot(true);
    m_readTimer->setInterval(100);
    connect(m_readTimer, &QTimer::timeout, this, [this] { m_seq.Read(); });

    m_filter = new KeepFocusFilter(this, [this](QLineEdit* box) { return TextEntered(box); });
    for (QLineEdit* box : {m_txtAddress, m_pulseWidth, m_relayOnTime})
        m_filter->Watch(box);
    for (const char* name : {"cmdExit0", "cmdExit1", "cmdGenCancel", "cmdProgressCancel"})
        m_filter->AddEscape(findChild<QPushButton*>(QString::fromLatin1(name)));

    FillLists();
    Connect();
    m_seq.Open();
    ShowPage(m_seq.SpanwaveMode() ? Page::Quick : Page::Advanced);
    m_readTimer->start();
}

frmGenSettings::~frmGenSettings() = default;

void frmGenSettings::Run(QWidget* parent, ProgramObjects& objects, MainSequence& main,
                         bool engineering) {
    frmGenSettings window(objects, main, engineering, parent);
    window.exec();
}

QWidget* frmGenSettings::BuildAdvancedPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("picGeneral0"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    auto add = [&](const char* caption, QWidget* control) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), page), row, 0);
        grid->addWidget(control, row++, 1);
    };
    m_gain[0] = Combo(page, "cboGain0");
    add("Receiver Gain", m_gain[0]);
    m_address = Combo(page, "cboAddress");
    add("Address", m_address);
    m_txtAddress = new QLineEdit(page);
    m_txtAddress->setObjectName(QStringLiteral("txtAddress"));
    add("Address Code", m_txtAddress);
    m_identity = Combo(page, "cboIdentity");
    add("Transducer", m_identity);
    m_tat = Combo(page, "cboGenTAT");
    add("Turn-Around Time (mSec)", m_tat);
    m_pulseWidth = new QLineEdit(page);
    m_pulseWidth->setObjectName(QStringLiteral("txtPulseWidth"));
    add("Pulse Width (mSec)", m_pulseWidth);
    m_block = Combo(page, "cboBlock");
    add("Blocking Period (Secs)", m_block);
    m_relayOnTime = new QLineEdit(page);
    m_relayOnTime->setObjectName(QStringLiteral("txtRelayOnTime"));
    add("Relay-On Time (Secs)", m_relayOnTime);
    m_power[0] = Combo(page, "cboPowerLevel0");
    add("Power Level", m_power[0]);
    m_variableTAT = Combo(page, "cboVariableTAT");
    add("Variable TAT (mSec)", m_variableTAT);

    auto* vendrakos = new QGroupBox(QStringLiteral("Vendrakos Channels"), page);
    vendrakos->setObjectName(QStringLiteral("fraVendrakos"));
    auto* vLayout = new QHBoxLayout(vendrakos);
    m_intChan = Combo(vendrakos, "cboVendrakosIntChan");
    vLayout->addWidget(new QLabel(QStringLiteral("Interrogate"), vendrakos));
    vLayout->addWidget(m_intChan);
    grid->addWidget(vendrakos, row++, 0, 1, 2);

    auto* buttons = new QGridLayout;
    buttons->addWidget(Button(page, "cmdGenRead0", "&Get", "Read the general parameters"), 0, 0);
    buttons->addWidget(Button(page, "cmdGenWrite0", "&Set", "Write the changed parameters"), 0, 1);
    buttons->addWidget(Button(page, "cmdGenCancel", "&Undo", "Back to the values read"), 0, 2);
    buttons->addWidget(Button(page, "cmdExit0", "E&xit", "Close this window"), 0, 3);
    buttons->addWidget(Button(page, "cmdMultiTATs", "&Multi-TATs...", "Access Multi-TATs"), 1, 0);
    buttons->addWidget(Button(page, "cmdTimedRelease", "&Timed Release...", "Access Timed Release"),
                       1, 1);
    buttons->addWidget(
        Button(page, "cmdQuickSet", "&Quickset Spanwave...", "Show the quick-set page"), 1, 3);
    grid->addLayout(buttons, row++, 0, 1, 2);
    return page;
}

QWidget* frmGenSettings::BuildQuickPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("picGeneral1"));
    auto* layout = new QVBoxLayout(page);
    auto* presets = new QGridLayout;
    for (int16_t n = 1; n <= SpanwavePresets::Count; ++n) {
        const QString caption = spanwavePresets().Caption(n);
        auto* b = Button(page, QStringLiteral("cmdQuick%1").arg(n).toLatin1().constData(),
                         caption.toLatin1().constData(), nullptr);
        b->setToolTip(spanwavePresets().ToolTip(n));
        presets->addWidget(b, (n - 1) / 3, (n - 1) % 3);
        m_quick << b;
    }
    layout->addLayout(presets);
    auto* data = new QGridLayout;
    const char* captions[3] = {"Interrogation Channel", "Command Address", "Turn-Around Time"};
    for (int i = 0; i < 3; ++i) {
        data->addWidget(new QLabel(QString::fromLatin1(captions[i]), page), i, 0);
        m_quickData[i] = Label(page, QStringLiteral("lblQuickData%1").arg(i), "");
        m_quickData[i]->setAutoFillBackground(true);
        data->addWidget(m_quickData[i], i, 1);
    }
    m_gain[1] = Combo(page, "cboGain1");
    data->addWidget(new QLabel(QStringLiteral("Receiver Gain"), page), 3, 0);
    data->addWidget(m_gain[1], 3, 1);
    m_power[1] = Combo(page, "cboPowerLevel1");
    data->addWidget(new QLabel(QStringLiteral("Power Level"), page), 4, 0);
    data->addWidget(m_power[1], 4, 1);
    layout->addLayout(data);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button(page, "cmdGenRead1", "&Get", "Read the general parameters"));
    buttons->addWidget(Button(page, "cmdGenWrite1", "&Set", "Write the changed parameters"));
    buttons->addWidget(Button(page, "cmdAdvanced", "&Advanced...", "Show every parameter"));
    buttons->addWidget(Button(page, "cmdExit1", "E&xit", "Close this window"));
    layout->addLayout(buttons);
    return page;
}

void frmGenSettings::FillLists() {
    const bool twoStep = m_seq.TwoStep();
    const QStringList gains =
        twoStep ? QStringList{"Low", "High"} : QStringList{"Very Low", "Low", "Medium", "High"};
    for (QComboBox* box : m_gain) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(gains);
    }
    for (QComboBox* box : m_power) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems({"Low", "High"});
    }
    const QSignalBlocker b1(m_address), b2(m_identity), b3(m_tat), b4(m_block), b5(m_variableTAT),
        b6(m_intChan);
    m_address->clear();
    for (int a = 1; a <= 63; ++a)
        m_address->addItem(QString::number(a));
    m_identity->clear();
    m_identity->addItems({"Directional", "Omni", "Remote"});
    m_tat->clear();
    for (int n = 1; n <= 14; ++n)
        m_tat->addItem(Number(62.5f * float(n), "##0.0"));
    m_block->clear();
    for (int n = 0; n <= 9; ++n)
        m_block->addItem(Number(0.5f + 0.5f * float(n), "###0.0"));
    m_variableTAT->clear();
    const clsGeneral& g = m_objects.generalEdit;
    for (float v = g.VariableTATLimit(true); v <= g.VariableTATLimit(false);
         v += g.VariableTATRes())
        m_variableTAT->addItem(Number(v, "##0.0"));
    m_intChan->clear();
    for (int32_t c = 0; c <= 15; ++c)
        m_intChan->addItem(clsSpanwaveParams::VendrakosIntChanString(c));
}

void frmGenSettings::Connect() {
    auto button = [this](const QString& name) { return findChild<QPushButton*>(name); };
    for (int p = 0; p < 2; ++p) {
        connect(button(QStringLiteral("cmdGenRead%1").arg(p)), &QPushButton::clicked, this,
                [this] { m_seq.Read(); });
        connect(button(QStringLiteral("cmdGenWrite%1").arg(p)), &QPushButton::clicked, this,
                [this, p] { WriteClicked(Page(p)); });
        connect(button(QStringLiteral("cmdExit%1").arg(p)), &QPushButton::clicked, this,
                &QDialog::accept);
        connect(m_gain[p], &QComboBox::activated, this,
                [this, p] { ComboEntered(kGain, m_gain[p]); });
        connect(m_power[p], &QComboBox::activated, this,
                [this, p] { ComboEntered(kPowerLevel, m_power[p]); });
    }
    connect(m_address, &QComboBox::activated, this, [this] { ComboEntered(kAddress, m_address); });
    connect(m_identity, &QComboBox::activated, this,
            [this] { ComboEntered(kIdentity, m_identity); });
    connect(m_tat, &QComboBox::activated, this, [this] { ComboEntered(kTAT, m_tat); });
    connect(m_block, &QComboBox::activated, this, [this] { ComboEntered(kBlock, m_block); });
    connect(m_variableTAT, &QComboBox::activated, this,
            [this] { ComboEntered(kVariableTAT, m_variableTAT); });
    connect(m_intChan, &QComboBox::activated, this,
            [this](int index) { m_seq.IntChanChosen(index < 0 ? 19 : index); });
    connect(button("cmdGenCancel"), &QPushButton::clicked, this, [this] { m_seq.CancelEdits(); });
    connect(button("cmdAdvanced"), &QPushButton::clicked, this,
            [this] { ShowPage(Page::Advanced); });
    connect(button("cmdQuickSet"), &QPushButton::clicked, this, [this] {
        m_seq.MatchPresets();
        ShowPage(Page::Quick);
    });
    connect(m_progressCancel, &QPushButton::clicked, this, [this] { m_seq.Cancel(); });
    connect(button("cmdMultiTATs"), &QPushButton::clicked, this,
            [this] { frmMultiTAT::Run(this, m_objects); });
    connect(button("cmdTimedRelease"), &QPushButton::clicked, this, [this] {
        if (clsTimedRelease().EnableOK(m_seq.Firmware()))
            frmTimedRelease::Run(this, m_objects);
        else
            ShowNotSupported();
    });
    for (int16_t n = 1; n <= m_quick.size(); ++n)
        connect(m_quick[n - 1], &QPushButton::clicked, this, [this, n] { m_seq.ApplyPreset(n); });
}

void frmGenSettings::ShowPage(Page page) {
    m_pages->setCurrentIndex(int(page));
    ShowValues();
}

void frmGenSettings::ComboEntered(int16_t i, QComboBox* box) {
    if (m_showing)
        return;
    clsGeneral& e = m_objects.generalEdit;
    const int index = box->currentIndex();
    const float number = float(box->currentText().toDouble());
    switch (i) {
    case kGain:
        e.setGain(int16_t(index));
        break;
    case kPowerLevel:
        e.setPowerLevel(int16_t(index));
        break;
    case kIdentity:
        e.setIdentity(int16_t(index));
        break;
    case kAddress:
        e.setAddress(int16_t(box->currentText().toInt()));
        break;
    case kTAT:
        e.setTAT(number);
        break;
    case kBlock:
        e.setBlock(number);
        break;
    case kVariableTAT:
        e.setVariableTAT(number);
        break;
    default:
        return;
    }
    m_seq.Entered(i);
}

bool frmGenSettings::TextEntered(QLineEdit* box) {
    const QString text = box->text().trimmed();
    clsGeneral& e = m_objects.generalEdit;
    if (box == m_txtAddress) {
        if (m_seq.SpanwaveMode()) {
            m_seq.CmdAddressEntered(text);
            return true;
        }
        if (!m_objects.general.EnableOK(m_seq.Firmware(), kChannelCode)) {
            bool ok = false;
            const int value = text.toInt(&ok);
            if (!ok)
                return false;
            e.setAddress(int16_t(value));
            return m_seq.Entered(kAddress);
        }
        // Address code then a two-digit channel code: "0401" is address 4, channel 1.
        bool ok = false;
        text.toInt(&ok);
        if (!ok || text.size() < 3 || text.size() > 4)
            return false;
        e.setAddress(int16_t(text.left(text.size() - 2).toInt()));
        e.setChannelCode(int16_t(text.right(2).toInt()));
        const bool address = m_seq.Entered(kAddress);
        const bool channel = m_seq.Entered(kChannelCode);
        return address && channel;
    }
    if (!IsNumericText(text))
        return false;
    const float value = float(text.toDouble());
    if (box == m_pulseWidth) {
        e.setPulseWidth(value);
        return m_seq.Entered(kPulseWidth);
    }
    e.setRelayOnTime(value);
    return m_seq.Entered(kRelayOnTime);
}

void frmGenSettings::WriteClicked(Page page) {
    if (m_seq.SpanwaveMode())
        m_seq.CmdAddressEntered(m_txtAddress->text().trimmed());
    m_seq.Write();
    ShowPage(page);
    findChild<QPushButton*>(QStringLiteral("cmdGenRead%1").arg(int(page)))->setFocus();
}

void frmGenSettings::Paint(QWidget* control, GenColour colour) {
    control->setProperty("fieldColour", QString::fromLatin1(WidgetKit::EditColourName(colour)));
    control->setStyleSheet(WidgetKit::EditColourStyle(colour));
}

bool frmGenSettings::ListsFitFirmware() const {
    const clsGeneral& g = m_objects.generalEdit;
    const int gains = m_seq.TwoStep() ? 2 : 4;
    return m_gain[0]->count() == gains && m_variableTAT->itemText(m_variableTAT->count() - 1) ==
                                              Number(g.VariableTATLimit(false), "##0.0");
}

void frmGenSettings::ShowValues() {
    m_showing = true;
    // A read begins with the firmware, which decides the gain steps and the variable TAT
    // range: the lists follow it before any value is shown in them.
    if (!ListsFitFirmware())
        FillLists();
    const clsGeneral& e = m_objects.generalEdit;
    const clsSpanwaveParams& sw = m_objects.spanwave;
    for (QComboBox* box : m_gain) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(e.Gain() < box->count() ? e.Gain() : -1);
    }
    for (QComboBox* box : m_power) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(e.PowerLevel() < box->count() ? e.PowerLevel() : -1);
    }
    {
        const QSignalBlocker b1(m_address), b2(m_identity), b3(m_tat), b4(m_block),
            b5(m_variableTAT), b6(m_intChan);
        Select(m_address, QString::number(e.Address()));
        m_identity->setCurrentIndex(e.Identity() < m_identity->count() ? e.Identity() : -1);
        Select(m_tat, Number(e.TAT(), "##0.0"));
        Select(m_block, Number(e.Block(), "###0.0"));
        Select(m_variableTAT, Number(e.VariableTAT(), "##0.0"));
        const int32_t chan = sw.VendrakosIntChan();
        m_intChan->setCurrentIndex(chan >= 0 && chan <= 15 ? chan : -1);
    }
    const bool spanwave = m_seq.SpanwaveMode();
    const bool withChannel = m_objects.general.EnableOK(m_seq.Firmware(), kChannelCode);
    const QString address =
        spanwave ? sw.CmdAddressString()
                 : (withChannel ? clsGeneral::ComposeFullAddressCode(e.Address(), e.ChannelCode())
                                : QString::number(e.Address()));
    if (!m_txtAddress->hasFocus())
        m_txtAddress->setText(address);
    if (!m_pulseWidth->hasFocus())
        m_pulseWidth->setText(Number(e.PulseWidth(), "###0.0"));
    if (!m_relayOnTime->hasFocus())
        m_relayOnTime->setText(Number(e.RelayOnTime(), "###0.0"));
    m_quickData[0]->setText(m_intChan->currentText());
    m_quickData[1]->setText(address);
    m_quickData[2]->setText(Number(e.TAT(), "##0.0"));

    for (QComboBox* box : m_gain)
        Paint(box, m_seq.Colour(kGain));
    for (QComboBox* box : m_power)
        Paint(box, m_seq.Colour(kPowerLevel));
    Paint(m_address, m_seq.Colour(kAddress));
    Paint(m_identity, m_seq.Colour(kIdentity));
    Paint(m_tat, m_seq.Colour(kTAT));
    Paint(m_quickData[2], m_seq.Colour(kTAT));
    Paint(m_pulseWidth, m_seq.Colour(kPulseWidth));
    Paint(m_block, m_seq.Colour(kBlock));
    Paint(m_relayOnTime, m_seq.Colour(kRelayOnTime));
    Paint(m_variableTAT, m_seq.Colour(kVariableTAT));
    GenColour addressColour = m_seq.Colour(kChannelCode);
    if (m_seq.Colour(kAddress) != GenColour::White)
        addressColour = Worse(addressColour, m_seq.Colour(kAddress));
    if (spanwave)
        addressColour = m_seq.CmdAddressColour();
    Paint(m_txtAddress, addressColour);
    Paint(m_quickData[1], addressColour);
    Paint(m_intChan, m_seq.IntChanColour());
    Paint(m_quickData[0], m_seq.IntChanColour());

    const int16_t preset = m_seq.PresetIndex();
    for (int n = 1; n <= m_quick.size(); ++n) {
        QFont font = m_quick[n - 1]->font();
        font.setBold(n == preset);
        m_quick[n - 1]->setFont(font);
    }
    ApplyToolTips();
    ApplyEnabling();
    m_showing = false;
}

void frmGenSettings::ApplyToolTips() {
    // The address texts depend on the firmware (with or without a channel code) and, in the
    // spanwave scheme, on the kind of command address.
    const clsGeneral& g = m_objects.generalEdit;
    const int16_t fw = m_seq.Firmware();
    for (QComboBox* box : m_gain)
        box->setToolTip(g.ToolTip(kGain, fw));
    for (QComboBox* box : m_power)
        box->setToolTip(g.ToolTip(kPowerLevel, fw));
    const QString address =
        m_seq.SpanwaveMode() ? m_objects.spanwave.CmdAddressToolTip() : g.ToolTip(kAddress, fw);
    m_address->setToolTip(address);
    m_txtAddress->setToolTip(address);
    m_identity->setToolTip(g.ToolTip(kIdentity, fw));
    m_tat->setToolTip(g.ToolTip(kTAT, fw));
    m_pulseWidth->setToolTip(g.ToolTip(kPulseWidth, fw));
    m_block->setToolTip(g.ToolTip(kBlock, fw));
    m_relayOnTime->setToolTip(g.ToolTip(kRelayOnTime, fw));
    m_variableTAT->setToolTip(g.ToolTip(kVariableTAT, fw));
}

void frmGenSettings::ApplyEnabling() {
    const clsGeneral& r = m_objects.general;
    const int16_t fw = m_seq.Firmware();
    const bool spanwave = m_seq.SpanwaveMode();
    auto on = [&](int16_t i) { return !m_busy && r.HasBeenRead() && r.EnableOK(fw, i); };
    for (QComboBox* box : m_gain)
        box->setEnabled(on(kGain));
    for (QComboBox* box : m_power)
        box->setEnabled(on(kPowerLevel));
    m_address->setEnabled(on(kAddress));
    m_identity->setEnabled(on(kIdentity));
    m_tat->setEnabled(on(kTAT));
    m_pulseWidth->setEnabled(on(kPulseWidth) && !spanwave);
    m_block->setEnabled(on(kBlock));
    m_relayOnTime->setEnabled(on(kRelayOnTime));
    m_variableTAT->setEnabled(on(kVariableTAT));
    const bool withChannel = r.EnableOK(fw, kChannelCode);
    m_txtAddress->setEnabled(spanwave ? !m_busy : (on(kAddress) || on(kChannelCode)));
    m_txtAddress->setVisible(spanwave || withChannel);
    m_address->setVisible(!spanwave && !withChannel);
    m_intChan->setEnabled(!m_busy);
    findChild<QGroupBox*>(QStringLiteral("fraVendrakos"))
        ->setVisible(spanwave && m_objects.spanwave.ChanType() != 2);

    const bool set = !m_busy && m_seq.SetAllowed() && m_tat->currentIndex() >= 0 &&
                     !m_block->currentText().isEmpty();
    for (int p = 0; p < 2; ++p) {
        findChild<QPushButton*>(QStringLiteral("cmdGenWrite%1").arg(p))->setEnabled(set);
        findChild<QPushButton*>(QStringLiteral("cmdGenRead%1").arg(p))->setEnabled(!m_busy);
        findChild<QPushButton*>(QStringLiteral("cmdExit%1").arg(p))->setEnabled(!m_busy);
    }
    for (const char* name : {"cmdGenCancel", "cmdAdvanced", "cmdQuickSet"})
        findChild<QPushButton*>(QString::fromLatin1(name))->setEnabled(!m_busy);
    for (QPushButton* b : m_quick)
        b->setEnabled(!m_busy && spanwave);
    findChild<QPushButton*>(QStringLiteral("cmdMultiTATs"))
        ->setEnabled(!m_busy && m_objects.multiTAT.EnableOK(fw));
    findChild<QPushButton*>(QStringLiteral("cmdTimedRelease"))
        ->setEnabled(!m_busy && clsTimedRelease().EnableOK(fw));
}

void frmGenSettings::ShowStatus(const QString& text) {
    m_status->setText(text);
}

void frmGenSettings::ShowProgress(float fraction) {
    m_progress->setValue(int(fraction * 100.0f));
}

void frmGenSettings::SetBusy(bool busy) {
    m_busy = busy;
    m_progress->setVisible(busy);
    m_progressCancel->setVisible(busy);
    if (!busy)
        m_progress->setValue(0);
    setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
    ApplyEnabling();
}

void frmGenSettings::closeEvent(QCloseEvent* event) {
    // The close box during an exchange asks it to stop; the window closes once it has.
    if (m_busy) {
        m_seq.Cancel();
        event->ignore();
        return;
    }
    m_readTimer->stop();
    QDialog::closeEvent(event);
}
