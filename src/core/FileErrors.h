#pragma once

#include <QFileDevice>
#include <QString>
#include <cstdint>
#include <system_error>

// Turns a failed file operation into the file error numbers of the error policy:
// not found 53, path missing 76, permission denied 70, disk full 61, device I/O error 57,
// already exists 58, bad file name 64, too many files 67, anything else 75.

int32_t FileErrorNumber(int errnoValue);
// As above; a missing file whose folder is missing too counts as a missing path (76).
int32_t FileErrorNumber(int errnoValue, const QString& path);
// Qt's file error, refined by errno when the caller has it (0 when not); NoError gives 0.
int32_t FileErrorNumber(QFileDevice::FileError error, int errnoValue);
int32_t FileErrorNumber(const std::error_code& code);
