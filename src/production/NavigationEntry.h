#pragma once

#include "tasks/MainView.h"

#include <QString>

class MainSequence;

// The main view's side of a navigation value: what its frames show now, and the two lists that
// are read from the view only when Set runs. The console's main view and the main window give
// it.
class NavigationEntry {
public:
    virtual ~NavigationEntry() = default;
    virtual NavigationDisplay ShownNavigation() const = 0;
    virtual void SelectEntry(NavListId list, const QString& entry) = 0;
};

// The option button index a scheme or reply type value stands for.
// scheme: hpr -> channel scheme 2; tone, spanwave -> channel scheme 1 with that reply type.
// reply type: tone -> 1, spanwave -> 2.
int ChanSchemeIndex(const QString& scheme);
int ReplyTypeIndex(const QString& replyType);

// Enters one navigation value (a key of the navigation table) as the main window's control
// would: the scheme and reply-type buttons, the address box, the channel lists. False, with
// the reason in why, for a value the window would not offer.
bool EnterNavigationField(MainSequence& sequence, NavigationEntry& view, const QString& key,
                          const QString& value, QString* why);
