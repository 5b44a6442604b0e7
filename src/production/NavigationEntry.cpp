/*
 * Turns one navigation key and value into the calls the main window's controls would make on the
 * main sequence, checked against the navigation field table and the view's current display. The
 * scheme is handled before any enabled check. Every other key must be enabled in the scheme shown
 * now. A channel-list key must name an entry of that field's list; its name or its position then
 * goes to the sequence or the view.
 */
#include "production/NavigationEntry.h"

#include "params/SchemeNames.h"
#include "tasks/MainSequence.h"
#include "tasks/NavigationFields.h"

// Any text other than "hpr" gives 1, so "tone", "spanwave" and unknown text all choose channel
// scheme 1.
int ChanSchemeIndex(const QString& scheme) {
    return scheme == QLatin1String("hpr") ? 2 : 1;
}

int ReplyTypeIndex(const QString& replyType) {
    return replyType == QLatin1String("spanwave") ? 2 : 1;
}

bool EnterNavigationField(MainSequence& sequence, NavigationEntry& view, const QString& key,
                          const QString& value, QString* why) {
    const NavigationDisplay nav = view.ShownNavigation();
    auto refuse = [&](const QString& reason) {
        *why = reason;
        return false;
    };
    const QString notShown =
        QStringLiteral("not shown in the %1 scheme").arg(SchemeName(nav.scheme));
    const FieldTable<NavigationDisplay>& table = NavigationFields();
    // The scheme is set first and then checked by reading the view again: if the shown scheme
    // differs from the table's parse of the value, the firmware did not take it. For "hpr" the
    // reply type is left as it was.
    if (key == QLatin1String("scheme")) {
        sequence.ChooseChanScheme(ChanSchemeIndex(value));
        if (value != QLatin1String("hpr"))
            sequence.ChooseReplyType(ReplyTypeIndex(value));
        // nav is the display from before the change and serves only as the parse context. The
        // comparison below reads ShownNavigation afresh.
        const int want = table.Find(key)->Parse(nav, 0, value).value.toInt();
        if (view.ShownNavigation().scheme != want)
            return refuse(QStringLiteral("this firmware does not offer that scheme"));
        return true;
    }
    const FieldInfo<NavigationDisplay>* row = table.Find(key);
    if (!row || !table.enabled(nav, 0, row->param))
        return refuse(notShown);
    if (key == QLatin1String("reply-type")) {
        sequence.ChooseReplyType(ReplyTypeIndex(value));
        return true;
    }
    if (key == QLatin1String("address")) {
        // The spanwave frame shows the command address as a label.
        if (nav.scheme == 4)
            return refuse(notShown);
        sequence.AddressEdited(value);
        return true;
    }
    // A channel list: the entry the value names, as the window's list shows it.
    const QStringList entries = row->SyntaxOf(nav, 0).names;
    // A field whose syntax lists no names has nothing to choose from, so it counts as not shown.
    if (entries.isEmpty())
        return refuse(notShown);
    int index = -1;
    // Compares case-insensitively with the trimmed value and keeps the first match, so " CH 3"
    // finds an entry "ch 3".
    for (int i = 0; i < entries.size() && index < 0; ++i)
        if (entries.at(i).compare(value.trimmed(), Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0)
        return refuse(QStringLiteral("not in the list: ") + entries.join(QStringLiteral(", ")));
    const QString& entry = entries.at(index);
    // The HPR channel is passed as the entry's text; interrogate and reply are passed as the
    // entry's position in the list.
    if (key == QLatin1String("hpr-channel"))
        sequence.HPRChanChosen(entry);
    else if (key == QLatin1String("interrogate"))
        sequence.IntChanChosen(index);
    else if (key == QLatin1String("reply"))
        sequence.ReplyChanChosen(index);
    else
        // programmed and dual-mode: lists read only when Set runs.
        view.SelectEntry(key == QLatin1String("programmed") ? NavListId::Programmed
                                                            : NavListId::DualMode,
                         entry);
    return true;
}
