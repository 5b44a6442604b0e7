#pragma once

#include "params/EditColour.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>

class QColor;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The small pieces every window builds its controls from. Object names are the documented
// control names, so tests find the controls.
namespace WidgetKit {

// A push button that never becomes the default button by itself; tip may be null.
QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* tip);
QComboBox* Combo(QWidget* parent, const char* name);
QLabel* Label(QWidget* parent, const QString& name, const char* text);
// A status panel's text as shown: a frame trace or a reply in hexadecimal bytes ("!R A0 04
// 08 01 00", "05 ") is marked "(hex)", so "05" or "10" is not read as a decimal value.
QString StatusText(const QString& text);
// Shows one of two controls that share a place (Exit and the progress Cancel): the other is
// hidden first, so the window never lays out both and widens for good.
void ShowInstead(QWidget* shown, QWidget* hidden);
// A status-bar panel: a long text (a frame trace) is cut off at the window's edge instead of
// widening the window.
QLabel* StatusPanel(QWidget* parent, const QString& name);
// A field's control, of the kind its object name's prefix says: a combo box ("cbo"), a value
// label that fills its background for the field colour ("lbl"), otherwise a text box.
QWidget* FieldControl(QWidget* parent, const char* name);

// The row of "Use &Defaults", "&Cancel" and "&OK" at the foot of a settings window, with
// their tips; okFirst puts OK before Cancel.
struct SettingsButtons {
    QPushButton* defaults = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    QHBoxLayout* row = nullptr;
};
SettingsButtons SettingsButtonRow(QWidget* parent, bool okFirst);

// An editable value's colour as the "fieldColour" property names it and as a style sheet.
const char* EditColourName(EditColour colour);
QString EditColourStyle(EditColour colour);

// The contrast ratio of two colours, 1 to 21, from their relative luminance (sRGB).
double ContrastRatio(const QColor& a, const QColor& b);
// The text colours of the window's palette, in every colour group (the disabled one included),
// are made to stand at least `minimum` : 1 against their backgrounds: a colour that falls short
// is moved toward black (or white on a dark background) until it does.
void MakeReadable(QWidget* window, double minimum = 4.5);

} // namespace WidgetKit

// A window timer behind a sequence's timer interface (Start, Stop, Enabled and the Tick the
// sequence sets): the sequence paces its steps without knowing about widgets.
template <class Interface> class QtWindowTimer : public Interface {
public:
    QtWindowTimer(QObject* parent, const char* name, int intervalMs,
                  Qt::TimerType type = Qt::CoarseTimer)
        : m_timer(parent) {
        m_timer.setObjectName(QString::fromLatin1(name));
        m_timer.setInterval(intervalMs);
        m_timer.setTimerType(type);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (this->Tick)
                this->Tick();
        });
    }
    void Start() override { m_timer.start(); }
    void Stop() override { m_timer.stop(); }
    bool Enabled() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// Validation of a text box as the operator leaves it: a box whose value is refused gets the
// focus back with its text selected, and a box that gets the focus has its text selected.
// Leaving for one of the escape controls (Cancel, Exit), for another window, or by closing
// the window validates nothing: a wrong value never traps the operator in the window. While
// the focus is on its way back to one box, leaving another does not validate it either, so a
// second message never overwrites the text being corrected.
class KeepFocusFilter : public QObject {
public:
    // validate shows its own message and answers whether the value may stay.
    KeepFocusFilter(QWidget* window, std::function<bool(QLineEdit*)> validate);

    void Watch(QLineEdit* box);
    // An editable combo box, validated by its line edit's text. The combo box keeps the
    // focus itself and hands its line edit the focus events directly, past any filter on
    // the line edit: the combo box is the one watched.
    void Watch(QComboBox* box);
    void AddEscape(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchWidget(QWidget* widget);
    bool Escaping() const;

    QWidget* m_window;
    std::function<bool(QLineEdit*)> m_validate;
    QSet<QObject*> m_boxes;
    QSet<QObject*> m_escapes;
    QPointer<QWidget> m_holding; // the box the focus is being sent back to
};
