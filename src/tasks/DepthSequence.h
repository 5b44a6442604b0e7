#pragma once

#include "params/DepthFields.h"
#include "params/EditColour.h"

#include "link/CommandSequence.h"

#include <QString>
#include <cstdint>

class DepthView;
struct ProgramObjects;

// How one depth field is painted.
using DepthColour = EditColour;

// The depth window without its widgets: the read of the depth block, the edits, the password
// rule and the writes. The read copy (ProgramObjects::depth) holds what the unit holds, the
// edit copy (depthEdit) what the operator is preparing.
class DepthSequence {
public:
    // fields: the rows shown and compared (a test gives a table of its own).
    DepthSequence(DepthView& view, ProgramObjects& objects,
                  const FieldTable<clsDepth>& fields = DepthFields());

    // "Get": the firmware, then the block. 0 when the block was read.
    Result Read();
    // "Set": true when everything that was to be written was acknowledged.
    bool Write();
    // "Cancel": the edits back to the values read.
    void ResetEdits();
    // The progress "&Cancel".
    void Cancel() { m_seq.Cancel(); }

    // ---- edits (each answers whether the value may stay; false keeps the focus) -------
    void ToggleOnOff();
    bool ZeroOffsetEntered(const QString& text);
    // Sensor codes 1, 2, 4, 6; -1 for no selection.
    bool SensorChosen(int16_t sensor);
    bool Scale400Entered(const QString& text);
    // HPR400 scale byte, or the HiPap gain while that is shown.
    bool Byte400Entered(const QString& text);
    void ToggleHiPap();
    // A row's value entered as the window's control would take it (the on/off button pressed
    // until it shows the value, the boxes given its text): true when the edit copy took it.
    bool EnterField(const FieldInfo<clsDepth>& row, const QVariant& value);

    // ---- rules --------------------------------------------------------------------------
    int16_t Firmware() const;
    bool StatusTelemetry() const;
    bool Enabled(int16_t n) const;
    bool Differs(int16_t n) const;
    DepthColour Colour(int16_t n) const;
    bool SetAllowed() const;
    // Only the HPR300/400 offsets are invalid: the read offers an immediate write.
    bool OnlyOffsetsInvalid() const;
    // Changing the zero offset or the sensor needs the depth password.
    bool NeedsPassword() const;
    // The last Set stopped at the password: nothing was sent.
    bool PasswordRefused() const { return m_passwordRefused; }
    bool Busy() const { return m_seq.Busy(); }
    CommandSequence& Sequence() { return m_seq; }
    const FieldTable<clsDepth>& Fields() const { return m_fields; }
    // Every row of the table to the view (Show runs it before the view's ShowValues).
    void ShowFields();

    // The on/off label text and the button caption.
    QString OnOffText() const;
    QString OnOffCaption() const;

private:
    void Show();
    bool DecimalEntered(int16_t n, const QString& text);
    void CopyParams(const clsDepth& from, clsDepth& to, bool toRead);
    bool CheckPassword();
    Result WriteStep(const Encoded& command);
    void InitialiseAfterWrite();

    DepthView& m_view;
    ProgramObjects& m_objects;
    const FieldTable<clsDepth>& m_fields;
    CommandSequence m_seq;
    bool m_passwordRefused = false;
};

namespace DepthText {
inline const char* const Caption = "Depth Settings";
inline const char* const OffsetTitle = "Invalid HPR300/400 Depth Offset";
inline const char* const OffsetQuestion =
    "The HPR300 and/or HPR400 Depth Offsets have either\n"
    "been incorrectly read, or were incorrect in the Transponder.\n\n"
    "The other parameters are OK.\n\n"
    "It is strongly recommended that an immediate \"Write\" is made.\n\n"
    "Write back to the Transponder?";
inline const char* const PasswordTitle = "Password Incorrect";
inline const char* const PasswordText =
    "A valid password is required if either:\n\n"
    "the Zero Depth Offset OR the Depth Sensor is to be changed.";
inline const char* const DecodeTitle = "Depth Decode";
inline const char* const NotWritten = "Some Depth Parameters may not have been written.";
inline const char* const SwitchTitle = "Switch Off & On";
inline const char* const SwitchText = "In order for the new Depth Parameters to take effect\n"
                                      "turn the Transponder OFF and then ON again.\n\n"
                                      "Alternatively, wait upto 2 minutes for the internal "
                                      "watchdog.";
inline const char* const Initialising = "Initialising Transponder.";
} // namespace DepthText
