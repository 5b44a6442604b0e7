#pragma once

#include "transceiver/frmCommandsCommon.h"

// "Transponder Commands & Interrogations - Extended": the full command set of the newer
// firmware.
class frmCommands2 : public frmCommandsCommon {
    Q_OBJECT
public:
    explicit frmCommands2(ProgramObjects& objects, QWidget* parent = nullptr);

    static void Run(QWidget* parent, ProgramObjects& objects);
};
