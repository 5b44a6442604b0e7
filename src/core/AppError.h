#pragma once

#include <QString>
#include <cstdint>
#include <exception>

// A trapped fault: the error number and description that the error policy looks up.
// Procedures that can fail throw it; the procedure that traps it routes it through
// ErrorHandler with its own source text.
struct AppError : std::exception {
    int32_t number = 0;
    QString description;
    // The operator has been shown this fault already (a lost device that fails again).
    bool told = false;

    AppError(int32_t n, QString d, bool alreadyTold = false)
        : number(n), description(std::move(d)), told(alreadyTold) {}
    const char* what() const noexcept override { return "AppError"; }
};

namespace ErrNo {
// The platform's object-error base; the Tonebox driver's own faults are base + 513 .. 517.
inline constexpr int32_t ObjectErrorBase = -2147221504;
inline constexpr int32_t ToneboxNotResponding = ObjectErrorBase + 513;
inline constexpr int32_t BadToneboxWaveform = ObjectErrorBase + 514;
inline constexpr int32_t NoResponseToGo = ObjectErrorBase + 515;
inline constexpr int32_t DetectValidateUnreadable = ObjectErrorBase + 516;
inline constexpr int32_t RangeTableUnreadable = ObjectErrorBase + 517;
// Ours: an exchange started on a port that is in the middle of another one.
inline constexpr int32_t PortBusy = ObjectErrorBase + 530;

inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t DivisionByZero = 11;
inline constexpr int32_t TypeMismatch = 13;
// A fault of the program itself (an exception that is not a trapped fault).
inline constexpr int32_t InternalError = 51;

// File errors
inline constexpr int32_t BadFileNameOrNumber = 52;
inline constexpr int32_t FileNotFound = 53;
inline constexpr int32_t BadFileMode = 54;
inline constexpr int32_t FileAlreadyOpen = 55;
inline constexpr int32_t DeviceIOError = 57;
inline constexpr int32_t FileAlreadyExists = 58;
inline constexpr int32_t DiskFull = 61;
inline constexpr int32_t InputPastEndOfFile = 62;
inline constexpr int32_t BadFileName = 64;
inline constexpr int32_t PermissionDenied = 70;
inline constexpr int32_t PathFileAccessError = 75;
inline constexpr int32_t PathNotFound = 76;

// Serial port errors
inline constexpr int32_t InvalidPropertyValue = 380;
inline constexpr int32_t PortOpenOperationInvalid = 8000;
inline constexpr int32_t InvalidPortNumber = 8002;
inline constexpr int32_t PortAlreadyOpen = 8005;
inline constexpr int32_t DeviceNotOpen = 8012;
inline constexpr int32_t CouldNotSetCommState = 8015;
inline constexpr int32_t PortMustBeOpen = 8018;
inline constexpr int32_t ErrorReadingCommDevice = 8020;
} // namespace ErrNo
