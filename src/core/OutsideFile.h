#pragma once

#include "core/SafeFile.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;

// Opens files that come from outside (settings, stores, lists, firmware, data files) without
// trusting them: only a regular file is opened, the open never waits on a pipe, and a file
// larger than the caller's cap is refused before anything is read.
class OutsideFile {
public:
    // Opens file (not yet open) on path for reading.
    static FileOutcome Open(QFile& file, const QString& path, qint64 maxBytes);
    // The whole file, at most maxBytes of it.
    static FileOutcome Read(const QString& path, qint64 maxBytes, QByteArray* bytes);
};
