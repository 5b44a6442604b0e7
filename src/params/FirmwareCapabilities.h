#pragma once

#include <cstdint>

// What the connected firmware allows, each looked up by its firmware code (the code the
// identity table gives the version text; 0 = not identified). The bands of every capability
// are kept in one table, so a new firmware family is added in one place.
enum class Capability {
    TxFirmware,           // read the transmitter synthesiser firmware
    GeneralParams,        // gain, identity, TAT, pulse width, blocking period
    AddressCode,          // the general address code
    RelayOnTime,          // the relay-on time
    ChannelCode,          // the general channel code
    PowerLevel,           // the transmit power level
    TwoStepGain,          // the gain as two steps (Low, High) instead of four
    VariableTAT,          // the variable turn-around time
    WideVariableTAT,      // variable TAT up to 125 ms, stored at 0x0B instead of 0x0A
    SpanwaveParams,       // the spanwave codeword and parameter block
    NavSchemeChoice,      // the navigation scheme follows the operator's channel and reply type
    DepthTelemetry,       // depth telemetry on / off
    DepthZeroOffset,      // the zero depth offset
    DepthSensor,          // the rest of the depth block: sensor, scales and offsets
    StatusTelemetry,      // status telemetry in place of depth telemetry
    SpanwaveDepthBytes,   // the two spanwave depth bytes
    NoSensorReply,        // a depth on/off byte of 0xFF means no sensor is fitted
    BatteryVoltage,       // the battery voltage byte
    BatteryType,          // the battery type byte
    BatteryLife,          // battery life measurement
    Release,              // the release and close commands
    ReleaseType,          // the release type byte
    MultiTAT,             // the table of turn-around times
    TimedRelease,         // the timed release and the time left
    IdentityBlock,        // type number and serial number
    EndcapChannel,        // read the endcap channel
    DualModeChannel,      // read and write the dual-mode channel
    SerialLinkChannel,    // read and write the serial-link channel
    SmallChannelPlan,     // the endcap and serial-link channels are 0 to 3 only
    DualModeChannelPlan,  // a dual-mode channel plan exists
    VendrakosGapChannels, // the main plan's unused numbers are Vendrakos channels
    DecadeChannels,       // the decade channels 10 to 90 on the endcap and serial-link plan
    TankTest,             // the tank test's source-level and receive-sensitivity steps
    TransceiverRange,     // the unit ranges to a target transponder ("T")
    TransceiverStatus,    // the target's instrument status delay ("d")
    RemoteCommandsBandA,  // the older remote command set: every command on "!c"
    RemoteCommandsBandB,  // the newer set: releases on "!r", status commands on "!s"
};

bool Supports(Capability capability, int16_t fwCode);
