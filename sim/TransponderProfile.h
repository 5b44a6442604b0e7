#pragma once

#include "sim/RotarySelectors.h"

#include <QStringList>
#include <optional>

#include <QString>
#include <QtGlobal>

namespace sim {

// What the virtual transponder is: its firmware, its type (which decides the depth sensor and
// the release mechanism), its battery and channels, and the timing of its download mode.
// Applying a profile puts a unit with these properties on the bench: the identity texts and
// the channels are written into its memory and every other memory gets contents that read
// back as valid values for that firmware.
struct TransponderProfile {
    // Firmware families, as the version text names them ("Vers2.05F" is family F, 2.05).
    enum class Family {
        Unknown,
        Original, // "Vers_2.05": the oldest units, no family letter
        S,
        P,
        D,
        F, // the spanwave firmware
        TestMode,
    };

    QString firmware = QStringLiteral("Vers2.05F");
    QString txFirmware = QStringLiteral("TxV2.05F");
    QString typeNumber = QStringLiteral("5130-123-05-1");
    QString serialNumber = QStringLiteral("SN00000000012345");
    // Battery type byte (E0:0A80) and release type byte (E0:0A81).
    quint8 batteryType = 1;
    quint8 releaseType = 1;
    // Raw battery voltage byte answered to "!v".
    quint8 batteryCount = 200;
    // Channels as the unit holds them, in binary-coded decimal (channel 12 is 0x12): the endcap
    // channel answered to "!P", the dual-mode channel (0xFF: not set) and the serial-link
    // channel stored at A0:0407 and A0:0408.
    quint8 endcapChannel = 0x01;
    quint8 dualModeChannel = 0xFF;
    quint8 rs232Channel = 0x03;
    // A fault of one of the channel selectors, whose positions are the endcap channel's digits.
    SelectorFault selectorFault;
    // Status telemetry switched on (status byte A0:0409 holds "S").
    bool statusTelemetry = false;
    // The spanwave parameter block holds a spanwave reply rather than a tone reply.
    bool spanwaveReply = false;
    // Timed release stored in the second memory (0x20:0000) and the time left before the
    // release activates, both in units of two minutes; the time left counts down from the
    // moment the profile is applied or the timed release is written.
    quint16 timedReleaseCount = 360;
    quint16 timeLeftCount = 300;
    // How long the unit erases its memory after accepting a download command before it
    // announces that it is ready.
    int eraseTimeMs = 3000;
    // Line speeds the unit's serial port runs at, in normal mode and in download mode. Bytes
    // sent at another speed are garbled and ignored. 0 accepts any speed.
    int lineBaud = 0;
    int downloadBaud = 0;
    // The firmware a complete download puts in the unit: after the end-of-file record the unit
    // restarts and reports this version text (and the family that goes with it). Empty: the
    // file held the firmware the unit already ran.
    QString firmwareAfterDownload;

    // In the water. The turn-around time written into the general parameters (the unit keeps
    // it in 40-microsecond steps, so 262.5 ms is stored as 262.52 ms).
    double turnAroundMs = 250.0;
    // The depth the unit's telemetry reports, in metres.
    double depthMetres = 0.0;
    // The weakest interrogation the unit hears with its receiver gain at the lowest step, in
    // dB relative to the Tonebox's full output; each gain step above it hears 6 dB less.
    double thresholdDb = -40.0;
    // Units with a serial-link channel answer on it; the others on their selector (endcap)
    // channel.
    bool serialLinkChannel = true;

    bool operator==(const TransponderProfile&) const = default;

    // What the firmware text says about the unit.
    Family family() const;
    // The version number in hundredths (205 for "Vers2.05F"), 0 when there is none.
    int version() const;
    // The firmware accepts a download command.
    bool downloadAllowed() const;
    // Receiver gain stored as two steps (00/FF) instead of four (09/08/0A/0B).
    bool twoStepGain() const;
    // The variable turn-around time sits one byte further on (after the power level).
    bool variableTatAfterPowerLevel() const;
    // A depth sensor and a release mechanism are fitted, decided by the type number.
    bool depthSensorFitted() const;
    bool releaseFitted() const;
    // Transceiver firmware (family S from 3.00): band A up to 4.50, band B from 5.00.
    enum class TransceiverBand { None, A, B };
    TransceiverBand transceiverBand() const;

    // Units for the tests and the bench, one for each kind of firmware.
    static TransponderProfile superBeaconet();       // S family, depth sensor
    static TransponderProfile statusTelemetryUnit(); // P family, status telemetry on
    static TransponderProfile timedReleaseUnit();    // P family with the timed release
    static TransponderProfile multiTatUnit();        // D family: turn-around-time table
    static TransponderProfile toneFirmware();        // F family, Vendrakos tone reply
    static TransponderProfile spanwaveFirmware();    // F family 9.xx, spanwave reply
    static TransponderProfile testMode();            // test firmware
    static TransponderProfile originalFirmware();    // oldest family, no download
    static TransponderProfile transceiverA();        // S family 3.05, older command set
    static TransponderProfile transceiverB();        // S family 5.05, newer command set
    // The units above by name ("tone", "spanwave", "super-beaconet", "status-telemetry",
    // "timed-release", "multi-tat", "test-mode", "original", "transceiver-a",
    // "transceiver-b"), for a bench chosen by name.
    static QStringList unitNames();
    static std::optional<TransponderProfile> named(const QString& name);
};

} // namespace sim
