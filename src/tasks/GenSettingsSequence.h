#pragma once

#include "params/EditColour.h"
#include "params/GeneralFields.h"

#include "link/CommandSequence.h"

#include <QString>
#include <cstdint>

class GenSettingsView;
class MainSequence;
struct ProgramObjects;

// How one general parameter is painted.
using GenColour = EditColour;

// The general settings window without its widgets: the read of every group the firmware
// holds, the write of each changed parameter, the colour and Set rules and the quick-set
// presets. The read copy (ProgramObjects::general) holds what the unit holds; the edit copy
// (generalEdit) what the operator has entered.
class GenSettingsSequence {
public:
    static constexpr int16_t FirstParam = 1;
    static constexpr int16_t LastParam = 10;
    static constexpr int16_t TwoStepGain = 12;

    // main runs the navigation Set when the spanwave values changed. fields: the rows shown,
    // compared and copied (a test gives a table of its own).
    GenSettingsSequence(GenSettingsView& view, ProgramObjects& objects, MainSequence& main,
                        const FieldTable<clsGeneral>& fields = GeneralFields());

    // ---- commands ----------------------------------------------------------------------
    // Opening: the spanwave mode and the stored interrogation channel and command address.
    void Open();
    // "&Get": the firmware, every enabled group, then the initialise command. The result of
    // the firmware read or of the first group that failed, 0 when all were read.
    Result Read();
    // "&Set": writes each enabled parameter that differs, then initialises. True when every
    // changed parameter was acknowledged. Nothing changed sends nothing.
    bool Write();
    // cmdGenCancel: the edits go back to the values read.
    void CancelEdits();
    // cmdQuick(n): applies preset n (1..9) to the edit copy and the spanwave values.
    void ApplyPreset(int16_t index);
    // cmdQuickSet: which preset, if any, the values on show match now.
    void MatchPresets();
    // cmdProgressCancel: the running exchange ends; no later write or initialise is sent.
    void Cancel() { m_seq.Cancel(); }

    // ---- editing -----------------------------------------------------------------------
    // The operator entered a value of parameter i into the edit copy: snaps and checks it.
    // False when the value is refused (the focus stays in its box).
    bool Entered(int16_t i);
    // The spanwave command address typed in spanwave mode.
    void CmdAddressEntered(const QString& text);
    // The interrogation channel chosen (19: none).
    void IntChanChosen(int32_t channel);

    // ---- rules -------------------------------------------------------------------------
    int16_t Firmware() const;
    bool TwoStep() const;
    bool Enabled(int16_t i) const;
    // The edited value differs from the value read, by the comparison of parameter i's rows.
    bool Differs(int16_t i) const;
    GenColour Colour(int16_t i) const;
    GenColour IntChanColour() const;
    GenColour CmdAddressColour() const;
    // Both Set buttons.
    bool SetAllowed() const;
    bool SpanwaveMode() const { return m_spanwaveMode; }
    // A preset was applied and what it changed has not been written yet.
    bool PresetUnwritten() const { return m_presetPending && SetAllowed(); }
    // The last Write read the unit back and found every value it wrote.
    bool Verified() const { return m_verified; }
    bool SpanwaveChanged() const;
    int16_t PresetIndex() const { return m_preset; }
    bool Busy() const { return m_seq.Busy(); }
    CommandSequence& Sequence() { return m_seq; }
    const FieldTable<clsGeneral>& Fields() const { return m_fields; }
    // Every row of the table to the view (Show runs it before the view's ShowValues).
    void ShowFields();

private:
    void Show();
    Result ReadGroup(int16_t group);
    void ResetUnread();
    void CopyReadToEdit(int16_t i);
    void CopyEditToRead(int16_t i);
    void Remember();
    Result WriteParam(int16_t i);
    // Every group read again after a write: true when the unit holds each changed value.
    bool ReadBack(const QList<int16_t>& changed);
    void InitialiseAfterWrite();

    GenSettingsView& m_view;
    ProgramObjects& m_objects;
    MainSequence& m_main;
    const FieldTable<clsGeneral>& m_fields;
    CommandSequence m_seq;
    bool m_spanwaveMode = false;
    int32_t m_storedIntChan = 19;
    QString m_storedCmdAddress;
    int32_t m_storedNavScheme = 0;
    int16_t m_preset = 0;
    bool m_presetPending = false;
    bool m_readingBack = false;
    bool m_verified = false;
};

// Texts the general settings window shows.
namespace GenText {
inline const char* const Caption = "General Settings";
inline const char* const ContinueTitle = "General Parameters";
inline const char* const ContinueQuestion = "Do you wish to continue writing?";
inline const char* const WriteTitle = "General Write";
inline const char* const NotWritten = "Parameter may not have been written.";
inline const char* const Initialising = "Initialising Transponder.";
inline const char* const Initialised = "Transponder initialised.";
inline const char* const Verified = "General parameters written, verified.";
inline const char* const NotVerified =
    "General parameters written, but the unit does not read them all back as written.";
inline const char* const PresetQuestion =
    "Quick-set preset %1 has not been written to the transponder.\n\nWrite it before leaving?";
} // namespace GenText
