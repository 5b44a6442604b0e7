#include "cli/SetFields.h"

#include <QMap>
#include <array>

namespace {

struct KeyRow {
    const char* key;
    const char* choices; // nullptr: any non-empty value, checked against the window's lists
};

// In the order the fields are applied.
constexpr std::array<KeyRow, 8> kKeys{{
    {"scheme", "hpr|tone|spanwave"},
    {"reply-type", "tone|spanwave"},
    {"address", nullptr},
    {"hpr-channel", nullptr},
    {"interrogate", nullptr},
    {"reply", nullptr},
    {"programmed", nullptr},
    {"dual-mode", nullptr},
}};

} // namespace

SetFieldsResult ParseSetFields(const QStringList& arguments) {
    SetFieldsResult result;
    QMap<QString, QString> given;
    for (const QString& argument : arguments) {
        const qsizetype eq = argument.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            result.error = "Expected FIELD=VALUE, got \"" + argument + "\".";
            return result;
        }
        const QString key = argument.left(eq);
        const QString value = argument.mid(eq + 1);
        const KeyRow* row = nullptr;
        for (const KeyRow& r : kKeys)
            if (key == QLatin1String(r.key))
                row = &r;
        if (!row) {
            result.error = "Unknown field \"" + key + "\".";
            return result;
        }
        if (given.contains(key)) {
            result.error = "The field \"" + key + "\" is given twice.";
            return result;
        }
        if (value.trimmed().isEmpty()) {
            result.error = "The field \"" + key + "\" needs a value.";
            return result;
        }
        if (row->choices &&
            !QString::fromLatin1(row->choices).split(QLatin1Char('|')).contains(value)) {
            result.error = "Invalid value \"" + value + "\" for " + key + ": expected " +
                           QLatin1String(row->choices) + ".";
            return result;
        }
        given.insert(key, value);
    }
    if (given.contains("scheme") && given.value("scheme") == QLatin1String("hpr") &&
        given.contains("reply-type")) {
        result.error = "reply-type belongs to the Vendrakos schemes, not to scheme=hpr.";
        return result;
    }
    for (const KeyRow& r : kKeys) {
        const QString key = QLatin1String(r.key);
        if (given.contains(key))
            result.fields << SetField{key, given.value(key)};
    }
    return result;
}

int ChanSchemeIndex(const QString& scheme) {
    return scheme == QLatin1String("hpr") ? 2 : 1;
}

int ReplyTypeIndex(const QString& replyType) {
    return replyType == QLatin1String("spanwave") ? 2 : 1;
}
