#include "tasks/NavigationDisplay.h"

#include "core/CommonProcs.h"
#include "params/clsChannel.h"
#include "params/clsSpanwaveParams.h"

namespace {
const char* const kNotSet = "Not Set";
constexpr int16_t kDualModeNotSet = 255;

// Index of the entry for a channel, -1 when none is (or the channel is -1).
int IndexOfChannel(const QStringList& entries, int16_t channel) {
    if (channel < 0)
        return -1;
    for (int i = 0; i < entries.size(); ++i)
        if (ChannelOfEntry(entries[i]) == channel)
            return i;
    return -1;
}

NavList VendrakosList(int count, QString (*name)(int32_t), int32_t current) {
    NavList list;
    for (int32_t i = 0; i < count; ++i)
        list.items << name(i);
    // The "none" values (18, 19) and anything beyond the list select nothing.
    list.selected = (current >= 0 && current < count) ? int(current) : -1;
    return list;
}
} // namespace

QString HPRChannelEntry(int16_t channel) {
    // A scratch object: the lookup overwrites the channel record of the object it runs on.
    clsChannel lookup;
    QString prefix, name, postfix;
    if (!lookup.IsHPRChannel(channel, prefix, name, false, 0, postfix))
        return {};
    return prefix + QString::number(channel).rightJustified(2, '0') + name + postfix;
}

QStringList ChannelEntries(int16_t chanType, int16_t fw) {
    QStringList entries;
    for (int16_t n = 0; n <= 99; ++n) {
        const QString entry = HPRChannelEntry(n);
        if (entry.isEmpty())
            continue;
        // Offer only what reads back as a channel on this firmware: the unit's own table
        // decides (firmware with the small plan knows 1 to 3 only, and 0 is never a
        // serial-link channel), so a written value never comes back refused.
        clsChannel check;
        if (check.ValidCheck(QString::number(n), chanType, fw) == 0)
            entries << entry;
    }
    return entries;
}

QStringList HPRChannelEntries() {
    QStringList entries;
    for (int16_t n = 0; n <= 99; ++n) {
        const QString entry = HPRChannelEntry(n);
        if (!entry.isEmpty())
            entries << entry;
    }
    return entries;
}

int16_t ChannelOfEntry(const QString& entry) {
    const QString text = entry.trimmed();
    if (text == kNotSet)
        return kDualModeNotSet;
    const QString digits = DigitsOnly(text);
    if (digits.isEmpty())
        return -1;
    return int16_t(digits.toInt());
}

NavigationDisplay BuildNavigationDisplay(const clsSpanwaveParams& spanwave,
                                         const clsChannel& channel, int16_t fw) {
    NavigationDisplay d;
    d.scheme = spanwave.NavScheme();
    d.chanType = (spanwave.ChanType() == 1 || spanwave.ChanType() == 2) ? spanwave.ChanType() : 0;
    d.replyType =
        (spanwave.ReplyType() == 1 || spanwave.ReplyType() == 2) ? spanwave.ReplyType() : 0;
    d.addressText = spanwave.CmdAddressString();
    d.addressToolTip = spanwave.CmdAddressToolTip();
    d.addressColour = spanwave.CmdAddressColor();

    switch (d.scheme) {
    case 1: {
        d.programmed.items = ChannelEntries(clsChannel::SerialLink, fw);
        d.programmed.selected = IndexOfChannel(d.programmed.items, channel.RS232Chan());
        d.dualMode.items = QStringList{kNotSet} + ChannelEntries(clsChannel::DualMode, fw);
        d.dualMode.selected = IndexOfChannel(d.dualMode.items, channel.DualModeChan());
        d.endcapText = channel.EndcapChan() < 0 ? QString() : HPRChannelEntry(channel.EndcapChan());
        if (channel.EndcapChan() >= 0 && d.endcapText.isEmpty())
            d.endcapText = QString::number(channel.EndcapChan()).rightJustified(2, '0');
        break;
    }
    case 2:
        d.hprChans.items = HPRChannelEntries();
        d.hprChans.selected = IndexOfChannel(d.hprChans.items, channel.RS232Chan());
        break;
    case 3:
        d.intChans = VendrakosList(18, &clsSpanwaveParams::VendrakosIntChanString,
                                   spanwave.VendrakosIntChan());
        d.replyChans = VendrakosList(18, &clsSpanwaveParams::VendrakosReplyChanString,
                                     spanwave.VendrakosReplyChan());
        break;
    case 4:
        // The sixteen interrogation channels of FillVendrakosChannels.
        d.intChans = VendrakosList(16, &clsSpanwaveParams::VendrakosIntChanString,
                                   spanwave.VendrakosIntChan());
        break;
    default:
        break;
    }
    return d;
}
