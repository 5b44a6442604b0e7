#pragma once

#include <QDialog>
#include <QList>
#include <cstdint>
#include <optional>

class QLineEdit;
class QRadioButton;

// The value a download timing box holds: a number within [min, max] (limits included,
// compared before rounding), rounded to a whole number with an exact half going to the even
// neighbour. Empty when the text is not a number or out of limits.
std::optional<int16_t> DownloadSettingValue(const QString& text, int min, int max);

// "Download Settings": the record reply wait, the attempts per record and the pause between
// records. Values are stored into the settings as soon as a box is left or an option chosen;
// Cancel puts back the values the window opened with.
class frmDownloadSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmDownloadSettings(QWidget* parent = nullptr);

    // Leaving a box: stores its value when it is valid; false keeps the focus in the box.
    bool txtWait_Validate();
    bool txtAttempts_Validate();
    void cmdOK();
    void cmdCancel();
    void cmdDefaults();
    void SelectDelay(int level);

public slots:
    void reject() override { cmdCancel(); }

protected:
private:
    void ShowValues();
    bool Validate(QLineEdit* box);

    QLineEdit* m_txtWait = nullptr;
    QLineEdit* m_txtAttempts = nullptr;
    QList<QRadioButton*> m_optDelay;
    QList<QRadioButton*> m_optPadding;
    int16_t m_savedWait = 0;
    int32_t m_savedDelay = 0;
    int16_t m_savedAttempts = 0;
};
