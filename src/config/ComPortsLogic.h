#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The rules of the serial port window without its widgets: the port scan, the values kept
// for Cancel, the time boxes, OK, Cancel and the closing rules. The window shows what this
// class decides; the settings and both port controls are reached through services().
class ComPortsLogic {
public:
    struct PortEntry {
        QString text;
        int32_t port = 0; // 0 for "Not Used"
    };
    enum class TimeBox { TelemWait, DelayBetweenCmds };
    // How the window is being closed: the close box keeps the edits already stored.
    enum class CloseKind { OK, Cancel, CloseBox };

    static constexpr int FirstPort = 1;
    static constexpr int LastPort = 16;

    // Opening the window: saves the values Cancel restores, closes the Tonebox port and scans
    // COM1..COM16 through the transponder port. With no port found it shows
    // "No Available Serial Ports Found.", sets the transponder port to "Not Used" and returns
    // false; the program goes on.
    bool Open();

    // "Not Used" first, then every port that opened. Both port lists hold the same entries.
    const QList<PortEntry>& PortEntries() const { return m_entries; }
    // Index of the entry for a port number; 0 ("Not Used") when it is not listed.
    int IndexOfPort(int32_t port) const;
    int TpdrSelection() const { return IndexOfPort(m_savedTpdrPort); }
    int ToneboxSelection() const { return IndexOfPort(m_savedToneboxPort); }

    // "1200", "19200" and the saved rate when it is neither; the saved rate is shown.
    QStringList BaudEntries() const;
    int BaudSelection() const;

    // The controls of the transponder frame are enabled for any port but "Not Used".
    static bool TpdrControlsEnabled(int32_t port) { return port != 0; }

    // Times are shown as the shortest text with a leading zero: 0.5 as "0.5".
    static QString TimeText(float seconds);
    QString TelemWaitText() const;
    QString DelayText() const;
    static QString TelemWaitToolTip();
    static QString DelayToolTip();
    // The settings strings of the two port controls.
    static QString TpdrPortToolTip();
    static QString ToneboxPortToolTip();

    // The value of a time box when its text is a number within the box's limits.
    static std::optional<float> TimeValue(TimeBox box, const QString& text);
    // Leaving a time box: stores a valid value at once; false keeps the focus in the box.
    bool ValidateTime(TimeBox box, const QString& text);
    // What a refused time says: the field, its range and the value still in force. A refusal
    // by ValidateTime or Accept shows it as a warning.
    QString RefusalText(TimeBox box, const QString& text) const;
    // "Use Defaults": a wait of 1 s and a delay of 1.5 s.
    void UseDefaults();

    // OK up to the close: stores the baud text, checks the two times in order (returning the
    // first box that fails, with nothing further stored), stores both times and both ports
    // and reopens the transponder port.
    std::optional<TimeBox> Accept(const QString& baudText, const QString& telemWaitText,
                                  const QString& delayText, int32_t tpdrPort, int32_t toneboxPort);
    // Cancel up to the close: puts back the saved settings and the open state of both ports.
    void Cancel();
    // The closing rules; true when the window may close.
    bool MayClose(CloseKind kind);

    int32_t SavedTpdrPort() const { return m_savedTpdrPort; }

private:
    bool PortOpens(int n);
    void Refuse(TimeBox box, const QString& text);
    void RestorePorts(const QString& source);
    void ReportPortFault(int32_t number, const QString& description, const QString& source);

    QList<PortEntry> m_entries;
    int32_t m_savedTpdrPort = 0;
    int32_t m_savedToneboxPort = 0;
    float m_savedTelemWait = 0.0f;
    float m_savedDelay = 0.0f;
    int32_t m_savedBaud = 0;
    bool m_savedToneboxOpen = false;
    bool m_savedTpdrOpen = false;
};
