// The channel-test list file: what the reader makes of hand-edited and hostile files, what the
// writer makes, the editor's tidying rule, and the file faults.

#include "config/clsSettings.h"
#include "params/clsChannel.h"
#include "support/FakeServices.h"
#include "testbench/ChannelList.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using ChannelList::Contents;

// Registering Contents as a metatype lets it be a QTest data column, so QFETCH can copy it out of
// each row of parse_data.
Q_DECLARE_METATYPE(Contents)

namespace {

// Builds an expected Contents; a null title leaves titleGiven false, which differs from an empty
// title. For example, Made({7, 12}, 2, "Bench A") gives channels {7, 12}, kind 2 and a given
// title.
Contents Made(QVector<int16_t> channels, int32_t kind = 0, const char* title = nullptr) {
    Contents c;
    c.channels = std::move(channels);
    c.kind = kind;
    if (title) {
        c.titleGiven = true;
        c.title = QString::fromLatin1(title);
    }
    return c;
}

// Returns true only when the file opens and every byte is written; the && stops the write from
// being tried after a failed open.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class tst_ChannelList : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void capAtTheIndex();
    void writerText();
    void roundTrip_data();
    void roundTrip();
    void tidy_data();
    void tidy();
    void readTestFileTidiesAndApplies();
    void fileFaults();
};

// Each row pairs raw file bytes with the Contents that Parse must return and the count of lines it
// skipped. Taken together, the rows show that 99 is kept while 105 and 200 are skipped.
void tst_ChannelList::parse_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Contents>("expected");
    // Lines that are no channel, kind or title, left out.
    QTest::addColumn<int>("skipped");
    // The header comment and the single-space lines count as nothing, so even the writer's own
    // layout gives 0 skipped.
    QTest::newRow("writer's own file") << QByteArray("; Channel Test File\r\n \r\nChanType=2\r\n"
                                                     "TestTitle=Bench A\r\n \r\n7\r\n12\r\n")
                                       << Made({7, 12}, 2, "Bench A") << 0;
    QTest::newRow("105 adds nothing, 7 adds 7") << QByteArray("105\r\n7\r\n") << Made({7}) << 1;
    // An empty title line leaves titleGiven false, as if the line were not there, and counts as no
    // skip.
    QTest::newRow("empty title leaves it alone") << QByteArray("TestTitle=\r\n") << Made({}) << 0;
    // Only the first '=' splits the key from the value; the rest, spaces included, is the title.
    QTest::newRow("title holding =")
        << QByteArray("TestTitle=a=b = c\r\n") << Made({}, 0, "a=b = c") << 0;
    // The key matches whatever its case and with spaces around '='. Both bad ChanType lines are
    // counted (2), and the last good value, 3, is the one kept.
    QTest::newRow("kind out of range, kind not a number")
        << QByteArray("ChanType=4\nChanType=x1\nCHANTYPE = 3\n") << Made({}, 3) << 2;
    // A UTF-8 BOM, LF-only endings, a last line with no newline and spaces around " 99 " still
    // give {1, 99}.
    QTest::newRow("LF only, no final newline, BOM") << QByteArray("\xEF\xBB\xBF"
                                                                  "ChanType=2\n1\n 99 ")
                                                    << Made({1, 99}, 2) << 0;
    // Of the seven lines, two give channels, 1 then 0, and three count as skipped, so the other
    // two are dropped without being counted.
    QTest::newRow("negatives, long numbers, fractions, comments")
        << QByteArray("-1\n-5\n123456789012345678901234567890\n;7\n1.\n.5\n5e1\n") << Made({1, 0})
        << 3;
    // The explicit length keeps the bytes after the embedded NUL, which the plain char*
    // constructor would cut off.
    QTest::newRow("binary bytes") << QByteArray("\x00\x01\xff\r\n3\r\n\x80\x81", 11) << Made({3})
                                  << 2;
    // An empty file gives an empty list, kind 0, no title and nothing skipped.
    QTest::newRow("nothing") << QByteArray() << Made({}) << 0;
    // Both 200 and "hello" are counted as skipped, while 7 and 8 keep their order.
    QTest::newRow("a line holding 200, and text")
        << QByteArray("7\r\n200\r\nhello\r\n8\r\n") << Made({7, 8}) << 2;
}

// Each field is compared on its own, so a failure names the field that differs.
void tst_ChannelList::parse() {
    QFETCH(QByteArray, bytes);
    QFETCH(Contents, expected);
    const Contents c = ChannelList::Parse(bytes);
    QCOMPARE(c.channels, expected.channels);
    QCOMPARE(c.kind, expected.kind);
    QCOMPARE(c.titleGiven, expected.titleGiven);
    QCOMPARE(c.title, expected.title);
    QFETCH(int, skipped);
    QCOMPARE(c.linesSkipped, skipped);
}

// Parse stops storing at MaxEntries and counts the 10 extra lines in linesPastCap. The repeated 7s
// are all kept, because Parse does no tidying.
void tst_ChannelList::capAtTheIndex() {
    QByteArray bytes;
    for (int i = 0; i < ChannelList::MaxEntries + 10; ++i)
        bytes += "7\n";
    const Contents c = ChannelList::Parse(bytes);
    QCOMPARE(c.channels.size(), qsizetype(ChannelList::MaxEntries));
    QCOMPARE(c.linesPastCap, 10);
}

// Format trims the title ("  Tank 3  " becomes "Tank 3") and ends every line with CRLF after a
// fixed header and single-space lines.
void tst_ChannelList::writerText() {
    QCOMPARE(ChannelList::Format({1, 12}, 2, QStringLiteral("  Tank 3  ")),
             QByteArray("; Channel Test File\r\n \r\nChanType=2\r\nTestTitle=Tank 3\r\n \r\n"
                        "1\r\n12\r\n"));
    // An empty list is "-1"; a kind the file cannot hold is written as main channels.
    QCOMPARE(ChannelList::Format({-1}, 9, QString()),
             QByteArray("; Channel Test File\r\n \r\nChanType=1\r\nTestTitle=\r\n \r\n-1\r\n"));
}

// The rows carry the list, kind and title given to Format, which Parse must give back unchanged.
void tst_ChannelList::roundTrip_data() {
    QTest::addColumn<QVector<int16_t>>("channels");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    // The repeat 1, 12, 1 survives, because only Tidy drops repeats, and a title holding '=' reads
    // back whole.
    QTest::newRow("title with =") << QVector<int16_t>{1, 12, 1} << 1 << "TAT=250ms, depth=100m";
    // Formatting an empty list and parsing it back gives an empty list again, and kind 3 is kept.
    QTest::newRow("empty list") << QVector<int16_t>{} << 3 << "x";
}

void tst_ChannelList::roundTrip() {
    QFETCH(QVector<int16_t>, channels);
    QFETCH(int, kind);
    QFETCH(QString, title);
    const Contents c = ChannelList::Parse(ChannelList::Format(channels, kind, title));
    QCOMPARE(c.channels, channels);
    QCOMPARE(c.kind, kind);
    QCOMPARE(c.title, title);
    // A break inside the title never splits the file.
    const Contents broken =
        ChannelList::Parse(ChannelList::Format({5}, 2, QStringLiteral("one\r\ntwo\n3")));
    QCOMPARE(broken.channels, QVector<int16_t>{5});
    QCOMPARE(broken.title, QStringLiteral("one  two 3"));
}

// Each row gives a kind, the list before Tidy and the list Tidy must leave.
void tst_ChannelList::tidy_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<int16_t>>("channels");
    QTest::addColumn<QVector<int16_t>>("kept");
    // 0 is dropped and only repeats next to each other collapse, so the 7 entries become 1, 12, 1,
    // 12 and 3 are dropped.
    QTest::newRow("main: repeats next to each other, and 0")
        << 1 << QVector<int16_t>{0, 1, 1, 12, 1, 12, 12} << QVector<int16_t>{1, 12, 1, 12};
    // For kind 3, 5 is not offered and is the one dropped.
    QTest::newRow("alternative: only 1 to 3 offered")
        << 3 << QVector<int16_t>{1, 2, 5, 3} << QVector<int16_t>{1, 2, 3};
    // A kind that offers no channels drops every entry.
    QTest::newRow("a kind with no channels") << 7 << QVector<int16_t>{1, 2} << QVector<int16_t>{};
}

// Tidy edits the list in place and returns how many it removed, which must equal the size
// difference. It must raise no prompt, because the message text comes from DroppedText.
void tst_ChannelList::tidy() {
    QFETCH(int, kind);
    QFETCH(QVector<int16_t>, channels);
    QFETCH(QVector<int16_t>, kept);
    FakeServices services;
    clsChannel lookup;
    QVector<int16_t> list = channels;
    // The clsChannel is passed as the lookup of which channels each kind offers.
    const int dropped = ChannelList::Tidy(list, kind, lookup);
    QCOMPARE(list, kept);
    QCOMPARE(dropped, int(channels.size() - kept.size()));
    QVERIFY(services.prompter.messages().isEmpty());
}

void tst_ChannelList::readTestFileTidiesAndApplies() {
    FakeServices services;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LIST.DAT"));
    // The kind is 3 and the list 0, 1, 1, 2, 9, so Tidy keeps {1, 2} and drops 3 entries: 0, the
    // second 1 and 9.
    QVERIFY(WriteBytes(path, "ChanType=3\nTestTitle=Selectors\n0\n1\n1\n2\n9\n"));
    clsChannel channels;
    clsSettings& s = services.settings;
    // The old title is set first, to show that ReadTestFile replaces it from the file.
    s.setTestTitle(QStringLiteral("old"));
    int dropped = -1;
    QCOMPARE(ChannelList::ReadTestFile(path, channels, s, &dropped), ChannelList::FileResult::Ok);
    QVector<int16_t> list;
    channels.TestChanArrayRead(list);
    QCOMPARE(list, (QVector<int16_t>{1, 2}));
    QCOMPARE(dropped, 3);
    QCOMPARE(s.TestChanType(), 3);
    QCOMPARE(s.TestTitle(), QStringLiteral("Selectors"));
    QVERIFY(!ChannelList::DroppedText(dropped).isEmpty());

    // Written and read back: the same list, kind and title; an empty list reads back empty.
    const QString copy = dir.filePath(QStringLiteral("COPY.DAT"));
    // WriteTestFile takes the list from the clsChannel and the kind and title from the settings.
    QCOMPARE(ChannelList::WriteTestFile(copy, channels, s), ChannelList::FileResult::Ok);
    Contents c;
    QCOMPARE(ChannelList::ReadFile(copy, c), ChannelList::FileResult::Ok);
    QCOMPARE(c.channels, list);
    channels.TestChanArrayWrite({});
    QCOMPARE(ChannelList::WriteTestFile(copy, channels, s), ChannelList::FileResult::Ok);
    QCOMPARE(ChannelList::ReadTestFile(copy, channels, s, &dropped), ChannelList::FileResult::Ok);
    channels.TestChanArrayRead(list);
    // An empty list is written as the -1 line, so it reads back as {-1}, and dropped must be 0, so
    // -1 is not counted as tidied away.
    QCOMPARE(list, QVector<int16_t>{-1});
    QCOMPARE(dropped, 0);
}

void tst_ChannelList::fileFaults() {
    FakeServices services;
    QTemporaryDir dir;
    clsChannel channels;
    channels.TestChanArrayWrite({1, 2});

    // A missing file is reported, and the list stays as it was.
    Contents c = Made({9});
    QVERIFY(ChannelList::ReadFile(dir.filePath(QStringLiteral("NONE.DAT")), c) !=
            ChannelList::FileResult::Ok);
    QCOMPARE(c.channels, QVector<int16_t>{9});
    // ReadFile reports the fault through the prompter itself; clearing it makes the later count of
    // one belong to the write alone.
    QVERIFY(!services.prompter.messages().isEmpty());
    services.prompter.clear();

    // A failed write leaves the old file whole: here the files may not grow past 20 bytes.
    const QString path = dir.filePath(QStringLiteral("OLD.DAT"));
    // The 15-byte old file fits under the 20-byte limit, while the writer's header line alone is
    // 21 bytes, so the new write must fail.
    const QByteArray old = "ChanType=1\n5\n6\n";
    QVERIFY(WriteBytes(path, old));
    // With SIGXFSZ ignored, going past the size limit makes the write fail with an error instead
    // of ending the test process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved limits can be restored afterwards.
    small.rlim_cur = 20;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ChannelList::FileResult result =
        ChannelList::WriteTestFile(path, channels, services.settings);
    // The limit is restored before any check, so a failing check cannot leave later tests limited
    // to 20 bytes.
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(result != ChannelList::FileResult::Ok);
    QCOMPARE(services.prompter.messages().size(), qsizetype(1));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old bytes must be intact, so WriteTestFile must not damage the existing file when its
    // write fails.
    QCOMPARE(f.readAll(), old);
}

VUZ_TEST_GUILESS_MAIN(tst_ChannelList)
#include "tst_channellist.moc"
