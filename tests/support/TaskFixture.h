#pragma once

#include "support/Bytes.h"
#include "support/FakeServices.h"
#include "tasks/MainView.h"
#include "tasks/ProgramObjects.h"

#include <QByteArray>
#include <QStringList>

// Version texts of the units the task window tests put on the fake port.
namespace UnitText {
inline const QByteArray TestMode("TestMode ");     // 453: release, multi-TAT, battery life
inline const QByteArray TimedRelease("Vers9.00P"); // 318: timed release, status telemetry
inline const QByteArray MultiTAT("Vers1.12D");     // 330: turn-around-time table
inline const QByteArray Status("Vers2.00P");       // 225: status telemetry
inline const QByteArray Tone("Vers1.20F");         // 400: release type read
} // namespace UnitText

// The frames written on a port, in hex ("21 52 E2 ..."): a frame is "!" and five bytes whose
// last is the number of bytes that follow; a byte outside a frame (a ping) stands alone.
// Firmware reads are left out unless asked for.
inline QStringList SentFrames(const QByteArray& written, bool withFirmware = false) {
    QStringList frames;
    qsizetype i = 0;
    while (i < written.size()) {
        qsizetype length = 1;
        if (written[i] == '!' && i + 6 <= written.size())
            length = 6 + quint8(written[i + 5]);
        const QByteArray frame = written.mid(i, length);
        if (withFirmware || !frame.startsWith("!V"))
            frames << QString::fromLatin1(frame.toHex(' ').toUpper());
        i += length;
    }
    return frames;
}

// The main window's view where a test needs a MainSequence but not its window.
struct NullMainView : MainView {
    void ShowField(const QString&, const QString&, FieldColour) override {}
    void ColourField(const QString&, FieldColour) override {}
    void ShowStatus(const QString&) override {}
    void ShowProgress(float) override {}
    void ApplyEnabling(const QMap<QString, ControlState>&) override {}
    void ShowCaption(const QString&) override {}
    void SetHourglass(bool) override {}
    void FocusControl(const QString&) override {}
    void CloseTraceWindow() override {}
};

inline const QString Initialise = QStringLiteral("21 49 00 00 00 00");

// The firmware read as every task window sends it first.
inline QByteArray FirmwareRead() {
    QByteArray frame("!V");
    frame += Bytes({0xA0, 0x00, 0x00, 0x09});
    frame += QByteArray(9, '\0');
    return frame;
}

// The fakes, the program's objects and quick settings: no pause between commands, a reply
// wait of 0.3 s on the fake clock. Replies are scripted per frame on tpdrPort; a frame with
// no reply meets a silent unit.
struct TaskFixture : FakeServices {
    ProgramObjects objects;
    TaskFixture() {
        settings.Defaults();
        settings.setDelayBetweenCmds(0.0f);
        settings.setTpdrTelemWait(0.3f);
    }
    // The next firmware read is answered with this version text.
    void Unit(const QByteArray& version) { tpdrPort.addReply(FirmwareRead(), version); }
    void Reply(const QByteArray& frame, const QByteArray& reply) {
        tpdrPort.addReply(frame, reply);
    }
    QStringList Sent() const { return SentFrames(tpdrPort.written()); }
    QStringList Titles() const {
        QStringList titles;
        for (const ScriptedPrompter::Message& m : prompter.messages())
            titles << m.title;
        return titles;
    }
    QStringList Texts() const {
        QStringList texts;
        for (const ScriptedPrompter::Message& m : prompter.messages())
            texts << m.text;
        return texts;
    }
};
