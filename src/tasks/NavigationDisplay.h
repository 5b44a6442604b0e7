#pragma once

#include "tasks/MainView.h"

#include <cstdint>

class clsSpanwaveParams;
class clsChannel;

// The entry of a channel in the main window's channel lists ("B11 (Square)", "B12", "00"),
// or an empty text when the channel is not one the lists offer.
QString HPRChannelEntry(int16_t channel);
// The channel numbers 0 to 99 that the HPR channel lists offer, as their entries.
QStringList HPRChannelEntries();
// The entries of the channel-select lists for a channel (serial-link or dual-mode) on a
// firmware: the HPR channels that the firmware's channel table takes back on a read.
QStringList ChannelEntries(int16_t chanType, int16_t fw);
// The channel number of a list entry: its digits, "Not Set" 255, an empty entry -1.
int16_t ChannelOfEntry(const QString& entry);

// What the navigation frames show for the current scheme on firmware fw. DefineNavSchemes
// must have run.
NavigationDisplay BuildNavigationDisplay(const clsSpanwaveParams& spanwave,
                                         const clsChannel& channel, int16_t fw);
