#pragma once

#include "cli/CliReport.h"
#include "params/FieldTable.h"

#include <QStringList>
#include <functional>

class clsSettings;

// A group of settings a window edits, without the window: "GROUP get" reports every field,
// "GROUP set FIELD=VALUE..." changes them for this run only (the console never writes the
// settings file). Every field is checked before any is changed.
struct SettingsGroup {
    const FieldTable<clsSettings>* table = nullptr;
    // Whether a field's setting lies in its range as the settings stand.
    std::function<bool(const clsSettings&, const FieldInfo<clsSettings>&)> inRange;
    // What the window does besides storing a field the operator set (may be empty).
    std::function<void(clsSettings&, const FieldInfo<clsSettings>&)> afterSet;
};

// The Tonebox parameters window's settings, and the transceiver window's.
SettingsGroup ToneboxGroup();
SettingsGroup TransceiverGroup();

void RunSettingsGroup(const SettingsGroup& group, const QStringList& args, clsSettings& settings,
                      Report& report);

// The fields of a group for the usage text: key and what it allows, one line each.
QString SettingsGroupHelp(const FieldTable<clsSettings>& table);
