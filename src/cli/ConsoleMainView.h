#pragma once

#include "cli/ConsoleProgress.h"
#include "production/NavigationEntry.h"
#include "tasks/MainView.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The main window's display without a window: the status texts and the navigation values,
// progress on the terminal. The values themselves come from the sequence's status report.
class ConsoleMainView : public MainView, public NavigationEntry {
public:
    explicit ConsoleMainView(ConsoleProgress& progress) : m_progress(progress) {}

    void ShowField(const QString&, const QString&, FieldColour) override {}
    void ColourField(const QString&, FieldColour) override {}
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void ApplyEnabling(const QMap<QString, ControlState>& states) override;
    void ShowCaption(const QString&) override {}
    void SetHourglass(bool) override {}
    void FocusControl(const QString&) override {}
    void CloseTraceWindow() override {}
    void ShowNavigation(const NavigationDisplay& display) override { m_nav = display; }
    QString SelectedText(NavListId list) const override;

    const NavigationDisplay& Navigation() const { return m_nav; }
    // An entry chosen on the command line for a list that is read only at Set time.
    void SelectEntry(NavListId list, const QString& entry) override { m_chosen[list] = entry; }
    NavigationDisplay ShownNavigation() const override { return m_nav; }
    void ClearChosenEntries() { m_chosen.clear(); }

    const QStringList& StatusTexts() const { return m_status; }
    // Forgets the status texts (before a command).
    void Clear() { m_status.clear(); }

private:
    ConsoleProgress& m_progress;
    QStringList m_status;
    NavigationDisplay m_nav;
    QMap<NavListId, QString> m_chosen;
};
