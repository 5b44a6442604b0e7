/*
 * Reads and writes channel test files, text lists of channel numbers with a channel kind and a
 * title. ReadTestFile reads the bytes with a size cap, Parse turns the lines into Contents, the
 * settings take the kind and title, and Tidy filters the list before clsChannel stores it.
 * WriteTestFile takes the stored list through Format and writes it with SafeFile. Read and write
 * faults both pass through FileFault, which either reports them or returns Told for the caller.
 */
#include "testbench/ChannelList.h"

#include "config/FileHandler.h"
#include "config/clsSettings.h"
#include "core/AppError.h"
#include "core/CommonProcs.h"
#include "core/ErrorHandler.h"
#include "core/FileErrors.h"
#include "core/NumberFormat.h"
#include "core/OutsideFile.h"
#include "core/SafeFile.h"
#include "params/clsChannel.h"

#include <cmath>
#include <cstring>

namespace ChannelList {

namespace {

const char* const kReadSource = "ReadTestFileErrorHandler (FileHandler)";
const char* const kWriteSource = "WriteTestFileErrorHandler (FileHandler)";

// FileFault compares FileErrorDecision results with Decision values and returns FileResult values,
// so the matching members must have the same numbers.
static_assert(int16_t(FileResult::Told) == Decision::LeaveQuietly &&
              int16_t(FileResult::Reported) == Decision::Report);

// A file decision for a fault numbered number: the decision, or Reported after the catch-all
// report.
FileResult FileFault(int32_t number, const QString& description, const char* source) {
    // A fault with no number is treated as a path or file access error, so the decision still has
    // an entry to look up.
    if (number == 0)
        number = ErrNo::PathFileAccessError;
    const int16_t decision = FileErrorDecision(number, true);
    // Report and every decision numbered below Retry get the full report.
    if (decision == Decision::Report || decision < Decision::Retry) {
        ReportError(number, description, QString::fromLatin1(source));
        return FileResult::Reported;
    }
    // Retrying or going on past a file that cannot be read or written leaves it as it is.
    return FileResult::Told;
}

FileResult FileFault(const FileOutcome& outcome, const char* source) {
    // A file refused for what it is: its own words say why, the catalogue's would not.
    if (outcome.refused) {
        ReportError(outcome.number, outcome.description, QString::fromLatin1(source));
        return FileResult::Reported;
    }
    return FileFault(outcome.number, outcome.description, source);
}

// A list holds at most a few hundred short lines.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

bool Begins(const QString& line, const char* word) {
    return line.left(int(std::strlen(word))).toUpper() == QLatin1String(word);
}

} // namespace

Contents Parse(const QByteArray& bytes) {
    Contents c;
    QByteArray text = bytes;
    // A UTF-8 byte order mark is dropped so the first line can still match its keyword.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    for (QByteArray raw : text.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Lines are read as Latin-1, which is the encoding Format writes.
        const QString line = TrimSpaces(QString::fromLatin1(raw));
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // At least ten characters means a value follows "CHANTYPE". Only 1, 2 or 3 is kept:
        // "ChanType=2.5" and a non-numeric value, which reads as 0, are both counted as skipped.
        if (line.size() >= 10 && Begins(line, "CHANTYPE")) {
            const QString value = IniLineValue(line);
            const double kind = IsNumericText(value) ? value.toDouble() : 0.0;
            if (kind == 1 || kind == 2 || kind == 3)
                c.kind = int32_t(kind);
            else
                ++c.linesSkipped;
        } else if (line.size() > 10 && Begins(line, "TESTTITLE")) {
            // The text after the first "=": a title may itself hold "=".
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0) {
                c.title = TrimSpaces(line.mid(eq + 1));
                c.titleGiven = true;
            }
        } else if (line.size() <= 2 && IsNumericText(line)) {
            const double value = std::nearbyint(line.toDouble());
            if (value < 0) {
                if (value != -1) // -1 is the empty list's mark
                    ++c.linesSkipped;
                continue;
            }
            // Channels past MaxEntries are not stored. ReadTestFile adds their count to the
            // dropped total.
            if (c.channels.size() >= MaxEntries)
                ++c.linesPastCap;
            else
                c.channels.append(int16_t(value));
        } else if (!Begins(line, "TESTTITLE")) {
            // A title line with nothing after it leaves the title alone; anything else that
            // fits no rule is left out, and counted so the reader can say so.
            ++c.linesSkipped;
        }
    }
    return c;
}

QByteArray Format(const QVector<int16_t>& channels, int32_t kind, const QString& title) {
    // An unknown kind is written as MainKind, so the file reads back with a kind Parse accepts.
    if (kind < MainKind || kind > AlternativeKind)
        kind = MainKind;
    QString flat = title;
    // Line breaks in the title become spaces so the title stays on its single TestTitle line.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList lines{QStringLiteral("; Channel Test File"), QStringLiteral(" "),
                      QStringLiteral("ChanType=%1").arg(kind),
                      QStringLiteral("TestTitle=") + TrimSpaces(flat), QStringLiteral(" ")};
    bool any = false;
    for (const int16_t channel : channels) {
        if (channel < 0)
            continue;
        lines << QString::number(channel);
        any = true;
    }
    // An empty list is written as -1, which Parse skips without counting.
    if (!any)
        lines << QStringLiteral("-1");
    QByteArray out;
    for (const QString& line : lines)
        out += line.toLatin1() + "\r\n";
    return out;
}

// Gives the lookup's channel type and firmware arguments for each kind. Any other kind returns
// false, and Tidy then keeps no channel.
bool LookupArgs(int32_t kind, int16_t& intChanType, int16_t& intFWVersion) {
    switch (kind) {
    case MainKind:
        intChanType = clsChannel::SerialLink;
        intFWVersion = 3;
        return true;
    case DualModeKind:
        intChanType = clsChannel::DualMode;
        intFWVersion = 38;
        return true;
    case AlternativeKind:
        intChanType = clsChannel::SerialLink;
        intFWVersion = 329;
        return true;
    default:
        return false;
    }
}

int Tidy(QVector<int16_t>& channels, int32_t kind, clsChannel& lookup) {
    const qsizetype before = channels.size();
    QVector<int16_t> kept;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        if (channels.at(i) < 0)
            continue;
        // Only neighbouring repeats are dropped: {5, 5, 7, 5} keeps {5, 7, 5}.
        if (i + 1 < channels.size() && channels.at(i) == channels.at(i + 1))
            continue;
        kept.append(channels.at(i));
    }
    int16_t chanType = 0;
    int16_t fw = 0;
    const bool offered = LookupArgs(kind, chanType, fw);
    QVector<int16_t> valid;
    for (const int16_t channel : kept) {
        if (!offered)
            break;
        int16_t number = 0;
        int16_t freqType = 0;
        float i1 = 0, i2 = 0, r1 = 0, r2 = 0;
        const int16_t code = lookup.GetChannelNumber(QString::number(channel), chanType, fw, number,
                                                     freqType, i1, i2, r1, r2);
        // A channel stays only when the lookup returns 0 and reports a frequency type other than 0
        // or 8.
        if (code == 0 && freqType != 0 && freqType != 8)
            valid.append(channel);
    }
    lookup.TakeNotices(); // a refused entry is counted, not shown one by one
    channels = valid;
    // The count removed by both passes together: 6 channels in and 4 kept returns 2.
    return int(before - channels.size());
}

QString DroppedText(int dropped, int skipped) {
    QStringList parts;
    if (dropped > 0)
        parts << QStringLiteral("%1 channel line(s) of the file were left out: repeats, or "
                                "channels this kind of channel cannot test.")
                     .arg(dropped);
    if (skipped > 0)
        parts << QStringLiteral("%1 line(s) of the file were left out: they hold no channel number "
                                "(0 to 99), channel kind or test title.")
                     .arg(skipped);
    // Joined with CR LF. The result is empty when nothing was left out.
    return parts.join(QStringLiteral("\r\n"));
}

FileResult ReadFile(const QString& path, Contents& contents) {
    QByteArray bytes;
    // The cap keeps an oversized file from being read whole.
    const FileOutcome read = OutsideFile::Read(path, kMaxFileBytes, &bytes);
    if (!read.ok())
        return FileFault(read, kReadSource);
    contents = Parse(bytes);
    return FileResult::Ok;
}

FileResult ReadTestFile(const QString& path, clsChannel& channels, clsSettings& settings,
                        int* dropped, int* skipped) {
    Contents c;
    const FileResult result = ReadFile(path, c);
    if (result != FileResult::Ok)
        return result;
    // A kind of 0 means the file gave no valid ChanType, so the earlier setting stays, and Tidy
    // below filters by it.
    if (c.kind != 0)
        settings.setTestChanType(c.kind);
    if (c.titleGiven)
        settings.setTestTitle(c.title);
    // Lines past the cap count as dropped along with the channels Tidy removed.
    const int left = Tidy(c.channels, settings.TestChanType(), channels) + c.linesPastCap;
    channels.TestChanArrayWrite(c.channels);
    // The list in use came from this file: the channel test's record names it.
    settings.setTestChanFilename(path);
    if (dropped)
        *dropped = left;
    if (skipped)
        *skipped = c.linesSkipped;
    return FileResult::Ok;
}

FileResult WriteTestFile(const QString& path, const clsChannel& channels,
                         const clsSettings& settings) {
    QVector<int16_t> list;
    channels.TestChanArrayRead(list);
    const QByteArray bytes = Format(list, settings.TestChanType(), settings.TestTitle());
    // A failed write never leaves a cut-off list behind.
    const FileOutcome saved = SafeFile::Write(path, bytes);
    return saved.ok() ? FileResult::Ok : FileFault(saved, kWriteSource);
}

} // namespace ChannelList
