/*
 * Edits the download timing settings in place. Each box is checked by Validate when focus leaves
 * it and a valid value is written straight into clsSettings; a delay option writes its level on
 * click. Cancel restores the three values captured at construction, and Defaults writes the
 * clsDownload defaults and redisplays them. The limits and defaults come from a
 * default-constructed clsDownload.
 */
#include "download/frmDownloadSettings.h"

#include "config/clsSettings.h"
#include "core/CommonProcs.h"
#include "core/Services.h"
#include "download/clsDownload.h"
#include "widgets/WidgetKit.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Dereferenced without a check.
clsSettings& settings() {
    // The window is only opened once the program's settings exist.
    return *services().settings;
}

} // namespace

// The C locale means a decimal point is always ".", whatever the user's locale. isfinite rejects
// text that parses to infinity or NaN. Worked values: with limits 1..10, "2.5" gives 2, "3.5"
// gives 4, "10.6" is refused before any rounding, and " 7 " gives 7.
std::optional<int16_t> DownloadSettingValue(const QString& text, int min, int max) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value < min || value > max)
        return std::nullopt;
    return static_cast<int16_t>(std::nearbyint(value));
}

frmDownloadSettings::frmDownloadSettings(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDownloadSettings"));
    setWindowTitle(QStringLiteral("Download Settings"));
    setModal(true);
    // Used only for its limit getters, which fill the tooltips.
    const clsDownload limits;

    auto* layout = new QVBoxLayout(this);

    auto* timing = new QGroupBox(QStringLiteral("Timing"), this);
    timing->setObjectName(QStringLiteral("fraTiming"));
    auto* grid = new QGridLayout(timing);
    m_txtWait = new QLineEdit(timing);
    m_txtWait->setObjectName(QStringLiteral("txtWait"));
    m_txtWait->setToolTip(
        QStringLiteral("Serial Communications wait time for Data Record replies (%1 - %2 Seconds)")
            .arg(limits.DownloadWaitMin())
            .arg(limits.DownloadWaitMax()));
    m_txtAttempts = new QLineEdit(timing);
    m_txtAttempts->setObjectName(QStringLiteral("txtAttempts"));
    m_txtAttempts->setToolTip(
        QStringLiteral("Maximum number of attempts to transmit a Data Record (%1 - %2)")
            .arg(limits.RecordAttemptsMin())
            .arg(limits.RecordAttemptsMax()));
    grid->addWidget(new QLabel(QStringLiteral("Data Record Communications Wait"), timing), 0, 0);
    grid->addWidget(m_txtWait, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("seconds"), timing), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Max Data Record Tx Attempts"), timing), 1, 0);
    grid->addWidget(m_txtAttempts, 1, 1);
    layout->addWidget(timing);

    auto* delay = new QGroupBox(QStringLiteral("Delay between Data Records"), this);
    delay->setObjectName(QStringLiteral("fraDelay"));
    auto* delayLayout = new QVBoxLayout(delay);
    auto* delayGroup = new QButtonGroup(this);
    // Five levels, 0 to 4, matching the range RecordDelayName names. Each button's group id equals
    // its level, so clicking one stores that level.
    for (int level = 0; level < 5; ++level) {
        auto* option = new QRadioButton(clsDownload::RecordDelayName(level), delay);
        option->setObjectName(QStringLiteral("optDelay%1").arg(level));
        delayGroup->addButton(option, level);
        delayLayout->addWidget(option);
        m_optDelay << option;
        connect(option, &QRadioButton::clicked, this, [this, level] { SelectDelay(level); });
    }
    layout->addWidget(delay);

    // Only shows the padding in use; there is no choice to make.
    auto* padding = new QGroupBox(QStringLiteral("Data Padding"), this);
    padding->setObjectName(QStringLiteral("fraPadding"));
    auto* paddingLayout = new QHBoxLayout(padding);
    // Index 0 is "00" and index 1 is "FF", so Padding() returning 1 checks "FF". Both options are
    // disabled.
    const char* const paddingCaptions[] = {"00", "FF"};
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(paddingCaptions[i]), padding);
        option->setObjectName(QStringLiteral("optPadding%1").arg(i));
        option->setEnabled(false);
        paddingLayout->addWidget(option);
        m_optPadding << option;
    }
    layout->addWidget(padding);

    const WidgetKit::SettingsButtons buttons = WidgetKit::SettingsButtonRow(this, false);
    layout->addLayout(buttons.row);
    connect(buttons.defaults, &QPushButton::clicked, this, [this] { cmdDefaults(); });
    connect(buttons.cancel, &QPushButton::clicked, this, [this] { cmdCancel(); });
    connect(buttons.ok, &QPushButton::clicked, this, [this] { cmdOK(); });

    // When a watched box is left, the filter calls Validate with that box; false keeps the focus
    // there.
    auto* keepFocus = new KeepFocusFilter(this, [this](QLineEdit* box) { return Validate(box); });
    keepFocus->Watch(m_txtWait);
    keepFocus->Watch(m_txtAttempts);
    keepFocus->AddEscape(buttons.cancel);

    // Captured before anything can change them; these are the values Cancel writes back.
    const clsSettings& s = settings();
    m_savedWait = s.DownloadWait();
    m_savedDelay = s.RecordDelay();
    m_savedAttempts = s.RecordAttempts();
    ShowValues();
}

// Redisplays from the settings. A delay level outside 0..4 checks no option and leaves the
// previous choice checked.
void frmDownloadSettings::ShowValues() {
    const clsSettings& s = settings();
    m_txtWait->setText(AddLeadingZero(QString::number(s.DownloadWait())));
    m_txtAttempts->setText(AddLeadingZero(QString::number(s.RecordAttempts())));
    const int32_t level = s.RecordDelay();
    if (level >= 0 && level < m_optDelay.size())
        m_optDelay.at(level)->setChecked(true);
    const int padding = clsDownload().Padding();
    if (padding >= 0 && padding < m_optPadding.size())
        m_optPadding.at(padding)->setChecked(true);
}

// Any box other than m_txtWait is treated as the attempts box. A valid value is stored at once; an
// invalid one leaves the stored setting unchanged.
bool frmDownloadSettings::Validate(QLineEdit* box) {
    const clsDownload limits;
    clsSettings& s = settings();
    if (box == m_txtWait) {
        const auto v =
            DownloadSettingValue(box->text(), limits.DownloadWaitMin(), limits.DownloadWaitMax());
        if (v)
            s.setDownloadWait(*v);
        return v.has_value();
    }
    const auto v =
        DownloadSettingValue(box->text(), limits.RecordAttemptsMin(), limits.RecordAttemptsMax());
    if (v)
        s.setRecordAttempts(*v);
    return v.has_value();
}

bool frmDownloadSettings::txtWait_Validate() {
    return Validate(m_txtWait);
}

bool frmDownloadSettings::txtAttempts_Validate() {
    return Validate(m_txtAttempts);
}

void frmDownloadSettings::SelectDelay(int level) {
    settings().setRecordDelay(level);
}

// Checks the wait box, then the attempts box. The first failure gets the focus with its text
// selected, and the window stays open. A box that passed before the failure has already been
// stored.
void frmDownloadSettings::cmdOK() {
    for (QLineEdit* box : {m_txtWait, m_txtAttempts}) {
        if (!Validate(box)) {
            box->setFocus();
            box->selectAll();
            return;
        }
    }
    accept();
}

// Restores all three values even when only some were changed, which also undoes Defaults.
void frmDownloadSettings::cmdCancel() {
    clsSettings& s = settings();
    s.setDownloadWait(m_savedWait);
    s.setRecordDelay(m_savedDelay);
    s.setRecordAttempts(m_savedAttempts);
    QDialog::reject();
}

// Writes the defaults at once (wait 1, delay level 0, attempts 3). ShowValues then refreshes the
// boxes and options to match.
void frmDownloadSettings::cmdDefaults() {
    const clsDownload defaults;
    clsSettings& s = settings();
    s.setDownloadWait(defaults.DownloadWaitDefault());
    s.setRecordDelay(defaults.RecordDelayDefault());
    s.setRecordAttempts(defaults.RecordAttemptsDefault());
    ShowValues();
}
