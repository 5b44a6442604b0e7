/*
 * Provides the widgets, timers and glue shared by the basic and extended command windows, which
 * only lay them out. m_seq is built with this window and the extended flag; it runs the commands
 * and reports back through the Show and repeat methods here. Buttons registered by AddStart lead
 * to Start, which takes the typed address and then runs the sequence. SetActive locks the
 * registered controls during a run. A single-shot timer drives the sequence's Tick for repeats,
 * and a 500 ms timer turns the green lamp back to grey.
 */
#include "transceiver/frmCommandsCommon.h"

#include "config/clsSettings.h"
#include "core/CommonProcs.h"
#include "core/Services.h"
#include "widgets/WidgetKit.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using WidgetKit::Button;
using WidgetKit::Label;

namespace {
// The reply lamp: grey while waiting, green for a moment when the target has answered.
QLabel* Lamp(QWidget* parent, const QString& name, const QColor& colour, const QString& tip) {
    // A 12-pixel circle with a darker outline, drawn into a transparent pixmap. The label shows
    // only this image.
    QLabel* lamp = Label(parent, name, "");
    QPixmap dot(12, 12);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    // The 0.5 offset and 11-pixel size keep the antialiased outline inside the 12-pixel pixmap.
    painter.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    painter.end();
    lamp->setPixmap(dot);
    lamp->setToolTip(tip);
    return lamp;
}
} // namespace

frmCommandsCommon::frmCommandsCommon(ProgramObjects& objects, bool extended, QWidget* parent)
    : QDialog(parent), m_seq(*this, objects, extended) {
    m_addressFrame = new QGroupBox(QStringLiteral("Target Beacon Address"), this);
    m_addressFrame->setObjectName(QStringLiteral("fraAddress"));
    m_address = new QLineEdit(m_addressFrame);
    m_address->setObjectName(QStringLiteral("txtAddress"));
    m_address->setToolTip(clsCommands::FullAddressToolTip());
    m_address->setMaximumWidth(80);
    auto* address = new QHBoxLayout(m_addressFrame);
    address->addWidget(new QLabel(QStringLiteral("Address"), m_addressFrame));
    address->addWidget(m_address);

    // Two reply labels; ShowReply picks one by the low bit of its index.
    for (int i = 0; i < 2; ++i) {
        m_reply[i] = Label(this, QStringLiteral("lblCmdReply%1").arg(i), "");
        m_reply[i]->setTextFormat(Qt::PlainText);
        m_reply[i]->setStyleSheet(QStringLiteral("color: blue"));
    }
    m_imgInactive = Lamp(this, QStringLiteral("imgInactive"), Qt::lightGray,
                         QStringLiteral("No reply from the target yet"));
    m_imgActive = Lamp(this, QStringLiteral("imgActive"), QColor(0, 170, 0),
                       QStringLiteral("The target has answered"));
    // Grey shows first; ShowSuccess swaps in the green lamp.
    m_imgActive->hide();
    m_rangeResult = Label(this, QStringLiteral("lblRangeResult"), "");
    m_delayResult = Label(this, QStringLiteral("lblDelayResult"), "");
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("lstResult"));
    m_clear = Button(this, "cmdListClear", "Cl&ear Text", "Clear text from list above");
    m_cancel = Button(this, "cmdProgressCancel", "&Cancel", "Cancel the command");
    m_exit = Button(this, "cmdExit", "E&xit", "Back to main menu");
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgTcvr"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_status = Label(this, QStringLiteral("staTcvr"), "");
    m_status->setTextFormat(Qt::PlainText);
    // Replies, results and traces arrive into room the window has from the start: it never
    // widens as they come.
    auto room = [](QLabel* label, const QString& widest) {
        // The Ignored horizontal policy stops text from growing the label. The minimum width, the
        // sample text plus 8 pixels, reserves the space from the start.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 8);
    };
    room(m_reply[0], QStringLiteral("Status Message Reply:"));
    room(m_reply[1], QStringLiteral("No Reply from Target Transponder"));
    room(m_rangeResult, QStringLiteral("9999999.9"));
    room(m_delayResult, QStringLiteral("9999999.9"));
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_repeat = new QTimer(this);
    m_repeat->setObjectName(QStringLiteral("tmrRepeat"));
    // Single-shot, so each repeat must be armed again through StartRepeat. A sequence that stops
    // arming it gets no further ticks.
    m_repeat->setSingleShot(true);
    m_imageTimer = new QTimer(this);
    m_imageTimer->setObjectName(QStringLiteral("tmrImageActive"));
    // The interval repeats, but the timeout handler stops the timer after the first firing.
    m_imageTimer->setInterval(500);

    connect(m_clear, &QPushButton::clicked, m_results, &QListWidget::clear);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_seq.Cancel(); });
    connect(m_exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_repeat, &QTimer::timeout, this, [this] { m_seq.Tick(); });
    // The two lamps take turns in one place.
    connect(m_imageTimer, &QTimer::timeout, this, [this] {
        m_imgActive->hide();
        m_imgInactive->show();
        m_imageTimer->stop();
    });
    auto* filter = new KeepFocusFilter(
        this, [this](QLineEdit* box) { return box != m_address || ValidateAddress(); });
    filter->Watch(m_address);
    filter->AddEscape(m_cancel);
    filter->AddEscape(m_exit);
    // The list starts with the address frame and Exit. Derived windows add their start buttons
    // through AddStart and append their own controls.
    m_controls = {m_addressFrame, m_exit};

    if (const clsSettings* s = services().settings)
        m_address->setText(clsCommands::ComposeFullAddressCode(s->AddressCode(), s->ICFChannel()));
    ShowStatus(QStringLiteral("Stopped"));
}

frmCommandsCommon::~frmCommandsCommon() = default;

QPushButton* frmCommandsCommon::AddStart(QWidget* parent, int16_t index, const char* text,
                                         const char* tip) {
    // Object names follow the index, for example cmdStart7 for Get Status.
    const QByteArray name = "cmdStart" + QByteArray::number(index);
    QPushButton* b = Button(parent, name.constData(), text, tip);
    // m_starts keeps the button by index, so Start can find it and return focus after a run.
    m_starts.insert(index, b);
    m_controls << b;
    // The index is captured by value, so each button starts its own command or sequence.
    connect(b, &QPushButton::clicked, this, [this, index] { Start(index); });
    return b;
}

bool frmCommandsCommon::ValidateAddress() {
    // On failure, settings are left untouched.
    if (m_seq.Commands().CheckFullAddressCode(m_address->text()) != TcvrResult::Ok)
        return false;
    if (clsSettings* s = services().settings) {
        // The checked address and ICF channel are read back from m_seq's clsCommands.
        s->setAddressCode(m_seq.Commands().Address());
        s->setICFChannel(m_seq.Commands().ICFChannel());
    }
    return true;
}

void frmCommandsCommon::Start(int16_t index) {
    // An address typed and not yet left is taken as it stands, if it is one.
    ValidateAddress();
    // Remembered so that SetActive(false) can return focus to the button pressed.
    m_lastPressed = m_starts.value(index);
    m_seq.Run(index);
}

void frmCommandsCommon::ShowStatus(const QString& text) {
    m_status->setText(text);
}

void frmCommandsCommon::ShowProgress(float fraction) {
    // A fraction at or above 1 shows full. Below that the value truncates: 0.456 shows 45.
    m_progress->setValue(fraction >= 1.0f ? 100 : int(fraction * 100.0f));
}

void frmCommandsCommon::SetActive(bool active) {
    // Reversed sense: an active run locks every registered control.
    for (QWidget* w : m_controls)
        w->setEnabled(!active);
    // Cancel and Exit swap places while a command runs.
    m_cancel->setVisible(active);
    m_cancel->setEnabled(active);
    m_exit->setVisible(!active);
    if (active) {
        m_progress->setValue(0);
        m_cancel->setFocus();
    } else if (m_lastPressed) {
        m_lastPressed->setFocus();
    }
}

void frmCommandsCommon::ShowReply(int index, const QString& text) {
    // The & 1 folds any index onto the two labels: 2 writes the first and 3 the second.
    m_reply[index & 1]->setText(text);
}

void frmCommandsCommon::ShowRangeResult(const QString& text) {
    m_rangeResult->setText(text);
}

void frmCommandsCommon::ShowDelayResult(const QString& text) {
    m_delayResult->setText(text);
}

void frmCommandsCommon::AddLine(const QString& line) {
    m_results->addItem(line);
    // Selecting the new last row scrolls the list to it.
    m_results->setCurrentRow(m_results->count() - 1);
}

void frmCommandsCommon::ShowAddress(const QString& text) {
    m_address->setText(text);
}

void frmCommandsCommon::ShowSuccess() {
    m_imgInactive->hide();
    m_imgActive->show();
    // Restarting the timer on each success keeps green lit for 500 ms after the latest success.
    m_imageTimer->start();
}

void frmCommandsCommon::StartRepeat(int ms) {
    m_repeat->start(ms);
}

void frmCommandsCommon::StopRepeat() {
    m_repeat->stop();
}

void frmCommandsCommon::closeEvent(QCloseEvent* event) {
    // A busy run with no repeat pending is cancelled and the window stays open. While waiting
    // between repeats, the repeat timer is stopped and the window closes.
    if (m_seq.Sequence().Busy() && !m_repeat->isActive()) {
        m_seq.Cancel();
        event->ignore();
        return;
    }
    m_repeat->stop();
    m_imageTimer->stop();
    QDialog::closeEvent(event);
}

void frmCommandsCommon::reject() {
    // Escape comes through reject and follows the same rule as closing, so Escape during a run
    // only cancels it.
    if (m_seq.Sequence().Busy() && !m_repeat->isActive()) {
        m_seq.Cancel();
        return;
    }
    m_repeat->stop();
    m_imageTimer->stop();
    QDialog::reject();
}
