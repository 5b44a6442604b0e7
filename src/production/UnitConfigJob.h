#pragma once

#include "core/ResultCodes.h"
#include "link/CommandSequence.h"
#include "production/ConfigFile.h"

#include <QElapsedTimer>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class MainSequence;
class NavigationEntry;
struct ProgramObjects;

// What a configuration job shows of itself: the status of each frame and the progress of
// each wait (as every sequence), the whole job's steps with the time left, and the depth
// password when a depth write needs one.
class ConfigJobView : public SequenceView {
public:
    // The depth password as typed; nullopt when the operator cancelled.
    virtual std::optional<QString> AskDepthPassword() = 0;
};

// One field of a comparison: the unit's value against the file's.
struct ConfigRow {
    enum class State {
        Same,    // the unit holds the file's value
        Differs, // it holds another
        NotHeld, // the unit's firmware holds no such field: listed, never applied
        NotRead, // the unit's value could not be read
    };
    enum class Check {
        None,        // not applied
        Verified,    // applied and read back equal to the file
        NotVerified, // applied (or tried) and read back different, or not read back
    };
    QString group;
    QString key;
    QJsonValue unit; // null when not read or not held
    QJsonValue file;
    State state = State::NotRead;
    Check check = Check::None;
    QString note; // why it is not held, refused, or not verified
};

// The unit's configuration saved to, compared with and applied from a file, over the same
// sequences, frames, checks and pauses as the settings windows. The caller owns the main
// sequence and its view (the main window or the console's), which give the navigation values.
class UnitConfigJob {
public:
    UnitConfigJob(ConfigJobView& view, ProgramObjects& objects, MainSequence& main,
                  NavigationEntry& navigation);
    ~UnitConfigJob();
    UnitConfigJob(const UnitConfigJob&) = delete;
    UnitConfigJob& operator=(const UnitConfigJob&) = delete;

    // Identifies the unit, then reads every group its firmware holds (only those named in
    // groups when it is not empty) into out. Ok when every group asked for was read.
    Result Save(const QStringList& groups, UnitConfiguration* out);
    // Reads the groups the file holds and compares field by field. Ok when everything was
    // read (the rows tell whether anything differs).
    Result Compare(const UnitConfiguration& file, QList<ConfigRow>* rows);
    // Compares; refuses the whole file, before anything is written, when a value is outside
    // what the unit's firmware allows; writes each group that differs (general, depth,
    // multi-TAT, timed release, navigation last); then reads every group back and marks each
    // applied row verified or not. dryRun writes nothing. Ok only when every applied row was
    // verified. A cancel stops between writes and still reads back.
    Result Apply(const UnitConfiguration& file, bool dryRun, QList<ConfigRow>* rows);

    // The file the next Save, Compare or Apply works with, for its record.
    void SetFileName(const QString& path) { m_fileName = path; }

    // Stops the running step, as a window's progress Cancel does.
    void Cancel();
    bool Cancelled() const { return m_cancelled; }

    // Why Apply refused or a write failed, one line each ("general: tat=5000 ...").
    const QStringList& Problems() const { return m_problems; }
    // Groups written by the last Apply.
    const QStringList& Written() const { return m_written; }

    // True when any row differs.
    static bool AnyDiffers(const QList<ConfigRow>& rows);

private:
    class Groups;
    Result SaveSteps(const QStringList& groups, UnitConfiguration* out);
    Result CompareSteps(const UnitConfiguration& file, QList<ConfigRow>* rows);
    Result ApplySteps(const UnitConfiguration& file, bool dryRun, QList<ConfigRow>* rows);
    // A save, compare or apply as one "config" event: the file, the differences and, for an
    // apply, the values written with their read-back.
    void RecordRows(const QString& action, const QList<ConfigRow>& rows, Result code);
    Result ReadGroups(const QStringList& names, bool identify);
    int StepsToRead(const QStringList& names) const;
    void Step(const QString& name);

    ConfigJobView& m_view;
    ProgramObjects& m_objects;
    MainSequence& m_main;
    Groups* m_groups;
    QStringList m_problems;
    QStringList m_written;
    bool m_cancelled = false;
    QString m_lastRead; // the group read last, with nothing read or written since
    int m_step = 0;
    int m_steps = 0;
    QElapsedTimer m_clock;
    QString m_fileName;
};
