#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

struct ProgramObjects;
class clsSettings;

namespace ChanSelectText {
inline const char* const Caption = "Select Channel(s) to test";
inline const char* const NoFile = "None opened";
inline const char* const ViaRS232 = "Change Channel using Serial &Link";
inline const char* const Loop = "Loo&p Round Channels to Test";
inline const char* const CcfOnly = "Only let operator send CCF";
// The option captions of the three kinds, in option order.
inline const char* const KindCaptions[3] = {"&Main Channels", "D&ual Mode Channels",
                                            "Al&ternative Channels"};
} // namespace ChanSelectText

// The list editor without the widgets: the channels a kind offers, the test list and its
// tidying, the check boxes' settings, the file menu (through the prompter) and OK and Cancel.
// The list lives in the channel model; every change is tidied and stored at once.
class ChanSelect {
public:
    explicit ChanSelect(ProgramObjects& objects);

    // The window opens: what OK and Cancel go back to, and the serial-link rule (a firmware
    // whose main channel cannot be set over the link ticks the box and locks it).
    void Open();
    bool ViaRS232Locked() const { return m_viaLocked; }

    // The left list: every channel of the kind, as labels, and their numbers.
    QStringList OfferedLabels() const;
    QVector<int16_t> Offered() const { return m_offered; }
    // The right list.
    QStringList TestLabels() const;
    QVector<int16_t> List() const;
    QString FileLabel() const;

    void Add(int offeredRow);
    void Delete(int testRow);
    void Clear();
    void Sort();
    // 1, 2 or 3 (option 0, 1, 2).
    void SetKind(int32_t kind);
    bool CcfEnabled() const;
    void SetViaRS232(bool on);
    void SetLoop(bool on);
    void SetCcfOperatorOnly(bool on);
    void SetTitle(const QString& text);

    // The file menu.
    void NewFile();
    // True when a list was read.
    bool OpenFile();
    // Save and Save As both ask for the name. True when the file was written.
    bool Save();

    // OK: offers to save a list that differs from its file. The window then closes.
    void Ok();
    // Cancel: the list and the four settings as they were when the window opened.
    void Cancel();

private:
    void Refill();
    void Store(QVector<int16_t> list);
    bool DiffersFromFile() const;
    clsSettings& Settings() const;

    ProgramObjects& m_objects;
    QVector<int16_t> m_offered;
    bool m_viaLocked = false;
    // As the window opened.
    QVector<int16_t> m_savedList;
    int32_t m_savedKind = 1;
    bool m_savedVia = false, m_savedLoop = false, m_savedCcf = false;
};
