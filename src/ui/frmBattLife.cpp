/*
 * Provides two dialogs. The first is a settings dialog for the battery-charge threshold and the
 * warning flag. Both are written to the program settings as they are edited and put back to their
 * opening values on Cancel. The second is the battery-life window, which hands Get and Cancel to
 * its sequence object m_seq and shows what that sequence reports through ShowStatus, ShowProgress,
 * SetState, ShowPing and ShowResult. SetState decides which controls answer in each state, and the
 * window cannot be closed until the sequence is back to idle.
 */
#include "ui/frmBattLife.h"

#include "config/clsSettings.h"
#include "core/NumberFormat.h"
#include "core/Services.h"
#include "tasks/ProgramObjects.h"
#include "widgets/WidgetKit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using WidgetKit::Button;
using WidgetKit::Label;

namespace {
clsSettings* Settings() {
    // The settings object may be absent, so every caller checks for null before using it.
    return services().settings;
}
} // namespace

frmBattLifeSettings::frmBattLifeSettings(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBattLifeSettings"));
    setWindowTitle(QStringLiteral("Battery Life Settings"));
    clsSettings* s = Settings();
    // Opening values, kept for Cancel to restore; without settings they are 0 and false.
    m_savedThreshold = s ? s->BattChargeThreshold() : int16_t(0);
    m_savedAdvice = s && s->BattLifeAdvice();
    m_threshold = new QLineEdit(QString::number(m_savedThreshold), this);
    m_threshold->setObjectName(QStringLiteral("txtThreshold"));
    m_threshold->setToolTip(QStringLiteral(
        "Charge Battery warning appears if hours left is less than this (0 - 999 hours)"));
    m_warning = new QCheckBox(QStringLiteral("Show warning"), this);
    m_warning->setObjectName(QStringLiteral("chkWarning"));
    m_warning->setToolTip(QStringLiteral(
        "When checked, operator is prompted whether or not to charge the Transponder"));
    m_warning->setChecked(m_savedAdvice);
    QPushButton* ok = Button(this, "cmdOK", "&OK", "Accept Setup parameters");
    QPushButton* cancel =
        Button(this, "cmdCancel", "&Cancel", "Cancel any changes to existing setup");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Charge battery when life left is less than"), this));
    row->addWidget(m_threshold);
    row->addWidget(new QLabel(QStringLiteral("hours"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_warning);
    layout->addLayout(buttons);

    // The threshold is validated and stored whenever its box loses the focus. An invalid value
    // keeps the focus there, except when the focus goes to Cancel.
    auto* filter = new KeepFocusFilter(this, [this](QLineEdit*) { return StoreThreshold(); });
    filter->Watch(m_threshold);
    filter->AddEscape(cancel);
    // The warning flag is stored as soon as it is ticked or cleared, not on OK.
    connect(m_warning, &QCheckBox::toggled, this, [](bool on) {
        if (clsSettings* s = Settings())
            s->setBattLifeAdvice(on);
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        // OK closes only when the current text passes, since leaving the box by clicking OK may
        // not have stored it yet.
        if (StoreThreshold())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (clsSettings* s = Settings()) {
            s->setBattChargeThreshold(m_savedThreshold);
            s->setBattLifeAdvice(m_savedAdvice);
        }
        reject();
    });
}

bool frmBattLifeSettings::StoreThreshold() {
    const QString text = m_threshold->text().trimmed();
    // Non-numeric text and values outside 0 to 999 store nothing and return false.
    if (!IsNumericText(text))
        return false;
    const double value = text.toDouble();
    if (value < 0.0 || value > 999.0)
        return false;
    if (clsSettings* s = Settings())
        s->setBattChargeThreshold(int16_t(value));
    return true;
}

frmBattLife::frmBattLife(ProgramObjects& objects, QWidget* parent)
    : QDialog(parent), m_seq(*this, objects) {
    setObjectName(QStringLiteral("frmBattLife"));
    setWindowTitle(QString::fromLatin1(BattLifeText::Caption));
    auto* frame = new QGroupBox(QStringLiteral("Temperature"), this);
    auto* fLayout = new QVBoxLayout(frame);
    fLayout->addWidget(new QLabel(
        QStringLiteral("Estimate the temperature at which the transponder will be working."),
        frame));
    auto* options = new QHBoxLayout;
    const char* captions[4] = {"0 C", "10 C", "20 C", "30 C"};
    for (int i = 0; i < 4; ++i) {
        m_temperature[i] = new QRadioButton(QString::fromLatin1(captions[i]), frame);
        m_temperature[i]->setObjectName(QStringLiteral("optTemperature%1").arg(i));
        options->addWidget(m_temperature[i]);
        // Each option stores its index, 0 to 3, as the chosen temperature the moment it is
        // clicked.
        connect(m_temperature[i], &QRadioButton::clicked, this, [i] {
            if (clsSettings* s = Settings())
                s->setBattLifeTemperature(i);
        });
    }
    fLayout->addLayout(options);

    m_lifeLeft = Label(this, QStringLiteral("lblLifeLeft"), "");
    m_warning = Label(this, QStringLiteral("lblWarning"), "");
    m_warning->setAutoFillBackground(true);
    m_logo = Label(this, QStringLiteral("imgLogo"), "VUZedurivez");
    m_ping = Label(this, QStringLiteral("imgPing"), "((o))");
    // Shown only while the sequence reports a ping through ShowPing.
    m_ping->hide();
    m_get = Button(this, "cmdGetLife", "&Get Battery Life", "Ping, then read the battery");
    m_settings = Button(this, "cmdSettings", "&Settings...", "Battery life settings");
    m_back = Button(this, "cmdBack", "&Exit", "Back to Main menu");
    m_cancel = Button(this, "cmdCancel", "&Cancel", "Cancel operation");
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgBattLife"));
    m_progress->setRange(0, 100);
    m_status = Label(this, QStringLiteral("staBattLifePanel1"), "");

    auto* result = new QGridLayout;
    result->addWidget(new QLabel(QStringLiteral("Battery Life Left:"), this), 0, 0);
    result->addWidget(m_lifeLeft, 0, 1);
    result->addWidget(m_ping, 0, 2);
    result->addWidget(new QLabel(QStringLiteral("Based on 1 ping per second."), this), 1, 0, 1, 2);
    result->addWidget(m_warning, 2, 0, 1, 3);
    result->addWidget(m_logo, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_get, m_settings, m_back, m_cancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(result);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);

    connect(m_get, &QPushButton::clicked, this, [this] { m_seq.GetLife(); });
    connect(m_settings, &QPushButton::clicked, this, [this] {
        frmBattLifeSettings settings(this);
        settings.exec();
    });
    connect(m_back, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_seq.Cancel(); });
    // Starts with no result and the logo shown, then SetState checks the stored temperature
    // option.
    ShowResult(QString(), Advice::None);
    SetState(State::Idle, QString());
}

frmBattLife::~frmBattLife() = default;

void frmBattLife::Run(QWidget* parent, ProgramObjects& objects) {
    // Runs as a modal dialog on the stack and returns when it closes.
    frmBattLife window(objects, parent);
    window.exec();
}

void frmBattLife::ShowStatus(const QString& text) {
    m_status->setText(text);
}

void frmBattLife::ShowProgress(float fraction) {
    // 1 or more clamps to 100; below that, the percentage is truncated, so 0.456 shows 45.
    m_progress->setValue(fraction >= 1.0f ? 100 : int(fraction * 100.0f));
}

void frmBattLife::SetState(State state, const QString& text) {
    m_state = state;
    m_progress->setValue(0);
    const bool idle = state == State::Idle;
    for (QRadioButton* option : m_temperature)
        option->setEnabled(idle);
    m_get->setEnabled(idle);
    m_settings->setEnabled(idle);
    // Exit is hidden only while measuring and is enabled only when idle; Cancel takes its place
    // whenever the window is busy.
    m_back->setVisible(state != State::Measuring);
    m_back->setEnabled(idle);
    // Cancel answers while pinging too: the number of pings is not bounded.
    m_cancel->setVisible(!idle);
    m_cancel->setEnabled(!idle);
    switch (state) {
    case State::Idle:
        m_status->setText(text);
        break;
    case State::Measuring:
        m_status->setText(text.isEmpty() ? QStringLiteral("Measuring the Battery Voltage.") : text);
        break;
    case State::Pinging:
        m_status->setText(QStringLiteral("Pinging the Transponder. Please wait..."));
        break;
    }
    const clsSettings* s = Settings();
    const int chosen = s ? s->BattLifeTemperature() : 0;
    // Every state change re-checks the option from the settings; with no settings the first option
    // (index 0) is checked.
    for (int i = 0; i < 4; ++i)
        m_temperature[i]->setChecked(i == chosen);
}

void frmBattLife::ShowPing(bool on) {
    m_ping->setVisible(on);
}

void frmBattLife::ShowResult(const QString& lifeLeft, Advice advice) {
    m_lifeLeft->setText(lifeLeft);
    // With Advice::None the warning label is hidden but keeps its last text and style, and the
    // logo shows instead.
    m_logo->setVisible(advice == Advice::None);
    m_warning->setVisible(advice != Advice::None);
    if (advice == Advice::Charge) {
        m_warning->setText(QString::fromLatin1(BattLifeText::Charge));
        m_warning->setStyleSheet(QStringLiteral(
            "background-color: rgb(255, 255, 255); color: rgb(255, 0, 0); font-size: 24pt;"));
    } else if (advice == Advice::NoNeed) {
        m_warning->setText(QString::fromLatin1(BattLifeText::NoNeed));
        m_warning->setStyleSheet(QStringLiteral(
            "background-color: rgb(255, 255, 255); color: rgb(0, 0, 255); font-size: 18pt;"));
    }
}

void frmBattLife::closeEvent(QCloseEvent* event) {
    // A close asked for while busy cancels the sequence and is refused. The window closes only on
    // a later close once it is idle.
    if (m_state != State::Idle) {
        m_seq.Cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
