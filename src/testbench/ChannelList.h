#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>

class clsChannel;
class clsSettings;

// The channel-test list and its file (*.DAT): what a file says, the text the writer makes,
// the editor's tidying rule, and reading and writing through the error policy. The list is
// kept by the channel model (TestChanArrayRead/TestChanArrayWrite, -1 for an empty list); the
// kind and title are settings (TestChanType, TestTitle).
namespace ChannelList {

// The list is indexed by a 16-bit number: it never holds more entries than that reaches.
inline constexpr int MaxEntries = 32767;
// Channel kinds (TestChanType).
inline constexpr int32_t MainKind = 1;
inline constexpr int32_t DualModeKind = 2;
inline constexpr int32_t AlternativeKind = 3;

inline const char* const Filter = "DAT Files (*.DAT)|*.DAT";

// What one file says. kind 0 and titleGiven false: the file does not say.
struct Contents {
    QVector<int16_t> channels; // in file order, never -1
    int32_t kind = 0;
    bool titleGiven = false;
    QString title;
    int linesPastCap = 0; // channel lines beyond MaxEntries, left out
    // Lines that are no channel of 0 to 99, kind or title (a "200", text, binary bytes): left
    // out. Blank lines, comments and the empty list's "-1" are not counted.
    int linesSkipped = 0;
    bool operator==(const Contents&) const = default;
};

// The reader's rules over a whole file's bytes: lines end with LF (a CR before it is dropped),
// the last line may have no end, a leading byte-order mark is passed over. Each line is
// trimmed of spaces; empty lines and ";" comments are skipped; "ChanType=n" (n 1 to 3) sets the
// kind; "TestTitle=text" the title (the text after the first "=", trimmed; nothing after it
// leaves the title alone); a number of one or two characters, 0 or more, is a channel. Other
// lines are skipped.
Contents Parse(const QByteArray& bytes);
// The file the writer makes: comment, blank, kind, title, blank, then one channel a line
// ("-1" for an empty list), each line ending CR LF. A kind other than 1 to 3 writes 1; line
// breaks inside the title become spaces so the file reads back the same.
QByteArray Format(const QVector<int16_t>& channels, int32_t kind, const QString& title);

// The (intChanType, intFWVersion) pair the channel lookup takes for a kind; false for a kind
// that offers no channels.
bool LookupArgs(int32_t kind, int16_t& intChanType, int16_t& intFWVersion);
// The editor's rule: an entry equal to the next is dropped, then every entry the lookup
// refuses for the kind or whose frequency type is 0 or 8. Returns how many were dropped.
int Tidy(QVector<int16_t>& channels, int32_t kind, clsChannel& lookup);

// What was left out of a file read: the channels a tidy dropped and the lines that were none
// of channel, kind or title. Empty when nothing was.
QString DroppedText(int dropped, int skipped = 0);

// How a list file was read or written: on a fault, what the file error policy decided.
enum class FileResult : int16_t {
    Ok = 0,
    Told = 3,     // the operator has been told; the file is left as it was
    Reported = 4, // reported through the error reporter
};

// Reads path into contents (nothing else changes). FileResult::Ok, or the file decision with
// the source "ReadTestFileErrorHandler (FileHandler)".
FileResult ReadFile(const QString& path, Contents& contents);
// ReadTestFile: reads path, then stores the kind and title in settings and the tidied list in
// the channel model. dropped (when given) receives how many channel lines were left out, and
// skipped how many lines were none of channel, kind or title.
FileResult ReadTestFile(const QString& path, clsChannel& channels, clsSettings& settings,
                        int* dropped = nullptr, int* skipped = nullptr);
// WriteTestFile: the list of the channel model with the kind and title of settings. The new
// text replaces the old file in one step; a failed write leaves the old file as it was.
FileResult WriteTestFile(const QString& path, const clsChannel& channels,
                         const clsSettings& settings);

} // namespace ChannelList
