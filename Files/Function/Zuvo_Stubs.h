// Built-ins of services that exist only on other platforms (ads, shop ratings, picture pickers, OpenFeint,
// Facebook, mossgate, haptics, analytics, phone tiles, consoles): each reads what it is given, has nothing
// to call here and answers its fixed value, so games written for those platforms keep running.
#pragma once

#include "Files/Function/ServiceEntry.h"

// Registration entries by group, in registration order.
ServiceEntries Stubs_AdsAndShop();
ServiceEntries Stubs_PictureAndOpenFeint();
ServiceEntries Stubs_Facebook();
ServiceEntries Stubs_Analytics();
ServiceEntries Stubs_Tiles();
ServiceEntries Stubs_Mossgate();
ServiceEntries Stubs_Immersion();
ServiceEntries Stubs_Extension();
ServiceEntries Stubs_ConsolePlatforms();
