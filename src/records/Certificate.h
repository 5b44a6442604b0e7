#pragma once

#include "core/Prompter.h"
#include "records/UnitEvent.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QCoreApplication;
class RecordStore;

// A unit's certificate: what it is (serial number, type number, firmware), the configuration
// last applied or read, the latest result of each test with its measurements and verdict, and
// who issued it where and when, with which program.

// The tests a certificate reports, by event kind, in the order it lists them.
const QStringList& CertificateTestKinds();

// The events a certificate of one unit is made from: the newest event of the unit, its newest
// "config", "status" and "read" events and its newest event of each test kind. A few indexed
// queries of one row each, however long the unit's history. False with *error on a database
// fault.
bool CertificateEvents(RecordStore& store, const QString& serialNumber, QList<UnitEvent>* events,
                       QString* error);

// Writes the certificate of serialNumber as a PDF at pdfPath, from the unit's events (any
// order; other units' events are passed over), through a temporary file renamed over the
// target. False with *error, and no file written, when the history holds no event of the unit,
// the target is not a regular file or cannot be written, or the process has no graphical
// application to paint with (the console makes one for the commands that write a PDF).
bool WriteCertificate(const QList<UnitEvent>& history, const QString& serialNumber,
                      const QString& pdfPath, QString* error);

// A unit's serial number as part of a file name: what a file system could misread becomes "_".
QString UnitFileNamePart(const QString& serialNumber);
// Where the operator saves a unit's certificate: the save dialog's title, PDF filter and a
// file name made of the serial number.
FileDialogRequest CertificateSaveRequest(const QString& serialNumber);

// The certificate of serialNumber at pdfPath, from the records in store: CertificateEvents
// then WriteCertificate. False with *error (the database's, or why nothing was written).
bool WriteCertificateFrom(RecordStore& store, const QString& serialNumber, const QString& pdfPath,
                          QString* error);

// The certificate's text as HTML (what WriteCertificate lays out), every text from a unit or
// an operator escaped; empty when the history holds no event of the unit.
QString CertificateHtml(const QList<UnitEvent>& history, const QString& serialNumber);

// The application of a program that writes PDFs without showing anything: a graphical
// application (laying out text needs its fonts) on the offscreen platform, so that no display
// is needed. Made once, before anything else of Qt, from the program's arguments.
std::unique_ptr<QCoreApplication> MakePrintingApplication(int argc, char** argv);
