#include "cli/MessageKind.h"

#include "tasks/MainMessages.h"

#include <QRegularExpression>
#include <array>

namespace {

struct CodeKind {
    int16_t code;
    MessageKind kind;
};

// The main window's catalogue by code; codes not listed are information or questions.
constexpr std::array<CodeKind, 27> kMainCatalogue{{
    {0, MessageKind::RejectedReply},  {1, MessageKind::Usage},
    {2, MessageKind::RejectedReply},  {3, MessageKind::RejectedReply},
    {4, MessageKind::RejectedReply},  {5, MessageKind::Validation},
    {6, MessageKind::RejectedReply},  {7, MessageKind::Validation},
    {8, MessageKind::Validation},     {9, MessageKind::Validation},
    {11, MessageKind::Validation},    {12, MessageKind::Validation},
    {13, MessageKind::Validation},    {14, MessageKind::Information},
    {15, MessageKind::RejectedReply}, {16, MessageKind::RejectedReply},
    {17, MessageKind::RejectedReply}, {18, MessageKind::RejectedReply},
    {19, MessageKind::RejectedReply}, {20, MessageKind::RejectedReply},
    {21, MessageKind::RejectedReply}, {22, MessageKind::RejectedReply},
    {23, MessageKind::RejectedReply}, {25, MessageKind::Validation},
    {26, MessageKind::Validation},    {28, MessageKind::Information},
    {29, MessageKind::Information},
}};

struct TitleKind {
    const char* title;
    const char* text; // nullptr: any text
    MessageKind kind;
};

// Messages from the link, the error policy and the download.
constexpr std::array<TitleKind, 21> kOtherMessages{{
    {"Communication Error", nullptr, MessageKind::LinkFailure},
    {"Not Supported", nullptr, MessageKind::RejectedReply},
    {"Invalid Reply", nullptr, MessageKind::RejectedReply},
    {"Firmware Version", nullptr, MessageKind::RejectedReply},
    {"Invalid filename", nullptr, MessageKind::Validation},
    {"Invalid file", nullptr, MessageKind::Validation},
    {"Firmware Download", "Invalid password", MessageKind::Validation},
    {"General Write", nullptr, MessageKind::RejectedReply},
    {"Turn-Around-Time Decode", nullptr, MessageKind::RejectedReply},
    {"Turn-Around-Time Parameters", nullptr, MessageKind::RejectedReply},
    {"Depth Decode", nullptr, MessageKind::RejectedReply},
    {"Password Incorrect", nullptr, MessageKind::Validation},
    {"Release Mechanism Closed?", nullptr, MessageKind::RejectedReply},
    {"Released?", nullptr, MessageKind::RejectedReply},
    {"Cannot Release", nullptr, MessageKind::Validation},
    {"Invalid Timed Release parameter", nullptr, MessageKind::RejectedReply},
    {"Invalid Time Left parameter", nullptr, MessageKind::RejectedReply},
    {"Invalid Write Decode", nullptr, MessageKind::RejectedReply},
    {"Invalid Timed Release", nullptr, MessageKind::Validation},
    {"Invalid Firmware Version", "Invalid Firmware Version returned", MessageKind::RejectedReply},
    {"Timeout", "Failed to send Release command.", MessageKind::RejectedReply},
}};

// A catalogued fault of the error policy: "8002: Invalid Port Number", "53: File not found.".
bool IsCataloguedFault(const QString& title) {
    static const QRegularExpression numbered(QStringLiteral("^(\\d+|Error \\d+|Custom Error):"));
    return numbered.match(title).hasMatch();
}

// A file fault: the error reporter's "Error: 70  Permission denied" or the catalogue's
// "70: Permission denied." with a number of the file table (52 to 76).
bool IsFileFault(const QString& title) {
    static const QRegularExpression numbered(QStringLiteral("^(?:Error: )?(\\d+):?\\s"));
    const QRegularExpressionMatch m = numbered.match(title);
    if (!m.hasMatch())
        return false;
    const int number = m.captured(1).toInt();
    return number >= 52 && number <= 76;
}

} // namespace

MessageKind ClassifyMessage(const QString& title, const QString& text) {
    for (const CodeKind& row : kMainCatalogue) {
        const MainMessage* m = FindMainMessage(row.code);
        if (m && title == QString::fromUtf8(m->title) && text == QString::fromUtf8(m->text))
            return row.kind;
    }
    for (const TitleKind& row : kOtherMessages) {
        if (title == QLatin1String(row.title) &&
            (row.text == nullptr || text == QLatin1String(row.text)))
            return row.kind;
    }
    // A file that could not be read or written is the operator's to put right, like a value
    // refused: it is no link failure, and names no port.
    if (IsFileFault(title))
        return MessageKind::Validation;
    // The error reporter's "Error: <number>  <description>" and the catalogued faults.
    if (title.startsWith(QLatin1String("Error: ")) || IsCataloguedFault(title))
        return MessageKind::LinkFailure;
    return MessageKind::Information;
}

ExitCode ExitCodeFor(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return ExitCode::Success;
    case MessageKind::LinkFailure:
        return ExitCode::LinkFailure;
    case MessageKind::RejectedReply:
        return ExitCode::RejectedReply;
    case MessageKind::Validation:
        return ExitCode::Validation;
    case MessageKind::Usage:
        return ExitCode::Usage;
    case MessageKind::Error:
        return ExitCode::Success;
    }
    return ExitCode::Success;
}

const char* MessageKindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return "information";
    case MessageKind::LinkFailure:
        return "link failure";
    case MessageKind::RejectedReply:
        return "rejected reply";
    case MessageKind::Validation:
        return "validation";
    case MessageKind::Usage:
        return "usage";
    case MessageKind::Error:
        return "error";
    }
    return "";
}
