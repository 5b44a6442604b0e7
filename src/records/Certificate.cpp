/*
 * Builds a unit's certificate as HTML from its recorded events and prints it to an A4 PDF.
 * CertificateEvents asks the record store for the newest event of each kind the certificate shows,
 * plus the newest configuration event that holds values. CertificateHtml picks from such a list
 * the newest firmware, type number, configuration and test of each kind, and renders them as
 * tables with every shown text escaped. WriteCertificate lays the HTML out into an in-memory
 * buffer and writes it through SafeFile only after the target path has been checked. Laying out
 * text needs a QGuiApplication, which MakePrintingApplication creates offscreen for use without a
 * screen, and WriteCertificateFrom chains opening the store, gathering and writing.
 */
#include "records/Certificate.h"

#include "core/ControlText.h"
#include "core/SafeFile.h"
#include "records/RecordStore.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTextDocument>
#include <algorithm>
#include <vector>

namespace {

// Text from a unit or a person, as the certificate shows it: no markup, no control characters.
QString Plain(const QString& text) {
    // Control characters are handled by EscapeControls before HTML escaping, so whatever that
    // produces is escaped as well and can never become markup.
    return EscapeControls(text).toHtmlEscaped();
}

// Times are shown in UTC so every time on a certificate reads alike whatever the bench's zone; for
// example 14:30 local at UTC+2 is shown as 12:30:00 UTC.
QString When(const QDateTime& at) {
    return at.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC");
}

// Turns a JSON value into a cell's text: booleans become yes or no, and numbers use up to 10
// significant digits, so 5000 shows as "5000" and 0.1 as "0.1". Null and undefined give an empty
// cell, and arrays and objects give compact JSON.
QString ValueText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 10);
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    default:
        return QString::fromUtf8(
            value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
}

// Each cell, heading or value, goes through Plain. The tag is inserted as given and must be a
// literal such as "td" or "th".
QString Cell(const QString& text, const char* tag = "td") {
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), Plain(text));
}

// Builds one bordered, full-width table: a heading row, then one row per list. Rows are not
// padded, so a row shorter than the headings simply has fewer cells.
QString Table(const QStringList& headings, const QList<QStringList>& rows) {
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                                  "width=\"100%\"><tr>");
    for (const QString& h : headings)
        html += Cell(h, "th");
    html += QStringLiteral("</tr>");
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString& c : row)
            html += Cell(c);
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// The unit's events, newest first (ties by id, as the history orders them).
QList<UnitEvent> EventsOf(const QList<UnitEvent>& history, const QString& serialNumber) {
    // Keeps only this unit's events and orders them newest first, with the higher id first on
    // equal times. The stable sort keeps input order when both time and id are equal.
    QList<UnitEvent> events;
    for (const UnitEvent& e : history)
        if (e.serialNumber == serialNumber)
            events << e;
    std::stable_sort(events.begin(), events.end(), [](const UnitEvent& a, const UnitEvent& b) {
        return a.at != b.at ? a.at > b.at : a.id > b.id;
    });
    return events;
}

// The first event accepted is the newest, because the list is sorted newest first. The pointer
// points into newestFirst, which must outlive it, and it is null when no event is accepted.
template <typename Accept>
const UnitEvent* Newest(const QList<UnitEvent>& newestFirst, Accept accept) {
    for (const UnitEvent& e : newestFirst)
        if (accept(e))
            return &e;
    return nullptr;
}

// The values a configuration event holds: {field, before, after, verified} entries of
// "values", or groups of named values ("status", "values" or a group's name as the key).
bool HasValues(const UnitEvent& e) {
    // A non-empty "values" array counts, and so does any non-empty object member, including one
    // keyed "values". Scalars alone, such as only "action" or "summary", do not count.
    for (auto it = e.details.begin(); it != e.details.end(); ++it)
        if ((it.key() == QLatin1String("values") && it.value().isArray() &&
             !it.value().toArray().isEmpty()) ||
            (it.value().isObject() && !it.value().toObject().isEmpty()))
            return true;
    return false;
}

// Entries of the "values" array that have "before" go into the four-column change table, and the
// others go into the two-column table. The field name falls back to "name", and the shown value
// falls back to "value" when "after" is missing. Object members are then flattened: keys under
// "status" or "values" stand alone, while other keys are prefixed, so {"depth":{"max":200}} gives
// a row "depth.max" with "200". An empty table is left out.
QString ConfigurationTable(const UnitEvent& e) {
    QList<QStringList> changes;
    QList<QStringList> named;
    for (const QJsonValue& v : e.details.value("values").toArray()) {
        const QJsonObject o = v.toObject();
        const QString field = o.value("field").toString(o.value("name").toString());
        const QString after = ValueText(o.contains("after") ? o.value("after") : o.value("value"));
        if (o.contains("before"))
            changes << QStringList{field, ValueText(o.value("before")), after,
                                   o.contains("verified") ? ValueText(o.value("verified"))
                                                          : QString()};
        else
            named << QStringList{field, after};
    }
    for (auto group = e.details.begin(); group != e.details.end(); ++group) {
        if (!group.value().isObject())
            continue;
        const QJsonObject values = group.value().toObject();
        const bool plainKeys =
            group.key() == QLatin1String("status") || group.key() == QLatin1String("values");
        for (auto it = values.begin(); it != values.end(); ++it)
            named << QStringList{plainKeys ? it.key() : group.key() + QLatin1Char('.') + it.key(),
                                 ValueText(it.value())};
    }
    QString html;
    if (!changes.isEmpty())
        html += Table({QStringLiteral("Field"), QStringLiteral("Before"), QStringLiteral("After"),
                       QStringLiteral("Verified")},
                      changes);
    if (!named.isEmpty())
        html += Table({QStringLiteral("Field"), QStringLiteral("Value")}, named);
    return html;
}

// "pass" or "fail" as the test judged itself; else from its measurements; empty when it did
// not judge.
QString VerdictOf(const UnitEvent& e) {
    // An explicit verdict wins. Otherwise any measurement whose verdict is not exactly "pass",
    // including one with no verdict, fails the whole test: verdicts pass, pass and missing give
    // "fail".
    const QString verdict = e.details.value("verdict").toString();
    if (!verdict.isEmpty())
        return verdict;
    const QJsonArray measurements = e.details.value("measurements").toArray();
    if (measurements.isEmpty())
        return {};
    for (const QJsonValue& m : measurements)
        if (m.toObject().value("verdict").toString() != QLatin1String("pass"))
            return QStringLiteral("fail");
    return QStringLiteral("pass");
}

QString TestTitle(const QString& kind) {
    static const QList<std::pair<const char*, const char*>> titles{
        {"chantest", "Channel test"},    {"ping", "Responder trigger (ping) test"},
        {"calibration", "Calibration"},  {"calcheck", "Calibration check"},
        {"tanktest", "Tank test"},       {"range", "Range test"},
        {"plan", "Production test plan"}};
    for (const auto& [k, title] : titles)
        if (kind == QLatin1String(k))
            return QLatin1String(title);
    // A kind without a title is shown under its own name.
    return kind;
}

// Gives each section its attribution: time, operator, bench and program version, in that order.
QString Byline(const UnitEvent& e) {
    return QStringLiteral("%1, %2 on %3, %4")
        .arg(When(e.at), e.operatorName, e.bench, e.programVersion);
}

QString TestSection(const QString& kind, const UnitEvent* e) {
    QString html = QStringLiteral("<h3>%1</h3>").arg(Plain(TestTitle(kind)));
    // A kind never tested still gets its heading, so every kind of CertificateTestKinds appears on
    // the certificate.
    if (!e)
        return html + QStringLiteral("<p>Not tested.</p>");
    const QString verdict = VerdictOf(*e);
    html += QStringLiteral("<p>Verdict: <b>%1</b> &nbsp; Outcome: %2<br>%3")
                .arg(verdict.isEmpty() ? QStringLiteral("none") : Plain(verdict.toUpper()),
                     Plain(e->outcome), Plain(Byline(*e)));
    const QString summary = e->details.value("summary").toString();
    if (!summary.isEmpty())
        html += QStringLiteral("<br>") + Plain(summary);
    html += QStringLiteral("</p>");
    QList<QStringList> rows;
    // Each field goes through ValueText, so a measurement without limits has empty Low and High
    // cells.
    for (const QJsonValue& v : e->details.value("measurements").toArray()) {
        const QJsonObject m = v.toObject();
        rows << QStringList{ValueText(m.value("name")), ValueText(m.value("value")),
                            ValueText(m.value("unit")), ValueText(m.value("low")),
                            ValueText(m.value("high")), ValueText(m.value("verdict"))};
    }
    if (!rows.isEmpty())
        html +=
            Table({QStringLiteral("Measurement"), QStringLiteral("Value"), QStringLiteral("Unit"),
                   QStringLiteral("Low"), QStringLiteral("High"), QStringLiteral("Verdict")},
                  rows);
    return html;
}

} // namespace

const QStringList& CertificateTestKinds() {
    // This order sets both the order of the test sections and the order of the store queries.
    // TestTitle names these same kinds.
    static const QStringList kinds{"chantest", "ping",  "calibration", "calcheck",
                                   "tanktest", "range", "plan"};
    return kinds;
}

bool CertificateEvents(RecordStore& store, const QString& serialNumber, QList<UnitEvent>* events,
                       QString* error) {
    events->clear();
    // Removes duplicates by id, so an event that is the newest in several queries appears once;
    // for example, a config event can also be the unit's newest event.
    const auto keep = [events](const UnitEvent& e) {
        if (std::none_of(events->begin(), events->end(),
                         [&e](const UnitEvent& have) { return have.id == e.id; }))
            events->append(e);
    };
    // The newest event of the unit, of its configuration, identification and reads, and of
    // each test.
    QList<QStringList> asks{{}, {"config"}, {"status"}, {"read"}};
    // Each of these queries asks for one event, so this first pass gathers at most eleven events.
    for (const QString& kind : CertificateTestKinds())
        asks << QStringList{kind};
    for (const QStringList& kinds : asks) {
        QList<UnitEvent> found;
        if (!store.history({.serialNumber = serialNumber, .kinds = kinds, .limit = 1}, &found)) {
            *error = store.lastError();
            return false;
        }
        for (const UnitEvent& e : found)
            keep(e);
    }
    // The configuration comes from the newest of those kinds that holds values (a save or a
    // compare that found nothing to write holds none): a page at a time until one does.
    constexpr int kPage = 20;
    // Searches each kind 20 events at a time until one holds values or a short page shows the
    // history has ended. For example, 45 config events without values take pages at offsets 0, 20
    // and 40, and the last page holds 5 and ends the search. All three kinds are searched even
    // when config finds one, because CertificateHtml falls back to status and read events.
    for (const char* kind : {"config", "status", "read"}) {
        for (int offset = 0;; offset += kPage) {
            QList<UnitEvent> found;
            if (!store.history({.serialNumber = serialNumber,
                                .kinds = {QLatin1String(kind)},
                                .limit = kPage,
                                .offset = offset},
                               &found)) {
                *error = store.lastError();
                return false;
            }
            const auto valued = std::find_if(found.begin(), found.end(), HasValues);
            if (valued != found.end()) {
                keep(*valued);
                break;
            }
            if (found.size() < kPage)
                break;
        }
    }
    return true;
}

QString CertificateHtml(const QList<UnitEvent>& history, const QString& serialNumber) {
    const QList<UnitEvent> events = EventsOf(history, serialNumber);
    // An empty result means the unit has no events, which WriteCertificate reports as having no
    // records.
    if (events.isEmpty())
        return {};
    // Firmware and type number are taken from whichever events last recorded them, which may be
    // two different events.
    const UnitEvent* withFirmware =
        Newest(events, [](const UnitEvent& e) { return !e.firmware.isEmpty(); });
    const UnitEvent* withType =
        Newest(events, [](const UnitEvent& e) { return !e.typeNumber.isEmpty(); });

    QString html = QStringLiteral("<html><body><h1>Unit Certificate</h1>");
    html += QStringLiteral("<h2>Unit</h2>");
    html += Table({QStringLiteral("Serial number"), QStringLiteral("Type number"),
                   QStringLiteral("Firmware")},
                  {{serialNumber, withType ? withType->typeNumber : QString(),
                    withFirmware ? withFirmware->firmware : QString()}});

    // The configuration the unit was last given or found holding: the newest configuration
    // event with values, else the newest identification or read.
    const auto configured = [](const UnitEvent& e) {
        return e.kind == QLatin1String("config") && HasValues(e);
    };
    const UnitEvent* config = Newest(events, configured);
    if (!config)
        config = Newest(events, [](const UnitEvent& e) {
            return (e.kind == QLatin1String("status") || e.kind == QLatin1String("read")) &&
                   HasValues(e);
        });
    html += QStringLiteral("<h2>Configuration</h2>");
    if (config) {
        // With an action the source reads, for example, "config apply".
        QString source = config->kind;
        const QString action = config->details.value("action").toString();
        if (!action.isEmpty())
            source += QLatin1Char(' ') + action;
        html += QStringLiteral("<p>From %1 (%2), %3</p>")
                    .arg(Plain(source), Plain(config->outcome), Plain(Byline(*config)));
        html += ConfigurationTable(*config);
    } else {
        html += QStringLiteral("<p>No configuration recorded.</p>");
    }

    html += QStringLiteral("<h2>Tests</h2>");
    for (const QString& kind : CertificateTestKinds())
        html += TestSection(kind,
                            Newest(events, [&kind](const UnitEvent& e) { return e.kind == kind; }));

    // The issue line uses the current time, operator and machine, not recorded values, so two
    // certificates made from the same records differ here.
    html += QStringLiteral("<h2>Issued</h2><p>%1</p></body></html>")
                .arg(Plain(QStringLiteral("%1 by %2 on %3, %4")
                               .arg(When(QDateTime::currentDateTimeUtc()), OperatorName(),
                                    QSysInfo::machineHostName(), ProgramVersion())));
    return html;
}

bool WriteCertificate(const QList<UnitEvent>& history, const QString& serialNumber,
                      const QString& pdfPath, QString* error) {
    const QString html = CertificateHtml(history, serialNumber);
    // The checks run from cheapest to costliest: records, then target path, then graphical
    // application. Nothing is laid out until all three pass.
    if (html.isEmpty()) {
        *error = QStringLiteral("No records of unit %1.").arg(EscapeControls(serialNumber));
        return false;
    }
    const FileOutcome target = SafeFile::CheckTarget(pdfPath);
    if (!target.ok()) {
        *error = QStringLiteral("%1: %2").arg(pdfPath, target.description);
        return false;
    }
    // Laying out text needs the fonts of a graphical application; without one Qt ends the
    // process instead of failing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        *error = QStringLiteral("A PDF cannot be made in this program: it has no graphical "
                                "application to lay out the text.");
        return false;
    }
    // The PDF is built in memory, and the file is written only at the end, through SafeFile.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(QStringLiteral("Unit Certificate %1").arg(EscapeControls(serialNumber)));
        writer.setCreator(ProgramVersion());
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Margins of 15 mm on each side of A4's 210 mm width leave 180 mm for text.
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        QTextDocument document;
        document.setHtml(html);
        document.print(&writer);
    }
    const FileOutcome written = SafeFile::Write(pdfPath, pdf.data());
    if (!written.ok()) {
        *error = QStringLiteral("%1: %2").arg(pdfPath, written.description);
        return false;
    }
    return true;
}

std::unique_ptr<QCoreApplication> MakePrintingApplication(int argc, char** argv) {
    // The application keeps the count and the arguments it was given for its whole life.
    static int count = 0;
    static std::vector<char*> arguments;
    static char platformOption[] = "-platform";
    static char offscreen[] = "offscreen";
    arguments.assign(argv, argv + argc);
    arguments.insert(arguments.begin() + std::min(argc, 1), {platformOption, offscreen});
    count = int(arguments.size());
    arguments.push_back(nullptr);
    return std::make_unique<QGuiApplication>(count, arguments.data());
}

QString UnitFileNamePart(const QString& serialNumber) {
    QString name = serialNumber;
    // Each character other than letters, digits, dot, underscore and hyphen becomes one
    // underscore, so "AB 12/3" gives "AB_12_3".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return name;
}

FileDialogRequest CertificateSaveRequest(const QString& serialNumber) {
    FileDialogRequest request;
    request.title = QStringLiteral("Certificate of %1").arg(EscapeControls(serialNumber));
    request.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
    // For example, serial "AB 12/3" suggests "AB_12_3-certificate.pdf".
    request.initialName = UnitFileNamePart(serialNumber) + QStringLiteral("-certificate.pdf");
    return request;
}

bool WriteCertificateFrom(RecordStore& store, const QString& serialNumber, const QString& pdfPath,
                          QString* error) {
    QList<UnitEvent> events;
    // Opens the store only when it is not already open. The && below writes no PDF when gathering
    // fails, and error holds the message of whichever step failed.
    if (!store.isOpen() && !store.open()) {
        *error = QStringLiteral("Records cannot be read: ") + store.lastError();
        return false;
    }
    return CertificateEvents(store, serialNumber, &events, error) &&
           WriteCertificate(events, serialNumber, pdfPath, error);
}
