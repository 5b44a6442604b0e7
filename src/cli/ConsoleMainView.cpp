#include "cli/ConsoleMainView.h"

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

QString ConsoleMainView::SelectedText(NavListId list) const {
    if (m_chosen.contains(list))
        return m_chosen.value(list);
    const NavList& l = list == NavListId::Programmed ? m_nav.programmed : m_nav.dualMode;
    if (l.selected < 0 || l.selected >= l.items.size())
        return {};
    return l.items.at(l.selected);
}
