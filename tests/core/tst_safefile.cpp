/*
 * Checks SafeFile and OutsideFile against a real temporary folder: writes and appends must refuse
 * any target that is not a regular file and leave it as it was, replacements keep the old file's
 * permissions or force owner-only ones, and leftover temporaries of dead processes are removed
 * while live ones stay. Each test starts from an emptied folder, and modes are read with lstat so
 * a link is seen as itself, not as what it points to. OutsideFile reads are checked for refusing
 * pipes, devices and files over the size limit, and WithFilterSuffix for adding a save filter's
 * extension.
 */
#include "core/OutsideFile.h"
#include "core/Prompter.h"
#include "core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Saves replace only regular files, through a synced temporary file; what a killed save left
// is cleared; reads of outside files open only regular files within a size.
class TstSafeFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Uses lstat so a link's own mode is returned, not its target's; a name that does not exist
    // gives 0, so a before and after comparison also catches a target that was removed or created.
    static mode_t modeOf(const QString& file) {
        struct stat st {};
        return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode : 0;
    }
    // Gives an empty array when the file cannot be opened, so a missing file compares as empty
    // content.
    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every name in the folder, hidden ones included.
    QStringList names() const {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private slots:
    // Runs before every test function: empties the folder, removing subfolders with their
    // contents, so a pipe, link or temporary left by one test cannot change the next test's
    // names() or targets.
    void init() {
        for (const QString& name : names())
            QFileInfo(path(name)).isDir() ? QDir(path(name)).removeRecursively()
                                          : QFile::remove(path(name));
    }

    // Something that is not a regular file, set up under name; what it must still be after.
    void refusesAnythingButARegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "fifo";
        QTest::newRow("folder") << "dir";
        QTest::newRow("link to a pipe") << "link-fifo";
        QTest::newRow("link to nothing") << "dangling";
        QTest::newRow("device") << "device";
    }
    void refusesAnythingButARegularFile() {
        QFETCH(QString, kind);
        QString target = path("out.csv");
        const QByteArray name = QFile::encodeName(target);
        // Each kind builds a different non-regular thing at out.csv; for the link kinds out.csv is
        // the link itself, so the checks below show the link is neither followed into a pipe nor
        // replaced.
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == "dir") {
            QVERIFY(QDir().mkdir(target));
        } else if (kind == "link-fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
            QVERIFY(QFile::link(path("pipe"), target));
        } else if (kind == "dangling") {
            QVERIFY(QFile::link(path("nowhere"), target));
        } else {
            target = QStringLiteral("/dev/null"); // stat only: nothing is opened
        }
        // Taken before the write, so the check after it shows the target was not replaced by a
        // regular file and kept its type and permissions.
        const mode_t before = modeOf(target);

        const FileOutcome write = SafeFile::Write(target, "a,b\r\n");
        QVERIFY(!write.ok());
        // refused marks a target turned down for what it is, apart from an ordinary failure such
        // as a missing file.
        QVERIFY(write.refused);
        QVERIFY2(write.description.contains("not a regular file"), qPrintable(write.description));
        QCOMPARE(modeOf(target), before);
        QVERIFY(!SafeFile::CheckTarget(target).ok());
        // Append is skipped for the device so nothing is opened on /dev/null; the temporary-name
        // scan only concerns the other kinds, whose targets lie in the test folder.
        if (kind != "device") {
            const FileOutcome append = SafeFile::Append(target, "line\n");
            QVERIFY(!append.ok());
            QCOMPARE(modeOf(target), before);
            // Nothing of the attempt is left behind.
            for (const QString& n : names())
                QVERIFY2(!SafeFile::IsTemporaryName(n), qPrintable(n));
        }
    }

    void replacesARegularFileKeepingItsPermissions() {
        const QString target = path("list.dat");
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old old old old");
        }
        QVERIFY(
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(SafeFile::Write(target, "new").ok());
        // The old content is longer than the new, so a write in place without truncating would
        // leave "new old old old" behind.
        QCOMPARE(contents(target), QByteArray("new"));
        // 0640 is the ReadOwner, WriteOwner and ReadGroup set above; the replacement must carry it
        // over.
        QCOMPARE(modeOf(target) & 0777, mode_t(0640));
        // Only the target remains: the temporary used for the replace is gone.
        QCOMPARE(names(), QStringList{"list.dat"});

        // Through a link: the file named is replaced, the link stays.
        QVERIFY(QFile::link(target, path("alias")));
        QVERIFY(SafeFile::Write(path("alias"), "via link").ok());
        QVERIFY(QFileInfo(path("alias")).isSymLink());
        QCOMPARE(contents(target), QByteArray("via link"));
    }

    void ownerOnlyFilesAreReadableByTheirOwnerOnly() {
        const QString store = path("registry.json");
        // A new file written with OwnerOnly gets 0600.
        QVERIFY(SafeFile::Write(store, "{}", SafeFile::Access::OwnerOnly).ok());
        QCOMPARE(modeOf(store) & 0777, mode_t(0600));
        // A file made readable to others before is closed again when rewritten.
        QVERIFY(
            QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(SafeFile::Write(store, "{ }", SafeFile::Access::OwnerOnly).ok());
        QCOMPARE(modeOf(store) & 0777, mode_t(0600));

        const QString log = path("session.log");
        // The first Append creates the log and the second adds to it; the mode is checked after
        // both.
        QVERIFY(SafeFile::Append(log, "one\n", SafeFile::Access::OwnerOnly).ok());
        QVERIFY(SafeFile::Append(log, "two\n", SafeFile::Access::OwnerOnly).ok());
        QCOMPARE(contents(log), QByteArray("one\ntwo\n"));
        QCOMPARE(modeOf(log) & 0777, mode_t(0600));
    }

    void staleTemporariesAreRemovedAtTheNextStart() {
        // A process id that cannot be running, this process's own, and a file that only
        // looks similar.
        const QString stale = ".VUZedurivez.INI.2147483646-0.vuztmp";
        const QString ours = QStringLiteral(".list.dat.%1-3.vuztmp").arg(::getpid());
        const QString other = "notes.vuztmp";
        for (const QString& n : {stale, ours, other}) {
            QFile f(path(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(SafeFile::IsTemporaryName(stale));
        // RemoveStale returns how many it deleted: 1, because ours belongs to this running process
        // and other only looks like a temporary name.
        QCOMPARE(SafeFile::RemoveStale(m_dir.path()), 1);
        QVERIFY(!QFile::exists(path(stale)));
        QVERIFY(QFile::exists(path(ours)));
        QVERIFY(QFile::exists(path(other)));
    }

    void readsOnlyRegularFilesWithinTheirSize() {
        const QString fifo = path("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QByteArray bytes;
        // A pipe nobody writes to: refused at once instead of waiting for a writer.
        FileOutcome read = OutsideFile::Read(fifo, 1024, &bytes);
        QVERIFY(read.refused);
        // /dev/zero never ends, so it must be refused by its type rather than read up to the
        // limit, and bytes must stay empty.
        read = OutsideFile::Read(QStringLiteral("/dev/zero"), 1024, &bytes);
        QVERIFY(read.refused);
        QVERIFY(bytes.isEmpty());

        const QString big = path("big.dat");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(2048, 'x'));
        }
        // 2048 bytes against a limit of 1024 is refused as larger; the same file with a limit of
        // 2048 is read whole, so the limit is inclusive.
        read = OutsideFile::Read(big, 1024, &bytes);
        QVERIFY(read.refused);
        QVERIFY(read.description.contains("larger"));
        QVERIFY(OutsideFile::Read(big, 2048, &bytes).ok());
        QCOMPARE(bytes.size(), 2048);

        // A missing file is a failure but not a refusal, and this case reports number 53.
        read = OutsideFile::Read(path("missing"), 1024, &bytes);
        QVERIFY(!read.ok());
        QVERIFY(!read.refused);
        QCOMPARE(read.number, 53);
    }

    // A name typed without an extension in a save dialog gets its filter's.
    void filterSuffix_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        // A filter is a description, then "|", then the patterns; the extension is taken from the
        // first pattern.
        const QString csv = "CSV Files (*.CSV)|*.CSV";
        QTest::newRow("none typed") << "/d/results" << csv << "/d/results.CSV";
        QTest::newRow("own extension") << "/d/results.txt" << csv << "/d/results.txt";
        // The dot in the folder name must not count as an extension of the chosen name.
        QTest::newRow("dotted folder") << "/d.x/results" << csv << "/d.x/results.CSV";
        // A cancelled dialog gives an empty name, which must stay empty rather than become ".CSV".
        QTest::newRow("cancelled") << "" << csv << "";
        // With several patterns the first one's extension, .csv, is added.
        QTest::newRow("several patterns") << "/d/r"
                                          << "Range Log (*.csv;*.txt)|*.csv;*.txt"
                                          << "/d/r.csv";
        // "*.*" names no extension, and a filter with no "|" names no pattern, so in both the name
        // is left as typed.
        QTest::newRow("any file") << "/d/r"
                                  << "All Files (*.*)|*.*"
                                  << "/d/r";
        QTest::newRow("no pattern") << "/d/r"
                                    << "Logs"
                                    << "/d/r";
    }
    void filterSuffix() {
        QFETCH(QString, chosen);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QCOMPARE(WithFilterSuffix(chosen, filter), saved);
    }
};

VUZ_TEST_GUILESS_MAIN(TstSafeFile)
#include "tst_safefile.moc"
