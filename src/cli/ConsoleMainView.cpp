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

const NavList* ConsoleMainView::List(const QString& name) const {
    if (name == QLatin1String("cboProgrammedChan"))
        return &m_nav.programmed;
    if (name == QLatin1String("cboDualModeChan"))
        return &m_nav.dualMode;
    if (name == QLatin1String("cboHPRChan"))
        return &m_nav.hprChans;
    if (name == QLatin1String("cboVendrakosIntChan"))
        return &m_nav.intChans;
    if (name == QLatin1String("cboVendrakosReplyChan"))
        return &m_nav.replyChans;
    return nullptr;
}

QString ConsoleMainView::SelectedText(const QString& list) const {
    if (m_chosen.contains(list))
        return m_chosen.value(list);
    const NavList* l = List(list);
    if (!l || l->selected < 0 || l->selected >= l->items.size())
        return {};
    return l->items.at(l->selected);
}
