/*
 * Describes the transceiver settings as a field table. Each row ties a key, label and form control
 * to a parameter number, a syntax and get and set accessors on clsSettings. The table is built
 * once, on first use. Its readOK and okToWrite checks look a row up by parameter and test the
 * stored value with TransceiverSettingOK, which checks a choice by its index and a whole number
 * against its bounds.
 */
#include "transceiver/TransceiverFields.h"

#include "config/clsSettings.h"
#include "transceiver/clsTransceiver.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using S = clsSettings;
using T = clsTransceiver;

// A choice holds its value as an index into names; texts, when given, are the labels shown for
// those entries.
FieldSyntax Choice(QStringList names, QStringList texts = {}) {
    FieldSyntax s;
    s.kind = FieldKind::Choice;
    s.names = std::move(names);
    s.texts = std::move(texts);
    return s;
}

// A whole number between minimum and maximum, stepped by one.
FieldSyntax Whole(int minimum, int maximum) {
    FieldSyntax s;
    s.kind = FieldKind::Whole;
    s.minimum = minimum;
    s.maximum = maximum;
    s.step = 1.0;
    return s;
}

FieldSyntax OffOn() {
    return Choice({"off", "on"});
}

// One name per Quorvat channel, in channel order, so a stored channel number is its index in the
// list.
QStringList QuorvatNames() {
    QStringList names;
    for (int q = 0; q < T::QuorvatCount; ++q)
        names << T::QuorvatChanText(q);
    return names;
}

QStringList TATNames() {
    QStringList names;
    for (int i = 0; i < T::TATCount; ++i)
        names << T::TATText(i);
    return names;
}

// Turns a flag into the choice index 0 or 1, which matches the order of OffOn and of the two-entry
// choices in the table.
QVariant Flag(bool on) {
    return QVariant(on ? 1 : 0);
}

FieldTable<S> Build() {
    FieldTable<S> t;
    t.group = "transceiver";
    t.enabled = [](const S&, int16_t, int16_t) { return true; };
    // This check calls TransceiverFields(), so it must not run while Build is still filling the
    // static table. Build only stores it; running it during Build would re-enter the table's
    // initialisation.
    t.readOK = [](const S& s, int16_t param) {
        // A parameter with no row fails the check.
        const FieldInfo<S>* row = TransceiverFields().FindParam(param);
        return row && TransceiverSettingOK(s, *row);
    };
    // Writing a setting passes or fails on the same check as reading it.
    t.okToWrite = t.readOK;
    // Parameters run 1 to 10 in row order; choice rows store an index and whole rows a number
    // within their bounds. The display row stores 0 for metres and 1 for milliseconds, so its get
    // and set invert DisplayMetres.
    t.rows = {
        {.key = "test-type",
         .label = "Test",
         .control = "optTestType",
         .param = 1,
         .syntax = Choice({"quorvat", "pkb"}, {"&Quorvat test", "PK&B/RMV/Other test"}),
         .get = [](const S& s) { return Flag(s.IsPKBTcvrTest()); },
         .set = [](S& s, const QVariant& v) { s.setIsPKBTcvrTest(v.toInt() == 1); }},
        {.key = "pkb-channel",
         .label = "Channel",
         .control = "cboPKBChannel",
         .param = 2,
         .syntax = Whole(T::MinChannel, T::MaxChannel),
         .get = [](const S& s) { return QVariant(int(s.TcvrPKBChannel())); },
         .set = [](S& s, const QVariant& v) { s.setTcvrPKBChannel(int16_t(v.toInt())); }},
        {.key = "quorvat-tx",
         .label = "Interrogation",
         .control = "cboQuorvatTx",
         .param = 3,
         .syntax = Choice(QuorvatNames()),
         .get = [](const S& s) { return QVariant(int(s.QuorvatTxChan())); },
         .set = [](S& s, const QVariant& v) { s.setQuorvatTxChan(v.toInt()); }},
        {.key = "quorvat-rx",
         .label = "Reply",
         .control = "cboQuorvatRx",
         .param = 4,
         .syntax = Choice(QuorvatNames()),
         .get = [](const S& s) { return QVariant(int(s.QuorvatRxChan())); },
         .set = [](S& s, const QVariant& v) { s.setQuorvatRxChan(v.toInt()); }},
        {.key = "tat",
         .label = "TAT",
         .control = "cboTAT",
         .param = 5,
         .syntax = Choice(TATNames()),
         .get = [](const S& s) { return QVariant(int(s.TargetTAT())); },
         .set = [](S& s, const QVariant& v) { s.setTargetTAT(v.toInt()); }},
        {.key = "range-wait",
         .label = "Range &Wait",
         .unit = "s",
         .control = "txtRangeWait",
         .param = 6,
         .syntax = Whole(T::RangeWaitMin, T::RangeWaitMax),
         .get = [](const S& s) { return QVariant(int(s.TargetTpdrRangeWait())); },
         .set = [](S& s, const QVariant& v) { s.setTargetTpdrRangeWait(int16_t(v.toInt())); }},
        {.key = "repeat",
         .label = "&Repeat every",
         .control = "chkRepeat",
         .param = 7,
         .syntax = OffOn(),
         .get = [](const S& s) { return Flag(s.RepeatTcvrTest()); },
         .set = [](S& s, const QVariant& v) { s.setRepeatTcvrTest(v.toInt() == 1); }},
        {.key = "repeat-time",
         .label = "Seconds",
         .unit = "s",
         .control = "txtRepeat",
         .param = 8,
         .syntax = Whole(T::RepeatMin, T::RepeatMax),
         .get = [](const S& s) { return QVariant(int(s.RepeatTcvrTime())); },
         .set = [](S& s, const QVariant& v) { s.setRepeatTcvrTime(int16_t(v.toInt())); }},
        {.key = "subtract-tat",
         .label = "S&ubtract TAT from Range",
         .control = "chkTAT",
         .param = 9,
         .syntax = OffOn(),
         .get = [](const S& s) { return Flag(s.SubractTAT()); },
         .set = [](S& s, const QVariant& v) { s.setSubractTAT(v.toInt() == 1); }},
        {.key = "display",
         .label = "Range",
         .control = "optRange",
         .param = 10,
         .syntax = Choice({"metres", "ms"},
                          {"Display 1-way Range in me&tres", "Display 2-way Range in m&s"}),
         .get = [](const S& s) { return Flag(!s.DisplayMetres()); },
         .set = [](S& s, const QVariant& v) { s.setDisplayMetres(v.toInt() == 0); }},
    };
    return t;
}

} // namespace

const FieldTable<clsSettings>& TransceiverFields() {
    // The table is built on the first call only, and later calls return that same table; C++ runs
    // this initialisation once, even across threads.
    static const FieldTable<clsSettings> table = Build();
    return table;
}

bool TransceiverSettingOK(const clsSettings& settings, const FieldInfo<clsSettings>& field) {
    const QVariant value = field.get(settings);
    // A choice passes only when EntryIndex finds the stored value among its entries, e.g. a TAT
    // index within the TAT names.
    if (field.syntax.kind == FieldKind::Choice)
        return FieldText::EntryIndex(field.syntax, value) >= 0;
    const int v = value.toInt();
    // A missing bound falls back to the value itself and so always passes. Worked: with Whole(1,
    // 10), a stored 0 fails the lower bound and 7 passes both.
    return v >= field.syntax.minimum.value_or(v) && v <= field.syntax.maximum.value_or(v);
}
