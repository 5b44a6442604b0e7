// Parameter round trips against the bench simulator: every parameter group is read through
// the real link and decoded, then (where the group can be written) new values are encoded,
// sent, acknowledged, checked byte for byte in the unit's memory, and read back.
//
// The simulator models the unit from its wire protocol without the program's code, so a
// round trip that closes shows the two agree on frames, memory layout and encodings.

#include "params/SpanwavePresets.h"
#include "params/clsBattery.h"
#include "params/clsChannel.h"
#include "params/clsDepth.h"
#include "params/clsFirmware.h"
#include "params/clsGenStatus.h"
#include "params/clsGeneral.h"
#include "params/clsMultiTAT.h"
#include "params/clsRelease.h"
#include "params/clsSpanwaveParams.h"
#include "params/clsTimedRelease.h"
#include "sim/MemoryMap.h"
#include "support/SimLink.h"

#include <QTest>
#include <memory>

using sim::TransponderProfile;
namespace Map = sim::MemoryMap;

// Registers TransponderProfile as a metatype so it can be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(TransponderProfile)

namespace {

// Builds a byte array from readable values. Each int is narrowed to one char, so entries have to
// lie in 0 to 255; e.g. {0x24, 0x8A} gives the two bytes 24 8A.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Takes the profile by value, so the factory profile is copied and only the firmware string
// changes; trailing spaces count, as in "Vers1.11S ".
TransponderProfile withFirmware(TransponderProfile p, const char* firmware) {
    p.firmware = QString::fromLatin1(firmware);
    return p;
}

// The same copy-and-change for the type number, which clsDepth::FittedOK and
// clsRelease::ReleaseFittedOK read.
TransponderProfile withType(TransponderProfile p, const char* typeNumber) {
    p.typeNumber = QString::fromLatin1(typeNumber);
    return p;
}

// One unit of each firmware family (and a few variants that matter to a group).
TransponderProfile unitS() {
    return TransponderProfile::superBeaconet();
} // 4.50S, code 152
TransponderProfile unitP() {
    return TransponderProfile::statusTelemetryUnit();
} // 3.05P, 261
TransponderProfile unitPTimed() {
    return TransponderProfile::timedReleaseUnit();
} // 9.00P, 318
TransponderProfile unitD() {
    return TransponderProfile::multiTatUnit();
} // 2.05D, 354
// "Vers1.11S " is the first D firmware (code 329), the only D code with general parameters.
TransponderProfile unitD111() {
    // The ten-character string with a trailing space, on the D unit's otherwise unchanged profile.
    return withFirmware(TransponderProfile::multiTatUnit(), "Vers1.11S ");
}
TransponderProfile unitFTone() {
    return TransponderProfile::toneFirmware();
} // 2.05F, 416
TransponderProfile unitFSpan() {
    return TransponderProfile::spanwaveFirmware();
} // 9.05F, 447
TransponderProfile unitTest() {
    return TransponderProfile::testMode();
} // 453
TransponderProfile unitOriginal() {
    return TransponderProfile::originalFirmware();
} // _2.05, 9

} // namespace

class tst_ParamsRoundtrip : public QObject {
    Q_OBJECT

private:
    // One link and simulator serve the whole run, built in initTestCase; each row puts its own
    // profile on through identify.
    std::unique_ptr<SimLink> m_link;

    // Exchanges a command that must be answered in full. The group that encoded it may have
    // nothing to tell the operator on its good path, from this encode or an earlier decode.
    template <class Params> void send(Params& params, const Encoded& command, QByteArray& reply) {
        // Notices are drained before the exchange, so one left by this encode or an earlier decode
        // fails the row; the first notice's title, text and source are printed.
        const QList<Notice> notices = params.TakeNotices();
        QVERIFY2(notices.isEmpty(), qPrintable(notices.value(0).title + notices.value(0).text +
                                               notices.value(0).source));
        QVERIFY(command.valid());
        // exchange returns 0 on success; the transmit count and awaited reply length come from the
        // encoded command.
        QCOMPARE(m_link->exchange(command.frame, command.txCount(), command.replyLength, &reply),
                 int16_t(0));
        // A reply may be longer than awaited, but not shorter.
        QVERIFY2(reply.size() >= command.replyLength,
                 qPrintable(QStringLiteral("reply of %1 bytes, %2 awaited")
                                .arg(reply.size())
                                .arg(command.replyLength)));
    }

    // Puts the unit on the bench and identifies it as the main window does: a nine-character
    // version read, and a ten-character one when the first cannot tell.
    void identify(const TransponderProfile& profile, int16_t expectedCode, clsFirmware& fw) {
        m_link->setProfile(profile);
        // Reads nine characters, and reads ten only when the nine-character decode leaves code
        // 454; any other code stops the loop after one read.
        for (int16_t n : {int16_t(9), int16_t(10)}) {
            QByteArray reply;
            send(fw, fw.ReadEncode(n), reply);
            // A failed check inside send returns only from send, so the failure is tested here
            // before the reply is decoded.
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(fw.ReadDecode(reply, n), int16_t(0));
            if (fw.FWVersion() != 454)
                break;
        }
        // The final code has to match the row even when both reads were needed; a unit still at
        // 454 after ten characters fails here.
        QCOMPARE(fw.FWVersion(), expectedCode);
    }

    // Identifies with a throwaway clsFirmware and returns its code. Callers check
    // currentTestFailed afterwards, since a failed QCOMPARE returns only from identify.
    int16_t identified(const TransponderProfile& profile, int16_t expectedCode) {
        clsFirmware fw;
        identify(profile, expectedCode, fw);
        return fw.FWVersion();
    }

    // second is passed through to readMemory; the spanwave, codeword and timed-release checks set
    // it.
    void checkMemory(quint8 bank, quint16 address, const QByteArray& expected,
                     bool second = false) {
        const QByteArray held =
            m_link->simulator().readMemory(bank, address, int(expected.size()), second);
        // Compared as space-separated hex, so a mismatch prints both byte lists readably.
        QCOMPARE(held.toHex(' '), expected.toHex(' '));
    }

private slots:
    void initTestCase() {
        // If the link is not ready, initTestCase fails and Qt Test then runs no test functions.
        m_link = std::make_unique<SimLink>();
        QVERIFY2(m_link->isReady(), qPrintable(m_link->error()));
    }
    void cleanupTestCase() { m_link.reset(); }
    // Qt Test calls cleanup after every test function and every data row, so each row is checked
    // for message boxes on its own.
    void cleanup() {
        // No group may raise a message box on its good path.
        QVERIFY2(m_link->prompter().messages().isEmpty(),
                 qPrintable(m_link->prompter().messages().value(0).title + QStringLiteral(": ") +
                            m_link->prompter().messages().value(0).text));
        // Cleared so the next row starts with no messages.
        m_link->prompter().clear();
    }

    // ---- identity: firmware, transmitter firmware, type and serial number (read only) ---

    void identity_data() {
        QTest::addColumn<TransponderProfile>("profile");
        QTest::addColumn<int16_t>("code");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int16_t>("txCode"); // -1: this firmware has none to read
        QTest::addColumn<bool>("hasIdentity");
        // Each row gives the code, the caption, the transmitter-firmware code and whether the type
        // and serial block exists. The "second read" rows carry ten-character strings that need
        // the second version read.
        QTest::newRow("S 4.50") << unitS() << int16_t(152) << "V4.50S" << int16_t(-1) << false;
        QTest::newRow("S 1.11, second read") << withFirmware(unitS(), "Vers1.11Ss") << int16_t(39)
                                             << "V1.11S" << int16_t(-1) << false;
        QTest::newRow("P 3.05") << unitP() << int16_t(261) << "V3.05P" << int16_t(-1) << false;
        QTest::newRow("D 1.11, second read")
            << unitD111() << int16_t(329) << "V1.11D" << int16_t(-1) << false;
        QTest::newRow("D 2.05") << unitD() << int16_t(354) << "V2.05D" << int16_t(-1) << false;
        QTest::newRow("F 2.05") << unitFTone() << int16_t(416) << "V2.05F" << int16_t(6) << true;
        QTest::newRow("F 9.05") << unitFSpan() << int16_t(447) << "V9.05F" << int16_t(11) << true;
        // Test mode has a transmitter firmware but no identity block, the only row with that mix.
        QTest::newRow("test mode")
            << unitTest() << int16_t(453) << "Test Mode" << int16_t(6) << false;
        QTest::newRow("original 2.05")
            << unitOriginal() << int16_t(9) << "V2.05" << int16_t(-1) << false;
    }

    // Identifies the unit, then reads the transmitter firmware and the type and serial numbers
    // where the firmware enables them. Each EnableOK result is compared with the row first, so a
    // group wrongly enabled or disabled also fails.
    void identity() {
        QFETCH(TransponderProfile, profile);
        QFETCH(int16_t, code);
        QFETCH(QString, caption);
        QFETCH(int16_t, txCode);
        QFETCH(bool, hasIdentity);

        clsFirmware fw;
        identify(profile, code, fw);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(fw.Caption(), caption);

        QCOMPARE(fw.TxFWEnableOK(), txCode >= 0);
        if (fw.TxFWEnableOK()) {
            QByteArray reply;
            send(fw, fw.ReadEncodeTxFirmware(), reply);
            QCOMPARE(fw.TxFWReadDecode(reply), int16_t(0));
            QCOMPARE(fw.TxFWVersion(), txCode);
            // The caption drops the profile string's first two characters and adds "Tx ": a string
            // such as "TxV2.05F" becomes "Tx V2.05F".
            QCOMPARE(fw.TxCaption(), QStringLiteral("Tx ") + profile.txFirmware.mid(2));
        }

        clsGenStatus status;
        QCOMPARE(status.EnableOK(code), hasIdentity);
        if (hasIdentity) {
            QByteArray reply;
            const Encoded type = status.ReadEncode_TypeNumber();
            send(status, type, reply);
            // Each decode is given its own command's replyLength; reply is reused between
            // exchanges.
            QCOMPARE(status.ReadDecode_TypeNumber(reply, type.replyLength), int16_t(0));
            QCOMPARE(status.TypeNumber(), profile.typeNumber);
            const Encoded serial = status.ReadEncode_SerialNumber();
            send(status, serial, reply);
            QCOMPARE(status.ReadDecode_SerialNumber(reply, serial.replyLength), int16_t(0));
            QCOMPARE(status.SerialNumber(), profile.serialNumber);
        }
    }

    // ---- channels: endcap (read only), dual-mode and serial-link channel ------------------

    void channels_data() {
        QTest::addColumn<TransponderProfile>("profile");
        QTest::addColumn<int16_t>("code");
        // Expected channel numbers as read; -1 where the firmware does not hold the setting.
        QTest::addColumn<int>("endcap");
        QTest::addColumn<int>("dual");
        QTest::addColumn<int>("rs232");
        // New values and their stored byte (decimal-coded); -1: not written on this unit.
        QTest::addColumn<int>("newDual");
        QTest::addColumn<int>("newDualByte");
        QTest::addColumn<int>("newRs232");
        QTest::addColumn<int>("newRs232Byte");
        // Columns are the endcap, dual-mode and serial-link channels as read, then the new
        // dual-mode and serial-link values with their stored bytes. Channel 12 is stored as 0x12
        // and 23 as 0x23: the decimal digits become hex digits.
        QTest::newRow("S 4.50") << unitS() << int16_t(152) << 1 << 255 << 3 << 12 << 0x12 << 23
                                << 0x23;
        // 19 is a Vendrakos channel on this firmware.
        QTest::newRow("P 3.05") << unitP() << int16_t(261) << 1 << 255 << 3 << 55 << 0x55 << 19
                                << 0x19;
        // Small table (channels 1 to 3); no dual-mode table applies to write.
        QTest::newRow("D 2.05") << unitD() << int16_t(354) << 1 << 255 << 2 << -1 << -1 << 3
                                << 0x03;
        // Decade channels select the Vendrakos schemes on this firmware.
        QTest::newRow("F 2.05") << unitFTone() << int16_t(416) << -1 << -1 << 10 << -1 << -1 << 20
                                << 0x20;
        QTest::newRow("test mode")
            << unitTest() << int16_t(453) << 1 << 255 << 12 << 12 << 0x12 << 55 << 0x55;
        // The original firmware reads all three channels, but only its serial-link channel is
        // written.
        QTest::newRow("original 2.05")
            << unitOriginal() << int16_t(9) << 1 << 255 << 3 << -1 << -1 << 44 << 0x44;
    }

    // Checks each channel read against the row, including whether EnableOK allows the read at all.
    // It then writes the dual-mode and serial-link channels where the row gives a value and reads
    // each one back.
    void channels() {
        QFETCH(TransponderProfile, profile);
        QFETCH(int16_t, code);
        QFETCH(int, endcap);
        QFETCH(int, dual);
        QFETCH(int, rs232);
        QFETCH(int, newDual);
        QFETCH(int, newDualByte);
        QFETCH(int, newRs232);
        QFETCH(int, newRs232Byte);
        const int16_t fw = identified(profile, code);
        if (QTest::currentTestFailed())
            return;

        clsChannel chan;
        // Returns -1 when the exchange failed, so the QCOMPARE against 0 reports it instead of
        // decoding a bad reply.
        const auto read = [&](int16_t which) -> int16_t {
            QByteArray reply;
            send(chan, chan.ReadEncode(which), reply);
            return QTest::currentTestFailed() ? int16_t(-1) : chan.ReadDecode(reply, which, fw);
        };
        // Picks the getter that matches the channel just read.
        const auto valueOf = [&](int16_t which) -> int {
            return which == clsChannel::Endcap     ? chan.EndcapChan()
                   : which == clsChannel::DualMode ? chan.DualModeChan()
                                                   : chan.RS232Chan();
        };
        const struct {
            int16_t which;
            int expected;
        } reads[] = {{clsChannel::Endcap, endcap},
                     {clsChannel::DualMode, dual},
                     {clsChannel::SerialLink, rs232}};
        for (const auto& r : reads) {
            // EnableOK has to agree with the row, where -1 marks a setting the firmware does not
            // hold; for those, no read is tried.
            QCOMPARE(chan.EnableOK(fw, r.which), r.expected >= 0);
            if (r.expected < 0)
                continue;
            QCOMPARE(read(r.which), int16_t(0));
            QCOMPARE(valueOf(r.which), r.expected);
            QVERIFY(chan.ReadOK(r.which));
        }

        const struct {
            int16_t which;
            int value;
            int stored;
            quint16 address;
        } writes[] = {{clsChannel::DualMode, newDual, newDualByte, Map::DualModeChannelAddress},
                      {clsChannel::SerialLink, newRs232, newRs232Byte, Map::Rs232ChannelAddress}};
        for (const auto& w : writes) {
            if (w.value < 0)
                continue;
            if (w.which == clsChannel::DualMode)
                chan.setDualModeChan(int16_t(w.value));
            else
                chan.setRS232Chan(int16_t(w.value));
            // Encodes only the channel being written; the byte check then reads it from the depth
            // bank at that channel's address.
            const Encoded command = chan.WriteEncode(w.which, true);
            QByteArray reply;
            send(chan, command, reply);
            QCOMPARE(chan.WriteDecode(reply, command.replyLength), int16_t(0));
            QVERIFY(chan.WriteOK());
            checkMemory(Map::DepthBank, w.address, bytes({w.stored}));

            // Both values are cleared to -1 before the read-back, so the compare sees what the
            // decode produced and not the value set before the write.
            chan.setDualModeChan(-1);
            chan.setRS232Chan(-1);
            QCOMPARE(read(w.which), int16_t(0));
            QCOMPARE(valueOf(w.which), w.value);
        }
    }

    // ---- general parameters, one row per parameter the firmware holds ---------------------

    void general_data() {
        QTest::addColumn<TransponderProfile>("profile");
        QTest::addColumn<int16_t>("code");
        QTest::addColumn<int16_t>("param");
        QTest::addColumn<double>("readValue"); // as the unit holds it from the factory
        QTest::addColumn<double>("newValue");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("stored"); // the new value's bytes in memory
        QTest::addColumn<double>("readBack");

        // FourStep and TwoStep mark the unit's gain encoding; they choose parameter 1's new gain
        // and its stored byte.
        enum Gain { FourStep, TwoStep };
        struct Unit {
            const char* name;
            TransponderProfile profile;
            int16_t code;
            QList<int16_t> params;
            Gain gain;
        };
        // Each unit lists only the parameters its firmware holds, and one row is added for each
        // listed parameter.
        const Unit units[] = {
            {"S 4.50", unitS(), 152, {1, 2, 3, 4, 5, 6, 7, 8, 10}, FourStep},
            {"P 3.05", unitP(), 261, {1, 2, 3, 4, 5, 6, 8}, FourStep},
            {"D 1.11", unitD111(), 329, {1, 2, 3, 4, 5, 6, 7, 8}, FourStep},
            {"F 2.05", unitFTone(), 416, {1, 3, 4, 5, 6, 9}, TwoStep},
            {"F 9.05", unitFSpan(), 447, {1, 3, 4, 5, 6, 9, 10}, TwoStep},
            {"test mode", unitTest(), 453, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, TwoStep},
        };
        for (const Unit& u : units) {
            // test (code 453) and wide (codes 442 to 452, so F 9.05 at 447) choose the variants of
            // parameters 9 and 10.
            const bool test = u.code == 453;
            const bool wide = u.code >= 442 && u.code <= 452;
            for (int16_t p : u.params) {
                double readValue = 0;
                double newValue = 0;
                int address = 0;
                QByteArray stored;
                double readBack = 0;
                switch (p) {
                case 1:
                    readValue = 1; // 08, or FF with the two-step gain
                    // Two-step units write gain 0 as byte 00, four-step units write 3 as byte 0B;
                    // both store at address 0.
                    newValue = u.gain == TwoStep ? 0 : 3;
                    stored = u.gain == TwoStep ? bytes({0x00}) : bytes({0x0B});
                    break;
                case 2:
                    readValue = 1;
                    newValue = 17;
                    address = 0x01;
                    stored = bytes({0x11});
                    break;
                case 3:
                    readValue = 1; // "O"
                    newValue = 2;
                    address = 0x02;
                    stored = bytes({'R'});
                    break;
                // 9375 - 21 = 9354 = 0x248A, high byte first; the factory value read first is 250
                // ms.
                case 4: // 375 ms: 9375 steps of 40 us, less 21
                    readValue = 250;
                    newValue = 375;
                    address = 0x03;
                    stored = bytes({0x24, 0x8A});
                    break;
                // 0x96 is 150, against the factory 8 ms.
                case 5: // 6 ms: 150 steps of 40 us
                    readValue = 8;
                    newValue = 6;
                    address = 0x05;
                    stored = bytes({0x96});
                    break;
                // 31250 = 0x7A12; the factory value reads as 1 s.
                case 6: // 2.5 s: 31250 steps of 80 us
                    readValue = 1;
                    newValue = 2.5;
                    address = 0x06;
                    stored = bytes({0x7A, 0x12});
                    break;
                // 10 s / 0.5243 s is about 19.07, rounded to 19 = 0x13. The read-back is 19 ×
                // 0.5243 = 9.9617 s, and the factory 5.243 s is 10 steps.
                case 7: // 10 s is nearest to 19 relay steps of 524.3 ms
                    readValue = 5.243;
                    newValue = 10;
                    address = 0x08;
                    stored = bytes({0x13});
                    readBack = 9.9617;
                    break;
                case 8:
                    readValue = 1;
                    newValue = 7;
                    address = 0x09;
                    stored = bytes({0x07});
                    break;
                case 9: // the test firmware keeps power level "low" from the factory
                    // Test mode reads power level 0 and writes 1 as FF; the other units read 1 and
                    // write 0 as 00.
                    readValue = test ? 0 : 1;
                    newValue = test ? 1 : 0;
                    address = 0x0A;
                    stored = test ? bytes({0xFF}) : bytes({0x00});
                    break;
                // 25 ms = 625 steps, less 3, gives 622 = 0x026E. Wide units store 100 ms = 2497 =
                // 0x09C1 at 0x0B, and test mode's 30 ms = 747 = 0x02EB.
                case 10: // steps of 40 us less 3; up to 125 ms and one byte on for 9.xxF
                    readValue = test ? 10.12 : 20;
                    newValue = wide ? 100 : test ? 30 : 25;
                    address = wide ? 0x0B : 0x0A;
                    stored = wide   ? bytes({0x09, 0xC1})
                             : test ? bytes({0x02, 0xEB})
                                    : bytes({0x02, 0x6E});
                    break;
                }
                // Every parameter except 7 reads back exactly what was written.
                if (p != 7)
                    readBack = newValue;
                // Row names read like "F 9.05, parameter 10".
                QTest::addRow("%s, parameter %d", u.name, int(p))
                    << u.profile << u.code << p << readValue << newValue << address << stored
                    << readBack;
            }
        }
    }

    // For one parameter: reads its group and checks the factory value, then sets and marks the new
    // value and writes it. It checks the bytes in the general bank and finally reads the group
    // again into a fresh object.
    void general() {
        QFETCH(TransponderProfile, profile);
        QFETCH(int16_t, code);
        QFETCH(int16_t, param);
        QFETCH(double, readValue);
        QFETCH(double, newValue);
        QFETCH(int, address);
        QFETCH(QByteArray, stored);
        QFETCH(double, readBack);
        const int16_t fw = identified(profile, code);
        if (QTest::currentTestFailed())
            return;

        clsGeneral gen;
        gen.setFWVersion(fw);
        QVERIFY(gen.EnableOK(fw, param));
        // Whether parameter 12 is enabled on this firmware is passed to ReadDecode and WriteEncode
        // as fsmGain.
        const bool fsmGain = gen.EnableOK(fw, 12);
        // Read group of each parameter.
        static const int16_t groupOf[] = {-1, 0, 1, 2, 2, 2, 2, 3, 4, 5, 6};
        const auto value = [&]() -> double {
            switch (param) {
            case 1:
                return gen.Gain();
            case 2:
                return gen.Address();
            case 3:
                return gen.Identity();
            case 4:
                return gen.TAT();
            case 5:
                return gen.PulseWidth();
            case 6:
                return gen.Block();
            case 7:
                return gen.RelayOnTime();
            case 8:
                return gen.ChannelCode();
            case 9:
                return gen.PowerLevel();
            default:
                return gen.VariableTAT();
            }
        };
        // groupOf maps each parameter to the group that carries it: 1 to 0, 2 to 1, 3 to 6 to
        // group 2, 7 to 3, 8 to 4, 9 to 5 and 10 to 6, with index 0 unused. A row therefore reads
        // the whole group that holds its parameter.
        const auto readGroup = [&]() {
            QByteArray reply;
            send(gen, gen.ReadEncode(groupOf[param]), reply);
            if (!QTest::currentTestFailed())
                gen.ReadDecode(reply, groupOf[param], fsmGain);
        };

        readGroup();
        if (QTest::currentTestFailed())
            return;
        // Compared as floats, the getters' type, so a row value such as 5.243 matches the decoded
        // value.
        QCOMPARE(float(value()), float(readValue));
        QVERIFY(gen.ReadOK(param));

        switch (param) {
        case 1:
            gen.setGain(int16_t(newValue));
            break;
        case 2:
            gen.setAddress(int16_t(newValue));
            break;
        case 3:
            gen.setIdentity(int16_t(newValue));
            break;
        case 4:
            gen.setTAT(float(newValue));
            break;
        case 5:
            gen.setPulseWidth(float(newValue));
            break;
        case 6:
            gen.setBlock(float(newValue));
            break;
        case 7:
            gen.setRelayOnTime(float(newValue));
            break;
        case 8:
            gen.setChannelCode(int16_t(newValue));
            break;
        case 9:
            gen.setPowerLevel(int16_t(newValue));
            break;
        default:
            gen.setVariableTAT(float(newValue));
            break;
        }
        // ChangedParam marks the parameter so that OKToWrite lets it be written.
        gen.ChangedParam(param);
        QVERIFY(gen.OKToWrite(param));
        const Encoded command = gen.WriteEncode(param, fsmGain);
        QByteArray reply;
        send(gen, command, reply);
        QCOMPARE(gen.WriteDecode(reply, param, command.replyLength), int16_t(0));
        QVERIFY(gen.WriteOK(param));
        // The new bytes have to sit at the row's address in the general bank, e.g. 24 8A at 0x03
        // for 375 ms.
        checkMemory(Map::GeneralBank, quint16(address), stored);

        clsGeneral fresh;
        fresh.setFWVersion(fw);
        // A fresh object carrying only the firmware version replaces gen, so the read-back decodes
        // into empty state; readGroup still refers to gen.
        gen = fresh;
        readGroup();
        QCOMPARE(float(value()), float(readBack));
        QVERIFY(gen.ReadOK(param));
    }

    // ---- depth block ------------------------------------------------------------------------

    void depth_data() {
        QTest::addColumn<TransponderProfile>("profile");
        QTest::addColumn<int16_t>("code");
        QTest::addColumn<int16_t>("readResult");
        QTest::addColumn<int>("readOnOff");
        // Times the telemetry button is pressed before the write.
        QTest::addColumn<int>("toggles");
        // The block after the write: sensor 1, HPR400 scale byte 12.5, zero offset 4, so the
        // HPR300 offset is 16 and the HPR400 offset 50. Empty: nothing is written.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("statusByte");           // -1: not written
        QTest::addColumn<QByteArray>("spanwaveDepth"); // empty: not written
        QTest::addColumn<int>("readBackOnOff");

        // offBlock holds the values named above, 4, 16 (0x10) and 50 (0x32), behind a first byte
        // of 00; the rows whose on/off reading ends at 2 store it.
        const QByteArray offBlock = bytes({0x00, 0x04, 0x10, 0x32, 0x04, 0x0C, 0x05});
        // Units without status telemetry step on/off between 1 and 2: one toggle takes 1 to 2. The
        // D 2.05 row's two toggles return it to 1 and store D2 as the first byte.
        QTest::newRow("S 4.50") << unitS() << int16_t(152) << int16_t(0) << 1 << 1 << offBlock << -1
                                << QByteArray() << 2;
        // Status telemetry on: on, status, off.
        QTest::newRow("P 3.05 status telemetry") << unitP() << int16_t(261) << int16_t(0) << 3 << 1
                                                 << offBlock << 0x00 << QByteArray() << 2;
        // Three toggles bring a status-telemetry unit from 3 back to 3, so the first byte D2 and
        // status byte 0x53 are stored instead of 00 and 0x00.
        QTest::newRow("P 3.05 back to status")
            << unitP() << int16_t(261) << int16_t(0) << 3 << 3
            << bytes({0xD2, 0x04, 0x10, 0x32, 0x04, 0x0C, 0x05}) << 0x53 << QByteArray() << 3;
        QTest::newRow("D 2.05") << unitD() << int16_t(354) << int16_t(0) << 1 << 2
                                << bytes({0xD2, 0x04, 0x10, 0x32, 0x04, 0x0C, 0x05}) << -1
                                << QByteArray() << 1;
        // Spanwave firmware with a sensor: the two spanwave depth bytes go too (g = 2 for the
        // HPR300 scale byte 4, then g x zero offset and g).
        QTest::newRow("F 2.05 with sensor")
            << withType(unitFTone(), "5130-123-01-1") << int16_t(416) << int16_t(0) << 1 << 1
            << offBlock << -1 << bytes({0x08, 0x02}) << 2;
        // Without a sensor the read returns 30, on/off reads 4, and the row ends after the read
        // checks because stored is empty.
        QTest::newRow("F 2.05 without sensor") << unitFTone() << int16_t(416) << int16_t(30) << 4
                                               << 0 << QByteArray() << -1 << QByteArray() << 4;
        QTest::newRow("test mode") << unitTest() << int16_t(453) << int16_t(0) << 1 << 1 << offBlock
                                   << -1 << QByteArray() << 2;
        // The oldest firmware with two depth bytes keeps the zero offset in the high digit.
        QTest::newRow("original 1.05")
            << withFirmware(unitOriginal(), "Vers_1.05") << int16_t(2) << int16_t(0) << 1 << 1
            << bytes({0x00, 0x40}) << -1 << QByteArray() << 2;
    }

    // Reads the depth block and checks the factory values, then applies the operator's edits. It
    // writes the block and, where enabled, the status byte and the spanwave depth bytes, checks
    // each in the depth bank, and reads back into a fresh clsDepth.
    void depth() {
        QFETCH(TransponderProfile, profile);
        QFETCH(int16_t, code);
        QFETCH(int16_t, readResult);
        QFETCH(int, readOnOff);
        QFETCH(int, toggles);
        QFETCH(QByteArray, stored);
        QFETCH(int, statusByte);
        QFETCH(QByteArray, spanwaveDepth);
        QFETCH(int, readBackOnOff);
        const int16_t fw = identified(profile, code);
        if (QTest::currentTestFailed())
            return;

        clsDepth depth;
        // Whether the status-telemetry form is used has to match the profile; the flag is passed
        // to every encode, decode and change.
        const bool status = depth.EnableStatusOK(fw);
        QCOMPARE(status, profile.statusTelemetry);
        // Codes below 3 hold a short block with no sensor or HPR400 data; the "original 1.05" row,
        // code 2, stores just 00 40, its zero offset 4 in the high digit.
        const bool fullBlock = fw >= 3;
        // Returns -1 on a failed exchange, so the compare with the row's read result fails instead
        // of decoding a bad reply.
        const auto readBlock = [&]() -> int16_t {
            QByteArray reply;
            send(depth, depth.ReadEncode(fw, status), reply);
            return QTest::currentTestFailed() ? int16_t(-1) : depth.ReadDecode(reply, fw, status);
        };

        QCOMPARE(readBlock(), readResult);
        QCOMPARE(int(depth.OnOff()), readOnOff);
        // FittedOK, which looks only at the type number, has to agree with whether the read
        // reported no sensor.
        QCOMPARE(clsDepth::FittedOK(profile.typeNumber), readResult != clsDepth::NoSensorFitted);
        if (stored.isEmpty())
            return;
        // The factory block: zero offset 5, a 2000 m sensor, HPR400 scale byte 16.0.
        QCOMPARE(int(depth.ZeroOffset()), 5);
        // A factory offset is the zero offset times a scale byte: HPR400 5 × 16.0 = 80.
        if (fullBlock) {
            QCOMPARE(int(depth.Sensor()), 2);
            QCOMPARE(depth.Byte400(), 16.0f);
            QCOMPARE(int(depth.Offset300()), 40);
            QCOMPARE(depth.Offset400(), 80.0f);
            for (int16_t n = 1; n <= 12; ++n)
                QVERIFY2(depth.ReadOK(n), qPrintable(QStringLiteral("parameter %1").arg(n)));
        }

        // The operator's edits, in the order the depth window applies them.
        for (int i = 0; i < toggles; ++i)
            depth.ChangedParam(clsDepth::OnOffParam, status);
        // The toggles above step the on/off reading once each before the other edits. Zero offset
        // comes after the sensor and the HPR400 scale byte, in the window's order.
        if (fullBlock) {
            depth.setSensor(1);
            depth.ChangedParam(clsDepth::SensorParam, status);
            depth.setByte400(12.5f);
            depth.ChangedParam(clsDepth::Byte400Param, status);
        }
        depth.setZeroOffset(4);
        depth.ChangedParam(clsDepth::ZeroOffsetParam, status);
        // After the edits, every parameter from 2 to 12 has to be marked for writing on full-block
        // firmware.
        if (fullBlock)
            for (int16_t n = 2; n <= 12; ++n)
                QVERIFY2(depth.OKToWrite(n), qPrintable(QStringLiteral("parameter %1").arg(n)));

        // Takes a pointer to a clsDepth encode method called with fw, so one helper sends the
        // block, status and spanwave writes and checks each acknowledgement.
        const auto write = [&](auto encode) {
            QByteArray reply;
            send(depth, (depth.*encode)(fw), reply);
            if (!QTest::currentTestFailed()) {
                QCOMPARE(depth.WriteDecode(reply), int16_t(0));
                QVERIFY(depth.WriteOK());
            }
        };
        write(&clsDepth::WriteEncode);
        checkMemory(Map::DepthBank, Map::DepthAddress, stored);
        if (statusByte >= 0) {
            // A byte that neither value has, so the write is seen whichever it is.
            m_link->simulator().writeMemory(Map::DepthBank, Map::StatusAddress, bytes({0xEE}));
            // Written only where the row gives a status byte, that is on the status-telemetry
            // rows.
            write(&clsDepth::WriteEncodeStatus);
            checkMemory(Map::DepthBank, Map::StatusAddress, bytes({statusByte}));
        }
        // Spanwave depth bytes are enabled only on the row with a sensor on spanwave firmware.
        // There g = 2 gives 08 02: 2 × zero offset 4 = 8, then 2.
        QCOMPARE(depth.EnableSpanwaveDepthBytes(fw), !spanwaveDepth.isEmpty());
        if (!spanwaveDepth.isEmpty()) {
            write(&clsDepth::WriteEncodeSpanwave);
            checkMemory(Map::DepthBank, Map::SpanwaveDepthAddress, spanwaveDepth);
        }
        // The channel bytes behind the block are left alone.
        checkMemory(Map::DepthBank, Map::DualModeChannelAddress,
                    bytes({profile.dualModeChannel, profile.rs232Channel}));

        // A default-constructed clsDepth drops every value read or set before, so the read-back
        // shows only what the unit stored.
        depth = clsDepth();
        QCOMPARE(readBlock(), int16_t(0));
        QCOMPARE(int(depth.OnOff()), readBackOnOff);
        QCOMPARE(int(depth.ZeroOffset()), 4);
        if (fullBlock) {
            QCOMPARE(int(depth.Sensor()), 1);
            QCOMPARE(depth.Byte400(), 12.5f);
            QCOMPARE(depth.Scale400(), 1.5625f);
            // The new offsets follow from zero offset 4: HPR400 4 × 12.5 = 50 and HPR300 4 × 4 =
            // 16.
            QCOMPARE(int(depth.Offset300()), 16);
            QCOMPARE(depth.Offset400(), 50.0f);
            for (int16_t n = 1; n <= 12; ++n)
                QVERIFY2(depth.ReadOK(n), qPrintable(QStringLiteral("parameter %1").arg(n)));
        }
    }

    // ---- spanwave codeword and parameter block ----------------------------------------------

    void spanwave_data() {
        QTest::addColumn<TransponderProfile>("profile");
        QTest::addColumn<int16_t>("code");
        QTest::addColumn<int>("readReplyType");
        QTest::addColumn<int>("navScheme"); // of the values written
        QTest::addColumn<int>("spanwaveType");
        QTest::addColumn<int>("addressCode");
        QTest::addColumn<int>("channelCode");
        QTest::addColumn<int>("intChan");
        QTest::addColumn<int>("replyChan");
        QTest::addColumn<QByteArray>("codeword");
        QTest::addColumn<QByteArray>("block");

        // Four FF bytes that fill two of the five four-byte entries in the tone row's block; the
        // spanwave row's block fills all five.
        const QByteArray noCode = bytes({0xFF, 0xFF, 0xFF, 0xFF});
        // Tone replies MF14 and (wrapping) MF0, interrogation channel MF8.
        QTest::newRow("F 2.05 tone reply")
            << unitFTone() << int16_t(416) << 1 << 3 << 2 << 32 << 5 << 9 << 14
            << bytes({0x2E, 0x05})
            << bytes({0x00, 0xC8, 0x00, 0xD3}) + bytes({0x00, 0x0C, 0xF6, 0x38}) + noCode +
                   bytes({0x00, 0x0B, 0x02, 0xC8}) + noCode;
        // IRS address 47: channel codes 1 and 2 reply at 33500 Hz and 33000 Hz with code rows
        // 16 and 1; interrogation channel MF9.
        QTest::newRow("F 9.05 spanwave reply")
            << unitFSpan() << int16_t(447) << 2 << 4 << 1 << 47 << 1 << 10 << 0
            << bytes({0x22, 0xF1})
            << bytes({0x00, 0xC8, 0x00, 0xB7}) + bytes({0x00, 0x0D, 0xB8, 0xBB}) +
                   bytes({0x5B, 0x09, 0x99, 0x10}) + bytes({0x00, 0x0D, 0x84, 0x4D}) +
                   bytes({0x19, 0x50, 0x68, 0xAA});
    }

    // Reads the codeword and parameter block and checks the factory values, then sets the
    // operator's choices. It writes the codeword and then the block, checks both in memory, and
    // reads them back into a fresh object.
    void spanwave() {
        QFETCH(TransponderProfile, profile);
        QFETCH(int16_t, code);
        QFETCH(int, readReplyType);
        QFETCH(int, navScheme);
        QFETCH(int, spanwaveType);
        QFETCH(int, addressCode);
        QFETCH(int, channelCode);
        QFETCH(int, intChan);
        QFETCH(int, replyChan);
        QFETCH(QByteArray, codeword);
        QFETCH(QByteArray, block);
        const int16_t fw = identified(profile, code);
        if (QTest::currentTestFailed())
            return;

        clsSpanwaveParams sw;
        QVERIFY(sw.EnableOK(fw));
        // Both reads in a fixed order, codeword first; each stops at a failed exchange.
        const auto readBoth = [&]() {
            QByteArray reply;
            const Encoded codewordRead = sw.ReadEncode_SpanwaveCodeWord();
            send(sw, codewordRead, reply);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(sw.ReadDecode_SpanwaveCodeWord(reply, codewordRead.replyLength), int16_t(0));
            const Encoded blockRead = sw.ReadEncode_SpanwaveParams();
            send(sw, blockRead, reply);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(sw.ReadDecode_SpanwaveParams(reply, blockRead.replyLength), int16_t(0));
        };

        // From the factory: band 2, IRS, address 1, channel 1; interrogation channel CIF with
        // tone replies MF0 and MF1, or spanwave replies.
        readBoth();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(sw.SpanwaveBand(), 2);
        QCOMPARE(sw.SpanwaveType(), 1);
        QCOMPARE(int(sw.AddressCode()), 1);
        QCOMPARE(int(sw.ChannelCode()), 1);
        QVERIFY(sw.CmdAddressIsOK());
        QCOMPARE(sw.VendrakosIntChan(), 0);
        // The F 2.05 row reads reply type 1 and the F 9.05 row reads 2; only type 1 has a reply
        // channel to compare.
        QCOMPARE(sw.ReplyType(), readReplyType);
        if (readReplyType == 1)
            QCOMPARE(sw.VendrakosReplyChan(), 0);

        // The operator's choices, as the main window turns them into a scheme.
        sw.setChanType(1);
        // Reply type 2 is chosen for scheme 4 and 1 otherwise. DefineNavSchemes works from this,
        // the channel type and the firmware, and the result has to be the row's 3 or 4.
        sw.setReplyType(navScheme == 4 ? 2 : 1);
        sw.DefineNavSchemes(fw);
        QCOMPARE(sw.NavScheme(), navScheme);
        sw.setSpanwaveType(spanwaveType);
        sw.setAddressCode(int16_t(addressCode));
        sw.setChannelCode(int16_t(channelCode));
        QVERIFY(sw.CmdAddressIsOK());
        // Channel numbers are table rows: in the spanwave row 10 is interrogation channel MF9. The
        // A1 preset finds the same row for MF9, and its block also starts 00 C8 00 B7.
        sw.setVendrakosIntChan(intChan);
        sw.setVendrakosReplyChan(replyChan);

        QByteArray reply;
        const Encoded codewordWrite = sw.WriteEncode_SWCodeword();
        send(sw, codewordWrite, reply);
        QCOMPARE(sw.WriteDecode(reply, codewordWrite.replyLength), int16_t(0));
        const Encoded blockWrite = sw.WriteEncode_SWParams();
        send(sw, blockWrite, reply);
        QCOMPARE(sw.WriteDecode(reply, blockWrite.replyLength), int16_t(0));
        // Both sit at address 0 of their own banks and are read with second set.
        checkMemory(Map::CodewordBank, 0x0000, codeword, true);
        checkMemory(Map::SpanwaveParamsBank, 0x0000, block, true);

        // A fresh object, so the compares below see only decoded values.
        sw = clsSpanwaveParams();
        readBoth();
        QCOMPARE(sw.SpanwaveBand(), 2);
        QCOMPARE(sw.SpanwaveType(), spanwaveType);
        QCOMPARE(int(sw.AddressCode()), addressCode);
        QCOMPARE(int(sw.ChannelCode()), channelCode);
        QCOMPARE(sw.VendrakosIntChan(), intChan);
        QCOMPARE(sw.ReplyType(), navScheme == 4 ? 2 : 1);
        if (navScheme != 4)
            QCOMPARE(sw.VendrakosReplyChan(), replyChan);
    }

    // ---- quick-set presets: applied, written, read back and recognised ----------------------

    void presets_data() {
        QTest::addColumn<TransponderProfile>("profile");
        QTest::addColumn<int16_t>("code");
        QTest::addColumn<int16_t>("preset");
        QTest::addColumn<QByteArray>("codeword");      // band 2, IRS, the preset's address
        QTest::addColumn<QByteArray>("interrogation"); // first four bytes of the block
        QTest::addColumn<QByteArray>("tat");
        // A1: MF9, 4701, 250 ms. B2: MF10, 4603, 375 ms. C3: MF0, 4505, 500 ms.
        QTest::newRow("A1 on F 2.05")
            << unitFTone() << int16_t(416) << int16_t(1) << bytes({0x22, 0xF1})
            << bytes({0x00, 0xC8, 0x00, 0xB7}) << bytes({0x18, 0x55});
        // Preset numbers 1, 5 and 9 are A1, B2 and C3. A1's address 4701 gives codeword 22 F1, the
        // same as address 47 with channel code 1 in the spanwave test. tat is (ms / 0.04) - 21:
        // 250 ms gives 0x1855, 375 gives 0x248A and 500 gives 0x30BF.
        QTest::newRow("B2 on F 9.05")
            << unitFSpan() << int16_t(447) << int16_t(5) << bytes({0x22, 0xE3})
            << bytes({0x00, 0xC8, 0x00, 0xAF}) << bytes({0x24, 0x8A});
        QTest::newRow("C3 on F 2.05")
            << unitFTone() << int16_t(416) << int16_t(9) << bytes({0x22, 0xD5})
            << bytes({0x00, 0xC8, 0x00, 0xBB}) << bytes({0x30, 0xBF});
    }

    // Applies a preset as the general settings window would and checks that MatchCurrent
    // recognises it before writing. It then writes the spanwave codeword and block and general
    // parameters 1, 4, 5, 6 and 9, checks the bytes, and expects the same match from fresh objects
    // read from the unit.
    void presets() {
        QFETCH(TransponderProfile, profile);
        QFETCH(int16_t, code);
        QFETCH(int16_t, preset);
        QFETCH(QByteArray, codeword);
        QFETCH(QByteArray, interrogation);
        QFETCH(QByteArray, tat);
        const int16_t fw = identified(profile, code);
        if (QTest::currentTestFailed())
            return;

        SpanwavePresets table;
        // The table is filled before any preset or its channel text is looked up.
        table.Fill();
        const SpanwavePreset p = table.Preset(preset);

        // The general settings window puts the preset into its controls: the interrogation
        // channel by its text, the address as four digits, the rest as values.
        clsSpanwaveParams sw;
        sw.setChanType(1);
        sw.setReplyType(profile.spanwaveReply ? 2 : 1);
        sw.DefineNavSchemes(fw);
        sw.setSpanwaveType(1);
        sw.setSpanwaveBand(2);
        // Takes the first of rows 0 to 17 whose interrogation-channel text matches the preset's;
        // if none matches, the row fails.
        int32_t row = -1;
        for (int32_t r = 0; r <= 17 && row < 0; ++r)
            if (clsSpanwaveParams::VendrakosIntChanString(r) == table.IntChanText(preset))
                row = r;
        QVERIFY(row >= 0);
        sw.setVendrakosIntChan(row);
        sw.setVendrakosReplyChan(0);
        // The address goes in as its decimal digits, e.g. 4701 for A1, and has to pass
        // CmdAddressIsOK.
        sw.setCmdAddressString(QString::number(p.FullAddress));
        QVERIFY(sw.CmdAddressIsOK());
        clsGeneral gen;
        gen.setFWVersion(fw);
        gen.setTAT(p.TAT);
        gen.setPulseWidth(p.PulseWidth);
        gen.setBlock(p.Block);
        gen.setGain(p.Gain);
        gen.setPowerLevel(p.PowerLevel);
        QCOMPARE(table.MatchCurrent(sw, gen), preset);

        QByteArray reply;
        const Encoded codewordWrite = sw.WriteEncode_SWCodeword();
        send(sw, codewordWrite, reply);
        QCOMPARE(sw.WriteDecode(reply, codewordWrite.replyLength), int16_t(0));
        const Encoded blockWrite = sw.WriteEncode_SWParams();
        send(sw, blockWrite, reply);
        QCOMPARE(sw.WriteDecode(reply, blockWrite.replyLength), int16_t(0));
        const bool fsmGain = gen.EnableOK(fw, 12);
        // Gain, TAT, pulse width, block and power level, the five general values the preset sets;
        // each has to be enabled on this firmware.
        for (int16_t param : {int16_t(1), int16_t(4), int16_t(5), int16_t(6), int16_t(9)}) {
            QVERIFY(gen.EnableOK(fw, param));
            const Encoded command = gen.WriteEncode(param, fsmGain);
            send(gen, command, reply);
            QCOMPARE(gen.WriteDecode(reply, param, command.replyLength), int16_t(0));
        }
        checkMemory(Map::CodewordBank, 0x0000, codeword, true);
        checkMemory(Map::SpanwaveParamsBank, 0x0000, interrogation, true);
        // Gain "High" and power "Low" on the two-step firmware; TAT, 8 ms, 0.5 s.
        checkMemory(Map::GeneralBank, 0x0000, bytes({0xFF}));
        // One read from 0x03 covers the TAT, then pulse width 0xC8 = 200 steps of 40 us = 8 ms and
        // block 0x186A = 6250 steps of 80 us = 0.5 s.
        checkMemory(Map::GeneralBank, 0x0003, tat + bytes({0xC8, 0x18, 0x6A}));
        checkMemory(Map::GeneralBank, 0x000A, bytes({0x00}));

        // A fresh pair of objects, read from the unit, recognises the preset.
        sw = clsSpanwaveParams();
        gen = clsGeneral();
        gen.setFWVersion(fw);
        const auto read = [&](auto encode, auto decode) {
            const Encoded command = (sw.*encode)();
            send(sw, command, reply);
            QCOMPARE((sw.*decode)(reply, command.replyLength), int16_t(0));
        };
        read(&clsSpanwaveParams::ReadEncode_SpanwaveCodeWord,
             &clsSpanwaveParams::ReadDecode_SpanwaveCodeWord);
        read(&clsSpanwaveParams::ReadEncode_SpanwaveParams,
             &clsSpanwaveParams::ReadDecode_SpanwaveParams);
        // Only group 2 of the general parameters is read back, and MatchCurrent still has to
        // return the preset.
        send(gen, gen.ReadEncode(2), reply); // identity, TAT, pulse width, block
        gen.ReadDecode(reply, 2, fsmGain);
        QCOMPARE(gen.Block(), p.Block);
        QCOMPARE(table.MatchCurrent(sw, gen), preset);
    }

    // ---- battery (read only) --------------------------------------------------------------

    void battery_data() {
        QTest::addColumn<TransponderProfile>("profile");
        QTest::addColumn<int16_t>("code");
        QTest::addColumn<int>("batteryType"); // -1: not read on this firmware
        QTest::addColumn<QString>("voltage"); // of the factory byte 200
        // Every row reads the same factory voltage byte 200. The text depends on the battery
        // count, firmware and type passed to BatteryVoltage, giving 17.3 or 25.9 Volts.
        QTest::newRow("S 4.50") << unitS() << int16_t(152) << -1 << "17.3 Volts";
        QTest::newRow("P 3.05") << unitP() << int16_t(261) << -1 << "25.9 Volts";
        QTest::newRow("D 2.05") << unitD() << int16_t(354) << -1 << "17.3 Volts";
        QTest::newRow("F 2.05") << unitFTone() << int16_t(416) << 1 << "17.3 Volts";
        QTest::newRow("F 9.05") << unitFSpan() << int16_t(447) << 3 << "25.9 Volts";
        QTest::newRow("test mode") << unitTest() << int16_t(453) << -1 << "17.3 Volts";
        QTest::newRow("original 2.05") << unitOriginal() << int16_t(9) << -1 << "17.3 Volts";
    }

    // Reads the voltage byte on every unit and the battery type where the firmware allows it, then
    // checks the voltage text built from the count, firmware and type.
    void battery() {
        QFETCH(TransponderProfile, profile);
        QFETCH(int16_t, code);
        QFETCH(int, batteryType);
        QFETCH(QString, voltage);
        const int16_t fw = identified(profile, code);
        if (QTest::currentTestFailed())
            return;

        clsBattery bat;
        QVERIFY(bat.EnableOK(fw));
        QByteArray reply;
        send(bat, bat.ReadEncode_VoltageByte(), reply);
        QCOMPARE(bat.ReadDecode_VoltageByte(reply), int16_t(0));
        // After the voltage read, BatteryCount has to equal the profile's count.
        QCOMPARE(int(bat.BatteryCount()), int(profile.batteryCount));
        QVERIFY(bat.ReadOK());

        QCOMPARE(bat.EnableOK_BattType(fw), batteryType >= 0);
        if (batteryType >= 0) {
            send(bat, bat.ReadEncode_BatteryType(), reply);
            QCOMPARE(bat.ReadDecode_BatteryType(reply), int16_t(0));
            QCOMPARE(bat.BatteryType(), batteryType);
            // Only battery type 1 allows life measurement.
            QCOMPARE(bat.CanMeasureLife(), batteryType == 1);
        }
        // BatteryType() is passed even on rows where the type was not read.
        QCOMPARE(bat.BatteryVoltage(bat.BatteryCount(), fw, bat.BatteryType()), voltage);
    }

    // ---- release type and the release and close commands ------------------------------------

    void release_data() {
        QTest::addColumn<TransponderProfile>("profile");
        QTest::addColumn<int16_t>("code");
        QTest::addColumn<int>("releaseType"); // -1: not read on this firmware
        QTest::addColumn<bool>("fitted");
        QTest::newRow("P 9.00") << unitPTimed() << int16_t(318) << -1 << true;
        QTest::newRow("F 2.05") << unitFTone() << int16_t(416) << 1 << true;
        QTest::newRow("F 9.05") << unitFSpan() << int16_t(447) << 2 << true;
        QTest::newRow("test mode, none fitted") << unitTest() << int16_t(453) << -1 << false;
    }

    // Reads the release type where enabled, then sends the release and close commands and checks
    // whether the simulated release opened.
    void release() {
        QFETCH(TransponderProfile, profile);
        QFETCH(int16_t, code);
        QFETCH(int, releaseType);
        QFETCH(bool, fitted);
        const int16_t fw = identified(profile, code);
        if (QTest::currentTestFailed())
            return;

        clsRelease rel;
        QVERIFY(rel.EnableOK(fw));
        // Fitting is judged from the type number alone; test mode's type has none fitted.
        QCOMPARE(clsRelease::ReleaseFittedOK(profile.typeNumber), fitted);
        QByteArray reply;
        QCOMPARE(rel.EnableOK_ReleaseType(fw), releaseType >= 0);
        if (releaseType >= 0) {
            send(rel, rel.ReadEncode_ReleaseType(), reply);
            QCOMPARE(rel.ReadDecode_ReleaseType(reply), int16_t(0));
            QCOMPARE(rel.ReleaseType(), releaseType);
        }

        // The commands get no answer; the unit acts on them.
        for (int16_t command : {clsRelease::ReleaseCommand, clsRelease::CloseCommand}) {
            const Encoded encoded = rel.WriteEncode(command);
            // Neither command awaits a reply, so exchange returns once the frame is sent. The list
            // is cleared first and polled with QTRY_ until it holds just that frame.
            QCOMPARE(encoded.replyLength, int16_t(0));
            QVERIFY(rel.TakeNotices().isEmpty());
            m_link->simulator().clearReceivedFrames();
            QCOMPARE(
                m_link->exchange(encoded.frame, encoded.txCount(), encoded.replyLength, &reply),
                int16_t(0));
            QTRY_COMPARE(m_link->simulator().receivedFrames(), QList<QByteArray>{encoded.frame});
            // The release opens only on a fitted unit and only for the release command; the close
            // command, sent second, leaves it closed.
            QCOMPARE(m_link->simulator().releaseOpen(),
                     fitted && command == clsRelease::ReleaseCommand);
        }
    }

    // ---- timed release ------------------------------------------------------------------------

    void timedRelease_data() {
        // Stored as a count of 2-minute units: 1.5 h = 45 = 0x002D, 99.5 h = 2985 = 0x0BA9, and 0
        // disables the release.
        QTest::addColumn<float>("hours");
        QTest::addColumn<QByteArray>("stored"); // count of 2-minute units, high byte first
        QTest::newRow("1.5 h") << 1.5f << bytes({0x00, 0x2D});
        QTest::newRow("99.5 h") << 99.5f << bytes({0x0B, 0xA9});
        QTest::newRow("disabled") << 0.0f << bytes({0x00, 0x00});
    }

    // Runs on the timed-release unit, code 318: reads the setting and time left, writes a new
    // setting, checks its two bytes and reads both back.
    void timedRelease() {
        QFETCH(float, hours);
        QFETCH(QByteArray, stored);
        const TransponderProfile profile = unitPTimed();
        const int16_t fw = identified(profile, 318);
        if (QTest::currentTestFailed())
            return;

        clsTimedRelease tr;
        QVERIFY(tr.EnableOK(fw));
        QByteArray reply;
        // Reads the setting and the time left, each decoded with its own command's reply length.
        const auto readBoth = [&]() {
            const Encoded release = tr.TimedReleaseReadEncode();
            send(tr, release, reply);
            QCOMPARE(tr.TimedReleaseReadDecode(reply, release.replyLength), int16_t(0));
            const Encoded left = tr.TimeLeftReadEncode();
            send(tr, left, reply);
            QCOMPARE(tr.TimeLeftReadDecode(reply, left.replyLength), int16_t(0));
        };

        // From the factory: 360 units (12 h) set, 300 units (10 h) left.
        readBoth();
        // 360 two-minute units is 12 h, and 300 units is 10 h.
        QCOMPARE(tr.TimedRelease(), 12.0f);
        QCOMPARE(tr.TimeLeft(), 10.0f);

        tr.setTimedRelease(hours);
        QVERIFY(tr.TimedReleaseIsOK());
        const Encoded write = tr.TimedReleaseWriteEncode();
        send(tr, write, reply);
        QCOMPARE(tr.WriteDecode(reply, write.replyLength), int16_t(0));
        // Two bytes at address 0 of the timed-release bank, read with second set.
        checkMemory(Map::TimedReleaseBank, 0x0000, stored, true);

        // A fresh object for the read-back.
        tr = clsTimedRelease();
        readBoth();
        QCOMPARE(tr.TimedRelease(), hours);
        QCOMPARE(tr.TimedReleaseIsDisabled(), hours == 0.0f);
        // A new timed release starts the countdown again.
        QCOMPARE(tr.TimeLeft(), hours);
    }

    // ---- multiple turn-around times -----------------------------------------------------------

    void multiTat_data() {
        QTest::addColumn<TransponderProfile>("profile");
        QTest::addColumn<int16_t>("code");
        QTest::newRow("D 2.05") << unitD() << int16_t(354);
        QTest::newRow("test mode") << unitTest() << int16_t(453);
    }

    // Reads both groups and checks the factory times, writes ten new times, checks both groups'
    // bytes in the TAT bank, then reads back into a fresh object.
    void multiTat() {
        QFETCH(TransponderProfile, profile);
        QFETCH(int16_t, code);
        const int16_t fw = identified(profile, code);
        if (QTest::currentTestFailed())
            return;

        clsMultiTAT tat;
        QVERIFY(tat.EnableOK(fw));
        QByteArray reply;
        const auto readGroups = [&]() {
            for (int16_t group : {int16_t(1), int16_t(2)}) {
                send(tat, tat.ReadEncode(group), reply);
                // Group 1 holds positions 0 to 4 and group 2 positions 5 to 9; every read fetches
                // both.
                QCOMPARE(tat.ReadDecode(reply, group), int16_t(0));
            }
        };

        // From the factory: 100 to 550 ms in steps of 50.
        readGroups();
        // Factory position i reads 100 + 50 × i ms, e.g. 550 at position 9.
        for (int16_t i = 0; i < 10; ++i) {
            QCOMPARE(tat.Value(i), float(100 + 50 * i));
            QVERIFY(tat.ReadOK(i));
        }

        // Codes are (time / 0.04 ms) - 21, high byte first; 62.5 ms reads back as 62.52,
        // shown to one decimal.
        const float times[10] = {62.5f,  875.0f, 250.0f, 120.0f, 600.0f,
                                 700.0f, 800.0f, 420.0f, 512.8f, 66.0f};
        // Each time becomes (ms / 0.04) - 21, two bytes with the high byte first. 62.5 gives
        // 1541.5, stored as 0x0606 = 1542; 875 gives 21854 = 0x555E and 120 gives 2979 = 0x0BA3.
        const QByteArray group1 =
            bytes({0x06, 0x06, 0x55, 0x5E, 0x18, 0x55, 0x0B, 0xA3, 0x3A, 0x83});
        // Group 2 starts with 700 ms = 17479 = 0x4447; 512.8 ms gives 12799 = 0x31FF and 66 ms
        // gives 1629 = 0x065D.
        const QByteArray group2 =
            bytes({0x44, 0x47, 0x4E, 0x0B, 0x28, 0xEF, 0x31, 0xFF, 0x06, 0x5D});
        for (int16_t i = 0; i < 10; ++i)
            tat.setValue(i, times[i]);
        // Both groups are written before either is checked in memory, and each has to be
        // acknowledged.
        for (int16_t group : {int16_t(1), int16_t(2)}) {
            send(tat, tat.WriteEncode(group), reply);
            QCOMPARE(tat.WriteDecode(reply), int16_t(0));
            QVERIFY(tat.WriteOK());
        }
        checkMemory(Map::TatBank, Map::TatGroup1Address, group1);
        checkMemory(Map::TatBank, Map::TatGroup2Address, group2);

        tat = clsMultiTAT();
        readGroups();
        for (int16_t i = 0; i < 10; ++i) {
            // 62.5, stored as 1542, reads back as 62.52, which Value gives to one decimal, so the
            // compare with 62.5 holds.
            QCOMPARE(tat.Value(i), times[i]);
            QVERIFY(tat.ReadOK(i));
        }
    }
};

VUZ_TEST_GUILESS_MAIN(tst_ParamsRoundtrip)
#include "tst_params_roundtrip.moc"
