/*
 * Runs the unit history window: filters on top, a table of events above a read-only detail pane,
 * and buttons to page, export and write a certificate. Open either raises a window already open
 * under the parent or finds the records location and opens a new one with a first search. search
 * turns the filters into a query kept in m_query and clears the listing; search and more both go
 * through fetch, which opens m_store when needed and appends one page to m_events. Row i of the
 * table is always m_events[i], and showSelected, chosenSerial and the exports rely on that. A
 * store whose query fails is dropped, so the next fetch opens a fresh one.
 */
#include "ui/frmUnitHistory.h"

#include "config/clsSettings.h"
#include "core/ControlText.h"
#include "core/CsvHeader.h"
#include "core/Prompter.h"
#include "core/SafeFile.h"
#include "core/Services.h"
#include "records/Certificate.h"
#include "records/HistoryExport.h"
#include "records/Recording.h"
#include "records/UnitRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Used as the window title and as the title of every message box this file shows.
const char* const kTitle = "Unit History";
const char* const kAnyKind = "(any kind)";
// These entries follow kAnyKind in cboKind, so combo index i above 0 holds kKinds[i-1]; search
// sends the entry's text, not its index.
const char* const kKinds[] = {"status",   "read",     "write",   "download",    "config",
                              "release",  "chantest", "ping",    "calibration", "calcheck",
                              "tanktest", "range",    "command", "plan"};
// The outcome combo is editable, so these are only suggestions; search passes whatever trimmed
// text the operator leaves in it.
const char* const kOutcomes[] = {"",          "success",        "link failure",    "no reply",
                                 "cancelled", "incomplete",     "rejected reply",  "refused",
                                 "fault",     "not identified", "nothing to write"};

// The order must match the header labels set in the constructor and the cells array built in
// fetch; ColumnCount sizes both.
enum Column { ColTime, ColSerial, ColKind, ColOutcome, ColOperator, ColSummary, ColumnCount };

// Midnight UTC of the day, matching the "(UTC)" label; with To set to day D the query ends at the
// start of D+1, so all of D is included.
QDateTime StartOfDay(const QDate& day) {
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

// A critical message with only an OK button; the caller returns straight after it.
void Complain(const QString& text) {
    services().prompter->message(QLatin1String(kTitle), text, MsgButtons::Ok, MsgIcon::Critical);
}

} // namespace

frmUnitHistory::frmUnitHistory(const RecordsLocation& location, QWidget* parent)
    : QWidget(parent, Qt::Window), m_location(location) {
    setObjectName("frmUnitHistory");
    setWindowTitle(QLatin1String(kTitle));
    resize(900, 600);

    txtSerial = new QLineEdit(this);
    txtSerial->setObjectName("txtSerial");
    txtSerial->setPlaceholderText("every unit");
    // The range defaults to one month back up to today, in UTC; both date edits start disabled
    // until their check box is ticked.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    chkFrom = new QCheckBox("&From", this);
    chkFrom->setObjectName("chkFrom");
    dtpFrom = new QDateEdit(today.addMonths(-1), this);
    dtpFrom->setObjectName("dtpFrom");
    chkTo = new QCheckBox("&To", this);
    chkTo->setObjectName("chkTo");
    dtpTo = new QDateEdit(today, this);
    dtpTo->setObjectName("dtpTo");
    for (QDateEdit* date : {dtpFrom, dtpTo}) {
        date->setDisplayFormat("yyyy-MM-dd");
        date->setCalendarPopup(true);
        date->setEnabled(false);
    }
    // Ticking a check box enables its date edit; search reads the check box, not whether the edit
    // is enabled.
    connect(chkFrom, &QCheckBox::toggled, dtpFrom, &QWidget::setEnabled);
    connect(chkTo, &QCheckBox::toggled, dtpTo, &QWidget::setEnabled);
    cboKind = new QComboBox(this);
    cboKind->setObjectName("cboKind");
    cboKind->addItem(QLatin1String(kAnyKind));
    for (const char* kind : kKinds)
        cboKind->addItem(QLatin1String(kind));
    cboOutcome = new QComboBox(this);
    cboOutcome->setObjectName("cboOutcome");
    cboOutcome->setEditable(true);
    for (const char* outcome : kOutcomes)
        cboOutcome->addItem(QLatin1String(outcome));
    cboOutcome->lineEdit()->setPlaceholderText("any outcome");
    cmdSearch = new QPushButton("&Search", this);
    cmdSearch->setObjectName("cmdSearch");
    // Being the default button, Enter in the window starts a search; txtSerial's own returnPressed
    // is also connected below.
    cmdSearch->setDefault(true);

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel("Serial &number:", this), 0, 0);
    filters->addWidget(txtSerial, 0, 1);
    filters->addWidget(chkFrom, 0, 2);
    filters->addWidget(dtpFrom, 0, 3);
    filters->addWidget(chkTo, 0, 4);
    filters->addWidget(dtpTo, 0, 5);
    filters->addWidget(new QLabel("(UTC)", this), 0, 6);
    filters->addWidget(new QLabel("Kind:", this), 1, 0);
    filters->addWidget(cboKind, 1, 1);
    filters->addWidget(new QLabel("Outcome:", this), 1, 2);
    filters->addWidget(cboOutcome, 1, 3, 1, 3);
    filters->addWidget(cmdSearch, 1, 6);
    // The label at row 0, column 0 is "Serial &number:", so its Alt shortcut moves focus to
    // txtSerial; the cast depends on that cell holding a QLabel.
    static_cast<QLabel*>(filters->itemAtPosition(0, 0)->widget())->setBuddy(txtSerial);

    grdEvents = new QTableWidget(0, ColumnCount, this);
    grdEvents->setObjectName("grdEvents");
    grdEvents->setHorizontalHeaderLabels(
        {"Time (UTC)", "Serial number", "Kind", "Outcome", "Operator", "Summary"});
    // One whole row at a time and no editing: showSelected and chosenSerial read only the top row
    // of the first selected range.
    grdEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEvents->setSelectionMode(QAbstractItemView::SingleSelection);
    grdEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEvents->verticalHeader()->hide();
    grdEvents->horizontalHeader()->setStretchLastSection(true);
    txtDetails = new QPlainTextEdit(this);
    txtDetails->setObjectName("txtDetails");
    txtDetails->setReadOnly(true);
    txtDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(grdEvents);
    split->addWidget(txtDetails);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setTextFormat(Qt::PlainText);
    cmdMore = new QPushButton("&More", this);
    cmdMore->setObjectName("cmdMore");
    cmdMore->setToolTip("List the next page of events");
    // More and both exports start disabled; fetch enables them once there is something to page to
    // or save.
    cmdMore->setEnabled(false);
    cmdExportCsv = new QPushButton("Export &CSV...", this);
    cmdExportCsv->setObjectName("cmdExportCsv");
    cmdExportJson = new QPushButton("Export &JSON...", this);
    cmdExportJson->setObjectName("cmdExportJson");
    for (QPushButton* b : {cmdExportCsv, cmdExportJson}) {
        b->setToolTip("Save the events listed");
        b->setEnabled(false);
    }
    cmdCertificate = new QPushButton("Ce&rtificate...", this);
    cmdCertificate->setObjectName("cmdCertificate");
    cmdCertificate->setToolTip("Save the certificate of the selected event's unit as a PDF");
    auto* cmdClose = new QPushButton("Close", this);
    cmdClose->setObjectName("cmdClose");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    for (QPushButton* b : {cmdMore, cmdExportCsv, cmdExportJson, cmdCertificate, cmdClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    connect(cmdSearch, &QPushButton::clicked, this, [this] { search(); });
    connect(txtSerial, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(cmdMore, &QPushButton::clicked, this, [this] { more(); });
    connect(cmdExportCsv, &QPushButton::clicked, this, [this] { exportEvents(true); });
    connect(cmdExportJson, &QPushButton::clicked, this, [this] { exportEvents(false); });
    connect(cmdCertificate, &QPushButton::clicked, this, [this] { cmdCertificate_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    connect(grdEvents, &QTableWidget::itemSelectionChanged, this, [this] { showSelected(); });
    setStatus(QStringLiteral("Records: %1").arg(m_location.describe()));
}

frmUnitHistory::~frmUnitHistory() = default;

void frmUnitHistory::Open(QWidget* parent) {
    // Only a direct child of parent counts; when one exists it is brought forward and no second
    // window is made.
    if (auto* open = parent->findChild<frmUnitHistory*>(QString(), Qt::FindDirectChildrenOnly)) {
        open->show();
        open->raise();
        return;
    }
    RecordsLocation location;
    // The installed recorder's location comes first; otherwise the settings' records database text
    // is parsed, an empty string when there is no settings service, and a parse failure shows its
    // error and opens nothing.
    if (UnitRecords* records = recording::Installed()) {
        location = records->location();
    } else {
        QString error;
        const QString setting =
            services().settings ? services().settings->RecordsDatabase() : QString();
        if (!RecordsLocation::Parse(setting, &location, &error)) {
            Complain(error);
            return;
        }
    }
    auto* window = new frmUnitHistory(location, parent);
    // The window deletes itself when closed, so the next Open no longer finds it and builds a new
    // one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->search();
}

void frmUnitHistory::setPageSize(int rows) {
    // Clamped to at least 1, so fetch always asks for at least two rows.
    m_pageSize = qMax(1, rows);
}

void frmUnitHistory::setStatus(const QString& text) {
    // Status text can carry database errors, paths and serial numbers, so control characters are
    // escaped before display.
    lblStatus->setText(EscapeControls(text));
}

bool frmUnitHistory::search() {
    HistoryQuery query;
    query.serialNumber = txtSerial->text().trimmed();
    if (chkFrom->isChecked())
        query.since = StartOfDay(dtpFrom->date());
    // The end is fixed when the search starts, so that events recorded meanwhile do not move
    // the next page.
    query.until = chkTo->isChecked() ? StartOfDay(dtpTo->date().addDays(1))
                                     : QDateTime::currentDateTimeUtc().addMSecs(1);
    // Index 0 is kAnyKind, which leaves kinds unset.
    if (cboKind->currentIndex() > 0)
        query.kinds = {cboKind->currentText()};
    // Text that trims to nothing sets no outcome filter.
    const QString outcome = cboOutcome->currentText().trimmed();
    if (!outcome.isEmpty())
        query.outcomes = {outcome};
    // Keeping the query lets more() page through the same filters; clearing m_events sets the next
    // page's offset back to 0.
    m_query = query;
    m_events.clear();
    grdEvents->setRowCount(0);
    txtDetails->clear();
    return fetch();
}

bool frmUnitHistory::more() {
    return fetch();
}

bool frmUnitHistory::fetch() {
    // Disabled for the duration and left disabled when the fetch fails.
    cmdMore->setEnabled(false);
    // The store is opened on first use and again after a failed query has reset it.
    if (!m_store || !m_store->isOpen()) {
        m_store = std::make_unique<RecordStore>(m_location);
        if (!m_store->open()) {
            setStatus(QStringLiteral("Records cannot be read: ") + m_store->lastError());
            return false;
        }
    }
    // One more than a page says whether there is a next one.
    HistoryQuery page = m_query;
    // The offset is the number of events already listed, so each page starts after the last; with
    // until fixed by search, new events do not shift those rows.
    page.offset = int(m_events.size());
    // With 500 per page, 501 rows are asked for: 501 found means further is true and the extra row
    // is dropped; 480 found means this is the last page.
    page.limit = m_pageSize + 1;
    QList<UnitEvent> found;
    if (!m_store->history(page, &found)) {
        setStatus(QStringLiteral("Records cannot be read: ") + m_store->lastError());
        // Dropping the store makes the next fetch open a new connection instead of reusing one
        // that failed.
        m_store.reset();
        return false;
    }
    const bool further = found.size() > m_pageSize;
    if (further)
        found.removeLast();
    // Repainting is held off while the page's rows are inserted, then turned back on.
    grdEvents->setUpdatesEnabled(false);
    for (const UnitEvent& e : found) {
        const int row = grdEvents->rowCount();
        grdEvents->insertRow(row);
        const QString cells[ColumnCount] = {
            EventTimeText(e.at), e.serialNumber, e.kind,
            e.outcome,           e.operatorName, e.details.value("summary").toString()};
        for (int c = 0; c < ColumnCount; ++c)
            grdEvents->setItem(row, c, new QTableWidgetItem(EscapeControls(cells[c])));
    }
    grdEvents->setUpdatesEnabled(true);
    // Columns are fitted only to the first page, so later pages leave widths alone.
    if (m_events.isEmpty())
        grdEvents->resizeColumnsToContents();
    // Appended after the rows are added, keeping m_events[i] in step with table row i.
    m_events += found;
    cmdMore->setEnabled(further);
    cmdExportCsv->setEnabled(!m_events.isEmpty());
    cmdExportJson->setEnabled(!m_events.isEmpty());
    setStatus(m_events.isEmpty()
                  ? QStringLiteral("No events.")
                  : QStringLiteral("%1 events listed%2")
                        .arg(m_events.size())
                        .arg(further ? QStringLiteral(", more to come") : QString()));
    return true;
}

void frmUnitHistory::showSelected() {
    const QList<QTableWidgetSelectionRange> ranges = grdEvents->selectedRanges();
    // -1 when nothing is selected; a row outside m_events clears the details.
    const int row = ranges.isEmpty() ? -1 : ranges.first().topRow();
    txtDetails->setPlainText(row >= 0 && row < m_events.size() ? EventDescription(m_events[row])
                                                               : QString());
}

QString frmUnitHistory::chosenSerial() const {
    const QList<QTableWidgetSelectionRange> ranges = grdEvents->selectedRanges();
    const int row = ranges.isEmpty() ? -1 : ranges.first().topRow();
    // The selected event's serial wins; an event without one, or no selection, falls back to the
    // serial typed in the filter.
    if (row >= 0 && row < m_events.size() && !m_events[row].serialNumber.isEmpty())
        return m_events[row].serialNumber;
    return txtSerial->text().trimmed();
}

void frmUnitHistory::exportEvents(bool csv) {
    if (m_events.isEmpty())
        return;
    FileDialogRequest request;
    request.title = csv ? QStringLiteral("Export CSV") : QStringLiteral("Export JSON");
    request.filter = csv ? QStringLiteral("CSV Files (*.csv)|*.csv")
                         : QStringLiteral("JSON Files (*.json)|*.json");
    // The suggested file name follows the searched serial, not the events listed; a search for
    // every unit suggests "unit-history".
    const QString unit = m_query.serialNumber;
    request.initialName = (unit.isEmpty() ? QStringLiteral("unit-history")
                                          : UnitFileNamePart(unit) + QStringLiteral("-history")) +
                          (csv ? QStringLiteral(".csv") : QStringLiteral(".json"));
    const QString path = services().prompter->saveFileName(request);
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    QByteArray bytes;
    if (csv) {
        // Above the table, what it is about: the unit and its newest firmware, when the events
        // are of one unit.
        QSet<QString> units;
        // An event without a serial adds the empty string, which counts as one unit.
        for (const UnitEvent& e : m_events)
            units << e.serialNumber;
        CsvSubject subject;
        // Events all of one named unit take the subject from the first, the newest; two or more
        // serials give "several units"; only unnamed events leave it blank.
        if (units.size() == 1 && !m_events.first().serialNumber.isEmpty()) {
            subject.serialNumber = m_events.first().serialNumber;
            subject.firmware = m_events.first().firmware;
            subject.typeNumber = m_events.first().typeNumber;
        } else {
            subject.serialNumber = units.size() > 1 ? QStringLiteral("several units") : QString();
        }
        subject.test = QStringLiteral("Unit history");
        subject.at = QDateTime::currentDateTimeUtc();
        // Header, then one line per event, each joined by a newline and the file ending in one.
        bytes = CsvHeader(subject, "\n") + HistoryCsvLines(m_events).join('\n').toUtf8() + '\n';
    } else {
        bytes = HistoryJson(m_events);
    }
    // On failure the path and the reason are shown and the status stays unchanged.
    const FileOutcome written = SafeFile::Write(path, bytes);
    if (!written.ok()) {
        Complain(QStringLiteral("%1: %2").arg(path, written.description));
        return;
    }
    setStatus(QStringLiteral("%1 events exported to %2").arg(m_events.size()).arg(path));
}

void frmUnitHistory::cmdCertificate_Click() {
    const QString serial = chosenSerial();
    // With no selection and no typed serial there is no unit to certify, so the operator is told
    // how to choose one.
    if (serial.isEmpty()) {
        services().prompter->message(QLatin1String(kTitle),
                                     "Select an event of the unit, or search for its serial "
                                     "number, first.",
                                     MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    const QString path = services().prompter->saveFileName(CertificateSaveRequest(serial));
    if (path.isEmpty())
        return;
    // Reuses the listing's store, making one for the window's location if there is none yet.
    if (!m_store)
        m_store = std::make_unique<RecordStore>(m_location);
    QString error;
    if (!WriteCertificateFrom(*m_store, serial, path, &error)) {
        Complain(error);
        return;
    }
    setStatus(QStringLiteral("Certificate of %1 written to %2").arg(serial, path));
}
