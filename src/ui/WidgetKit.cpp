/*
 * Builds the small pieces the windows share: named buttons, combos and labels, a
 * Defaults/OK/Cancel row, and edit-box colours. KeepFocusFilter keeps the focus in a watched line
 * edit whose value fails the validator. The exceptions are when the focus moves to a control
 * registered as an escape, leaves the window, or the window is hidden. Widgets are created with
 * their parent, so the parent owns and deletes them.
 */
#include "ui/WidgetKit.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace WidgetKit {

QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* tip) {
    // Texts are read as Latin-1. A null tip leaves the button without a tooltip.
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    if (tip)
        b->setToolTip(QString::fromLatin1(tip));
    // Without auto-default, a button does not become the dialog's default just by taking the
    // focus, so Enter does not press it.
    b->setAutoDefault(false);
    return b;
}

QComboBox* Combo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel* Label(QWidget* parent, const QString& name, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(name);
    return l;
}

SettingsButtons SettingsButtonRow(QWidget* parent, bool okFirst) {
    SettingsButtons b;
    b.defaults = Button(parent, "cmdDefaults", "Use &Defaults", "Use default values");
    b.cancel = Button(parent, "cmdCancel", "&Cancel", "Keep original settings and exit");
    b.ok = Button(parent, "cmdOK", "&OK", "Accept settings and exit");
    // The row is created without a parent; it is owned by whichever layout the caller adds it to.
    b.row = new QHBoxLayout;
    b.row->addWidget(b.defaults);
    b.row->addStretch(1);
    // With okFirst the order is Defaults, stretch, OK, Cancel; otherwise Defaults, stretch,
    // Cancel, OK.
    b.row->addWidget(okFirst ? b.ok : b.cancel);
    b.row->addWidget(okFirst ? b.cancel : b.ok);
    return b;
}

const char* EditColourName(EditColour colour) {
    switch (colour) {
    case EditColour::Orange:
        return "orange";
    case EditColour::Red:
        return "red";
    case EditColour::White:
        break;
    }
    // White, and any value the switch does not list, fall back to white.
    return "white";
}

QString EditColourStyle(EditColour colour) {
    switch (colour) {
    case EditColour::Orange:
        return QStringLiteral("background-color: rgb(255, 128, 0);");
    case EditColour::Red:
        return QStringLiteral("background-color: rgb(255, 0, 0);");
    case EditColour::White:
        break;
    }
    return QStringLiteral("background-color: rgb(255, 255, 255);");
}

} // namespace WidgetKit

KeepFocusFilter::KeepFocusFilter(QWidget* window, std::function<bool(QLineEdit*)> validate)
    : QObject(window), m_window(window), m_validate(std::move(validate)) {}

void KeepFocusFilter::Watch(QLineEdit* box) {
    m_boxes.insert(box);
    box->installEventFilter(this);
    // Removing a destroyed box from the set keeps eventFilter from matching a pointer that no
    // longer belongs to a watched box.
    QObject::connect(box, &QObject::destroyed, this, [this, box] { m_boxes.remove(box); });
}

void KeepFocusFilter::AddEscape(QWidget* control) {
    m_escapes.insert(control);
}

bool KeepFocusFilter::Escaping() const {
    // By the time a box hears that it lost the focus, the application already names the
    // control that takes it.
    return m_escapes.contains(QApplication::focusWidget());
}

bool KeepFocusFilter::eventFilter(QObject* watched, QEvent* event) {
    // A box being destroyed still sends events (its focus goes) but is no longer a line edit.
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Only watched line edits are handled, and every event is passed on, since the function always
    // returns false.
    if (!box || !m_boxes.contains(watched))
        return false;
    if (event->type() == QEvent::FocusIn) {
        // Returning to the box that was being held ends the hold.
        if (box == m_holding)
            m_holding = nullptr;
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool leavingWindow =
            reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        // A box is held only when the window is shown and no other box is already held. The focus
        // must not be leaving the window or a popup, must not be going to an escape control, and
        // the validator must reject the value. The hold stops the next box's own focus-out from
        // starting a second recall.
        if (m_window->isVisible() && !m_holding && !leavingWindow && !Escaping() &&
            !m_validate(box)) {
            m_holding = box;
            // Deferred so the focus change already under way finishes before the focus is taken
            // back.
            QTimer::singleShot(0, box, [this, box] {
                box->setFocus();
                box->selectAll();
                m_holding = nullptr; // also when the box could not take the focus
            });
        }
    }
    return false;
}
