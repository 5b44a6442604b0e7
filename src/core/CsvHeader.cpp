/*
 * Builds the header lines of a saved CSV file: one "Name,value" row per field of a CsvSubject,
 * each value passed through CsvField, then an empty line.
 */
#include "core/CsvHeader.h"

QString CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before wrapping, so a"b becomes "a""b" and cannot close the field
    // early.
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray CsvHeader(const CsvSubject& s, const QByteArray& newline) {
    auto line = [&](const char* name, const QString& value) {
        return QByteArray(name) + ',' + CsvField(value).toUtf8() + newline;
    };
    // An empty serial number is written as a phrase rather than left as a blank field.
    return line("Unit",
                s.serialNumber.isEmpty() ? QStringLiteral("not identified") : s.serialNumber) +
           line("Firmware", s.firmware) + line("Type", s.typeNumber) + line("Test", s.test) +
           line("Time", s.at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))) +
           newline;
}
