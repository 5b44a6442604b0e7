#include "widgets/WidgetKit.h"

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTimer>

namespace WidgetKit {

QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* tip) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    if (tip)
        b->setToolTip(QString::fromLatin1(tip));
    b->setAutoDefault(false);
    return b;
}

QComboBox* Combo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // The list's entries drawn as items, so a field colour's style sheet can keep their
    // highlight apart (the default menu-like entries take the field's background).
    c->setItemDelegate(new QStyledItemDelegate(c));
    return c;
}

QLabel* Label(QWidget* parent, const QString& name, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(name);
    return l;
}

QString StatusText(const QString& text) {
    // A command's two leading characters, then bytes as two hexadecimal digits, each after a
    // space or between bars.
    static const QRegularExpression trace(
        QStringLiteral("^(![A-Za-z][ |])?\\|?[0-9A-F]{2}([ |][0-9A-F]{2})*[ |]?$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !trace.match(trimmed).hasMatch())
        return text;
    return trimmed + QStringLiteral(" (hex)");
}

void ShowInstead(QWidget* shown, QWidget* hidden) {
    hidden->hide();
    shown->show();
}

QLabel* StatusPanel(QWidget* parent, const QString& name) {
    QLabel* panel = Label(parent, name, "");
    panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    panel->setMinimumWidth(0);
    return panel;
}

QWidget* FieldControl(QWidget* parent, const char* name) {
    const QString objectName = QString::fromLatin1(name);
    if (objectName.startsWith(QLatin1String("cbo")))
        return Combo(parent, name);
    if (objectName.startsWith(QLatin1String("lbl"))) {
        QLabel* label = Label(parent, objectName, "");
        label->setAutoFillBackground(true);
        return label;
    }
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    return box;
}

SettingsButtons SettingsButtonRow(QWidget* parent, bool okFirst) {
    SettingsButtons b;
    b.defaults = Button(parent, "cmdDefaults", "Use &Defaults", "Use default values");
    b.cancel = Button(parent, "cmdCancel", "&Cancel", "Keep original settings and exit");
    b.ok = Button(parent, "cmdOK", "&OK", "Accept settings and exit");
    b.row = new QHBoxLayout;
    b.row->addWidget(b.defaults);
    b.row->addStretch(1);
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
    return "white";
}

QString EditColourStyle(EditColour colour) {
    QString background = QStringLiteral("rgb(255, 255, 255)");
    switch (colour) {
    case EditColour::Orange:
        background = QStringLiteral("rgb(255, 128, 0)");
        break;
    case EditColour::Red:
        background = QStringLiteral("rgb(255, 0, 0)");
        break;
    case EditColour::White:
        break;
    }
    // The field's colour is the control's own; the open list of a combo box keeps a plain
    // background and a highlight that stands out (a bare background rule reaches the list
    // and paints its highlighted entry in the field colour, white on white).
    return QStringLiteral("* { background-color: %1; } "
                          "QAbstractItemView { background-color: palette(base); "
                          "color: palette(text); } "
                          "QAbstractItemView::item:selected { "
                          "background-color: palette(highlight); "
                          "color: palette(highlighted-text); }")
        .arg(background);
}

namespace {
double Luminance(const QColor& c) {
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void MakeReadable(QWidget* window, double minimum) {
    QPalette palette = window->palette();
    const QList<QPair<QPalette::ColorRole, QPalette::ColorRole>> pairs = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::PlaceholderText, QPalette::Base},
    };
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto& [text, background] : pairs) {
            const QColor back = palette.color(group, background);
            QColor fore = palette.color(group, text);
            const QColor goal = Luminance(back) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
            for (int step = 1; step <= 20 && ContrastRatio(fore, back) < minimum; ++step) {
                const double t = step / 20.0;
                const QColor from = palette.color(group, text);
                fore = QColor::fromRgbF(float(from.redF() + (goal.redF() - from.redF()) * t),
                                        float(from.greenF() + (goal.greenF() - from.greenF()) * t),
                                        float(from.blueF() + (goal.blueF() - from.blueF()) * t));
            }
            palette.setColor(group, text, fore);
        }
    }
    window->setPalette(palette);
}

} // namespace WidgetKit

KeepFocusFilter::KeepFocusFilter(QWidget* window, std::function<bool(QLineEdit*)> validate)
    : QObject(window), m_window(window), m_validate(std::move(validate)) {}

void KeepFocusFilter::Watch(QLineEdit* box) {
    WatchWidget(box);
}

void KeepFocusFilter::Watch(QComboBox* box) {
    if (box->lineEdit())
        WatchWidget(box);
}

void KeepFocusFilter::WatchWidget(QWidget* widget) {
    m_boxes.insert(widget);
    widget->installEventFilter(this);
    QObject::connect(widget, &QObject::destroyed, this, [this, widget] { m_boxes.remove(widget); });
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
    if (!m_boxes.contains(watched))
        return false;
    // A box being destroyed still sends events (its focus goes) but is no longer a line edit
    // or a combo box.
    auto* widget = qobject_cast<QWidget*>(watched);
    QLineEdit* box = qobject_cast<QLineEdit*>(watched);
    if (auto* combo = qobject_cast<QComboBox*>(watched))
        box = combo->lineEdit();
    if (!widget || !box)
        return false;
    if (event->type() == QEvent::FocusIn) {
        if (widget == m_holding)
            m_holding = nullptr;
        // After the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool leavingWindow =
            reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        if (m_window->isVisible() && !m_holding && !leavingWindow && !Escaping() &&
            !m_validate(box)) {
            m_holding = widget;
            QTimer::singleShot(0, widget, [this, widget, box] {
                widget->setFocus();
                box->selectAll();
                m_holding = nullptr; // also when the box could not take the focus
            });
        }
    }
    return false;
}
