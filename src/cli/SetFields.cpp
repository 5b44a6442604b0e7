#include "cli/SetFields.h"

#include "tasks/NavigationFields.h"

#include <QMap>

namespace {

// The order fields are applied in: first the rows that decide which frame shows (the scheme,
// then the reply type), then typed text, then choices from the lists the frame shows.
int Stage(const FieldInfo<NavigationDisplay>& row) {
    if (ChoosesFrame(row))
        return 0;
    return row.syntax.kind == FieldKind::Text && !row.syntaxAt ? 1 : 2;
}

QList<const FieldInfo<NavigationDisplay>*> SettableRows() {
    QList<const FieldInfo<NavigationDisplay>*> rows;
    for (int stage = 0; stage <= 2; ++stage)
        for (const FieldInfo<NavigationDisplay>& row : NavigationFields().rows)
            if (!row.readOnly && Stage(row) == stage)
                rows << &row;
    return rows;
}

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
        const FieldInfo<NavigationDisplay>* row = NavigationFields().Find(key);
        if (!row || row->readOnly) {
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
        // The frame's lists are known only once the unit is read: their entries are checked
        // then, against what the window offers.
        if (ChoosesFrame(*row) && !row->Parse(NavigationDisplay(), 0, value).ok()) {
            result.error = "Invalid value \"" + value + "\" for " + key + ": expected " +
                           FieldText::Allowed(row->syntax) + ".";
            return result;
        }
        given.insert(key, value);
    }
    if (given.contains("scheme") && given.value("scheme") == QLatin1String("hpr") &&
        given.contains("reply-type")) {
        result.error = "reply-type belongs to the Vendrakos schemes, not to scheme=hpr.";
        return result;
    }
    for (const FieldInfo<NavigationDisplay>* row : SettableRows()) {
        const QString key = QString::fromLatin1(row->key);
        if (given.contains(key))
            result.fields << SetField{key, given.value(key)};
    }
    return result;
}
