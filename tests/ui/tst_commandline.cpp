/*
 * Table-driven checks of three helpers. `ParseCommandLine` turns an argument list into
 * `StartupOptions`. `UsageText` produces the help text. `ConvertFileFilter` turns a pipe-separated
 * filter string into the form used by Qt file dialogs. A parse failure is reported only through a
 * non-empty error string, which is why the table carries an error column.
 */
#include "tasks/CommandLine.h"
#include "ui/QtPrompter.h"

#include <QtTest>

using PortList = QList<QPair<int, QString>>;
// Without this declaration the test table cannot hold a column of (COM number, device) pairs.
Q_DECLARE_METATYPE(PortList)

class TstCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("settingsDir");
        QTest::addColumn<PortList>("ports");
        QTest::addColumn<bool>("simulate");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("error");

        // With no option, the settings directory is the fallback passed to the parser.
        QTest::newRow("nothing") << QStringList{} << "/opt/app" << PortList{} << false << false
                                 << false;
        QTest::newRow("settings dir") << QStringList{"--settings-dir", "/tmp/s"} << "/tmp/s"
                                      << PortList{} << false << false << false;
        // The option takes its value either as the next argument or after "=".
        QTest::newRow("settings dir with =") << QStringList{"--settings-dir=/tmp/s"} << "/tmp/s"
                                             << PortList{} << false << false << false;
        // The "COM" prefix is matched in any case. Pairs come back in the order given, with the
        // number taken from the prefix.
        QTest::newRow("ports in order")
            << QStringList{"--port", "COM1=/dev/ttyUSB0", "--port", "com12=/dev/pts/3"}
            << "/opt/app" << PortList{{1, "/dev/ttyUSB0"}, {12, "/dev/pts/3"}} << false << false
            << false;
        QTest::newRow("simulate") << QStringList{"--simulate"} << "/opt/app" << PortList{} << true
                                  << false << false;
        QTest::newRow("help") << QStringList{"--help"} << "/opt/app" << PortList{} << false << true
                              << false;
        // COM17 is refused although COM12 is accepted. Rows that expect an error compare nothing
        // else, so their other columns are never read.
        QTest::newRow("bad port") << QStringList{"--port", "COM17=/dev/x"} << "/opt/app"
                                  << PortList{} << false << false << true;
        // A port option needs "=device"; the bare name is an error.
        QTest::newRow("port without device")
            << QStringList{"--port", "COM1"} << "/opt/app" << PortList{} << false << false << true;
        QTest::newRow("unknown option")
            << QStringList{"--frobnicate"} << "/opt/app" << PortList{} << false << false << true;
        // Any positional argument after the program name is an error.
        QTest::newRow("stray argument")
            << QStringList{"extra"} << "/opt/app" << PortList{} << false << false << true;
        QTest::newRow("settings dir missing value")
            << QStringList{"--settings-dir"} << "/opt/app" << PortList{} << false << false << true;
    }
    void parse() {
        QFETCH(QStringList, args);
        QFETCH(QString, settingsDir);
        QFETCH(PortList, ports);
        QFETCH(bool, simulate);
        QFETCH(bool, help);
        QFETCH(bool, error);

        // The program name is put first because the parser skips the first element; without it,
        // every first option would be dropped or reported as a stray argument.
        const StartupOptions o = ParseCommandLine(QStringList{"vuzedurivez"} + args, "/opt/app");
        // An empty error string is the only sign of success.
        QCOMPARE(!o.error.isEmpty(), error);
        if (error)
            return;
        QCOMPARE(o.settingsDir, settingsDir);
        QCOMPARE(o.ports, ports);
        QCOMPARE(o.simulate, simulate);
        QCOMPARE(o.help, help);
    }

    void usageNamesTheOptions() {
        const QString usage = UsageText("vuzedurivez");
        QVERIFY(usage.startsWith("Usage: vuzedurivez [options]"));
        // The option is passed as the failure message, so a missing option is named in the test
        // log.
        for (const char* option : {"--settings-dir", "--port", "--simulate", "--help"})
            QVERIFY2(usage.contains(option), option);
    }

    // Input is alternating description and pattern fields separated by "|". Output entries are
    // joined with ";;".
    void fileFilters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // A description that already ends with its pattern in parentheses is kept as it is,
        // without adding the pattern a second time.
        QTest::newRow("description names pattern") << "Super Beaconet INI Files (PKB*.INI)|PKB*.INI"
                                                   << "Super Beaconet INI Files (PKB*.INI)";
        QTest::newRow("description without pattern") << "Hex Files|*.hex"
                                                     << "Hex Files (*.hex)";
        // Patterns separated by ";" inside one entry become space-separated inside the
        // parentheses.
        QTest::newRow("several entries, several patterns") << "Data (*.DAT)|*.DAT|Text|*.txt;*.TXT"
                                                           << "Data (*.DAT);;Text (*.txt *.TXT)";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fileFilters() {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(ConvertFileFilter(filter), expected);
    }
};

// The parsing helpers are exercised without a window.
VUZ_TEST_GUILESS_MAIN(TstCommandLine)
#include "tst_commandline.moc"
