#pragma once

#include "params/EditColour.h"
#include "params/FieldTable.h"

#include <QString>

// One row of a parameter group as its window is to show it.
struct FieldShown {
    QString key;
    QString control; // the window control's object name ("" when the window has none)
    QString text;    // the edited value as the window shows it
    EditColour colour = EditColour::White;
    bool enabled = false; // the group has been read and the firmware holds the field
    bool valid = false;   // the edited value may be written
};

// What a task window offers for its table's rows. A window paints the row's control; a
// window or recorder without that control ignores it.
class FieldView {
public:
    virtual ~FieldView() = default;
    virtual void ShowField(const FieldShown&) {}
};

// Shows every row of table from the edit copy: its text, colour (colourOf(row)) and whether
// it may be edited.
template <class Group, class ColourOf>
void ShowFieldRows(FieldView& view, const FieldTable<Group>& table, const Group& edit, int16_t fw,
                   bool read, ColourOf colourOf) {
    for (const FieldInfo<Group>& row : table.rows) {
        FieldShown shown;
        shown.key = QString::fromLatin1(row.key);
        shown.control = QString::fromLatin1(row.control);
        shown.text = row.Shown(edit, fw);
        shown.colour = colourOf(row);
        shown.enabled = read && table.enabled(edit, fw, row.param);
        shown.valid = table.okToWrite(edit, row.param);
        view.ShowField(shown);
    }
}
