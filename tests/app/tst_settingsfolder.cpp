/*
 * Tests ChooseSettingsFolder, which picks between the program's folder and a per-user folder and
 * seeds the user folder with a settings file when it has none. Each row builds a program folder, a
 * user folder and a shipped folder under one temporary root, sets which of them hold a settings
 * file and whether the program folder counts as writable, then compares the chosen folder. When
 * the user folder wins, the test also checks which settings file ended up there and which
 * companion files came with it.
 */
#include "app/SettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Where the settings file is looked for, on folders made for each case.
class TstSettingsFolder : public QObject {
    Q_OBJECT

    static void Write(const QString& path, const QByteArray& content, bool executable = false) {
        // Creates any missing parent folders, so a file can be placed in a user or shipped folder
        // that does not exist yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // Marks the file executable for its owner, as a program would be.
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        // A missing or unreadable file reads as an empty array, so a comparison with an expected
        // settings text fails instead of aborting.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Columns: a settings file beside the program, whether the program folder is reported
    // writable, a settings file already in the user folder, one in the first shipped folder, and
    // the folder expected.
    void choice_data() {
        QTest::addColumn<bool>("iniBesideProgram");
        QTest::addColumn<bool>("programWritable");
        QTest::addColumn<bool>("userHasIni");
        QTest::addColumn<bool>("shippedHasIni");
        QTest::addColumn<QString>("expected"); // program, user
        QTest::newRow("build folder: beside the program")
            << true << true << false << true << "program";
        QTest::newRow("installed, first start: seeded user folder")
            << false << true << false << true << "user";
        // No shipped settings file and a read-only program folder: the user folder is seeded from
        // the program folder, which is the second shipped folder, so it receives the "[beside]"
        // text.
        QTest::newRow("program folder read-only: user folder")
            << true << false << false << false << "user";
        QTest::newRow("user folder already set up") << false << false << true << true << "user";
        // With no settings file anywhere, the program folder is still returned so that the
        // start-up check has a place to report as missing.
        QTest::newRow("nothing anywhere: the program folder, for the start-up check")
            << false << false << false << false << "program";
    }
    void choice() {
        QFETCH(bool, iniBesideProgram);
        QFETCH(bool, programWritable);
        QFETCH(bool, userHasIni);
        QFETCH(bool, shippedHasIni);
        QFETCH(QString, expected);
        QTemporaryDir root;
        SettingsFolderPlaces places;
        places.programFolder = root.filePath("bin");
        // Writability is only reported through this flag; the folder itself stays writable on
        // disk.
        places.programFolderWritable = programWritable;
        places.userFolder = root.filePath("home/.config/VUZedurivez");
        const QString shipped = root.filePath("share/vuzedurivez");
        // The program folder is also the last shipped folder, so a seed can come from beside the
        // program once the first shipped folder has no settings file.
        places.shippedFolders = {shipped, places.programFolder};
        QDir().mkpath(places.programFolder);
        // An executable in the program folder, which the user folder must never receive when files
        // are copied from there.
        Write(places.programFolder + "/vuzedurivez", "program", true);
        if (iniBesideProgram)
            Write(places.programFolder + "/VUZedurivez.INI", "[beside]\n");
        if (userHasIni)
            Write(places.userFolder + "/VUZedurivez.INI", "[mine]\n");
        if (shippedHasIni) {
            Write(shipped + "/VUZedurivez.INI", "[shipped]\n");
            Write(shipped + "/SAMPLE.DAT", "sample\n");
        }

        const QString chosen = ChooseSettingsFolder(places);
        // Only the folder path is compared; program means the bin folder and user the config
        // folder.
        QCOMPARE(chosen, expected == "program" ? places.programFolder : places.userFolder);
        if (expected == "user") {
            // A settings file the user had is never overwritten; a new one comes from the
            // first shipped folder that has one, with the sample files and without programs.
            const QByteArray ini = Read(chosen + "/VUZedurivez.INI");
            // Which settings text is expected: the user's own text if it had one, otherwise the
            // first shipped folder's text, otherwise the one beside the program.
            QCOMPARE(ini, userHasIni      ? QByteArray("[mine]\n")
                          : shippedHasIni ? QByteArray("[shipped]\n")
                                          : QByteArray("[beside]\n"));
            // The sample file is copied only when seeding from the first shipped folder, which is
            // the only one that holds it.
            QCOMPARE(QFileInfo::exists(chosen + "/SAMPLE.DAT"), !userHasIni && shippedHasIni);
            QVERIFY(!QFileInfo::exists(chosen + "/vuzedurivez"));
        }
    }
};

VUZ_TEST_GUILESS_MAIN(TstSettingsFolder)
#include "tst_settingsfolder.moc"
