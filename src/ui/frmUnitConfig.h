#pragma once

#include "production/UnitConfigJob.h"

#include <QDialog>
#include <functional>
#include <optional>

class MainSequence;
class NavigationEntry;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
struct ProgramObjects;

// "Save Unit Configuration...", "Compare with Configuration..." and "Apply Configuration...":
// the unit's whole configuration to and from a file, over the settings windows' sequences. A
// table of field, unit's value and file's value, differing rows marked; Apply writes what
// differs and marks each applied row verified or not once everything has been read back.
class frmUnitConfig : public QDialog, private ConfigJobView {
    Q_OBJECT
public:
    enum class Mode { Save, Compare, Apply };

    frmUnitConfig(MainSequence& main, NavigationEntry& navigation, ProgramObjects& objects,
                  Mode mode, QWidget* parent = nullptr);

    // The file dialog first (save or open), then the window on that file.
    static void Run(QWidget* parent, MainSequence& main, NavigationEntry& navigation,
                    ProgramObjects& objects, Mode mode);

    // Starts on path: Save reads the unit and writes the file; Compare and Apply read the file
    // (a refused file says why and goes no further), then the unit, and show the table.
    void Start(const QString& path);
    // cmdApply: writes what differs, reads back, marks the rows.
    void ApplyNow();
    bool Busy() const { return m_busy; }
    Result LastResult() const { return m_result; }

    // Tests answer the depth password here instead of the dialog.
    std::function<std::optional<QString>()> passwordAnswer;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void ShowStep(const StepProgress& progress) override;
    std::optional<QString> AskDepthPassword() override;

    void SetBusy(bool busy);
    void ShowRows(const QList<ConfigRow>& rows, bool applied);
    void ShowSaved(const UnitConfiguration& config);
    void Tell(const QString& title, const QString& text, bool problem);

    Mode m_mode;
    UnitConfigJob m_job;
    UnitConfiguration m_file;
    QString m_path;
    bool m_busy = false;
    bool m_differs = false;
    Result m_result = Result::Ok;

    QLabel* m_lblFile = nullptr;
    QLabel* m_lblStep = nullptr;
    QLabel* m_lblStatus = nullptr;
    QProgressBar* m_prgJob = nullptr;
    QTableWidget* m_tblFields = nullptr;
    QPushButton* m_cmdApply = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdClose = nullptr;
};
