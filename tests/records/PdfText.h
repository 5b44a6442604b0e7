#pragma once

#include <QProcess>
#include <QString>

// The text of a PDF as pdftotext (poppler-utils) reads it, ligatures spelt out; empty with
// *error when it cannot be read.
inline QString PdfText(const QString& file, QString* error) {
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit ||
        run.exitCode() != 0) {
        *error =
            QStringLiteral("pdftotext %1: %2 %3")
                .arg(file, run.errorString(), QString::fromLocal8Bit(run.readAllStandardError()));
        return {};
    }
    QString text = QString::fromUtf8(run.readAllStandardOutput());
    text.replace(QChar(0xFB01), QLatin1String("fi")).replace(QChar(0xFB02), QLatin1String("fl"));
    return text;
}
