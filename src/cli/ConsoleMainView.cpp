#include "cli/ConsoleMainView.h"

void ConsoleMainView::ShowField(const QString& field, const QString& text, FieldColour colour) {
    m_fields[field] = Field{text, colour};
}

void ConsoleMainView::ColourField(const QString& field, FieldColour colour) {
    m_fields[field].colour = colour;
}

void ConsoleMainView::ShowStatus(const QString& text) {
    m_status << text;
    m_progress.SetLabel(text);
}

void ConsoleMainView::ShowProgress(float fraction) {
    m_progress.Show(fraction);
}

void ConsoleMainView::ApplyEnabling(const QMap<QString, ControlState>&) {
    // A console has no controls; the command given is the only one that runs.
}

void ConsoleMainView::Clear() {
    m_fields.clear();
    m_status.clear();
}
