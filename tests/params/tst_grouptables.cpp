// The multi-TAT and timed-release field tables against their classes: each position's row
// sits where the frames carry it, an entry is refused as the window refuses it, and the
// timed-release rows read the class as the window does.

#include "params/MultiTATFields.h"
#include "params/TimedReleaseFields.h"
#include "support/Bytes.h"

#include <QtTest>
#include <cmath>

namespace {
constexpr int kHeader = 6; // "!", the letter, bank, two address bytes, the count
} // namespace

class tst_grouptables : public QObject {
    Q_OBJECT

private slots:
    // A time set through a row is written, and read back, at the row's place in its group's
    // frame: 250 ms is code 6229 (18 55).
    void multiTATRowsMatchTheFrames_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("offset");
        QTest::newRow("tat0") << "tat0" << 1 << 0;
        QTest::newRow("tat3") << "tat3" << 1 << 6;
        QTest::newRow("tat4") << "tat4" << 1 << 8;
        QTest::newRow("tat5") << "tat5" << 2 << 0;
        QTest::newRow("tat9") << "tat9" << 2 << 8;
    }
    void multiTATRowsMatchTheFrames() {
        QFETCH(QString, key);
        QFETCH(int, group);
        QFETCH(int, offset);
        const FieldInfo<clsMultiTAT>* row = MultiTATFields().Find(key);
        QVERIFY(row);
        QCOMPARE(row->frame.address, group == 1 ? 0x00 : 0x10);
        QCOMPARE(row->frame.byte, offset);
        QCOMPARE(QLatin1String(row->control), QStringLiteral("cboTAT%1").arg(row->param));

        clsMultiTAT tat;
        for (int16_t p = 0; p < 10; ++p)
            tat.setValue(p, 62.5f);
        row->set(tat, 250.0);
        const QByteArray frame = tat.WriteEncode(int16_t(group)).frame;
        QCOMPARE(frame.mid(kHeader + offset, 2), Bytes({0x18, 0x55}));
        // The positions before it keep 62.5 ms (06 06).
        QCOMPARE(frame.mid(kHeader, offset), QByteArray(offset, '\x06'));

        QByteArray reply(10, '\0');
        reply[offset] = char(0x18);
        reply[offset + 1] = char(0x55);
        clsMultiTAT read;
        QCOMPARE(read.ReadDecode(reply, int16_t(group)), clsMultiTAT::DecodeOK);
        QCOMPARE(row->get(read).toDouble(), 250.0);
        QCOMPARE(row->Format(read, 330), QStringLiteral("250"));
    }

    // What a position takes: any time from 62.5 to 875 ms; a number outside is a refused
    // value, anything else not a time at all.
    void multiTATEntries_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("refusal");
        using R = FieldParse::Refusal;
        QTest::newRow("floor") << "62.5" << int(R::None);
        QTest::newRow("ceiling") << "875" << int(R::None);
        QTest::newRow("between the list's entries") << " 700 " << int(R::None);
        QTest::newRow("below") << "62.4" << int(R::Range);
        QTest::newRow("above") << "875.1" << int(R::Range);
        QTest::newRow("not a number") << "abc" << int(R::Syntax);
        QTest::newRow("empty") << "" << int(R::Syntax);
    }
    void multiTATEntries() {
        QFETCH(QString, text);
        QFETCH(int, refusal);
        const FieldTable<clsMultiTAT>& table = MultiTATFields();
        const FieldInfo<clsMultiTAT>* row = table.FindParam(7);
        QCOMPARE(row, table.Find(QStringLiteral("tat7")));
        const FieldParse parsed = row->Parse(clsMultiTAT{}, 330, text);
        QCOMPARE(int(parsed.refusal), refusal);
        if (parsed.ok())
            QCOMPARE(parsed.value.toDouble(), text.trimmed().toDouble());
        else
            QVERIFY2(parsed.message.contains(QLatin1String("tat7")), qPrintable(parsed.message));
    }

    // The hours, the option and the time left as the window shows them, and the JSON values.
    void timedReleaseRows_data() {
        QTest::addColumn<float>("hours");
        QTest::addColumn<float>("timeLeft");
        QTest::addColumn<QString>("shownHours");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("shownTimeLeft");
        QTest::newRow("enabled") << 12.3f << 11.0f << "12.3"
                                 << "on"
                                 << "11.0";
        QTest::newRow("disabled") << 0.0f << 0.0f << "0.0"
                                  << "off"
                                  << "0.0";
        QTest::newRow("not read") << -1.0f << -1.0f << "-1.0"
                                  << ""
                                  << "-1.0";
    }
    void timedReleaseRows() {
        QFETCH(float, hours);
        QFETCH(float, timeLeft);
        QFETCH(QString, shownHours);
        QFETCH(QString, option);
        QFETCH(QString, shownTimeLeft);
        namespace P = TimedReleaseParam;
        const FieldTable<clsTimedRelease>& table = TimedReleaseFields();
        clsTimedRelease t;
        t.setTimedRelease(hours);
        // The time left is only ever decoded (2-minute units); a new object has not read it.
        if (timeLeft >= 0.0f) {
            const int units = int(std::lround(timeLeft * 30.0f));
            t.TimeLeftReadDecode(Bytes({(units >> 8) & 0xFF, units & 0xFF}), 2);
        }
        QCOMPARE(table.FindParam(P::Hours)->Format(t, 318), shownHours);
        QCOMPARE(table.FindParam(P::Enabled)->Format(t, 318), option);
        QCOMPARE(table.FindParam(P::TimeLeft)->Format(t, 318), shownTimeLeft);
        const QJsonValue json = table.FindParam(P::Enabled)->Json(t, 318);
        QCOMPARE(json.isNull(), option.isEmpty());
        QVERIFY(table.FindParam(P::TimeLeft)->readOnly);
        QCOMPARE(table.readOK(t, P::Hours), t.TimedReleaseIsOK());
        QCOMPARE(table.readOK(t, P::TimeLeft), t.TimeLeftIsOK());
    }

    // Disabling through the option row writes the disabled value; enabling keeps the hours.
    void timedReleaseOptionSets() {
        const FieldInfo<clsTimedRelease>& option =
            *TimedReleaseFields().FindParam(TimedReleaseParam::Enabled);
        clsTimedRelease t;
        t.setTimedRelease(12.3f);
        option.set(t, option.Parse(t, 318, QStringLiteral("on")).value);
        QCOMPARE(t.TimedRelease(), 12.3f);
        option.set(t, option.Parse(t, 318, QStringLiteral("off")).value);
        QCOMPARE(t.TimedRelease(), 0.0f);
        QCOMPARE(t.TimedReleaseWriteEncode().frame.right(2), Bytes({0x00, 0x00}));
        QCOMPARE(option.Parse(t, 318, QStringLiteral("maybe")).refusal,
                 FieldParse::Refusal::Syntax);
    }
};

VUZ_TEST_MAIN(tst_grouptables)
#include "tst_grouptables.moc"
