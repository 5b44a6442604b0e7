#pragma once

#include "transceiver/frmCommandsCommon.h"

class QCheckBox;
class QComboBox;

// "Transponder Commands & Interrogations": the five simple commands, and the range and
// instrument-delay interrogations, which can repeat.
class frmCommands : public frmCommandsCommon {
    Q_OBJECT
public:
    explicit frmCommands(ProgramObjects& objects, QWidget* parent = nullptr);

    static void Run(QWidget* parent, ProgramObjects& objects);

private:
    bool ValidateBox(QLineEdit* box);

    ProgramObjects& m_objects;
    QComboBox* m_channel = nullptr;
    QCheckBox* m_repeatOn = nullptr;
    QLineEdit* m_repeatTime = nullptr;
    QLineEdit* m_rangeWait = nullptr;
    QPushButton* m_extended = nullptr;
};
