/*
 * Builds the timed-release dialog from the TimedReleaseFields table, which supplies control names
 * and labels, and from the sequence's clsTimedRelease, which supplies limits and tooltips.
 * TimedReleaseSequence does the reading and writing and reports back through SetState, ShowHours,
 * ShowTimeLeft, ShowOption and SetWritten. The constructor calls m_seq.Open and then starts a
 * single-shot timer that performs the first Read about 100 ms later. The state last passed to
 * SetState decides whether the controls can be used and whether closing cancels a running
 * exchange.
 */
#include "ui/frmTimedRelease.h"

#include "params/TimedReleaseFields.h"
#include "tasks/ProgramObjects.h"
#include "widgets/WidgetKit.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using WidgetKit::Button;
using WidgetKit::Label;

frmTimedRelease::frmTimedRelease(ProgramObjects& objects, QWidget* parent)
    : QDialog(parent), m_seq(*this, objects) {
    setObjectName(QStringLiteral("frmTimedRelease"));
    setWindowTitle(QString::fromLatin1(TimedReleaseText::Caption));
    const clsTimedRelease& timed = m_seq.TimedRelease();
    const FieldTable<clsTimedRelease>& fields = TimedReleaseFields();
    const FieldInfo<clsTimedRelease>& hours = *fields.FindParam(TimedReleaseParam::Hours);
    const FieldInfo<clsTimedRelease>& enabled = *fields.FindParam(TimedReleaseParam::Enabled);
    const FieldInfo<clsTimedRelease>& timeLeft = *fields.FindParam(TimedReleaseParam::TimeLeft);
    m_hours = new QLineEdit(this);
    m_hours->setObjectName(QLatin1String(hours.control));
    // The limit on input length and the tooltip both come from the timed-release object, not from
    // the field table.
    m_hours->setMaxLength(timed.TimedReleaseMaxLength());
    m_hours->setToolTip(timed.TimedReleaseToolTip());
    m_hours->installEventFilter(this);
    m_timeLeft = Label(this, QLatin1String(timeLeft.control), "");
    m_timeLeft->setToolTip(timed.TimeLeftToolTip());
    auto* group = new QButtonGroup(this);
    // The first two entries of the Enabled field's syntax become the two option captions. Their
    // index is also their id in the button group.
    const QStringList captions = FieldText::Entries(enabled.syntax);
    for (int i = 0; i < 2; ++i) {
        m_option[i] = new QRadioButton(captions.at(i), this);
        // The object names are the field's control name followed by 0 or 1.
        m_option[i]->setObjectName(QLatin1String(enabled.control) + QString::number(i));
        group->addButton(m_option[i], i);
    }
    m_read = Button(this, "cmdRead", "&Get", "Read the timed release");
    m_write = Button(this, "cmdWrite", "&Set", "Write the timed release");
    m_exit = Button(this, "cmdExit", "E&xit", "Back to Main menu");
    m_progressCancel = Button(this, "cmdProgressCancel", "&Cancel", "Cancel operation");
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgTimedRelease"));
    m_progress->setRange(0, 100);
    m_status = Label(this, QStringLiteral("staTimedReleasePanel1"), "");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QLatin1String(hours.label), this), 0, 0);
    grid->addWidget(m_hours, 0, 1);
    grid->addWidget(new QLabel(QLatin1String(timeLeft.label), this), 1, 0);
    grid->addWidget(m_timeLeft, 1, 1);
    grid->addWidget(m_option[0], 2, 0);
    grid->addWidget(m_option[1], 2, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_read, m_write, m_exit, m_progressCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);

    m_readTimer = new QTimer(this);
    m_readTimer->setObjectName(QStringLiteral("tmrReadParams"));
    m_readTimer->setSingleShot(true);
    m_readTimer->setInterval(100);
    connect(m_readTimer, &QTimer::timeout, this, [this] { m_seq.Read(); });
    connect(m_read, &QPushButton::clicked, this, [this] { m_seq.Read(); });
    connect(m_write, &QPushButton::clicked, this,
            [this] { m_seq.Write(m_hours->text(), m_option[1]->isChecked()); });
    connect(m_exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_progressCancel, &QPushButton::clicked, this, [this] { m_seq.Cancel(); });
    // Open runs before the timer is started, so the first Read always follows it.
    m_seq.Open();
    m_readTimer->start();
}

frmTimedRelease::~frmTimedRelease() = default;

void frmTimedRelease::Run(QWidget* parent, ProgramObjects& objects) {
    frmTimedRelease window(objects, parent);
    window.exec();
}

void frmTimedRelease::ShowStatus(const QString& text) {
    m_status->setText(WidgetKit::StatusText(text));
}

void frmTimedRelease::ShowProgress(float fraction) {
    // The same percentage as the release window: cut off, and 100 at 1.0 or above.
    m_progress->setValue(fraction >= 1.0f ? 100 : int(fraction * 100.0f));
}

// Ready enables editing, Write and Get. Busy disables everything except Cancel, which takes Exit's
// place. NotRead leaves only Get, Exit and the cleared fields. For example, SetState(NotRead)
// gives ready = false and busy = false: the hours box and Write are disabled, Get is enabled and
// Exit stays visible.
void frmTimedRelease::SetState(State state) {
    m_state = state;
    // Every change of state starts the bar again from empty.
    m_progress->setValue(0);
    const bool ready = state == State::Ready;
    const bool busy = state == State::Busy;
    m_hours->setEnabled(ready);
    m_option[0]->setEnabled(ready);
    m_option[1]->setEnabled(ready);
    m_write->setEnabled(ready);
    m_read->setEnabled(!busy);
    m_exit->setVisible(!busy);
    m_exit->setEnabled(!busy);
    m_progressCancel->setVisible(busy);
    m_progressCancel->setEnabled(busy);
    if (state == State::NotRead) {
        // An index of -1 matches neither button.
        ShowOption(-1);
        m_hours->clear();
        m_timeLeft->clear();
    }
}

void frmTimedRelease::ShowHours(const QString& text) {
    m_hours->setText(text);
}

void frmTimedRelease::ShowTimeLeft(const QString& text) {
    m_timeLeft->setText(text);
}

void frmTimedRelease::ShowOption(int index) {
    for (int i = 0; i < 2; ++i) {
        m_option[i]->setAutoExclusive(false);
        // Only the button at index is checked. Auto-exclusive is switched off around each change
        // and switched back on afterwards.
        m_option[i]->setChecked(i == index);
        m_option[i]->setAutoExclusive(true);
    }
}

void frmTimedRelease::SetWritten() {
    // Write stays off after a successful write until the next SetState(Ready). Focus moves to Get
    // so the value can be read back.
    m_write->setEnabled(false);
    m_read->setFocus();
}

bool frmTimedRelease::eventFilter(QObject* watched, QEvent* event) {
    // A click in the hours box selects all of it, so a new value replaces the old. The box
    // places its cursor on the press first; the selection follows once that is done.
    if (watched == m_hours && event->type() == QEvent::MouseButtonPress)
        QTimer::singleShot(0, m_hours, &QLineEdit::selectAll);
    // The press is always passed on, so the box still moves its cursor before the deferred
    // selectAll.
    return QDialog::eventFilter(watched, event);
}

void frmTimedRelease::closeEvent(QCloseEvent* event) {
    // While busy, a close only asks the exchange to stop, and the window stays open. Another close
    // is needed once the state has left Busy.
    if (m_state == State::Busy) {
        m_seq.Cancel();
        event->ignore();
        return;
    }
    // A first Read still pending must not start after the window has closed.
    m_readTimer->stop();
    QDialog::closeEvent(event);
}
