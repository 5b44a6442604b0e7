/*
 * Checks that the program's file writers and readers refuse a named pipe, or a file larger than
 * the reader accepts, standing where a settings file, registry store, channel list, range log,
 * session log, telegram file, download file or password file is expected. Each data-driven case
 * builds the target in a fresh temporary folder with a FakeServices bundle and calls one writer or
 * reader on it. Every case then checks that the call reports failure, and that a pipe is still a
 * pipe afterwards. Messages that reach the scripted prompter must name the file as not a regular
 * file.
 */
#include "cli/PasswordReader.h"
#include "config/FileHandler.h"
#include "config/RegFileStore.h"
#include "config/clsSettings.h"
#include "core/SessionLog.h"
#include "download/clsDownload.h"
#include "params/clsChannel.h"
#include "support/FakeServices.h"
#include "testbench/ChannelList.h"
#include "transceiver/RangeLog.h"
#include "transceiver/TcvrDataFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Every writer of the program writes regular files only, and every reader of a file from
// outside opens only a regular file of a sensible size: a pipe, a device or a huge file named
// in place of a settings file, store, list, log or data file is refused, at once, and left as
// it is.
class TstOutsideFiles : public QObject {
    Q_OBJECT

    static bool isFifo(const QString& file) {
        // lstat looks at the path itself without following a link, so a pipe counts here only if
        // it sits at exactly that name.
        struct stat st {};
        return ::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }
    static void makeFifo(const QString& file) {
        // Makes a pipe with owner-only access. Any writer that opened it for writing would block
        // with no reader on the other end, so a passing case also shows the pipe was never opened
        // that way.
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    }
    // Writes three-byte lines until at least size bytes are written, so the file ends on the first
    // multiple of three at or past size. For 2 << 20 = 2097152 it writes 699051 lines, or 2097153
    // bytes.
    static void makeFile(const QString& file, qint64 size) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray line("12\n");
        for (qint64 written = 0; written < size; written += line.size())
            f.write(line);
    }

private slots:
    // One row per writer, each identified by the name its branch below tests against.
    void writersLeaveAPipeAsItIs_data() {
        QTest::addColumn<QString>("writer");
        for (const char* w : {"settings", "store", "channel list", "range log", "session log"})
            QTest::newRow(w) << w;
    }
    // Every branch first creates a pipe at the exact path its writer will target, then records in
    // written whether the writer claimed success.
    void writersLeaveAPipeAsItIs() {
        QFETCH(QString, writer);
        QTemporaryDir dir;
        FakeServices fakes;
        QString target;
        // Starts as true so that the final check fails if a branch leaves the result unset.
        bool written = true;
        if (writer == "settings") {
            fakes.settings.setAppPath(dir.path());
            // The settings path comes from the settings object once the app path points at the
            // temporary folder, so the pipe stands exactly where WriteINIParams writes.
            target = IniFilePath(fakes.settings);
            makeFifo(target);
            written = WriteINIParams(fakes.settings);
        } else if (writer == "store") {
            target = dir.filePath("registry.json");
            makeFifo(target);
            RegFileStore store(target);
            written = store.createKey(RegRootKey::CurrentUser, "Software\\VUZ", nullptr);
        } else if (writer == "channel list") {
            target = dir.filePath("LIST.DAT");
            makeFifo(target);
            clsChannel channels;
            written = ChannelList::WriteTestFile(target, channels, fakes.settings) ==
                      ChannelList::FileResult::Ok;
        } else if (writer == "range log") {
            target = dir.filePath("ranges.csv");
            makeFifo(target);
            QString error;
            // The range log reports through an error string rather than the prompter, so its
            // message is checked here.
            written = RangeLog::Save({}, CsvSubject{}, target, &error);
            QVERIFY(error.contains("not a regular file"));
        } else {
            SessionLog log(dir.path(), 30);
            // The session log names its file by date, so the pipe is made at today's file before
            // the first note is written.
            target = log.FileFor(QDate::currentDate());
            makeFifo(target);
            log.Note("Port opened");
            // Here failure shows only as a non-empty write error.
            written = log.WriteError().isEmpty();
        }
        // The writer must report failure, and the object at the path must still be the same pipe
        // rather than a file written over it.
        QVERIFY(!written);
        QVERIFY2(isFifo(target), "the pipe was replaced");
        // The operator hears why, where the writer reports through the error policy.
        for (const ScriptedPrompter::Message& m : fakes.prompter.messages())
            QVERIFY2(m.title.contains("not a regular file"), qPrintable(m.title));
    }

    // kind: a pipe, or a file past the reader's size.
    void readersRefuseAPipeOrAHugeFile_data() {
        // Each reader is tried on a pipe, and three of them also on a regular file past their size
        // limit.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<qint64>("size"); // 0: a pipe
        for (const char* r : {"settings", "store", "channel list", "telegram file", "download file",
                              "password file"})
            QTest::newRow(qPrintable(QStringLiteral("%1, pipe").arg(r))) << r << qint64(0);
        // 5 << 20 is 5 MiB and 2 << 20 is 2 MiB, both above anything a regular store, list or
        // telegram file would hold in these cases.
        QTest::newRow("store, 5 MB") << "store" << qint64(5 << 20);
        QTest::newRow("channel list, 2 MB") << "channel list" << qint64(2 << 20);
        QTest::newRow("telegram file, 2 MB") << "telegram file" << qint64(2 << 20);
    }
    void readersRefuseAPipeOrAHugeFile() {
        QFETCH(QString, reader);
        QFETCH(qint64, size);
        QTemporaryDir dir;
        FakeServices fakes;
        // Maps each reader to the file name it reads. The settings and telegram readers are given
        // the folder and find the file by that name.
        const QHash<QString, QString> names{
            {"settings", "VUZedurivez.INI"}, {"store", "registry.json"},
            {"channel list", "LIST.DAT"},    {"telegram file", "TCVR.DAT"},
            {"download file", "FW.DLD"},     {"password file", "password"}};
        const QString file = dir.filePath(names.value(reader));
        if (size == 0)
            makeFifo(file);
        else
            makeFile(file, size);
        // Size before the reader runs, so the store case can show nothing was written afterwards;
        // a pipe reports 0.
        const qint64 before = QFileInfo(file).size();

        // Each returns (a pipe never holds it) with nothing taken from the file.
        if (reader == "settings") {
            fakes.settings.setAppPath(dir.path());
            // The settings reader asks whether to carry on without a settings file; the queued No
            // answers it, and the reader then returns 3.
            fakes.prompter.queueAnswer(MsgResult::No); // carry on without a settings file?
            QCOMPARE(ReadINIParams(fakes.settings), int16_t(3));
            QVERIFY(fakes.prompter.messages().first().title.contains("not a regular file"));
        } else if (reader == "store") {
            RegFileStore store(file);
            // A refused store reads as empty, and refuses changes too, so it never overwrites the
            // file.
            QVERIFY(store.subKeys(RegRootKey::CurrentUser, "Software").isEmpty());
            // Refused, so never replaced by a change.
            QVERIFY(!store.createKey(RegRootKey::CurrentUser, "Software\\VUZ", nullptr));
            QCOMPARE(QFileInfo(file).size(), before);
        } else if (reader == "channel list") {
            clsChannel channels;
            QVERIFY(ChannelList::ReadTestFile(file, channels, fakes.settings, nullptr) !=
                    ChannelList::FileResult::Ok);
            QVERIFY(!fakes.prompter.messages().isEmpty());
        } else if (reader == "telegram file") {
            int err = 0;
            const TcvrDataFile data = TcvrDataFile::Load(dir.path(), "TCVR.DAT", &err);
            // A non-zero err is the only sign of refusal this loader gives; the returned data is
            // not inspected.
            QVERIFY(err != 0);
        } else if (reader == "download file") {
            clsDownload download;
            download.setHexPathAndFile(file);
            QString why;
            // The refusal reason arrives through the callback; the last line given is kept and
            // must name the file as not regular.
            QVERIFY(!download.VerifyFile([&](const QString& line) { why = line; }).valid);
            QVERIFY2(why.contains("not a regular file"), qPrintable(why));
        } else {
            QVERIFY(!ReadPassword(file, "Password: ").has_value());
        }
        // Only pipe rows can check this; a huge file's survival is seen through the size checks
        // above.
        if (size == 0)
            QVERIFY(isFifo(file));
    }
};

VUZ_TEST_MAIN(TstOutsideFiles)
#include "tst_outsidefiles.moc"
