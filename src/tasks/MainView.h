#pragma once

#include "link/CommandSequence.h"
#include "tasks/MainEnabling.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>

// How a value field of the main window is coloured.
enum class FieldColour {
    Awaiting, // magenta: the value is being read
    Good,     // white
    Failed,   // red
};

// A list of the navigation display: its entries and the entry selected (-1 for none).
struct NavList {
    QStringList items;
    int selected = -1;
    // The entry selected, or an empty text for none.
    QString selectedText() const { return items.value(selected); }
    bool operator==(const NavList&) const = default;
};

// What the navigation frames show after a refresh. Only the lists of the scheme shown are
// filled; the others are empty.
struct NavigationDisplay {
    int32_t scheme = 0;    // the frame shown, 0 to 4
    int32_t chanType = 0;  // optChanScheme 1 or 2, 0 for neither
    int32_t replyType = 0; // optReplyType 1 or 2, 0 for neither
    QString addressText;   // txtAddress (schemes 2 and 3) or lblAddr (scheme 4)
    QString addressToolTip;
    int32_t addressColour = 0xFFFFFF; // 0x00BBGGRR
    NavList programmed;               // cboProgrammedChan
    NavList dualMode;                 // cboDualModeChan
    QString endcapText;               // lblEndcap
    NavList hprChans;                 // cboHPRChan
    NavList intChans;                 // cboVendrakosIntChan
    NavList replyChans;               // cboVendrakosReplyChan
    // The controls whose value the operator has changed since the last read and that a Set
    // has not written yet.
    QStringList edited;
};

// The two channel lists that are read from the window only when Set runs.
enum class NavListId { Programmed, DualMode };

// What the main window's sequences need of the window (besides the status text and progress
// of every sequence). The window implements it; tests implement it with a recorder. Fields
// and controls are named by their object names.
class MainView : public SequenceView {
public:
    // A value field (lblFirmware, lblTypeNumber ...) shows text on a colour.
    virtual void ShowField(const QString& field, const QString& text, FieldColour colour) = 0;
    // Only the colour changes; the text stays.
    virtual void ColourField(const QString& field, FieldColour colour) = 0;
    // The field's value was not refreshed by the last command and is marked as such (or no
    // longer); its text and colour stay. Showing or colouring a field clears the mark.
    virtual void MarkStale(const QString& /*field*/, bool /*stale*/) {}
    virtual void ApplyEnabling(const QMap<QString, ControlState>& states) = 0;
    virtual void ShowCaption(const QString& caption) = 0;
    virtual void SetHourglass(bool on) = 0;
    virtual void FocusControl(const QString& name) = 0;
    // Closes the trace window if it is open.
    virtual void CloseTraceWindow() = 0;
    // Rebuilds the navigation frames.
    virtual void ShowNavigation(const NavigationDisplay& /*display*/) {}
    // The text of the entry selected in a list, empty for none.
    virtual QString SelectedText(NavListId /*list*/) const { return {}; }
};
