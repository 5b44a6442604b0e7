#include "cli/FieldApplication.h"

#include "cli/CliReport.h"
#include "cli/ConsoleMainView.h"
#include "tasks/MainSequence.h"

bool ApplySetField(const SetField& field, MainSequence& sequence, ConsoleMainView& view) {
    const NavigationDisplay& nav = view.Navigation();
    auto refuse = [&](const QString& why) {
        ConsoleError("set " + field.key + "=" + field.value + ": " + why);
        return false;
    };
    // The list entry the value names, as the window's list shows it.
    auto entryOf = [&](const NavList& list, int* index) -> QString {
        for (int i = 0; i < list.items.size(); ++i) {
            if (list.items.at(i).compare(field.value.trimmed(), Qt::CaseInsensitive) == 0) {
                *index = i;
                return list.items.at(i);
            }
        }
        return {};
    };
    auto listed = [](const NavList& list) { return list.items.join(QStringLiteral(", ")); };
    const QString notShown =
        QStringLiteral("not shown in the %1 scheme").arg(SchemeName(nav.scheme));
    int index = -1;
    if (field.key == QLatin1String("scheme")) {
        sequence.ChooseChanScheme(ChanSchemeIndex(field.value));
        if (field.value != QLatin1String("hpr"))
            sequence.ChooseReplyType(ReplyTypeIndex(field.value));
        const int want = field.value == QLatin1String("hpr")    ? 2
                         : field.value == QLatin1String("tone") ? 3
                                                                : 4;
        if (view.Navigation().scheme != want)
            return refuse(QStringLiteral("this firmware does not offer that scheme"));
        return true;
    }
    if (field.key == QLatin1String("reply-type")) {
        if (nav.scheme != 3 && nav.scheme != 4)
            return refuse(notShown);
        sequence.ChooseReplyType(ReplyTypeIndex(field.value));
        return true;
    }
    if (field.key == QLatin1String("address")) {
        if (nav.scheme != 2 && nav.scheme != 3)
            return refuse(notShown);
        sequence.AddressEdited(field.value);
        return true;
    }
    if (field.key == QLatin1String("hpr-channel")) {
        if (nav.scheme != 2)
            return refuse(notShown);
        const QString entry = entryOf(nav.hprChans, &index);
        if (entry.isEmpty())
            return refuse("not in the list: " + listed(nav.hprChans));
        sequence.HPRChanChosen(entry);
        return true;
    }
    if (field.key == QLatin1String("interrogate") || field.key == QLatin1String("reply")) {
        const bool interrogate = field.key == QLatin1String("interrogate");
        if (nav.scheme != 3 && !(interrogate && nav.scheme == 4))
            return refuse(notShown);
        const NavList& list = interrogate ? nav.intChans : nav.replyChans;
        if (entryOf(list, &index).isEmpty())
            return refuse(QStringLiteral("not in the list: ") + listed(list));
        if (interrogate)
            sequence.IntChanChosen(index);
        else
            sequence.ReplyChanChosen(index);
        return true;
    }
    // programmed and dual-mode: lists read only when Set runs.
    const bool programmed = field.key == QLatin1String("programmed");
    const NavList& list = programmed ? nav.programmed : nav.dualMode;
    if (nav.scheme != 1 || list.items.isEmpty())
        return refuse(notShown);
    const QString entry = entryOf(list, &index);
    if (entry.isEmpty())
        return refuse(QStringLiteral("not in the list: ") + listed(list));
    view.SelectEntry(programmed ? NavListId::Programmed : NavListId::DualMode, entry);
    return true;
}
