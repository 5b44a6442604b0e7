// The subject of the crash test: records numbered events through the unit records (queue on
// disk, a thread sending it to SQLite) as fast as it can, until it is killed.
//
//     records_writer DATABASE QUEUE
//
// Prints each event's number once recording it has returned, that is, once the program says
// it is recorded.

#include "records/UnitEvent.h"
#include "records/UnitRecords.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: records_writer DATABASE QUEUE\n");
        return 2;
    }
    RecordsLocation location;
    location.file = QString::fromLocal8Bit(argv[1]);
    UnitRecords records(location, QString::fromLocal8Bit(argv[2]));
    records.setRetryInterval(20);
    const QString padding(300, QLatin1Char('x'));
    for (int n = 0;; ++n) {
        UnitEvent e = UnitEvent::Make(QStringLiteral("write"));
        e.serialNumber = QStringLiteral("CRASH");
        e.details = QJsonObject{{"n", n}, {"padding", padding}};
        records.record(e);
        std::printf("%d\n", n);
        std::fflush(stdout);
        // Now and then a pause, so that the database's thread gets whole batches as well.
        if (n % 50 == 49)
            QThread::msleep(2);
    }
}
