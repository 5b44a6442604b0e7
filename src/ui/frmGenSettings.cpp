/*
 * Builds the general settings dialog as two stacked pages. The advanced page has one control per
 * general field table row, plus a combined address box and a Vendrakos channel list. The quick
 * page has the spanwave preset buttons and copies of the gain, power level and TAT values. Input
 * goes to the sequence (m_seq) through ComboEntered and TextEntered, and the sequence calls back
 * through ShowField, ShowValues, ShowStatus, ShowProgress and SetBusy. m_showing is raised while
 * values are pushed into controls, and ComboEntered does nothing while it is set. Every show first
 * refills the combo lists when they no longer fit the firmware.
 */
#include "ui/frmGenSettings.h"

#include "core/CommonProcs.h"
#include "core/NumberFormat.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "params/SpanwavePresets.h"
#include "params/clsTimedRelease.h"
#include "tasks/MainSequence.h"
#include "tasks/ProgramObjects.h"
#include "ui/frmMultiTAT.h"
#include "ui/frmTimedRelease.h"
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
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using WidgetKit::Button;
using WidgetKit::Combo;
using WidgetKit::Label;

namespace {
// The parameters the address box shows together (the address code and the channel code).
constexpr int16_t kAddress = 2, kChannelCode = 8;

// The worse of two colours, for a control that shows two parameters.
GenColour Worse(GenColour a, GenColour b) {
    // Returns whichever colour has the larger enum value; on a tie a is returned.
    return int(b) > int(a) ? b : a;
}

// findText gives -1 for text that is not in the list, which clears the selection.
void Select(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
}

// Rows are matched here by their key string, not by their parameter number.
bool Is(const FieldInfo<clsGeneral>& row, const char* key) {
    return QLatin1String(row.key) == QLatin1String(key);
}

} // namespace

// m_seq gets this window as its view in the initialiser list. The engineering flag only changes
// the title.
frmGenSettings::frmGenSettings(ProgramObjects& objects, MainSequence& main, bool engineering,
                               QWidget* parent)
    : QDialog(parent), m_objects(objects), m_main(main), m_seq(*this, objects, main) {
    setObjectName(QStringLiteral("frmGenSettings"));
    QString title = QString::fromLatin1(GenText::Caption);
    if (engineering)
        title += QString::fromLatin1(MainText::EngineeringSuffix);
    setWindowTitle(title);

    // ShowPage and WriteClicked use int(Page) both as the stack index and as the suffix of the
    // button names, so the advanced page, whose buttons end in 0, must be added first and the
    // quick page second.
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

    // The address box and every line edit made from the table are checked through TextEntered.
    m_filter = new KeepFocusFilter(this, [this](QLineEdit* box) { return TextEntered(box); });
    m_filter->Watch(m_txtAddress);
    for (const FieldInfo<clsGeneral>& row : m_seq.Fields().rows)
        if (auto* box = qobject_cast<QLineEdit*>(Control(row)))
            m_filter->Watch(box);
    // The escape buttons are looked up by name on both pages, so both pages must be built before
    // this.
    for (const char* name : {"cmdExit0", "cmdExit1", "cmdGenCancel", "cmdProgressCancel"})
        m_filter->AddEscape(findChild<QPushButton*>(QString::fromLatin1(name)));

    // The lists are filled before Connect and before the first show. The opening page follows the
    // spanwave mode the sequence reports after Open.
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
    // The note is shown only by ApplyEnabling, when the unit holds none of the rows.
    m_notHeld = Label(page, QStringLiteral("lblNotHeld"), "");
    m_notHeld->setWordWrap(true);
    m_notHeld->hide();
    grid->addWidget(m_notHeld, row++, 0, 1, 2);
    // Each caption is kept in m_captions under its control's name, so that SetRowVisible can hide
    // the caption together with its control.
    auto add = [&](const char* caption, QWidget* control) {
        auto* label = new QLabel(QString::fromLatin1(caption), page);
        m_captions.insert(control->objectName(), label);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row++, 1);
    };
    for (const FieldInfo<clsGeneral>& row : m_seq.Fields().rows) {
        // The channel code has no control: the address box shows it with the address.
        if (!*row.control)
            continue;
        QWidget* control = WidgetKit::FieldControl(page, row.control);
        m_controls.insert(QString::fromLatin1(row.control), control);
        add(row.label, control);
        // The combined address-code box is placed right after the address row.
        if (Is(row, "address")) {
            m_txtAddress = new QLineEdit(page);
            m_txtAddress->setObjectName(QStringLiteral("txtAddress"));
            add("Address Code", m_txtAddress);
        }
    }

    // Shown only in the spanwave scheme, and only when the channel type is not 2 (see
    // ApplyEnabling).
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
    // Presets are numbered from 1 to SpanwavePresets::Count and placed three to a row: preset n
    // goes at row (n-1)/3 and column (n-1)%3, so preset 5 is at row 1, column 1. m_quick[n-1]
    // holds preset n.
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
    // m_quickData holds, in order, the interrogation channel, the command address and the TAT.
    // Index 2 is the quick copy of the "tat" row (see QuickCopy).
    for (int i = 0; i < 3; ++i) {
        data->addWidget(new QLabel(QString::fromLatin1(captions[i]), page), i, 0);
        m_quickData[i] = Label(page, QStringLiteral("lblQuickData%1").arg(i), "");
        m_quickData[i]->setAutoFillBackground(true);
        data->addWidget(m_quickData[i], i, 1);
    }
    m_gainQuick = Combo(page, "cboGain1");
    data->addWidget(new QLabel(QStringLiteral("Receiver Gain"), page), 3, 0);
    data->addWidget(m_gainQuick, 3, 1);
    m_powerQuick = Combo(page, "cboPowerLevel1");
    data->addWidget(new QLabel(QStringLiteral("Power Level"), page), 4, 0);
    data->addWidget(m_powerQuick, 4, 1);
    layout->addLayout(data);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button(page, "cmdGenRead1", "&Get", "Read the general parameters"));
    buttons->addWidget(Button(page, "cmdGenWrite1", "&Set", "Write the changed parameters"));
    buttons->addWidget(Button(page, "cmdAdvanced", "&Advanced...", "Show every parameter"));
    buttons->addWidget(Button(page, "cmdExit1", "E&xit", "Close this window"));
    layout->addLayout(buttons);
    return page;
}

QWidget* frmGenSettings::Control(const FieldInfo<clsGeneral>& row) const {
    return m_controls.value(QString::fromLatin1(row.control));
}

// Only the gain, power level and TAT rows have a quick-page copy. Every other row gives nullptr,
// which the callers skip through qobject_cast or a null check.
QWidget* frmGenSettings::QuickCopy(const FieldInfo<clsGeneral>& row) const {
    if (Is(row, "gain"))
        return m_gainQuick;
    if (Is(row, "power-level"))
        return m_powerQuick;
    if (Is(row, "tat"))
        return m_quickData[2];
    return nullptr;
}

// Each row's list and its quick copy are rebuilt from the syntax for the current firmware, with
// signals blocked, so clearing and refilling raise no change handlers.
void frmGenSettings::FillLists() {
    // The gain steps and the variable TAT range follow the firmware.
    const clsGeneral& g = m_objects.generalEdit;
    for (const FieldInfo<clsGeneral>& row : m_seq.Fields().rows) {
        const QStringList entries = FieldText::Entries(row.SyntaxOf(g, m_seq.Firmware()));
        for (QWidget* w : {Control(row), QuickCopy(row)}) {
            if (auto* box = qobject_cast<QComboBox*>(w)) {
                const QSignalBlocker block(box);
                box->clear();
                box->addItems(entries);
            }
        }
    }
    const QSignalBlocker block(m_intChan);
    m_intChan->clear();
    // Sixteen entries, so a list index equals the channel number from 0 to 15, as ShowValues
    // relies on.
    for (int32_t c = 0; c <= 15; ++c)
        m_intChan->addItem(clsSpanwaveParams::VendrakosIntChanString(c));
}

void frmGenSettings::Connect() {
    auto button = [this](const QString& name) { return findChild<QPushButton*>(name); };
    // Each page has its own Get, Set and Exit, named with the page number as suffix. Exit closes
    // only when MayLeave agrees.
    for (int p = 0; p < 2; ++p) {
        connect(button(QStringLiteral("cmdGenRead%1").arg(p)), &QPushButton::clicked, this,
                [this] { m_seq.Read(); });
        connect(button(QStringLiteral("cmdGenWrite%1").arg(p)), &QPushButton::clicked, this,
                [this, p] { WriteClicked(Page(p)); });
        connect(button(QStringLiteral("cmdExit%1").arg(p)), &QPushButton::clicked, this, [this] {
            if (MayLeave())
                accept();
        });
    }
    for (const FieldInfo<clsGeneral>& row : m_seq.Fields().rows) {
        for (QWidget* w : {Control(row), QuickCopy(row)}) {
            if (auto* box = qobject_cast<QComboBox*>(w))
                connect(box, &QComboBox::activated, this,
                        [this, &row, box] { ComboEntered(row, box); });
        }
    }
    connect(m_intChan, &QComboBox::activated, this,
            [this](int index) { m_seq.IntChanChosen(index < 0 ? 19 : index); });
    connect(button("cmdGenCancel"), &QPushButton::clicked, this, [this] { m_seq.CancelEdits(); });
    connect(button("cmdAdvanced"), &QPushButton::clicked, this,
            [this] { ShowPage(Page::Advanced); });
    connect(button("cmdQuickSet"), &QPushButton::clicked, this, [this] {
        // The presets are matched before the quick page is shown, so that ShowValues can bold the
        // preset PresetIndex returns.
        m_seq.MatchPresets();
        ShowPage(Page::Quick);
    });
    connect(m_progressCancel, &QPushButton::clicked, this, [this] { m_seq.Cancel(); });
    connect(button("cmdMultiTATs"), &QPushButton::clicked, this,
            [this] { frmMultiTAT::Run(this, m_objects); });
    // Timed release opens only for firmware that supports it; otherwise the not-supported message
    // is shown.
    connect(button("cmdTimedRelease"), &QPushButton::clicked, this, [this] {
        if (clsTimedRelease().EnableOK(m_seq.Firmware()))
            frmTimedRelease::Run(this, m_objects);
        else
            ShowNotSupported();
    });
    for (int16_t n = 1; n <= m_quick.size(); ++n)
        connect(m_quick[n - 1], &QPushButton::clicked, this, [this, n] { m_seq.ApplyPreset(n); });
}

// Both pages show copies of the same fields, so a page switch has the sequence push every field
// again and then refreshes the shared values.
void frmGenSettings::ShowPage(Page page) {
    m_pages->setCurrentIndex(int(page));
    m_seq.ShowFields();
    ShowValues();
}

// Writes the chosen entry into the edit copy, following the row's syntax for the current firmware,
// then tells the sequence which parameter changed. For a Choice with no code list, the index
// itself is the value. Otherwise the index maps through the codes, and an index outside them (e.g.
// -1 for no selection) gives -1. Whole and Number parse the shown text, and Number is first cut to
// float precision.
void frmGenSettings::ComboEntered(const FieldInfo<clsGeneral>& row, QComboBox* box) {
    if (m_showing)
        return;
    clsGeneral& e = m_objects.generalEdit;
    const FieldSyntax syntax = row.SyntaxOf(e, m_seq.Firmware());
    const int index = box->currentIndex();
    switch (syntax.kind) {
    case FieldKind::Choice:
        row.set(e, syntax.codes.isEmpty() ? index : syntax.codes.value(index, -1));
        break;
    case FieldKind::Whole:
        row.set(e, box->currentText().toInt());
        break;
    case FieldKind::Number:
        row.set(e, double(float(box->currentText().toDouble())));
        break;
    case FieldKind::Text:
        row.set(e, box->currentText());
        break;
    }
    m_seq.Entered(row.param);
}

// The result tells the focus filter whether the entry was taken. In the spanwave scheme the
// address box holds the command address, which is passed on as typed and always taken. Without the
// channel-code parameter, the box holds just a whole-number address.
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
        // The whole text must parse as a number and have 3 or 4 characters. The last two are the
        // channel code and the rest is the address: "401" is address 4, channel 1.
        text.toInt(&ok);
        if (!ok || text.size() < 3 || text.size() > 4)
            return false;
        e.setAddress(int16_t(text.left(text.size() - 2).toInt()));
        e.setChannelCode(int16_t(text.right(2).toInt()));
        // Both parameters are entered before the results are combined, so the channel code is
        // still entered when the address is refused.
        const bool address = m_seq.Entered(kAddress);
        const bool channel = m_seq.Entered(kChannelCode);
        return address && channel;
    }
    // Any other box is matched to the first row whose control it is. Non-numeric text is refused,
    // and the value is cut to float precision. A box that matches no row is taken.
    for (const FieldInfo<clsGeneral>& row : m_seq.Fields().rows) {
        if (Control(row) != box)
            continue;
        if (!IsNumericText(text))
            return false;
        row.set(e, double(float(text.toDouble())));
        return m_seq.Entered(row.param);
    }
    return true;
}

// In the spanwave scheme, the command address still in the box is handed over first so that it is
// written too. After the write the same page is shown again and its Get gets the focus.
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

// For each advanced-page combo, only the entry count and the last entry are compared with the
// current syntax. A list whose inner entries change while its size and last text stay the same
// still counts as fitting. FillLists refreshes the quick copies along with it.
bool frmGenSettings::ListsFitFirmware() const {
    const clsGeneral& g = m_objects.generalEdit;
    for (const FieldInfo<clsGeneral>& row : m_seq.Fields().rows) {
        auto* box = qobject_cast<QComboBox*>(Control(row));
        if (!box)
            continue;
        const QStringList entries = FieldText::Entries(row.SyntaxOf(g, m_seq.Firmware()));
        if (box->count() != entries.size() ||
            box->itemText(box->count() - 1) != entries.value(entries.size() - 1))
            return false;
    }
    return true;
}

void frmGenSettings::ShowField(const FieldShown& shown) {
    // Unknown keys are ignored. m_showing stops the Select calls below from being taken as user
    // choices.
    const FieldInfo<clsGeneral>* row = m_seq.Fields().Find(shown.key);
    if (!row)
        return;
    m_showing = true;
    // A read begins with the firmware, which decides the gain steps and the variable TAT
    // range: the lists follow it before any value is shown in them.
    if (!ListsFitFirmware())
        FillLists();
    m_shown.insert(shown.key, shown);
    for (QWidget* w : {Control(*row), QuickCopy(*row)}) {
        if (auto* box = qobject_cast<QComboBox*>(w)) {
            const QSignalBlocker block(box);
            Select(box, shown.text);
        } else if (auto* box = qobject_cast<QLineEdit*>(w)) {
            if (!box->hasFocus())
                box->setText(shown.text);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            // The quick page's value labels show the unit; a value not read shows nothing.
            const bool held = m_objects.general.HasBeenRead() && shown.valid && Enabled(*row) &&
                              !shown.text.trimmed().isEmpty();
            label->setText(held ? shown.text + QLatin1Char(' ') + QLatin1String(row->unit)
                                : QString());
        }
        // The control and its quick copy are painted in the same colour.
        if (w)
            Paint(w, shown.colour);
    }
    m_showing = false;
}

// Pushes the values that no single table row covers (the Vendrakos channel, the address box, the
// quick data labels and the preset highlight), then refreshes tips and enabling.
void frmGenSettings::ShowValues() {
    m_showing = true;
    if (!ListsFitFirmware())
        FillLists();
    const clsGeneral& e = m_objects.generalEdit;
    const clsSpanwaveParams& sw = m_objects.spanwave;
    {
        const QSignalBlocker block(m_intChan);
        const int32_t chan = sw.VendrakosIntChan();
        // The channel number is also its list index; any value outside 0–15 clears the selection.
        m_intChan->setCurrentIndex(chan >= 0 && chan <= 15 ? chan : -1);
    }
    const bool spanwave = m_seq.SpanwaveMode();
    const bool withChannel = m_objects.general.EnableOK(m_seq.Firmware(), kChannelCode);
    // The address text is the spanwave command address, or the address and channel code composed
    // together when the firmware has a channel code, or else the plain address number.
    const QString address =
        spanwave ? sw.CmdAddressString()
                 : (withChannel ? clsGeneral::ComposeFullAddressCode(e.Address(), e.ChannelCode())
                                : QString::number(e.Address()));
    if (!m_txtAddress->hasFocus())
        m_txtAddress->setText(address);
    m_quickData[0]->setText(m_intChan->currentText());
    // A unit without an address parameter has no command address to show (not "0").
    const bool addressHeld =
        spanwave || (m_objects.general.HasBeenRead() &&
                     (m_objects.general.EnableOK(m_seq.Firmware(), kAddress) || withChannel));
    m_quickData[1]->setText(addressHeld ? address : QString());

    // The box takes the channel code's colour, replaced by the address's colour when that one is
    // worse and not White. In the spanwave scheme, the command address colour is used instead.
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
    // Only the button of the preset PresetIndex returns is bold; a value outside 1..Count bolds
    // none.
    for (int n = 1; n <= m_quick.size(); ++n) {
        QFont font = m_quick[n - 1]->font();
        font.setBold(n == preset);
        m_quick[n - 1]->setFont(font);
    }
    ApplyToolTips();
    ApplyEnabling();
    m_showing = false;
}

// The address row and the address box get the same tip. The quick TAT label is left without a tip.
void frmGenSettings::ApplyToolTips() {
    // The address texts depend on the firmware (with or without a channel code) and, in the
    // spanwave scheme, on the kind of command address.
    const clsGeneral& g = m_objects.generalEdit;
    const int16_t fw = m_seq.Firmware();
    const QString address =
        m_seq.SpanwaveMode() ? m_objects.spanwave.CmdAddressToolTip() : g.ToolTip(kAddress, fw);
    for (const FieldInfo<clsGeneral>& row : m_seq.Fields().rows) {
        const QString tip = row.param == kAddress ? address : g.ToolTip(row.param, fw);
        for (QWidget* w : {Control(row), QuickCopy(row)})
            if (w && w != m_quickData[2])
                w->setToolTip(tip);
    }
    m_txtAddress->setToolTip(address);
}

// A row's controls are enabled only when not busy and when its last FieldShown said enabled. The
// pulse width is never enabled in the spanwave scheme. A row's visibility follows Enabled, so the
// firmware decides which rows appear at all.
void frmGenSettings::ApplyEnabling() {
    const clsGeneral& r = m_objects.general;
    const int16_t fw = m_seq.Firmware();
    const bool spanwave = m_seq.SpanwaveMode();
    auto on = [&](int16_t i) { return !m_busy && r.HasBeenRead() && r.EnableOK(fw, i); };
    bool anyHeld = false;
    for (const FieldInfo<clsGeneral>& row : m_seq.Fields().rows) {
        // The spanwave presets set the pulse width; it is not typed in that scheme.
        const bool enabled = !m_busy && m_shown.value(QString::fromLatin1(row.key)).enabled &&
                             !(spanwave && Is(row, "pulse-width"));
        for (QWidget* w : {Control(row), QuickCopy(row)})
            if (w && w != m_quickData[2])
                w->setEnabled(enabled);
        // Only what the unit holds is offered: a row its firmware does not have is not shown.
        anyHeld = anyHeld || Enabled(row);
        SetRowVisible(Control(row), Enabled(row));
    }
    QWidget* addressList = m_controls.value(QStringLiteral("cboAddress"));
    const bool withChannel = r.EnableOK(fw, kChannelCode);
    // With firmware 0, an address list may be shown even though nothing has been read.
    const bool anAddress = fw == 0 || r.EnableOK(fw, kAddress) || withChannel;
    // Outside the spanwave scheme, the box needs a read and firmware that holds the address or the
    // channel code.
    m_txtAddress->setEnabled(spanwave ? !m_busy : (on(kAddress) || on(kChannelCode)));
    SetRowVisible(m_txtAddress, spanwave || withChannel);
    if (addressList)
        SetRowVisible(addressList, !spanwave && !withChannel && anAddress);
    // The note appears only when no row is held outside the spanwave scheme, and its text is
    // rebuilt each time.
    const bool noneHeld = !anyHeld && !spanwave;
    m_notHeld->setVisible(noneHeld);
    if (noneHeld)
        m_notHeld->setText(NotHeldText());
    m_intChan->setEnabled(!m_busy);
    findChild<QGroupBox*>(QStringLiteral("fraVendrakos"))
        ->setVisible(spanwave && m_objects.spanwave.ChanType() != 2);

    // Set needs a turn-around time and a blocking period on show, as the window's lists have.
    auto* tat = qobject_cast<QComboBox*>(m_controls.value(QStringLiteral("cboGenTAT")));
    auto* block = qobject_cast<QComboBox*>(m_controls.value(QStringLiteral("cboBlock")));
    // Set also needs a TAT selection and non-empty block text on the advanced page, besides the
    // sequence's SetAllowed.
    const bool set = !m_busy && m_seq.SetAllowed() && tat && tat->currentIndex() >= 0 && block &&
                     !block->currentText().isEmpty();
    for (int p = 0; p < 2; ++p) {
        findChild<QPushButton*>(QStringLiteral("cmdGenWrite%1").arg(p))->setEnabled(set);
        findChild<QPushButton*>(QStringLiteral("cmdGenRead%1").arg(p))->setEnabled(!m_busy);
        findChild<QPushButton*>(QStringLiteral("cmdExit%1").arg(p))->setEnabled(!m_busy);
    }
    for (const char* name : {"cmdGenCancel", "cmdAdvanced"})
        findChild<QPushButton*>(QString::fromLatin1(name))->setEnabled(!m_busy);
    // The quick-set presets are spanwave settings: a unit in another scheme has none.
    findChild<QPushButton*>(QStringLiteral("cmdQuickSet"))->setEnabled(!m_busy && spanwave);
    findChild<QPushButton*>(QStringLiteral("cmdGenCancel"))->setVisible(anyHeld || spanwave);
    for (QPushButton* b : m_quick)
        b->setEnabled(!m_busy && spanwave);
    findChild<QPushButton*>(QStringLiteral("cmdMultiTATs"))
        ->setEnabled(!m_busy && m_objects.multiTAT.EnableOK(fw));
    findChild<QPushButton*>(QStringLiteral("cmdTimedRelease"))
        ->setEnabled(!m_busy && clsTimedRelease().EnableOK(fw));
}

// Firmware 0 counts every row as held; any other firmware asks the read parameters whether it has
// the row.
bool frmGenSettings::Enabled(const FieldInfo<clsGeneral>& row) const {
    const int16_t fw = m_seq.Firmware();
    return fw == 0 || m_objects.general.EnableOK(fw, row.param);
}

// A null control is ignored. The caption is found by the control's object name and hidden along
// with it.
void frmGenSettings::SetRowVisible(QWidget* control, bool visible) {
    if (!control)
        return;
    control->setVisible(visible);
    if (QLabel* caption = m_captions.value(control->objectName()))
        caption->setVisible(visible);
}

// The hint about Multi-TATs is added only when the firmware supports Multi-TATs.
QString frmGenSettings::NotHeldText() const {
    QString text = QStringLiteral("This unit (firmware %1) holds none of the general "
                                  "parameters: there is nothing to read or set here.")
                       .arg(m_objects.firmware.Caption());
    if (m_objects.multiTAT.EnableOK(m_seq.Firmware()))
        text += QStringLiteral(" Its turn-around times are set with Multi-TATs...");
    return text;
}

void frmGenSettings::ShowStatus(const QString& text) {
    m_status->setText(WidgetKit::StatusText(text));
}

void frmGenSettings::ShowProgress(float fraction) {
    m_progress->setValue(int(fraction * 100.0f));
}

// Also switches the wait cursor, shows or hides the bar, and re-applies the enabling so that
// nothing can be changed during an exchange.
void frmGenSettings::SetBusy(bool busy) {
    m_busy = busy;
    m_progress->setVisible(busy);
    m_progressCancel->setVisible(busy);
    if (!busy)
        m_progress->setValue(0);
    setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
    ApplyEnabling();
}

// Asks only when a preset has been chosen but not yet written. Yes writes from the current page
// and leaves only if the preset no longer counts as unwritten once WriteClicked returns. No leaves
// without writing, and Cancel or any other answer stays.
bool frmGenSettings::MayLeave() {
    if (!m_seq.PresetUnwritten())
        return true;
    const QString text = QString::fromLatin1(GenText::PresetQuestion)
                             .arg(spanwavePresets().Caption(m_seq.PresetIndex()));
    switch (services().prompter->message(windowTitle(), text, MsgButtons::YesNoCancel,
                                         MsgIcon::Question)) {
    case MsgResult::Yes:
        WriteClicked(Page(m_pages->currentIndex()));
        return !m_seq.PresetUnwritten();
    case MsgResult::No:
        return true;
    default:
        return false;
    }
}

void frmGenSettings::reject() {
    // Escape and the close box: a running exchange is asked to stop first.
    if (m_busy) {
        m_seq.Cancel();
        return;
    }
    // Otherwise Escape asks the same unwritten-preset question as Exit.
    if (MayLeave())
        QDialog::reject();
}

void frmGenSettings::closeEvent(QCloseEvent* event) {
    // The close box during an exchange asks it to stop; the window closes once it has.
    if (m_busy) {
        m_seq.Cancel();
        event->ignore();
        return;
    }
    // Stops the pending first-read timer so that it cannot fire after the close.
    m_readTimer->stop();
    QDialog::closeEvent(event);
}
