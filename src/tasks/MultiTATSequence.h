#pragma once

#include "params/EditColour.h"

#include "link/CommandSequence.h"

#include <QString>
#include <cstdint>

class MultiTATView;
struct ProgramObjects;

// How one position is painted.
using TATColour = EditColour;

// The multi-TAT window without its widgets: ten turn-around times read and written in two
// groups of five. The read copy (ProgramObjects::multiTAT) holds what the unit holds, the
// edit copy (multiTATEdit) what the operator entered.
class MultiTATSequence {
public:
    static constexpr int16_t Positions = 10;

    MultiTATSequence(MultiTATView& view, ProgramObjects& objects);

    // Load: the edit copy from the read copy.
    void Open();
    // cmdTATRead: the firmware, then both groups. The result of the first failed step, 0
    // when both groups were read.
    Result Read();
    // cmdTATWrite: group 1, then group 2 once group 1 is acknowledged, then the initialise
    // and a read of both groups back into the read copy. True when both were acknowledged.
    bool Write();
    // The last Write read back exactly what it wrote.
    bool Verified() const { return m_verified; }
    // cmdTATCancel: the edits back to the values read.
    void ResetEdits();
    // cmdProgressCancel.
    void Cancel() { m_seq.Cancel(); }

    // The operator left position's box with text: false when the focus is to stay (not a
    // number, or out of range).
    bool Entered(int16_t position, const QString& text);
    // Why text is refused for position: the position and the range it takes.
    QString Refusal(int16_t position, const QString& text) const;

    bool Supported() const;
    TATColour Colour(int16_t position) const;
    bool Differs(int16_t position) const;
    bool SetAllowed() const;
    // What a box shows: the value, or a single space for an entry not valid.
    QString Shown(int16_t position) const;
    bool Busy() const { return m_seq.Busy(); }
    CommandSequence& Sequence() { return m_seq; }

private:
    void CopyReadToEdit(int16_t position);
    void CopyEditToRead(int16_t position);
    void ResetTable();
    Result ReadGroup(int16_t group);
    Result WriteGroup(int16_t group, bool pause);
    bool ReadBack();

    MultiTATView& m_view;
    ProgramObjects& m_objects;
    CommandSequence m_seq;
    bool m_verified = false;
};

namespace TATText {
inline const char* const Caption = "Multi-TAT Settings";
inline const char* const ReadTitle = "Turn-Around-Time Parameters";
inline const char* const NotRead = "Some Turn-Around-Times may not have been read,\n"
                                   "or have been read incorrectly and are invalid.";
inline const char* const ResetTitle = "Reset Turn-Around-Times";
inline const char* const Invalid = "Some Turn-Around-Times are invalid.";
inline const char* const WriteTitle = "Turn-Around-Time Decode";
inline const char* const NotWritten = "Some Turn-Around-Times may not have been written.";
inline const char* const Initialising = "Initialising Transponder.";
inline const char* const Verified = "Turn-around times written, verified.";
inline const char* const NotVerified =
    "Turn-around times written, but the unit does not read them back as written.";
} // namespace TATText
