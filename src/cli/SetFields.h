#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One FIELD=VALUE of the set command.
struct SetField {
    QString key;
    QString value;
    bool operator==(const SetField&) const = default;
};

struct SetFieldsResult {
    QList<SetField> fields; // in the order they are applied, not the order given
    QString error;          // non-empty for a usage error
};

// Parses the set command's fields. Keys: the settable rows of the navigation table (scheme
// hpr|tone|spanwave, reply-type tone|spanwave, hpr-channel, programmed, dual-mode, address,
// interrogate, reply). Each key at most once. The fields come back in the order the main window's
// controls would be used: the scheme and reply type first (they decide which lists are shown), then
// the values.
SetFieldsResult ParseSetFields(const QStringList& arguments);
