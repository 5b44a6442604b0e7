/*
 * Builds the text frames sent to the tonebox and decodes its range-table reply into two arrival
 * times. Each field is a byte as two hex digits plus a comma, after an address and a slash.
 * WaveformType picks one of five layouts, and the attenuation, frequency and event-table builders
 * each lay out their fields by that type. Values out of range raise an Overflow notice through
 * Notices, and the builder then returns -1, an all-FF delay or an empty Encoded.
 */
#include "testbench/ToneboxCommands.h"

#include "core/AppError.h"
#include "core/CommonProcs.h"

#include <QList>
#include <cmath>
#include <limits>

namespace {

const char* const kAttenSource = "GetToneboxAttenCodeErrorHandler (clsTonebox)";
const char* const kEventDelaySource = "EventDelayErrorHandler (clsTonebox)";

// The frame bytes are the Latin-1 text, which is also kept as-is; replyLength is 0 unless a caller
// sets it.
Encoded Command(const QString& text, int16_t replyLength = 0) {
    return Encoded{text.toLatin1(), replyLength, text};
}

// Only the low byte is kept, so 300 goes out as 2C.
QString Field(int value) {
    return Hex2(uint8_t(value)) + QLatin1Char(',');
}

// A frequency as two fields, high byte first: kHz times `scale`, to the nearest whole number
// with halves to even, worked out in single precision (26455 Hz at scale 100 is 2645.5,
// which goes out as 0A 56).
QString FrequencyFields(float hertz, float scale) {
    const float kHz = hertz / 1000.0f;
    const float scaled = kHz * scale;
    // nearbyint rounds by the current mode (to nearest even by default); the int32 and uint16
    // casts keep only the low 16 bits.
    const auto value = uint16_t(int32_t(std::nearbyint(scaled)));
    return Field(value >> 8) + Field(value & 0xFF);
}

// One event: its code and its duration.
QString Event(const char* code, float ms, Notices& notices) {
    return QLatin1String(code) + EventDelay(ms, notices);
}

} // namespace

// A negative second frequency forces OneOne. Otherwise, with no second interrogation frequency,
// (0, 25000, 0) gives OneOne and (0, 0, 0) gives TransmitOnly.
ToneboxWaveform WaveformType(float sngIntFreq2, float sngReplyFreq1, float sngReplyFreq2) {
    if (sngIntFreq2 < 0 || sngReplyFreq2 < 0)
        return ToneboxWaveform::OneOne;
    if (sngIntFreq2 > 0)
        return sngReplyFreq2 > 0 ? ToneboxWaveform::TwoTwo : ToneboxWaveform::TwoOne;
    if (sngReplyFreq2 > 0)
        return ToneboxWaveform::OneTwo;
    return sngReplyFreq1 != 0 ? ToneboxWaveform::OneOne : ToneboxWaveform::TransmitOnly;
}

// The number of 1.5 dB steps, rounded half up: 10 dB is 6.67 steps, and its remainder of 1.0 dB is
// at least 0.75, so it becomes 7.
int16_t GetToneboxAttenCode(float dB, bool plain, Notices& notices) {
    const float quotient = dB / 1.5f;
    if (!std::isfinite(quotient) || quotient < 0.0f || quotient >= 256.0f) {
        notices.error(ErrNo::Overflow, QStringLiteral("Overflow"), QLatin1String(kAttenSource));
        return -1;
    }
    auto steps = int16_t(std::trunc(quotient));
    if (dB - float(steps) * 1.5f >= 0.75f)
        ++steps;
    // A quotient from 255.5 up to 256 passes the first check but rounds up to 256, which is
    // refused here.
    if (steps > 255) {
        notices.error(ErrNo::Overflow, QStringLiteral("Overflow"), QLatin1String(kAttenSource));
        return -1;
    }
    if (plain)
        return steps;
    // The non-plain code is the 8-bit step count mirrored: 7 (00000111) becomes E0 (11100000).
    int16_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (steps & (1 << bit))
            reversed = int16_t(reversed | (0x80 >> bit));
    return reversed;
}

QString EventDelay(float ms, Notices& notices) {
    const float ticks = ms * Tonebox::TicksPerMs;
    const float rounded = std::nearbyint(ticks);
    // The range check is on the rounded count, so a delay counts as overflowing only once its
    // rounded tick count is outside int32.
    if (!std::isfinite(rounded) || rounded < float(std::numeric_limits<int32_t>::min()) ||
        rounded >= 2147483648.0f) {
        notices.error(ErrNo::Overflow, QStringLiteral("Overflow"),
                      QLatin1String(kEventDelaySource));
        return QStringLiteral("FF,FF,FF,FF,");
    }
    // A negative count goes out as its two's complement. 0x00012345 is sent as 23,45,00,01,.
    const auto value = uint32_t(int32_t(rounded));
    // The unit takes the low 16-bit half first.
    return Field((value >> 8) & 0xFF) + Field(value & 0xFF) + Field(value >> 24) +
           Field((value >> 16) & 0xFF);
}

Encoded KeyCommand(char key, int16_t replyLength) {
    return Command(QString(QChar::fromLatin1(key)), replyLength);
}

Encoded SampleTimeCommand(int32_t intSampleTime) {
    // A sample time outside 0 to 9 is sent as code 2.
    const int32_t code = intSampleTime >= 0 && intSampleTime <= 9 ? intSampleTime : 2;
    return Command(QStringLiteral("2016/80,") + Field(code));
}

Encoded AttenTableCommand(ToneboxWaveform type, float sngTxAtten, float sngRxAtten,
                          Notices& notices) {
    // Both codes are always worked out, so both may add notices before the empty Encoded is
    // returned. The transmit code is bit-mirrored and the receive code is plain.
    const int16_t txCode = GetToneboxAttenCode(sngTxAtten, false, notices);
    const int16_t rxPlain = GetToneboxAttenCode(sngRxAtten, true, notices);
    if (txCode < 0 || rxPlain < 0)
        return {};
    const QString tx = Field(txCode);
    // The receive field is the plain step count plus 0x40: 6 dB is 4 steps and goes out as 44.
    const QString rx = Field(rxPlain + 0x40);
    QString fields;
    switch (type) {
    case ToneboxWaveform::OneOne:
        fields = tx + tx + rx;
        break;
    case ToneboxWaveform::TwoOne:
        fields = tx + tx + tx + rx;
        break;
    case ToneboxWaveform::OneTwo:
        fields = tx + tx + rx + rx;
        break;
    case ToneboxWaveform::TwoTwo:
        fields = tx + tx + tx + rx + rx;
        break;
    case ToneboxWaveform::TransmitOnly:
        // Transmit-only ignores both codes, although an out-of-range value still fails the command
        // above.
        fields = QStringLiteral("00,00,");
        break;
    }
    return Command(QStringLiteral("23DA/") + fields + QString(13, QLatin1Char(',')));
}

Encoded FreqTableCommand(ToneboxWaveform type, float sngIntFreq1, float sngIntFreq2,
                         float sngReplyFreq1, float sngReplyFreq2) {
    const QString i1 = FrequencyFields(sngIntFreq1, 100.0f);
    const QString i2 = FrequencyFields(sngIntFreq2, 100.0f);
    // Reply frequencies are kept in half steps: kHz times 2 times 100.
    const QString r1 = FrequencyFields(sngReplyFreq1, 2.0f * 100.0f);
    const QString r2 = FrequencyFields(sngReplyFreq2, 2.0f * 100.0f);
    QString fields;
    switch (type) {
    case ToneboxWaveform::OneOne:
        // The first interrogation frequency fills two fields in every layout.
        fields = i1 + i1 + r1;
        break;
    case ToneboxWaveform::TwoOne:
        fields = i1 + i1 + i2 + r1;
        break;
    case ToneboxWaveform::OneTwo:
        fields = i1 + i1 + r1 + r2;
        break;
    case ToneboxWaveform::TwoTwo:
        fields = i1 + i1 + i2 + r1 + r2;
        break;
    case ToneboxWaveform::TransmitOnly:
        fields = i1 + i1;
        break;
    }
    return Command(QStringLiteral("2390/") + fields + QString(10, QLatin1Char(',')));
}

Encoded EventTableCommand(ToneboxWaveform type, const ToneboxTiming& t, Notices& notices) {
    const QString e0 = Event("00,", 0.5f, notices);
    const QString t1 = Event("70,", t.sngTxPulseWidth1, notices);
    // The gap is the pulse period less the first pulse, so the second pulse starts one period
    // after the first began.
    const QString g2 = Event("00,", t.sngHPR400PulsePeriod - t.sngTxPulseWidth1, notices);
    const QString t2 = Event("50,", t.sngTxPulseWidth2, notices);
    const QString s = Event("04,", 0.5f, notices);
    // The waits are scaled by 1000 into the milliseconds that Event takes. All events are built
    // for every type, so an event the layout leaves out can still raise a notice.
    const QString lr = Event("54,", t.sngRangeWait * 1000.0f, notices);
    const QString ld = Event("54,", t.sngDepthWait * 1000.0f, notices);
    const QString v = Event("01,", 0.273f, notices);
    QString count;
    QString events;
    // The count field equals the number of events that follow: six, eight, eight, ten (0A) or
    // three.
    switch (type) {
    case ToneboxWaveform::OneOne:
        count = QStringLiteral("06,");
        events = e0 + t1 + s + lr + v + e0;
        break;
    case ToneboxWaveform::TwoOne:
        count = QStringLiteral("08,");
        events = e0 + t1 + g2 + t2 + s + lr + v + e0;
        break;
    case ToneboxWaveform::OneTwo:
        count = QStringLiteral("08,");
        events = e0 + t1 + s + lr + v + ld + v + e0;
        break;
    case ToneboxWaveform::TwoTwo:
        count = QStringLiteral("0A,");
        events = e0 + t1 + g2 + t2 + s + lr + v + ld + v + e0;
        break;
    case ToneboxWaveform::TransmitOnly:
        count = QStringLiteral("03,");
        events = e0 + Event("70,", 15.0f, notices) + e0;
        break;
    }
    return Command(QStringLiteral("2400/") + count + QStringLiteral("04,") + events +
                   QString(40, QLatin1Char(',')));
}

Encoded GoCommand() {
    return Command(QStringLiteral("G"), 1);
}

Encoded StatusRead() {
    return Command(QStringLiteral("00A7/1."), Tonebox::StatusReplyLength);
}

Encoded ClearFlagsCommand(uint8_t status) {
    // The status byte is written back with only the bits in ClearFlagsMask kept.
    return Command(QStringLiteral("00A7/") + Field(status & Tonebox::ClearFlagsMask));
}

Encoded RangeTableRead() {
    return Command(QStringLiteral("00C8/8."), Tonebox::RangeReplyLength);
}

namespace {

// Byte n (1 to 8) of a range-table reply as its two characters.
QString ReplyByte(const QByteArray& reply, int n) {
    // Each reply byte takes three characters, starting at character 1, so byte 5 is characters 13
    // and 14. Past the end, the text is shorter.
    return QString::fromLatin1(reply.mid(3 * n - 2, 2));
}

} // namespace

QString SecondArrivalText(const QByteArray& reply, bool correct) {
    QStringList bytes; // bytes 5 to 8
    for (int n = 5; n <= 8; ++n)
        bytes << ReplyByte(reply, n);
    if (correct) {
        // From the last byte to the first: the byte below the lowest zero byte of the high
        // end takes the carry the unit lost.
        QStringList list{bytes.at(3), bytes.at(2), bytes.at(1), bytes.at(0)};
        int target = int(list.size()) - 1;
        for (int i = 0; i < list.size(); ++i) {
            if (HexToDecimal(list.at(i)) == 0) {
                // If byte 8 itself is zero, it is the target. If no byte is zero, byte 5 is the
                // target.
                target = i == 0 ? 0 : i - 1;
                break;
            }
        }
        const bool last = target == list.size() - 1;
        if (list.at(target) == QLatin1String("FF")) {
            // An FF target with a next byte toward byte 5 becomes 00 and passes 01 on to that
            // byte. An FF in byte 5 is left as it is.
            if (!last) {
                list[target] = QStringLiteral("00");
                list[target + 1] = QStringLiteral("01");
            }
        } else {
            list[target] = Hex2(uint8_t(HexToDecimal(list.at(target)) + 1));
        }
        bytes = QStringList{list.at(3), list.at(2), list.at(1), list.at(0)};
    }
    return bytes.join(QString());
}

float ArrivalTime(const QString& text, float sngValidateTime) {
    // The comparison is on the text, character by character, not on its value.
    if (QString::compare(text, QLatin1String("12D81C")) > 0)
        return 0.0f; // FF FF FF FF: nothing arrived
    // A whole count over a single is worked out in double precision, then kept as a single.
    const double ticks = HexToDecimal(text);
    // Ticks become milliseconds, less the validate time and a further 0.5 ms.
    return float(ticks / double(Tonebox::TicksPerMs) - double(sngValidateTime) - 0.5);
}

void DecodeRangeTable(const QByteArray& reply, float sngValidateTime, float& sngArrivalTime1,
                      float& sngArrivalTime2) {
    QString first;
    for (int n = 1; n <= 4; ++n)
        first += ReplyByte(reply, n);
    sngArrivalTime1 = ArrivalTime(first, sngValidateTime);
    // Character 8 is the first digit of byte 3: bits 15 to 12 of the first count.
    const bool correct = reply.size() >= 8 && reply.at(7) == 'F';
    sngArrivalTime2 = ArrivalTime(SecondArrivalText(reply, correct), sngValidateTime);
}
