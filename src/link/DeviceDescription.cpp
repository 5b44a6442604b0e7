/*
 * Keeps one description per device path, with the identity of the device file at the time it was
 * described. The lookup, whether the tests' function or the system's port list, runs again only
 * when the identity differs from the stored one. A device whose identity cannot be read returns an
 * empty description and loses its stored entry.
 */
#include "link/DeviceDescription.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

struct Known {
    QString identity; // which file the device was when it was described
    QString description;
};

QHash<QString, Known>& known() {
    // A function-local static table shared by every caller for the whole run.
    static QHash<QString, Known> table;
    return table;
}

std::function<QString(const QString&)>& lookup() {
    static std::function<QString(const QString&)> fn;
    return fn;
}

QString SystemLookup(const QString& device) {
    const QSerialPortInfo info(device);
    QStringList parts;
    // The parts are trimmed and blank or repeated parts are skipped, so a description equal to the
    // manufacturer appears once.
    for (const QString& part : {info.manufacturer(), info.description(), info.serialNumber()})
        if (!part.trimmed().isEmpty() && !parts.contains(part.trimmed()))
            parts << part.trimmed();
    return parts.join(QLatin1Char(' '));
}

// The device file's identity: a re-plugged adapter gets a new file, and so a new identity.
QString Identity(const QString& device) {
#ifdef Q_OS_UNIX
    struct stat st {};
    // When stat fails, the empty identity makes DeviceDescription treat the device as absent.
    if (::stat(QFile::encodeName(device).constData(), &st) != 0)
        return {};
    // Not its times: a terminal's change with every byte through it.
    return QStringLiteral("%1:%2:%3").arg(st.st_dev).arg(st.st_ino).arg(st.st_rdev);
#else
    const QFileInfo file(device);
    // On other systems the file's birth time serves as the identity. A missing file gives an empty
    // identity.
    return file.exists() ? file.birthTime().toString(Qt::ISODateWithMs) : QString();
#endif
}

} // namespace

QString DeviceDescription(const QString& device) {
    const QString identity = Identity(device);
    if (identity.isEmpty()) {
        known().remove(device);
        return {};
    }
    const auto found = known().constFind(device);
    if (found != known().constEnd() && found->identity == identity)
        return found->description;
    // An empty function means no test lookup is installed, so the system's list is read.
    const QString description = lookup() ? lookup()(device) : SystemLookup(device);
    known().insert(device, Known{identity, description});
    return description;
}

void SetDeviceLookup(std::function<QString(const QString& device)> fn) {
    lookup() = std::move(fn);
    // Stored descriptions came from the old lookup, so they are dropped.
    known().clear();
}
