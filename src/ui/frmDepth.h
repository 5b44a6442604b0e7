#pragma once

#include "tasks/DepthSequence.h"
#include "tasks/DepthView.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
struct ProgramObjects;

// The depth password box: the text typed, or nothing when cancelled.
class frmDepthPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmDepthPassword(QWidget* parent = nullptr);
    static std::optional<QString> Ask(QWidget* parent);

private:
    QLineEdit* m_password = nullptr;
};

// The depth window: telemetry on/off, zero offset, sensor and the HPR300/400 scales.
class frmDepth : public QDialog, public DepthView {
    Q_OBJECT
public:
    explicit frmDepth(ProgramObjects& objects, QWidget* parent = nullptr);
    ~frmDepth() override;

    static void Run(QWidget* parent, ProgramObjects& objects);
    DepthSequence& sequence() { return m_seq; }

    // DepthView
    void ShowStatus(const QString& text) override;
    void ShowProgress(float fraction) override;
    void SetBusy(bool busy) override;
    void ShowValues() override;
    void ShowField(const FieldShown& shown) override;
    std::optional<QString> AskDepthPassword() override;
    // Tests answer the password box without a dialog.
    std::function<std::optional<QString>()> passwordAnswer;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Paint(QWidget* control, DepthColour colour);
    void ApplyEnabling();
    QWidget* Control(const FieldInfo<clsDepth>& row) const;

    ProgramObjects& m_objects;
    DepthSequence m_seq;
    bool m_busy = false;
    // The rows' controls by object name, made from the depth table, and what each row last
    // showed, by key.
    QHash<QString, QWidget*> m_controls;
    QHash<QString, FieldShown> m_shown;
    QPushButton* m_onOffButton = nullptr;
    QPushButton* m_byte400Button = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_progressCancel = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_readTimer = nullptr;
};
