/*
 * Runs one unit-configuration job in a modal dialog, in one of three modes. Run first asks for a
 * file through the program's prompter, and no window opens if that is cancelled. Start then runs
 * the job synchronously: Save reads the unit and writes the file, while Compare and Apply read and
 * check the file and compare it with the unit. In Apply mode, ApplyNow writes the file's values
 * and shows what was read back. Every result fills the same five-column table through ShowRows,
 * and problems appear in a prompter message. m_busy, set through SetBusy, makes Close, Escape and
 * the close box cancel the job instead of closing.
 */
#include "ui/frmUnitConfig.h"

#include "core/Prompter.h"
#include "core/Services.h"
#include "ui/frmDepth.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The checks come in order. NotHeld wins over everything. After an apply, the verify result wins
// over the compare state. Otherwise the state decides. For example, a Differs row that was then
// written and verified reads "Written, verified". Any other state gives an empty cell.
QString StateText(const ConfigRow& row, bool applied) {
    if (row.state == ConfigRow::State::NotHeld)
        return QStringLiteral("Not held: not applied");
    if (applied && row.check == ConfigRow::Check::Verified)
        return QStringLiteral("Written, verified");
    if (applied && row.check == ConfigRow::Check::NotVerified)
        return QStringLiteral("NOT verified");
    switch (row.state) {
    case ConfigRow::State::Same:
        return QStringLiteral("Same");
    case ConfigRow::State::Differs:
        return QStringLiteral("Differs");
    case ConfigRow::State::NotRead:
        return QStringLiteral("Not read");
    default:
        return QString();
    }
}

// Used for the window title and for every message title. An unlisted mode gives an empty caption.
const char* Caption(frmUnitConfig::Mode mode) {
    switch (mode) {
    case frmUnitConfig::Mode::Save:
        return "Save Unit Configuration";
    case frmUnitConfig::Mode::Compare:
        return "Compare with Configuration";
    case frmUnitConfig::Mode::Apply:
        return "Apply Configuration";
    }
    return "";
}

} // namespace

frmUnitConfig::frmUnitConfig(MainSequence& main, NavigationEntry& navigation,
                             ProgramObjects& objects, Mode mode, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_job(*this, objects, main, navigation) {
    setObjectName(QStringLiteral("frmUnitConfig"));
    setWindowTitle(QString::fromLatin1(Caption(mode)));
    auto* layout = new QVBoxLayout(this);
    m_lblFile = new QLabel(this);
    m_lblFile->setObjectName(QStringLiteral("lblFile"));
    m_lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_lblFile);

    // Five columns, in the order of the cells that ShowRows builds.
    m_tblFields = new QTableWidget(0, 5, this);
    m_tblFields->setObjectName(QStringLiteral("tblFields"));
    m_tblFields->setHorizontalHeaderLabels(
        {QStringLiteral("Group"), QStringLiteral("Field"), QStringLiteral("Unit's value"),
         QStringLiteral("File's value"), QStringLiteral("State")});
    m_tblFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblFields->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tblFields->verticalHeader()->hide();
    m_tblFields->horizontalHeader()->setStretchLastSection(true);
    m_tblFields->setMinimumSize(560, 280);
    layout->addWidget(m_tblFields, 1);

    m_lblStep = new QLabel(this);
    m_lblStep->setObjectName(QStringLiteral("lblStep"));
    layout->addWidget(m_lblStep);
    m_prgJob = new QProgressBar(this);
    m_prgJob->setObjectName(QStringLiteral("prgJob"));
    // Range 0 to 1 at value 0 shows an empty bar while idle. ShowStep sets the real range.
    m_prgJob->setRange(0, 1);
    m_prgJob->setValue(0);
    layout->addWidget(m_prgJob);
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // The status shows what fits: a long frame text must not widen the window.
    m_lblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_lblStatus);

    auto* buttons = new QHBoxLayout;
    m_cmdApply = new QPushButton(QStringLiteral("&Apply"), this);
    m_cmdApply->setObjectName(QStringLiteral("cmdApply"));
    // Hidden outside Apply mode. SetBusy enables it only after a compare has found a difference.
    m_cmdApply->setVisible(mode == Mode::Apply);
    m_cmdApply->setEnabled(false);
    m_cmdCancel = new QPushButton(QStringLiteral("Ca&ncel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setEnabled(false);
    m_cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Enter never writes to a unit: no button is a default.
    for (QPushButton* b : {m_cmdApply, m_cmdCancel, m_cmdClose}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    buttons->addStretch(1);
    buttons->addWidget(m_cmdApply);
    buttons->addWidget(m_cmdCancel);
    buttons->addWidget(m_cmdClose);
    layout->addLayout(buttons);

    connect(m_cmdApply, &QPushButton::clicked, this, [this] { ApplyNow(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { m_job.Cancel(); });
    connect(m_cmdClose, &QPushButton::clicked, this, [this] { close(); });
}

void frmUnitConfig::Run(QWidget* parent, MainSequence& main, NavigationEntry& navigation,
                        ProgramObjects& objects, Mode mode) {
    // Through the program's prompter, as every file dialog: tests answer it, a save gets the
    // filter's extension when none was typed.
    FileDialogRequest request;
    request.title = QString::fromLatin1(Caption(mode));
    request.filter = QStringLiteral("Unit configuration (*.json)|*.json");
    // Compare and Apply need an existing file; Save may name a new one.
    request.mustExist = mode != Mode::Save;
    Prompter& prompter = *services().prompter;
    const QString path =
        mode == Mode::Save ? prompter.saveFileName(request) : prompter.openFileName(request);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    frmUnitConfig window(main, navigation, objects, mode, parent);
    // Modal from the start: the main window takes no command while the job runs.
    window.setModal(true);
    window.show();
    // The window is shown first so the job's progress is visible. Start returns only when the job
    // has ended, and then exec takes over.
    window.Start(path);
    window.exec();
}

void frmUnitConfig::Tell(const QString& title, const QString& text, bool problem) {
    services().prompter->message(title, text, MsgButtons::Ok,
                                 problem ? MsgIcon::Warning : MsgIcon::Information);
}

void frmUnitConfig::SetBusy(bool busy) {
    m_busy = busy;
    m_cmdCancel->setEnabled(busy);
    m_cmdClose->setEnabled(!busy);
    // Apply is available only when idle, in Apply mode, and when the last compare or apply still
    // found differences.
    m_cmdApply->setEnabled(!busy && m_mode == Mode::Apply && m_differs);
    if (!busy) {
        m_lblStep->clear();
        m_prgJob->setRange(0, 1);
        m_prgJob->setValue(0);
    }
}

void frmUnitConfig::ShowStatus(const QString& text) {
    m_lblStatus->setText(text);
}

// Progress within a step is not shown; ShowStep drives the bar by whole steps instead.
void frmUnitConfig::ShowProgress(float) {}

void frmUnitConfig::ShowStep(const StepProgress& progress) {
    // A report without a step count leaves the label and the bar as they are.
    if (progress.steps <= 0)
        return;
    m_lblStep->setText(progress.text());
    m_prgJob->setRange(0, progress.steps);
    // The bar counts steps already done. For example, step 3 of 5 shows value 2 of 5, which is 40
    // %.
    m_prgJob->setValue(progress.step - 1);
}

std::optional<QString> frmUnitConfig::AskDepthPassword() {
    // When passwordAnswer is set, it answers in place of the password dialog.
    if (passwordAnswer)
        return passwordAnswer();
    return frmDepthPassword::Ask(this);
}

void frmUnitConfig::Start(const QString& path) {
    m_path = path;
    m_lblFile->setText(QStringLiteral("File: %1").arg(path));
    const QString title = QString::fromLatin1(Caption(m_mode));
    if (m_mode == Mode::Save) {
        QString why;
        // The target is checked before the unit is read, so a file that cannot be written costs no
        // exchange with the unit.
        if (!ConfigFile::WritableTarget(path, &why)) {
            Tell(title, why + QLatin1Char('.'), true);
            m_result = Result::ValidationShown;
            return;
        }
        SetBusy(true);
        UnitConfiguration config;
        m_job.SetFileName(path);
        m_result = m_job.Save({}, &config);
        SetBusy(false);
        // Whatever was read is shown, even when the read failed.
        ShowSaved(config);
        if (m_result != Result::Ok) {
            QStringList lines = m_job.Problems();
            lines << QStringLiteral("The configuration was not saved.");
            Tell(title, lines.join(QLatin1Char('\n')), true);
            return;
        }
        // The file is written only after a complete read.
        if (!ConfigFile::WriteFile(path, config, &why)) {
            m_result = Result::ValidationShown;
            Tell(title, why + QLatin1Char('.'), true);
            return;
        }
        m_lblStatus->setText(QStringLiteral("Saved %1").arg(path));
        return;
    }
    const ConfigFileRead read = ConfigFile::ReadFile(path);
    // A file that fails to read or check stops here, before anything goes to the unit.
    if (!read.ok()) {
        m_result = Result::ValidationShown;
        Tell(title,
             read.Lines(path).join(QLatin1Char('\n')) +
                 QStringLiteral("\n\nNothing was sent to the unit."),
             true);
        return;
    }
    m_file = read.config;
    m_job.SetFileName(path);
    SetBusy(true);
    QList<ConfigRow> rows;
    m_result = m_job.Compare(m_file, &rows);
    // m_differs is set before SetBusy(false), because that call decides from it whether Apply is
    // enabled.
    m_differs = UnitConfigJob::AnyDiffers(rows);
    SetBusy(false);
    ShowRows(rows, false);
    if (m_result != Result::Ok)
        m_lblStatus->setText(QStringLiteral("The unit could not be read in full."));
    else
        m_lblStatus->setText(m_differs ? QStringLiteral("The unit differs from the file.")
                                       : QStringLiteral("The unit holds the configuration."));
}

void frmUnitConfig::ApplyNow() {
    // Ignores a second press while a job runs, and any call outside Apply mode.
    if (m_busy || m_mode != Mode::Apply)
        return;
    SetBusy(true);
    QList<ConfigRow> rows;
    m_result = m_job.Apply(m_file, false, &rows);
    // As in Start, the new m_differs must be known before SetBusy(false) sets the Apply button.
    m_differs = UnitConfigJob::AnyDiffers(rows);
    SetBusy(false);
    ShowRows(rows, true);
    const QString title = QString::fromLatin1(Caption(m_mode));
    if (m_result == Result::Ok) {
        // An empty Written list means no field needed writing.
        m_lblStatus->setText(m_job.Written().isEmpty()
                                 ? QStringLiteral("Nothing to write: the unit holds the file.")
                                 : QStringLiteral("Written and verified: %1")
                                       .arg(m_job.Written().join(QStringLiteral(", "))));
        return;
    }
    QStringList lines = m_job.Problems();
    if (m_result == Result::Cancelled)
        lines << QStringLiteral("Cancelled: what the unit now holds was read back.");
    else
        lines << QStringLiteral("What the unit now holds was read back: see the rows not "
                                "verified.");
    // The status line shows the sentence added last, and the message shows the whole list.
    m_lblStatus->setText(lines.last());
    Tell(title, lines.join(QLatin1Char('\n')), true);
}

void frmUnitConfig::ShowRows(const QList<ConfigRow>& rows, bool applied) {
    // Every call replaces the whole table with new items.
    m_tblFields->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const ConfigRow& row = rows.at(i);
        const QStringList cells{row.group, row.key, ConfigFile::ValueText(row.unit),
                                ConfigFile::ValueText(row.file), StateText(row, applied)};
        // Rows that differ or failed to verify are shown bold in dark red, in every cell.
        const bool marked =
            row.state == ConfigRow::State::Differs || row.check == ConfigRow::Check::NotVerified;
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (marked) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                item->setForeground(QColor(0xA0, 0x00, 0x00));
            }
            // The row's note becomes the tooltip of each of its cells.
            if (!row.note.isEmpty())
                item->setToolTip(row.note);
            m_tblFields->setItem(i, c, item);
        }
    }
    m_tblFields->resizeColumnsToContents();
}

void frmUnitConfig::ShowSaved(const UnitConfiguration& config) {
    QList<ConfigRow> rows;
    // Each saved value is shown with the same value on both sides and the state Same, so the table
    // lists what was saved.
    for (const ConfigSection& section : config.sections)
        for (const ConfigValue& v : section.values) {
            ConfigRow row;
            row.group = section.group;
            row.key = v.key;
            row.unit = v.value;
            row.file = v.value;
            row.state = ConfigRow::State::Same;
            rows << row;
        }
    ShowRows(rows, false);
}

void frmUnitConfig::closeEvent(QCloseEvent* event) {
    // A running job is cancelled first; it ends with its read-back, then the window closes.
    if (m_busy) {
        m_job.Cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmUnitConfig::reject() {
    // Escape while busy only asks the job to stop, and the window stays open.
    if (m_busy) {
        m_job.Cancel();
        return;
    }
    QDialog::reject();
}
