/*
 * Lays out the navigation frames as rows over a NavigationDisplay. Each row has a key, label,
 * window control, a mask of the schemes whose frame shows it, its syntax, and a getter and setter.
 * Build assembles the rows once, and NavigationFields hands that one table to every caller. A row
 * is enabled when its mask holds the display's current scheme, and reads and writes are never
 * refused. Channel-list rows take their choices from the display through syntaxAt, so their
 * entries follow the lists BuildNavigationDisplay filled.
 */
#include "tasks/NavigationFields.h"

#include "params/SchemeNames.h"

// The rows name only the members they use; GCC 12 warns of the rest although designated
// initializers leave them at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using N = NavigationDisplay;

// Folds scheme numbers into a mask with bit n for scheme n: {3, 4} gives 8 | 16 = 24, and {0, 1,
// 2, 3, 4} gives 31. A repeated number sets the same bit again. Each number must be 0 to 15 to fit
// the 16-bit mask that ShownInScheme tests.
constexpr int16_t Schemes(std::initializer_list<int> schemes) {
    int16_t mask = 0;
    for (int s : schemes)
        mask = int16_t(mask | (1 << s));
    return mask;
}

// names[i] goes with codes[i], as the rows here pair them ("spanwave" with 2), so both lists need
// the same length.
FieldSyntax Choice(QStringList names, QList<int> codes) {
    FieldSyntax s;
    s.kind = FieldKind::Choice;
    s.names = std::move(names);
    s.codes = std::move(codes);
    return s;
}

// A channel list as the window shows it for this display.
FieldSyntax List(const NavList& list) {
    FieldSyntax s;
    s.kind = FieldKind::Choice;
    s.names = list.items;
    return s;
}

FieldSyntax Text() {
    return FieldSyntax{};
}

// The entries list schemes 2, 3, 4 and then 1, each coded by its own number, so the stored value
// is the scheme number whatever its place in the list. Scheme 0 has no entry, although the scheme
// row's mask includes it.
FieldSyntax SchemeChoice() {
    // The channel select scheme is reached through the unit, not chosen by name.
    FieldSyntax s =
        Choice({SchemeName(2), SchemeName(3), SchemeName(4), SchemeName(1)}, {2, 3, 4, 1});
    s.settable = 3;
    return s;
}

FieldTable<N> Build() {
    FieldTable<N> t;
    t.group = "navigation";
    // The third argument is a row's param mask; the second is ignored. With d.scheme 3, the reply
    // row (mask 8) is shown and the HPR channel row (mask 4) is not. A scheme outside 0 to 15
    // shows no row.
    t.enabled = [](const N& d, int16_t, int16_t schemes) {
        return ShownInScheme(schemes, d.scheme);
    };
    // What a read of the unit shows is what it holds: the display has no flags of its own.
    t.readOK = [](const N&, int16_t) { return true; };
    t.okToWrite = [](const N&, int16_t) { return true; };
    // The scheme and reply-type rows must stay first: ChoosesFrame picks them out by key, and they
    // decide which later rows are shown.
    t.rows = {
        {.key = "scheme",
         .label = "Nav Scheme",
         .control = "optChanScheme",
         .param = Schemes({0, 1, 2, 3, 4}),
         .syntax = SchemeChoice(),
         .get = [](const N& d) { return QVariant(int(d.scheme)); },
         .set = [](N& d, const QVariant& v) { d.scheme = v.toInt(); }},
        {.key = "reply-type",
         .label = "Reply Type",
         .control = "optReplyType",
         .param = Schemes({3, 4}),
         .syntax = Choice({"tone", "spanwave"}, {1, 2}),
         .get = [](const N& d) { return QVariant(int(d.replyType)); },
         .set = [](N& d, const QVariant& v) { d.replyType = v.toInt(); }},
        {.key = "programmed",
         .label = "Programmed",
         .control = "cboProgrammedChan",
         .param = Schemes({1}),
         .syntaxAt = [](const N& d, int16_t) { return List(d.programmed); },
         .get = [](const N& d) { return QVariant(d.programmed.selected); },
         .set = [](N& d, const QVariant& v) { d.programmed.selected = v.toInt(); },
         .recordKey = "programmedChannel"},
        {.key = "dual-mode",
         .label = "Dual Personality",
         .control = "cboDualModeChan",
         .param = Schemes({1}),
         .syntaxAt = [](const N& d, int16_t) { return List(d.dualMode); },
         .get = [](const N& d) { return QVariant(d.dualMode.selected); },
         .set = [](N& d, const QVariant& v) { d.dualMode.selected = v.toInt(); },
         .reportKey = "dualMode",
         .recordKey = "dualPersonalityChannel"},
        {.key = "endcap",
         .label = "Endcap",
         .control = "lblEndcap",
         .param = Schemes({1}),
         .syntax = Text(),
         .get = [](const N& d) { return QVariant(d.endcapText); },
         .set = [](N& d, const QVariant& v) { d.endcapText = v.toString(); },
         .readOnly = true,
         .recordKey = "endcapChannel"},
        {.key = "hpr-channel",
         .label = "HPR Channel",
         .control = "cboHPRChan",
         .param = Schemes({2}),
         .syntaxAt = [](const N& d, int16_t) { return List(d.hprChans); },
         .get = [](const N& d) { return QVariant(d.hprChans.selected); },
         .set = [](N& d, const QVariant& v) { d.hprChans.selected = v.toInt(); },
         .reportKey = "hprChannel",
         .recordLabel = "HPR300/400"},
        {.key = "interrogate",
         .label = "Interrogate",
         .control = "cboVendrakosIntChan",
         .param = Schemes({3, 4}),
         .syntaxAt = [](const N& d, int16_t) { return List(d.intChans); },
         .get = [](const N& d) { return QVariant(d.intChans.selected); },
         .set = [](N& d, const QVariant& v) { d.intChans.selected = v.toInt(); },
         .recordKey = "interrogationChannel"},
        {.key = "reply",
         .label = "Reply",
         .control = "cboVendrakosReplyChan",
         .param = Schemes({3}),
         .syntaxAt = [](const N& d, int16_t) { return List(d.replyChans); },
         .get = [](const N& d) { return QVariant(d.replyChans.selected); },
         .set = [](N& d, const QVariant& v) { d.replyChans.selected = v.toInt(); },
         .recordKey = "replyChannel"},
        // A box in the HPR and tone schemes, a label (lblAddr) in the spanwave scheme.
        {.key = "address",
         .label = "Address",
         .control = "txtAddress",
         .param = Schemes({2, 3, 4}),
         .syntax = Text(),
         .get = [](const N& d) { return QVariant(d.addressText); },
         .set = [](N& d, const QVariant& v) { d.addressText = v.toString(); }},
    };
    return t;
}

} // namespace

// A function-local static, built by Build on the first call only, which C++ makes thread-safe.
// Every later call returns the same table, so references to it stay valid for the life of the
// program.
const FieldTable<NavigationDisplay>& NavigationFields() {
    static const FieldTable<NavigationDisplay> table = Build();
    return table;
}

// Matches by key text, so renaming either key in Build means changing the strings here too.
bool ChoosesFrame(const FieldInfo<NavigationDisplay>& row) {
    return QLatin1String(row.key) == QLatin1String("scheme") ||
           QLatin1String(row.key) == QLatin1String("reply-type");
}
