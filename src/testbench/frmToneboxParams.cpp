/*
 * A modal window for editing the Tonebox settings. Each change goes into the program's settings as
 * soon as it is made. The constructor builds one control for each row of ToneboxParams::Fields().
 * A check box or list writes when it is clicked or chosen. A text box is filtered key by key in
 * eventFilter and stored by Validate when the user leaves it. m_saved holds the values found at
 * opening. closeEvent puts them back after Cancel or a confirmed quit. After OK it runs
 * StrictCheck instead.
 */
#include "testbench/frmToneboxParams.h"

#include "config/clsSettings.h"
#include "core/CommonProcs.h"
#include "core/Prompter.h"
#include "core/Services.h"
#include "widgets/WidgetKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every read and write in this window goes through this one settings object, so a stored value
// takes effect at once rather than when OK is pressed.
clsSettings& settings() {
    // The window is only opened once the program's settings exist.
    return *services().settings;
}

// The decimal-point key, as the digit filter knows it.
constexpr int kDecimalKey = 110;

} // namespace

frmToneboxParams::frmToneboxParams(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmToneboxParams"));
    setWindowTitle(QLatin1String(ToneboxParams::Caption));
    setModal(true);
    // The snapshot is taken before any control exists, so Restore can undo both user edits and
    // Defaults.
    m_saved = ToneboxParams::Remember(settings());

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // One control a field; the object name's prefix says which kind of control it is.
    for (const ToneboxParams::Field& f : ToneboxParams::Fields().rows) {
        const QString name = QLatin1String(f.control);
        // A check box stores 1 or 0 on each click. It is not added to m_boxes, so neither the key
        // filter nor focus keeping applies to it.
        if (name.startsWith(QLatin1String("chk"))) {
            m_chkDisplayDepth = new QCheckBox(QLatin1String(f.label), this);
            m_chkDisplayDepth->setObjectName(name);
            connect(m_chkDisplayDepth, &QCheckBox::clicked, this,
                    [&f](bool checked) { f.set(settings(), checked ? 1 : 0); });
            m_controls.insert(name, m_chkDisplayDepth);
            grid->addWidget(m_chkDisplayDepth, row++, 1);
            continue;
        }
        QWidget* control = nullptr;
        if (name.startsWith(QLatin1String("cbo"))) {
            // The list's entries come from the field's syntax. The handler connected below hands
            // the chosen row index to the field's setter.
            QComboBox* list = WidgetKit::Combo(this, f.control);
            list->addItems(FieldText::Entries(f.syntax));
            m_lists << list;
            control = list;
        } else {
            auto* box = new QLineEdit(this);
            box->setObjectName(name);
            // Routes this box's key presses through eventFilter so only digits and the decimal
            // point get in.
            box->installEventFilter(this);
            m_boxes << box;
            control = box;
        }
        m_controls.insert(name, control);
        // The label's name swaps the control's three-letter prefix for "lbl", so a box named
        // "txtDelay" gets "lblDelay".
        grid->addWidget(WidgetKit::Label(this, QStringLiteral("lbl") + name.mid(3), f.label), row,
                        0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    for (QComboBox* list : m_lists) {
        const ToneboxParams::Field* f = ToneboxParams::FindControl(list->objectName());
        connect(list, &QComboBox::activated, this, [this, f](int index) {
            f->set(settings(), index);
            // A new sensor brings the depth scale its own limits.
            SetToolTips();
        });
    }
    layout->addLayout(grid);

    const WidgetKit::SettingsButtons buttons = WidgetKit::SettingsButtonRow(this, true);
    layout->addLayout(buttons.row);
    connect(buttons.defaults, &QPushButton::clicked, this, [this] { cmdDefaults(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { cmdCancel(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { cmdOK(); });

    // The filter asks Validate whenever a watched box is left. A false answer keeps the focus in
    // that box.
    auto* keepFocus = new KeepFocusFilter(this, [this](QLineEdit* box) { return Validate(box); });
    for (QLineEdit* box : m_boxes)
        keepFocus->Watch(box);
    keepFocus->AddEscape(buttons.cancel);

    // The order matters: QuietCheck must follow ShowValues, or ShowValues would refill the boxes
    // QuietCheck just emptied.
    ShowValues();
    QuietCheck();
    SetToolTips();
}

// exec blocks until the window closes. The settings are already stored by then, so nothing is
// returned.
void frmToneboxParams::Run(QWidget* parent) {
    frmToneboxParams window(parent);
    window.exec();
}

// An unknown name gives nullptr, which SetToolTips and the checks skip.
QWidget* frmToneboxParams::Control(const QString& name) const {
    return m_controls.value(name);
}

// Runs at opening and after Defaults, and refills every control from the stored settings.
void frmToneboxParams::ShowValues() {
    const clsSettings& s = settings();
    for (QLineEdit* box : m_boxes)
        box->setText(ToneboxParams::ShownText(s, box->objectName()));
    for (QComboBox* list : m_lists) {
        const ToneboxParams::Field* f = ToneboxParams::FindControl(list->objectName());
        list->setCurrentIndex(FieldText::EntryIndex(f->syntax, f->get(s)));
    }
    m_chkDisplayDepth->setChecked(s.DisplayDepth());
}

// Tooltips are built from the current settings, so they are rebuilt whenever a list choice or
// Defaults changes the limits.
void frmToneboxParams::SetToolTips() {
    for (const ToneboxParams::Field& f : ToneboxParams::Fields().rows)
        if (QWidget* w = Control(QLatin1String(f.control)))
            w->setToolTip(ToneboxParams::ToolTip(settings(), f));
}

// Leaves the settings untouched: only the controls are blanked, and a list gets index -1, meaning
// no selection. A single message covers all bad values.
void frmToneboxParams::QuietCheck() {
    const QStringList invalid = ToneboxParams::OutOfRange(settings());
    for (const QString& name : invalid) {
        if (auto* box = qobject_cast<QLineEdit*>(Control(name)))
            box->clear();
        else if (auto* list = qobject_cast<QComboBox*>(Control(name)))
            list->setCurrentIndex(-1);
    }
    if (!invalid.isEmpty() && services().prompter)
        services().prompter->message(QLatin1String(ToneboxParams::InvalidTitle),
                                     QLatin1String(ToneboxParams::InvalidText), MsgButtons::Ok,
                                     MsgIcon::Warning);
}

bool frmToneboxParams::StrictCheck() {
    const QStringList invalid = ToneboxParams::OutOfRange(settings());
    if (invalid.isEmpty())
        return true;
    if (QWidget* w = Control(invalid.first())) {
        w->setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(w))
            box->selectAll();
    }
    return false;
}

// StoreText both checks and stores the text. On a refusal the box is refilled with the stored
// value. setText also clears isModified, so cmdOK will not test that box again.
bool frmToneboxParams::Validate(QLineEdit* box) {
    if (ToneboxParams::StoreText(settings(), box->objectName(), box->text()))
        return true;
    // Refused: say what the box takes, and show the value still in force.
    if (services().prompter)
        services().prompter->message(
            QLatin1String(ToneboxParams::InvalidTitle),
            ToneboxParams::Refusal(settings(), box->objectName(), box->text()), MsgButtons::Ok,
            MsgIcon::Warning);
    box->setText(ToneboxParams::ShownText(settings(), box->objectName()));
    box->selectAll();
    return false;
}

// Any failing modified box keeps the window open with its text selected.
void frmToneboxParams::cmdOK() {
    // The box being edited is checked here too: the click on OK does not wait for it.
    for (QLineEdit* box : m_boxes) {
        if (box->isModified() && !Validate(box)) {
            box->setFocus();
            box->selectAll();
            return;
        }
    }
    // Tells closeEvent to run the strict check instead of asking the quit question.
    m_okPressed = true;
    close();
}

void frmToneboxParams::cmdCancel() {
    // Tells closeEvent to restore m_saved without asking.
    m_restore = true;
    close();
}

void frmToneboxParams::cmdDefaults() {
    // Defaults are stored at once, but Cancel still brings back m_saved.
    ToneboxParams::ApplyDefaults(settings());
    ShowValues();
    SetToolTips();
}

// The close box asks whether to quit. Without a prompter the answer counts as No and the window
// stays open. A Yes is handled like Cancel.
void frmToneboxParams::closeEvent(QCloseEvent* event) {
    if (!m_okPressed && !m_restore) {
        const MsgResult answer =
            services().prompter
                ? services().prompter->message(QLatin1String(ToneboxParams::Caption),
                                               QLatin1String(ToneboxParams::QuitQuestion),
                                               MsgButtons::YesNo, MsgIcon::Warning)
                : MsgResult::No;
        if (answer != MsgResult::Yes) {
            event->ignore();
            return;
        }
        m_restore = true;
    }
    if (m_okPressed && !StrictCheck()) {
        // Clearing the flag means a later close box asks the quit question again instead of
        // repeating the strict check.
        m_okPressed = false;
        event->ignore();
        return;
    }
    if (m_restore)
        ToneboxParams::Restore(settings(), m_saved);
    event->accept();
}

bool frmToneboxParams::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_boxes.contains(watched)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Only printing keys are filtered; editing and moving keys keep their use.
        if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127) {
            const QChar c = text.at(0);
            int key = 0; // anything else is refused
            if (c == QLatin1Char('.'))
                key = kDecimalKey;
            else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                key = c.unicode();
            if (DigitKeyFilter(key, true) == 0) {
                QApplication::beep();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
