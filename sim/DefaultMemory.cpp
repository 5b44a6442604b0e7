#include "sim/DefaultMemory.h"

#include "sim/MemoryMap.h"
#include "sim/RotarySelectors.h"

#include <cmath>

namespace sim {

namespace {

using namespace MemoryMap;

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray bigEndian16(quint16 value) {
    return bytes({value >> 8, value & 0xFF});
}

QByteArray padded(const QString& text, int length) {
    QByteArray b = text.toLatin1().left(length);
    return b + QByteArray(length - b.size(), ' ');
}

// E0:0000 onwards: gain, address 1, omni transducer, the profile's turn-around time (250 ms
// unless told), 8 ms pulse, 1 s blocking, relay on 5.2 s, channel code 1, then the power
// level and the variable turn-around time, whose places depend on the firmware.
QByteArray generalParameters(const TransponderProfile& p) {
    QByteArray b = bytes({p.twoStepGain() ? 0xFF : 0x08, 0x01, 'O'}) +
                   DefaultMemory::tatCode(p.turnAroundMs) + bytes({0xC8, 0x30, 0xD4, 0x0A, 0x01});
    const QByteArray variableTat20ms = bytes({0x01, 0xF1});
    if (p.family() == TransponderProfile::Family::TestMode)
        // Power level and the variable turn-around time share byte 0A here: "low" power
        // (00) followed by FA reads as 10.12 ms.
        b += bytes({0x00, 0xFA, 0x00});
    else if (p.family() == TransponderProfile::Family::F)
        b += bytes({0xFF}) + variableTat20ms; // high power; the time one byte on
    else
        b += variableTat20ms + bytes({0x00});
    return b;
}

// A0:0400 onwards: telemetry on, zero offset 5 (older firmware keeps it in the high digit),
// offsets 40 and 80, a 2000 m sensor with HPR400 scale byte 16.0, the dual-mode and
// serial-link channels, the status byte and the spanwave depth bytes.
QByteArray depthBlock(const TransponderProfile& p) {
    int onOff = 0xD2;
    if (!p.depthSensorFitted())
        onOff = p.family() == TransponderProfile::Family::F ? 0xFF : 0x00;
    const int zeroOffset = p.firmware.startsWith(QLatin1String("Vers_1.05")) ? 0x50 : 0x05;
    return bytes({onOff, zeroOffset, 0x28, 0x50, 0x08, 0x10, 0x00, p.dualModeChannel,
                  p.rs232Channel, p.statusTelemetry ? 'S' : 0x00, 0x14, 0x04});
}

// The spanwave parameter block: interrogation code of channel CIF, then either two tone
// replies (MF0 and MF1, no codes) or two IRS spanwave replies for address 1, channel codes 1
// and 2 (33500 Hz and 33000 Hz with their codes).
QByteArray spanwaveParameters(const TransponderProfile& p) {
    const QByteArray interrogation = bytes({0x00, 0xC8, 0x00, 0xCB});
    const QByteArray noCode(4, char(0xFF));
    if (p.spanwaveReply)
        return interrogation + bytes({0x00, 0x0D, 0xB8, 0xBB}) + bytes({0xD6, 0xDD, 0xBC, 0x8E}) +
               bytes({0x00, 0x0D, 0x84, 0x4D}) + bytes({0xE8, 0xEA, 0xEC, 0x18});
    return interrogation + bytes({0x00, 0x0B, 0x02, 0xC8}) + noCode +
           bytes({0x00, 0x07, 0xE0, 0x69}) + noCode;
}

} // namespace

QByteArray DefaultMemory::tatCode(double milliseconds) {
    // Times 25 rather than divided by 0.04, so a time of whole 40-microsecond steps stays exact.
    return bigEndian16(quint16(std::nearbyint(milliseconds * 25.0 - 21.0)));
}

QList<DefaultMemory::Block> DefaultMemory::contents(const TransponderProfile& p) {
    QByteArray tat1;
    QByteArray tat2;
    for (int ms : {100, 150, 200, 250, 300})
        tat1 += tatCode(ms);
    for (int ms : {350, 400, 450, 500, 550})
        tat2 += tatCode(ms);
    return {
        {false, GeneralBank, GeneralAddress, generalParameters(p)},
        {false, IdentityBank, TypeNumberAddress, padded(p.typeNumber, IdentityLength)},
        {false, IdentityBank, SerialNumberAddress, padded(p.serialNumber, IdentityLength)},
        {false, IdentityBank, BatteryTypeAddress, bytes({p.batteryType})},
        {false, IdentityBank, ReleaseTypeAddress, bytes({p.releaseType})},
        {false, DepthBank, DepthAddress, depthBlock(p)},
        {false, TatBank, TatGroup1Address, tat1},
        {false, TatBank, TatGroup2Address, tat2},
        // Codeword: band 2, IRS, address code 1, channel code 1.
        {true, CodewordBank, 0x0000, bytes({0x20, 0x11})},
        {true, SpanwaveParamsBank, 0x0000, spanwaveParameters(p)},
        {true, TimedReleaseBank, 0x0000, bigEndian16(p.timedReleaseCount)},
        // The channel selectors' calibration tables as the factory left them.
        {false, RotarySelectors::Bank, RotarySelectors::Table1Address,
         RotarySelectors::factoryTable()},
        {false, RotarySelectors::Bank, RotarySelectors::Table2Address,
         RotarySelectors::factoryTable()},
    };
}

} // namespace sim
