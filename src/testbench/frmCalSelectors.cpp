/*
 * Presents channel selector calibration as the view of a CalSelectorsSequence. Button clicks call
 * into the sequence, and the sequence answers through the Show and Ask methods, which set the
 * prompts, dial picture, buttons, status panels and progress bar. The nested Dials widget draws
 * two dials laid out in twips and scaled to pixels, with a bar and a pointer for the current
 * position. Closing is refused while the sequence reports Busy, so an exchange is not cut off by
 * Exit or the close box.
 */
#include "testbench/frmCalSelectors.h"

#include "testbench/frmCalPassword.h"
#include "testbench/frmCheckSelCal.h"
#include "widgets/WidgetKit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using SelectorCalibration::DialLine;

namespace {
// The dials' drawing area in twips, and twips per pixel.
constexpr QPoint kOrigin(800, 3000);
// 5200 × 1900 twips at 15 twips per pixel gives a fixed widget of 346 × 126 pixels after integer
// division.
constexpr int kWidthTwips = 5200;
constexpr int kHeightTwips = 1900;
constexpr int kTwipsPerPixel = 15;
// The centres of the two dials.
constexpr QPoint kCentre(1770, 3950);
constexpr int kRadius = 720;

// Takes the offset from the drawing area's origin, then scales it. The first dial's centre (1770,
// 3950) becomes (970, 950) / 15, about (64.7, 63.3) pixels.
QPointF ToPixels(QPoint twips) {
    return QPointF(twips - kOrigin) / kTwipsPerPixel;
}

// Yellow marks the selector fields while they can be edited, white otherwise.
const char* Colour(bool yellow) {
    return yellow ? "background-color: rgb(255, 255, 0);" : "background-color: rgb(255, 255, 255);";
}
} // namespace

// The picture of the two selector dials with the bar and pointer of each at the position.
class frmCalSelectors::Dials : public QWidget {
public:
    explicit Dials(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("imgSelector2"));
        setFixedSize(kWidthTwips / kTwipsPerPixel, kHeightTwips / kTwipsPerPixel);
    }
    void SetPosition(int16_t position) {
        // Stores the position, mirrors it in a dynamic "position" property and schedules a
        // repaint.
        m_position = position;
        setProperty("position", int(position));
        update();
    }
    std::array<DialLine, 4> Lines() const {
        // Two bars, then two pointers; paintEvent picks its pens by this order.
        return {SelectorCalibration::DialBar(0, m_position),
                SelectorCalibration::DialBar(1, m_position),
                SelectorCalibration::DialPointer(0, m_position),
                SelectorCalibration::DialPointer(1, m_position)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int dial = 0; dial < 2; ++dial) {
            // The second dial is the first one moved right by SecondDialOffset twips.
            const QPoint centre = kCentre + QPoint(dial * SelectorCalibration::SecondDialOffset, 0);
            p.setPen(QPen(Qt::black, 2));
            p.setBrush(QColor(200, 200, 200));
            // A radius of 720 twips is 48 pixels.
            p.drawEllipse(ToPixels(centre), double(kRadius) / kTwipsPerPixel,
                          double(kRadius) / kTwipsPerPixel);
        }
        const auto lines = Lines();
        for (int i = 0; i < 4; ++i) {
            // The first two lines are thick dark-gray bars 8 pixels wide, and the last two are
            // black pointers 3 pixels wide, drawn over the dials.
            p.setPen(
                QPen(i < 2 ? Qt::darkGray : Qt::black, i < 2 ? 8 : 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(ToPixels(lines[size_t(i)].from), ToPixels(lines[size_t(i)].to));
        }
    }

private:
    int16_t m_position = 0;
};

frmCalSelectors::frmCalSelectors(QWidget* parent)
    : QDialog(parent),
      m_seq(std::make_unique<CalSelectorsSequence>(static_cast<CalSelectorsView&>(*this))) {
    setObjectName(QStringLiteral("frmCalSelectors"));
    setWindowTitle(QString::fromLatin1(CalText::Caption));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* grid = new QGridLayout;
    const char* prompts[] = {
        "1st Digit:", "2nd Digit:", "Turn Channel Selectors to these positions:"};
    for (int i = 0; i < 3; ++i)
        m_prompts << WidgetKit::Label(this, QStringLiteral("lblPrompt%1").arg(i), prompts[i]);
    // Prompt 2 spans the top row; row 1 holds digit prompt i at column 2i and its selector field
    // at 2i+1.
    grid->addWidget(m_prompts[2], 0, 0, 1, 4);
    for (int i = 0; i < 2; ++i) {
        m_selectors[size_t(i)] =
            WidgetKit::Label(this, QStringLiteral("lblSelector%1").arg(i), "0");
        m_selectors[size_t(i)]->setAlignment(Qt::AlignCenter);
        m_selectors[size_t(i)]->setMinimumWidth(40);
        m_selectors[size_t(i)]->setFrameShape(QFrame::Panel);
        m_selectors[size_t(i)]->setAutoFillBackground(true);
        grid->addWidget(m_prompts[i], 1, 2 * i);
        grid->addWidget(m_selectors[size_t(i)], 1, 2 * i + 1);
    }
    layout->addLayout(grid);
    m_dials = new Dials(this);
    layout->addWidget(m_dials, 0, Qt::AlignHCenter);
    m_lblComplete = WidgetKit::Label(this, QStringLiteral("lblComplete"), "Calibration Complete");
    m_lblComplete->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_lblComplete);
    m_lblPartial = WidgetKit::Label(this, QStringLiteral("lblPartial"), "");
    m_lblPartial->setWordWrap(true);
    m_lblPartial->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    layout->addWidget(m_lblPartial);

    m_cmdStart = WidgetKit::Button(this, "cmdStart", "&Start Calibration", nullptr);
    m_cmdOK = WidgetKit::Button(this, "cmdOK", "&OK",
                                "Only press when Channel Selectors are correctly set");
    m_cmdCalibrate = WidgetKit::Button(this, "cmdCalibrate", "&Calibrate 00", nullptr);
    m_cmdAbort = WidgetKit::Button(this, "cmdAbort", "&Abort", "Abort calibration sequence");
    m_cmdCancel = WidgetKit::Button(this, "cmdCancel", "&Cancel", "Cancel operation");
    m_cmdCheckCal =
        WidgetKit::Button(this, "cmdCheckCal", "C&heck Cal...",
                          "Read the Transponder to determine the validity of the calibration");
    m_cmdBack = WidgetKit::Button(this, "cmdBack", "&Exit", "Back to main menu");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {m_cmdStart, m_cmdOK, m_cmdCalibrate, m_cmdAbort, m_cmdCancel, m_cmdCheckCal, m_cmdBack})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // Panel 1 shows ShowStatus text, panel 2 shows ShowState's status, and the progress bar sits
    // at the right.
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("staCalChanSelector"));
    status->setSizeGripEnabled(false);
    m_panel1 = WidgetKit::Label(status, QStringLiteral("staCalChanSelectorPanel1"), "");
    m_panel1->setTextFormat(Qt::PlainText);
    m_panel2 = WidgetKit::Label(status, QStringLiteral("staCalChanSelectorPanel2"), "");
    m_panel2->setTextFormat(Qt::PlainText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgCalChanSelector"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    status->addWidget(m_panel1, 1);
    status->addWidget(m_panel2, 1);
    status->addPermanentWidget(m_progress);
    layout->addWidget(status);

    // Both windows run modally through these function members, so a cmdCheckCal or AskCalPassword
    // call goes through whatever they hold.
    ShowPasswordWindow = [this] {
        frmCalPassword password(this);
        password.exec();
    };
    ShowCheckWindow = [this] {
        frmCheckSelCal check(this);
        check.exec();
    };

    connect(m_cmdStart, &QPushButton::clicked, this, [this] { m_seq->Start(); });
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { m_seq->OK(); });
    connect(m_cmdCalibrate, &QPushButton::clicked, this, [this] { m_seq->Calibrate(); });
    connect(m_cmdAbort, &QPushButton::clicked, this, [this] {
        m_seq->Abort();
        // Focus returns to Start only if the abort took the sequence back to Idle.
        if (m_seq->State() == CalState::Idle)
            m_cmdStart->setFocus();
    });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { m_seq->Cancel(); });
    connect(m_cmdCheckCal, &QPushButton::clicked, this, [this] { cmdCheckCal(); });
    // Exit goes through reject, so the Busy guard applies to it too.
    connect(m_cmdBack, &QPushButton::clicked, this, [this] { reject(); });
    // Load comes last, once every widget the view methods touch exists.
    m_seq->Load();
}

frmCalSelectors::~frmCalSelectors() = default;

void frmCalSelectors::Run(QWidget* parent) {
    frmCalSelectors window(parent);
    window.exec();
}

std::array<DialLine, 4> frmCalSelectors::DialLines() const {
    // The same lines paintEvent draws for the current position.
    return m_dials->Lines();
}

// Exit, Escape and the close box: refused while an exchange runs.
void frmCalSelectors::reject() {
    if (m_seq->Busy())
        return;
    QDialog::reject();
}

void frmCalSelectors::closeEvent(QCloseEvent* event) {
    if (m_seq->Busy()) {
        // While busy, the close is ignored and the window stays open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmCalSelectors::cmdCheckCal() {
    if (ShowCheckWindow)
        ShowCheckWindow();
    // Focus moves to Exit after the check window closes.
    m_cmdBack->setFocus();
}

void frmCalSelectors::ShowStatus(const QString& text) {
    m_panel1->setText(text);
}

void frmCalSelectors::ShowProgress(float fraction) {
    // A fraction of 0.456 sets 45; 1 or more fills the bar.
    m_progress->setValue(fraction >= 1.0f ? m_progress->maximum()
                                          : int(fraction * float(m_progress->maximum())));
}

void frmCalSelectors::ShowState(CalState state, const QString& status) {
    // Each state change starts the progress bar empty.
    m_progress->setValue(m_progress->minimum());
    auto shown = [](QWidget* w, bool on) {
        w->setVisible(on);
        w->setEnabled(on);
    };
    const bool complete = state == CalState::Complete;
    // Selector fields and prompts are editable, and yellow, only in Adjust and Ready. On Complete
    // they are hidden and only the completion label shows.
    const bool editing = state == CalState::Adjust || state == CalState::Ready;
    for (QLabel* prompt : m_prompts) {
        prompt->setVisible(!complete);
        prompt->setEnabled(editing);
    }
    for (QLabel* selector : m_selectors) {
        selector->setVisible(!complete);
        selector->setEnabled(editing);
        selector->setStyleSheet(QString::fromLatin1(Colour(editing)));
        selector->setProperty("fieldColour", editing ? "yellow" : "white");
    }
    m_lblComplete->setVisible(complete);
    m_cmdOK->setVisible(!complete);
    m_cmdOK->setEnabled(state == CalState::Adjust);
    // Start, Exit and Check Cal are offered only in Idle or Complete, Cancel only while Writing,
    // and Abort only while editing.
    m_cmdCheckCal->setEnabled(state == CalState::Idle || complete);
    shown(m_cmdBack, state == CalState::Idle || complete);
    shown(m_cmdCancel, state == CalState::Writing);
    shown(m_cmdAbort, editing);
    shown(m_cmdStart, state == CalState::Idle || complete);
    m_cmdCalibrate->setVisible(state != CalState::Idle && !complete);
    // Calibrate is visible during a run but can be pressed only in Ready.
    m_cmdCalibrate->setEnabled(state == CalState::Ready);
    // Focus goes to the button that is expected next; Idle leaves focus where it was.
    switch (state) {
    case CalState::Writing:
        m_cmdCancel->setFocus();
        break;
    case CalState::Adjust:
        m_cmdOK->setFocus();
        break;
    case CalState::Ready:
        m_cmdCalibrate->setFocus();
        break;
    case CalState::Complete:
        m_cmdCheckCal->setFocus();
        break;
    case CalState::Idle:
        break;
    }
    m_panel2->setText(status);
}

void frmCalSelectors::ShowPosition(int16_t position, const QString& calibrateCaption) {
    for (QLabel* selector : m_selectors)
        selector->setText(QString::number(position));
    m_cmdCalibrate->setText(calibrateCaption);
    m_dials->SetPosition(position);
}

void frmCalSelectors::ShowPartial(const QString& note) {
    m_lblPartial->setText(note);
    // An empty note hides the label.
    m_lblPartial->setVisible(!note.isEmpty());
}

void frmCalSelectors::AskCalPassword() {
    // Nothing happens if no password window is set.
    if (ShowPasswordWindow)
        ShowPasswordWindow();
}
