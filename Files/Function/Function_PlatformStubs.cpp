// The tablet-shell and local-notification built-ins: each logs that it is not supported where its table
// says so and answers its neutral value.
#include "Files/Function/Function_PlatformStubs.h"

#include "Files/Base/Code_Function.h"
#include "Platform/Console.h"

namespace
{
// Two setup functions hand names, handlers and argument counts to Function_Add, after which the
// handlers answer calls with a constant real number and read none of their arguments. The names in
// the kWin8 table share one handler, so another name of that kind needs just a new row, while the
// four push names are registered one by one. The handlers keep no state between calls, so the
// order in which a game calls them does not matter.
void F_Win8Stub(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, 0);
    RunnerConsole.Output("Windows8 functionality not supported\n");
}

void F_PushLocalNotification(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, 0);
    RunnerConsole.Output("Push notification functionality not supported on this platform\n");
}

// Answers -1 without a console line, unlike push_local_notification, which answers 0 and logs.
// Three names share this handler, so a change here alters get-first, get-next and cancel together.
void F_PushNone(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, -1);
}

struct StubEntry
{
    const char* name;
    // The count is passed on to Function_Add as it stands; F_Win8Stub reads no arguments, so it
    // matters to the registration alone.
    int32_t arguments;
};

constexpr StubEntry kWin8[] = {
    {"win8_livetile_tile_notification", 4},
    {"win8_livetile_tile_clear", 0},
    {"win8_livetile_badge_notification", 1},
    {"win8_livetile_badge_clear", 0},
    {"win8_livetile_queue_enable", 1},
    {"win8_appbar_enable", 1},
    {"win8_appbar_add_element", 6},
    {"win8_appbar_remove_element", 1},
    {"win8_share_image", 3},
    {"win8_share_screenshot", 2},
    {"win8_share_file", 3},
    {"win8_share_url", 3},
    {"win8_share_text", 3},
    {"win8_livetile_notification_begin", 1},
    {"win8_livetile_notification_secondary_begin", 2},
    {"win8_livetile_notification_expiry", 1},
    {"win8_livetile_notification_tag", 1},
    {"win8_settingscharm_add_entry", 2},
    {"win8_settingscharm_add_html_entry", 3},
    {"win8_settingscharm_add_xaml_entry", 4},
    {"win8_settingscharm_set_xaml_property", 4},
    {"win8_settingscharm_get_xaml_property", 3},
    {"win8_settingscharm_remove_entry", 1},
    {"win8_search_enable", 1},
    {"win8_search_disable", 0},
    {"win8_search_add_suggestions", 1},
    {"win8_device_touchscreen_available", 0},
    {"win8_secondarytile_pin", 8},
    {"win8_secondarytile_delete", 1},
    {"win8_secondarytile_badge_notification", 2},
    {"win8_livetile_notification_text_add", 1},
    {"win8_livetile_notification_image_add", 1},
    {"win8_livetile_notification_end", 0},
};
} // namespace

void Function_Win8Stubs_Init()
{
    for (const StubEntry& entry : kWin8)
        Function_Add(entry.name, F_Win8Stub, entry.arguments, false);
}

void Function_PushStubs_Init()
{
    RunnerConsole.Output("InitPushFunctions...");
    Function_Add("push_local_notification", F_PushLocalNotification, 4, false);
    Function_Add("push_get_first_local_notification", F_PushNone, 1, false);
    Function_Add("push_get_next_local_notification", F_PushNone, 1, false);
    Function_Add("push_cancel_local_notification", F_PushNone, 1, false);
}
