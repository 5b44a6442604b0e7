#pragma once

#include <QtGlobal>

namespace sim {

// Where the transponder keeps what the program reads and writes. Main memory ("R"/"W")
// banks and addresses first, then the second memory ("r"/"w").
namespace MemoryMap {

// General parameters, one or two bytes each, from E0:0000.
constexpr quint8 GeneralBank = 0xE0;
constexpr quint16 GeneralAddress = 0x0000;

// Identity texts and the battery and release type bytes.
constexpr quint8 IdentityBank = 0xE0;
constexpr quint16 TypeNumberAddress = 0x0A00;
constexpr quint16 SerialNumberAddress = 0x0A20;
constexpr quint16 BatteryTypeAddress = 0x0A80;
constexpr quint16 ReleaseTypeAddress = 0x0A81;
constexpr int IdentityLength = 16;

// The depth block, with the channel bytes and the status byte behind the depth bytes.
constexpr quint8 DepthBank = 0xA0;
constexpr quint16 DepthAddress = 0x0400;
constexpr quint16 DualModeChannelAddress = 0x0407;
constexpr quint16 Rs232ChannelAddress = 0x0408;
constexpr quint16 StatusAddress = 0x0409;
constexpr quint16 SpanwaveDepthAddress = 0x040A;

// Turn-around-time table: two groups of five 16-bit codes.
constexpr quint8 TatBank = 0xE2;
constexpr quint16 TatGroup1Address = 0x0000;
constexpr quint16 TatGroup2Address = 0x0010;

// Second memory.
constexpr quint8 SpanwaveParamsBank = 0x00;
constexpr quint8 TimedReleaseBank = 0x20;
constexpr quint8 CodewordBank = 0x80;

} // namespace MemoryMap

} // namespace sim
