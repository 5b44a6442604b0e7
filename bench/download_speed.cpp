// Download speed against the bench simulator.
//
// A 1024-record file goes to the simulated transponder with the "Minimum" record delay and
// the download line at 19200 baud (the simulator emulates the wire time of every byte and
// answers at once otherwise). The download is limited by the wire: each record sent is 22
// bytes out and 2 back, ten bit times a byte. The procedure adds fixed pauses of its own:
// 0.5 s before the first record, and for the end-of-file record 1 s after flushing and 0.5 s
// before reading its reply.
//
// Printed: the time from the transponder's announcement to "Downloading complete", and that
// time divided by the pure wire time plus those fixed pauses (goal: at most 1.05).
//
// Usage: bench_download_speed [records] [baud]

#include "download/DownloadProcedure.h"
#include "download/clsDownload.h"
#include "params/clsFirmware.h"
#include "support/SimLink.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

QString record(int address, int type, const QByteArray& data) {
    QByteArray body;
    body.append(char(data.size()));
    body.append(char((address >> 8) & 0xFF));
    body.append(char(address & 0xFF));
    body.append(char(type));
    body.append(data);
    quint8 sum = 0;
    for (const char c : body)
        sum = quint8(sum + quint8(c));
    body.append(char(quint8(0x100 - sum)));
    return QLatin1Char(':') + QString::fromLatin1(body.toHex().toUpper());
}

// records - 1 data records of 16 bytes from the start address on, then the end-of-file record.
bool writeFile(const QString& path, int records) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (int i = 0; i < records - 1; ++i) {
        QByteArray data;
        for (int b = 0; b < 16; ++b)
            data.append(char((i * 31 + b * 7) & 0xFF));
        f.write(record(0x0200 + 16 * i, 0, data).toLatin1() + "\r\n");
    }
    f.write(record(0, 1, {}).toLatin1() + "\r\n");
    return true;
}

struct QuietView : DownloadView {
    QString lastLine;
    void ShowDisplay(const DownloadDisplay&) override {}
    void AddLine(const QString& line) override { lastLine = line; }
    void ClearList() override {}
    void ShowTrace(const QString&) override {}
    void SetCommandProgress(double) override {}
    void SetRecordsProgress(double) override {}
    void ShowPercent(const QString&) override {}
    void SetStatusText(const QString&) override {}
    void SetStatusVisible(bool) override {}
    void SetListAllChecked(bool) override {}
};

struct NoTimer : DownloadTimer {
    void Start() override {}
    void Stop() override {}
    bool Enabled() const override { return false; }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 1024;
    const int baud = argc > 2 ? std::atoi(argv[2]) : 19200;

    SimLink link;
    if (!link.isReady()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(link.error()));
        return 1;
    }
    sim::TransponderProfile unit = sim::TransponderProfile::toneFirmware();
    unit.downloadBaud = baud;
    link.setProfile(unit);
    clsSettings& s = link.settings();
    s.setsTpdrDownLoadComPortBaud(QString::number(baud));
    s.setsTpdrDownLoadComPortBits(QStringLiteral("N,8,1"));
    s.setDownloadWait(1);
    s.setRecordAttempts(3);
    s.setRecordDelay(0); // "Minimum"
    s.setDownloadListAll(false);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BENCH.DLD"));
    if (!writeFile(path, records)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }

    QuietView view;
    NoTimer timer;
    clsDownload download;
    clsFirmware firmware;
    DownloadProcedure procedure(view, timer, download, firmware);
    procedure.Load();
    procedure.SetDialogFileName(path);

    // The unit asks for the download; the procedure starts as it does on the announcement.
    link.simulator().announceDownload(0);
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = threadCpuSeconds();
    procedure.RunDownload();
    const double total = wall.nsecsElapsed() / 1e9;
    const double cpu = threadCpuSeconds() - cpu0;

    // Every record but the next-to-last goes out: 22 bytes out, 2 back.
    const int sent = records - 1;
    const double wire = sent * (22 + 2) * 10.0 / baud;
    const double fixed = 0.5 + 1.0 + 0.5;
    const int received = int(link.simulator().downloadedRecords().size());
    std::printf("download of %d records (%d sent) at %d baud: %s\n", records, sent, baud,
                qPrintable(view.lastLine));
    std::printf("records taken by the unit: %d\n", received);
    std::printf("total %.3f s, wire %.3f s, fixed pauses %.3f s, beyond them %.3f ms per record\n",
                total, wire, fixed, (total - wire - fixed) * 1000.0 / sent);
    std::printf("total / (wire + fixed pauses) = %.4f (goal <= 1.05)\n", total / (wire + fixed));
    std::printf("processor time of the program's thread: %.3f s\n", cpu);
    return received == sent ? 0 : 1;
}
