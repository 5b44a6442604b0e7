#pragma once

#include "cli/ConsoleProgress.h"
#include "ui/MainView.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The main window's display without a window: the value fields with their colours, the
// status texts, and progress on the terminal.
class ConsoleMainView : public MainView {
public:
    struct Field {
        QString text;
        FieldColour colour = FieldColour::Awaiting;
    };

    explicit ConsoleMainView(ConsoleProgress& progress) : m_progress(progress) {}

    void ShowField(const QString& field, const QString& text, FieldColour colour) override;
    void ColourField(const QString& field, FieldColour colour) override;
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void ApplyEnabling(const QMap<QString, ControlState>& states) override;
    void ShowCaption(const QString&) override {}
    void SetHourglass(bool) override {}
    void FocusControl(const QString&) override {}
    void CloseTraceWindow() override {}
    void ShowNavigation(const NavigationDisplay& display) override { m_nav = display; }
    QString SelectedText(const QString& list) const override;

    const NavigationDisplay& Navigation() const { return m_nav; }
    // The list of the navigation display with this object name, nullptr for another name.
    const NavList* List(const QString& name) const;
    // An entry chosen on the command line for a list that is read only at Set time.
    void SelectEntry(const QString& list, const QString& entry) { m_chosen[list] = entry; }
    void ClearChosenEntries() { m_chosen.clear(); }

    bool HasField(const QString& field) const { return m_fields.contains(field); }
    Field FieldValue(const QString& field) const { return m_fields.value(field); }
    const QMap<QString, Field>& Fields() const { return m_fields; }
    const QStringList& StatusTexts() const { return m_status; }
    // Forgets the fields and status texts (before a command).
    void Clear();

private:
    ConsoleProgress& m_progress;
    QMap<QString, Field> m_fields;
    QStringList m_status;
    NavigationDisplay m_nav;
    QMap<QString, QString> m_chosen;
};
