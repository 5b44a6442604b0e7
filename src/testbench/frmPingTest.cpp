/*
 * Builds the ping dialog: a rate box with a seconds label and two lamps, Start, Stop and Exit
 * buttons, and a status bar with a text panel and a count panel. A window timer is created first,
 * then the PingTest that takes this window as its PingView and uses the timer. Since m_timer is
 * declared before m_test, the test is destroyed before the timer it uses. A focus filter checks
 * each rate entry through RateEntered. Exit, Escape and the close box all call PingTest::Exit
 * before the dialog closes.
 */
#include "testbench/frmPingTest.h"

#include "core/Prompter.h"
#include "core/Services.h"
#include "widgets/WidgetKit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

// A QtWindowTimer named "tmrPing" that fires every PingTest::TimerMs with Qt's precise timing.
class frmPingTest::WindowTimer : public QtWindowTimer<PingTimer> {
public:
    explicit WindowTimer(QObject* parent)
        : QtWindowTimer(parent, "tmrPing", PingTest::TimerMs, Qt::PreciseTimer) {}
};

namespace {

// The indicator lamp: lit while a ping goes out.
QLabel* Lamp(QWidget* parent, const char* name, const QColor& colour) {
    // A 28-pixel circle with a 2-pixel margin, drawn on a transparent 32-pixel square with a dark
    // grey outline.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::darkGray);
    painter.drawEllipse(2, 2, 28, 28);
    painter.end();
    auto* lamp = new QLabel(parent);
    lamp->setObjectName(QString::fromLatin1(name));
    lamp->setPixmap(pixmap);
    return lamp;
}

} // namespace

frmPingTest::frmPingTest(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPingTest"));
    setWindowTitle(QLatin1String(PingText::Caption));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(WidgetKit::Label(this, QStringLiteral("lblPingRate"), "Ping Rate"));
    m_txtPingRate = new QLineEdit(this);
    m_txtPingRate->setObjectName(QStringLiteral("txtPingRate"));
    m_txtPingRate->setToolTip(PingText::RateToolTip());
    rateRow->addWidget(m_txtPingRate);
    rateRow->addWidget(WidgetKit::Label(this, QStringLiteral("lblSeconds"), "Seconds"));
    // Both lamps sit side by side in the row; ShowActive shows one and hides the other.
    m_imgInactive = Lamp(this, "imgInactive", QColor(96, 96, 96));
    m_imgActive = Lamp(this, "imgActive", QColor(0, 220, 0));
    rateRow->addWidget(m_imgInactive);
    rateRow->addWidget(m_imgActive);
    layout->addLayout(rateRow);

    auto* buttons = new QHBoxLayout;
    QPushButton* cmdStart = WidgetKit::Button(this, "cmdStart", "Start", nullptr);
    QPushButton* cmdStop = WidgetKit::Button(this, "cmdStop", "Stop", nullptr);
    QPushButton* cmdBack = WidgetKit::Button(this, "cmdBack", "Exit", nullptr);
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdStop);
    buttons->addStretch(1);
    buttons->addWidget(cmdBack);
    layout->addLayout(buttons);

    auto* staPing = new QStatusBar(this);
    staPing->setObjectName(QStringLiteral("staPing"));
    staPing->setSizeGripEnabled(false);
    m_panel1 = new QLabel(staPing);
    m_panel1->setObjectName(QStringLiteral("staPingPanel1"));
    m_panel2 = new QLabel(staPing);
    m_panel2->setObjectName(QStringLiteral("staPingPanel2"));
    staPing->addWidget(m_panel1, 1);
    staPing->addPermanentWidget(m_panel2);
    layout->addWidget(staPing);

    m_timer = std::make_unique<WindowTimer>(this);
    // The test is made only after the timer, because it is given the timer at construction.
    m_test = std::make_unique<PingTest>(static_cast<PingView&>(*this), *m_timer);
    connect(cmdStart, &QPushButton::clicked, this, [this] { m_test->Start(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { m_test->Stop(); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { reject(); });

    auto* keepFocus = new KeepFocusFilter(this, [this](QLineEdit* box) {
        // A true result accepts the entry. On refusal the box is refilled with the rate in force
        // and selected.
        if (m_test->RateEntered(box->text()))
            return true;
        // Refused: say what the box takes, and show the rate still in force.
        if (Prompter* prompter = services().prompter)
            prompter->message(QStringLiteral("Ping Rate"), PingTest::RateRefusal(box->text()),
                              MsgButtons::Ok, MsgIcon::Warning);
        box->setText(m_test->RateText());
        box->selectAll();
        return false;
    });
    keepFocus->Watch(m_txtPingRate);
    keepFocus->AddEscape(cmdBack);

    // The box shows the current rate before Load runs.
    m_txtPingRate->setText(m_test->RateText());
    m_test->Load();
}

frmPingTest::~frmPingTest() = default;

void frmPingTest::Run(QWidget* parent) {
    frmPingTest window(parent);
    window.exec();
}

void frmPingTest::reject() {
    // Unlike the other test windows, this one never refuses to close; the test is told to exit
    // first.
    m_test->Exit();
    QDialog::reject();
}

void frmPingTest::closeEvent(QCloseEvent* event) {
    m_test->Exit();
    QDialog::closeEvent(event);
}

void frmPingTest::ShowStatus(const QString& text) {
    m_panel1->setText(text);
}

void frmPingTest::ShowActive(bool active) {
    m_imgActive->setVisible(active);
    m_imgInactive->setVisible(!active);
    // repaint shows the lamp change at once rather than on the next event loop pass.
    repaint();
}

void frmPingTest::ShowPingsSent(int count) {
    m_panel2->setText(QStringLiteral("Pings sent: %1").arg(count));
}
