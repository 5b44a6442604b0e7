#include "cli/FieldApplication.h"

#include "cli/CliReport.h"
#include "cli/ConsoleMainView.h"
#include "tasks/MainSequence.h"
#include "tasks/NavigationFields.h"

bool ApplySetField(const SetField& field, MainSequence& sequence, ConsoleMainView& view) {
    const NavigationDisplay& nav = view.Navigation();
    auto refuse = [&](const QString& why) {
        ConsoleError("set " + field.key + "=" + field.value + ": " + why);
        return false;
    };
    const QString notShown =
        QStringLiteral("not shown in the %1 scheme").arg(SchemeName(nav.scheme));
    if (field.key == QLatin1String("scheme")) {
        sequence.ChooseChanScheme(ChanSchemeIndex(field.value));
        if (field.value != QLatin1String("hpr"))
            sequence.ChooseReplyType(ReplyTypeIndex(field.value));
        const int want =
            NavigationFields().Find(field.key)->Parse(nav, 0, field.value).value.toInt();
        if (view.Navigation().scheme != want)
            return refuse(QStringLiteral("this firmware does not offer that scheme"));
        return true;
    }
    const FieldTable<NavigationDisplay>& table = NavigationFields();
    const FieldInfo<NavigationDisplay>* row = table.Find(field.key);
    if (!row || !table.enabled(nav, 0, row->param))
        return refuse(notShown);
    if (field.key == QLatin1String("reply-type")) {
        sequence.ChooseReplyType(ReplyTypeIndex(field.value));
        return true;
    }
    if (field.key == QLatin1String("address")) {
        // The spanwave frame shows the command address as a label.
        if (nav.scheme == 4)
            return refuse(notShown);
        sequence.AddressEdited(field.value);
        return true;
    }
    // A channel list: the entry the value names, as the window's list shows it.
    const QStringList entries = row->SyntaxOf(nav, 0).names;
    if (entries.isEmpty())
        return refuse(notShown);
    int index = -1;
    for (int i = 0; i < entries.size() && index < 0; ++i)
        if (entries.at(i).compare(field.value.trimmed(), Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0)
        return refuse(QStringLiteral("not in the list: ") + entries.join(QStringLiteral(", ")));
    const QString& entry = entries.at(index);
    if (field.key == QLatin1String("hpr-channel"))
        sequence.HPRChanChosen(entry);
    else if (field.key == QLatin1String("interrogate"))
        sequence.IntChanChosen(index);
    else if (field.key == QLatin1String("reply"))
        sequence.ReplyChanChosen(index);
    else
        // programmed and dual-mode: lists read only when Set runs.
        view.SelectEntry(field.key == QLatin1String("programmed") ? NavListId::Programmed
                                                                  : NavListId::DualMode,
                         entry);
    return true;
}
