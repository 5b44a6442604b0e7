#pragma once

#include "ui/MainEnabling.h"

#include <QMap>
#include <QString>

// How a value field of the main window is coloured.
enum class FieldColour {
    Awaiting, // magenta: the value is being read
    Good,     // white
    Failed,   // red
};

// What the main window's sequences need of the window. The window implements it; tests
// implement it with a recorder. Fields and controls are named by their object names.
class MainView {
public:
    virtual ~MainView() = default;

    // A value field (lblFirmware, lblTypeNumber ...) shows text on a colour.
    virtual void ShowField(const QString& field, const QString& text, FieldColour colour) = 0;
    // Only the colour changes; the text stays.
    virtual void ColourField(const QString& field, FieldColour colour) = 0;
    // First panel of the status bar.
    virtual void ShowStatus(const QString& text) = 0;
    // prgMain as a fraction of its range, 0 to 1.
    virtual void ShowProgress(float fraction) = 0;
    virtual void ApplyEnabling(const QMap<QString, ControlState>& states) = 0;
    virtual void ShowCaption(const QString& caption) = 0;
    virtual void SetHourglass(bool on) = 0;
    virtual void FocusControl(const QString& name) = 0;
    // Closes the trace window if it is open.
    virtual void CloseTraceWindow() = 0;
};
