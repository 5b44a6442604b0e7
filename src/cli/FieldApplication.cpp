/*
 * Enters one set field through the navigation entry; when it is refused, writes field, value and
 * reason as a console error and returns false.
 */
#include "cli/FieldApplication.h"

#include "cli/CliReport.h"
#include "cli/ConsoleMainView.h"
#include "production/NavigationEntry.h"

bool ApplySetField(const SetField& field, MainSequence& sequence, ConsoleMainView& view) {
    QString why;
    if (EnterNavigationField(sequence, view, field.key, field.value, &why))
        return true;
    ConsoleError("set " + field.key + "=" + field.value + ": " + why);
    return false;
}
