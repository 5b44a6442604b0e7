#pragma once

#include "production/JsonPositions.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// A production test plan: a named list of steps, each of a kind with its arguments, run on one
// unit after another. This is the plan as a file says it, checked before anything runs; what
// can only be checked against a unit (its firmware, its blocking period) is checked when the
// unit is known.

struct PlanStep {
    QString kind; // identify, firmware, configure, voltage, chantest, calcheck, range, prompt
    QString name;
    bool stopOnFail = true; // onFail: "stop" (the default) or "continue"
    // The step's own members as the file gives them (kind, name and onFail left out), checked.
    QJsonObject args;
    TextPosition at;
};

struct TestPlan {
    QString name;
    int version = 0;
    QList<PlanStep> steps;
    // The folder the plan's relative file names are read from.
    QString folder;
};

struct PlanProblem {
    TextPosition at;
    QString text;
};

struct PlanRead {
    TestPlan plan;
    QList<PlanProblem> problems;
    bool ok() const { return problems.isEmpty(); }
    // "FILE: line 4, column 12: step 2 (Battery): ...", one a problem.
    QStringList Lines(const QString& fileName) const;
};

namespace PlanFile {
// A plan file a little over what any bench would write is not a plan.
inline constexpr qint64 kMaxBytes = 1 << 20;
// The step kinds, in the order the README lists them.
QStringList Kinds();
// Every problem of the text: not JSON, no name or steps, an unknown kind or member, a value of
// the wrong type or out of range, a limit whose low end is above its high end.
PlanRead Parse(const QByteArray& text);
// Parse of a file, and the files its steps name (hex, configuration, channel list) checked to
// exist as regular files, relative to the plan's folder.
PlanRead ReadFile(const QString& path);
// A step's file argument as a path: relative names from the plan's folder.
QString StepFile(const TestPlan& plan, const PlanStep& step, const QString& member);
} // namespace PlanFile
