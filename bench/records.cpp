// The unit records' figures: what recording adds to an operation (the median of record() on
// this bench's SQLite file, the database's own write running behind it), how long the history
// of one serial number takes out of a table of a million events, and how long the certificate
// of a unit with a long history (10,000 events of its own among them) takes, PDF written.
//
//     bench_records [--events N] [--records N] [--long N]

#include "records/Certificate.h"
#include "records/RecordStore.h"
#include "records/UnitEvent.h"
#include "records/UnitRecords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

UnitEvent Event(int serial, int n, const QDateTime& start) {
    UnitEvent e = UnitEvent::Make(n % 3 == 0 ? QStringLiteral("write") : QStringLiteral("status"));
    e.serialNumber = QStringLiteral("SN-%1").arg(serial, 6, 10, QLatin1Char('0'));
    e.firmware = QStringLiteral("V2.05F");
    e.typeNumber = QStringLiteral("5130-123-05-1");
    e.at = start.addSecs(n);
    e.durationMs = 1500;
    e.outcome = QStringLiteral("success");
    e.ports = {QStringLiteral("COM1 (/dev/ttyUSB0)")};
    e.details = QJsonObject{{"field", "address"}, {"before", "0101"}, {"after", "0103"}};
    return e;
}

int Argument(const QStringList& args, const QString& name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv) {
    // The certificate lays its text out as the console does.
    const auto app = MakePrintingApplication(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int events = Argument(args, QStringLiteral("--events"), 1000000);
    const int recordings = Argument(args, QStringLiteral("--records"), 2000);
    const int longHistory = Argument(args, QStringLiteral("--long"), 10000);
    QTemporaryDir dir;
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);

    RecordsLocation location;
    location.file = dir.filePath(QStringLiteral("records.sqlite"));
    {
        UnitRecords records(location);
        records.flush();
        std::vector<double> us;
        QElapsedTimer clock;
        for (int i = 0; i < recordings; ++i) {
            const UnitEvent e = Event(i % 50, i, start);
            clock.start();
            records.record(e);
            us.push_back(double(clock.nsecsElapsed()) / 1000.0);
        }
        const RecordsState state = records.flush();
        std::printf("recording (SQLite, %d events): median %.0f us added to the operation, "
                    "slowest %.0f us; %d still queued\n",
                    recordings, Median(us), *std::max_element(us.begin(), us.end()), state.queued);
    }

    location.file = dir.filePath(QStringLiteral("history.sqlite"));
    RecordStore store(location);
    if (!store.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(store.lastError()));
        return 1;
    }
    // A site's table: 10,000 units with a hundred events each (for a million), interleaved in
    // time as benches work.
    const int units = std::max(1, events / 100);
    QElapsedTimer filling;
    filling.start();
    QList<UnitEvent> batch;
    for (int n = 0; n < events; ++n) {
        batch << Event(n % units, n, start);
        if (batch.size() == 20000 || n + 1 == events) {
            if (!store.insert(batch)) {
                std::fprintf(stderr, "%s\n", qPrintable(store.lastError()));
                return 1;
            }
            batch.clear();
        }
    }
    std::printf("filled %d events for %d units in %.1f s\n", events, units,
                double(filling.elapsed()) / 1000.0);
    std::vector<double> ms;
    QElapsedTimer clock;
    int found = 0;
    for (int i = 0; i < 25; ++i) {
        HistoryQuery query;
        query.serialNumber =
            QStringLiteral("SN-%1").arg((i * 397) % units, 6, 10, QLatin1Char('0'));
        QList<UnitEvent> history;
        clock.start();
        store.history(query, &history);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        found = int(history.size());
    }
    std::printf("history of one serial number out of %d events (%d events each): median "
                "%.2f ms, slowest %.2f ms\n",
                events, found, Median(ms), *std::max_element(ms.begin(), ms.end()));

    // One unit with a long life on the bench: every kind, the tests with their measurements.
    const QStringList kinds{"status",      "write",    "config",   "chantest", "ping",
                            "calibration", "calcheck", "tanktest", "range",    "plan"};
    for (int n = 0; n < longHistory; ++n) {
        UnitEvent e = Event(0, n, start.addSecs(events));
        e.kind = kinds[n % kinds.size()];
        e.serialNumber = QStringLiteral("SN-LONG");
        QJsonArray measurements;
        for (int m = 0; m < 8; ++m)
            measurements.append(QJsonObject{{"name", QStringLiteral("channel %1").arg(m)},
                                            {"value", 150 + (n + m) % 40},
                                            {"unit", "dB"},
                                            {"low", 150},
                                            {"high", 190},
                                            {"verdict", "pass"}});
        e.details["measurements"] = measurements;
        e.details["verdict"] = QStringLiteral("pass");
        batch << e;
    }
    if (!store.insert(batch)) {
        std::fprintf(stderr, "%s\n", qPrintable(store.lastError()));
        return 1;
    }
    const QString pdf = dir.filePath(QStringLiteral("certificate.pdf"));
    std::vector<double> certificate, picking;
    for (int i = 0; i < 7; ++i) {
        QList<UnitEvent> picked;
        QString error;
        clock.start();
        const bool ok = CertificateEvents(store, QStringLiteral("SN-LONG"), &picked, &error);
        picking.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!ok || !WriteCertificate(picked, QStringLiteral("SN-LONG"), pdf, &error)) {
            std::fprintf(stderr, "certificate: %s\n", qPrintable(error));
            return 1;
        }
        certificate.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // For comparison: the whole history read, then the certificate made from it.
    QList<UnitEvent> whole;
    QString error;
    clock.start();
    store.history({.serialNumber = QStringLiteral("SN-LONG")}, &whole);
    WriteCertificate(whole, QStringLiteral("SN-LONG"), pdf, &error);
    const double fromWhole = double(clock.nsecsElapsed()) / 1e6;
    std::printf("certificate of a unit with %d events out of %d: median %.1f ms (its events "
                "picked in %.2f ms), slowest %.1f ms; from the whole history read %.1f ms\n",
                longHistory, events + longHistory, Median(certificate), Median(picking),
                *std::max_element(certificate.begin(), certificate.end()), fromWhole);
    return 0;
}
