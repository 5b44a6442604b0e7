#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What a CSV file the program saves is about: the unit, its firmware, the test and when it
// ran. Written as the file's first lines, "Name,value" each, then an empty line, so that a
// spreadsheet shows them above the table and a file found later says where it came from.
struct CsvSubject {
    QString serialNumber; // empty: the unit was not identified
    QString firmware;
    QString typeNumber;
    QString test;
    QDateTime at; // UTC
};

// The header lines, each ending with newline ("\r\n" or "\n", as the table's lines do).
QByteArray CsvHeader(const CsvSubject& subject, const QByteArray& newline);
// A field as CSV: in double quotes, inner quotes doubled, when it holds a comma, a quote or a
// line break; as it is otherwise.
QString CsvField(const QString& text);
