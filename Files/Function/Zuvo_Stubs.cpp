/*
 * Keeps tables that pair script names with handlers which reach no service. The macros turn a
 * short body into a plain function pointer, while handlers with checks of their own are written
 * out as functions. A call runs the handler of its table entry: it may read or check the
 * arguments, which can raise an error message, then drops the values and either sets a fixed
 * answer or leaves the result as it was handed over. The functions at the end give out the tables,
 * one for each group. Nothing is kept here between calls.
 */
#include "Files/Function/Zuvo_Stubs.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Platform/Console.h"

#include <string>
#include <vector>

namespace
{
// Reads the arguments as the pattern names them ('i' a 32-bit integer, 's' a string, 'r' a real), only as
// far as the caller passed them, so that a wrong kind is reported as the getters report it. The texts come
// first: the arguments are bare copies of the game's variables, and a number's conversion (a script object's
// valueOf) may free the text a variable held.
void Read(int32_t argc, RValue* args, const char* pattern)
{
    // The values are dropped; the getters are called for their checks alone. For the pattern "is"
    // with two arguments, this pass reads index 1 and the next one reads index 0.
    for (int32_t i = 0; pattern[i] != '\0' && i < argc; ++i)
        if (pattern[i] == 's') (void)ZVGetString(args, i);
    for (int32_t i = 0; pattern[i] != '\0' && i < argc; ++i)
    {
        // Texts were read by the first pass and are skipped here, so no argument is read twice. A
        // letter other than 'i' and 's' goes to the real getter, so a mistyped letter in a pattern
        // still reads something and does not stand out.
        if (pattern[i] == 'i')
            (void)ZVGetInt32(args, i);
        else if (pattern[i] != 's')
            (void)ZVGetReal(args, i);
    }
}

// An advertising slot is 0 to 4. A number the getter cannot read as itself (NaN, an infinity, a 64-bit
// integer past 32 bits) is no slot; a text or an object is converted once.
bool AdSlot(int32_t argc, RValue* args, int32_t index)
{
    // A missing argument is refused without a message, while a number out of range is reported.
    // AdsDisplaySize and AdsMove treat both alike and leave at once.
    if (index >= argc) return false;
    RValue given = args[index];
    // The converted number replaces the local variable, so ZVGetIndex below works on a real and a
    // script object's conversion does not run a second time. A conversion that yields 2 passes as
    // slot 2; one that yields 7 ends at the message.
    if (given.Kind() == VALUE_STRING || given.Kind() == VALUE_OBJECT) given = ZVReal(ZVGetReal(args, index));
    const int32_t slot = ZVGetIndex(&given, 0);
    if (slot >= 0 && slot <= 4) return true;
    Error_ShowAction("Illegal advertising slot number", false);
    return false;
}

// The plus sign turns the capture-less lambda into an ordinary function pointer, so a constant
// declared with auto can be shared by several entries. A body may hold several statements parted
// by semicolons, but a comma outside parentheses would split it into two macro arguments.
#define STUB(body) +[](RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args) { body; }
// Answers a fixed real without looking at the arguments, so one of a wrong kind raises no message
// here, unlike with READS.
#define ANSWER(value) STUB((void)argc; (void)args; ZVSetReal(result, value))
// Runs the arguments through Read and leaves the result as the caller handed it over. Entries that
// need an answer as well use STUB with ZVSetReal ahead of Read.
#define READS(pattern) STUB((void)result; Read(argc, args, pattern))
// Leaves both the arguments and the result untouched.
#define NOTHING STUB((void)result; (void)argc; (void)args)
// Goes through the string setter with a null pointer, where TEXT passes a literal. Look at
// ZVSetString before exchanging one for the other.
#define NO_TEXT STUB((void)argc; (void)args; ZVSetString(result, nullptr))
#define TEXT(text) STUB((void)argc; (void)args; ZVSetString(result, text))

// The answer 0 is set before the checks, so a refused call and an accepted one answer alike. Only
// the number and the kinds of the arguments matter; their values are not read.
void EnableAds(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    // This test also guards the loop below, which looks at args[0] to args[4] without asking argc
    // again.
    if (argc != 5)
    {
        Error_ShowAction("Illegal argument count", false);
        return;
    }
    // The first argument that is not a number ends the call, so five wrong ones still give a
    // single message.
    for (int32_t i = 0; i < 5; ++i)
        if (!ZVIsNumber(args[i]))
        {
            Error_ShowAction("Illegal argument type", false);
            return;
        }
}

// Serves both the width and the height entry. The answer 0 is set only for a slot from 0 to 4;
// with an illegal or missing slot the result keeps what the caller put there.
void AdsDisplaySize(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!AdSlot(argc, args, 0)) return;
    ZVSetReal(result, 0);
}

// The slot is the third argument and is judged first. With a bad one, such as 5, the first two
// arguments are not read, so they cause neither a conversion nor a message of their own.
void AdsMove(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!AdSlot(argc, args, 2)) return;
    Read(argc, args, "ii");
}

void MapLeaderboard(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Read(argc, args, "ss");
    // The number is read only when exactly three arguments came. With two there is no args[2] to
    // read, and with four the third is left unread as well.
    if (argc == 3) (void)ZVGetInt32(args, 2);
}

// The first argument is read as a string and those after it are taken as key and value pairs. The
// pairs are checked by kind without conversion, so a number in a key's place is refused and not
// turned into text.
void AnalyticsEventExt(RValue*, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc > 0) (void)ZVGetString(args, 0);
    // Integer division drops an unpaired last argument. Five arguments give (5 - 1) / 2 = 2 pairs,
    // at indices 1, 2 and 3, 4; four give one pair, and the argument at index 3 is ignored without
    // a message.
    const int32_t pairs = argc > 0 ? (argc - 1) / 2 : 0;
    for (int32_t p = 0; p < pairs; ++p)
    {
        const RValue& key = args[1 + 2 * p];
        const RValue& value = args[2 + 2 * p];
        // The first malformed pair ends the call with one message, and the pairs behind it are not
        // looked at.
        if (key.Kind() != VALUE_STRING || !ZVIsNumber(value))
        {
            Error_Show("malformed analytics parameter must be string, number pair", false);
            return;
        }
    }
    // The analytics back end, simple or with its pairs, has no service to report to here.
}

// Shared by the tile handlers for calls whose arguments they accept. The text brings its own line
// end, so the "%s" it is printed with adds none.
constexpr const char* kTileNotSupported = "Windows Phone functionality not supported on this platform\n";

// A tile's number may be a real, a 32- or 64-bit integer or a truth value (as bytecode passes a literal or a
// comparison); its text is a string.
void TileOne(RValue* result, int32_t argc, RValue* args, int32_t kind, const char* usage)
{
    // The answer is 0 whether or not the arguments fit; only the console line tells the two cases
    // apart.
    ZVSetReal(result, 0);
    // The count is tested first, so args[0] is not touched in a call without arguments. VALUE_REAL
    // stands for every kind that ZVIsNumber accepts, while another kind must match exactly: a
    // 32-bit 3 fits a number tile, but the same 3 given to a text tile brings the usage line.
    const bool fits = argc == 1 && (kind == VALUE_REAL ? ZVIsNumber(args[0]) : int32_t(args[0].Kind()) == kind);
    if (fits)
        RunnerConsole.Output("%s", kTileNotSupported);
    else
        RunnerConsole.Output("incorrect arguments to winphone_tile_%s\n", usage);
}

// The usage text leaves out the common beginning, which TileOne puts before it: "title( title )"
// is printed as winphone_tile_title( title ).
#define TILE_TEXT(usage) STUB(TileOne(result, argc, args, VALUE_STRING, usage))
#define TILE_NUMBER(usage) STUB(TileOne(result, argc, args, VALUE_REAL, usage))

// Accepts one to nine arguments and asks only that the first is a string; the kinds of the others
// are not examined. A refused call raises an error message besides the console line, which TileOne
// does not do.
void TileCycleImages(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ZVSetReal(result, 0);
    if (argc >= 1 && argc <= 9 && args[0].Kind() == VALUE_STRING)
    {
        RunnerConsole.Output("%s", kTileNotSupported);
        return;
    }
    RunnerConsole.Output("incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to "
                         "filename9 )\n");
    Error_ShowAction("Illegal argument count", false);
}

// Answers -1 whatever was passed, without reading an argument. The answer is a real even for
// entries whose name asks for a text, such as psn_name_for_user.
void ConsolePlatform(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, -1);
}

// AdSlot is called for its message only and its verdict is dropped. Since it refuses a missing
// argument quietly, the same handler can serve Zuvo_DisableAds, listed with 0, and ads_disable,
// listed with 1.
const auto kAdsDisable = STUB((void)result; AdSlot(argc, args, 0));
const auto kLeaveRating = READS("ssss");

// The number beside a name need not match what its handler reads: ads_setup is listed with 2 and
// reads only the first argument, and clickable_add is listed with 6 and reads none. The two
// playhaven entries that read arguments set their 0 before doing so, which puts the answer in
// place ahead of any conversion.
const ServiceEntry kAdsAndShop[] = {
    {"Zuvo_EnableAds", EnableAds, 5, false},
    {"Zuvo_DisableAds", kAdsDisable, 0, false},
    {"Zuvo_LeaveRating", kLeaveRating, 4, false},
    {"ads_enable", READS("iii"), 3, false},
    {"ads_disable", kAdsDisable, 1, false},
    {"ads_event", READS("s"), 1, false},
    {"ads_event_preload", READS("s"), 1, false},
    {"ads_get_display_width", AdsDisplaySize, 1, false},
    {"ads_get_display_height", AdsDisplaySize, 1, false},
    {"ads_move", AdsMove, 3, false},
    {"ads_interstitial_available", ANSWER(0), 0, false},
    {"ads_interstitial_display", ANSWER(0), 0, false},
    {"ads_engagement_available", ANSWER(0), 1, false},
    {"ads_engagement_launch", NOTHING, 1, false},
    {"ads_engagement_active", ANSWER(0), 1, false},
    {"ads_setup", READS("s"), 2, false},
    {"ads_set_reward_callback", READS("i"), 1, false},
    {"playhaven_add_notification_badge", STUB(ZVSetReal(result, 0); Read(argc, args, "iiiis")), 5, false},
    {"playhaven_hide_notification_badge", ANSWER(0), 0, false},
    {"playhaven_update_notification_badge", ANSWER(0), 0, false},
    {"playhaven_position_notification_badge", STUB(ZVSetReal(result, 0); Read(argc, args, "iiii")), 4, false},
    {"pocketchange_display_reward", NOTHING, 0, false},
    {"pocketchange_display_shop", NOTHING, 0, false},
    {"clickable_add", ANSWER(0), 6, false},
    {"clickable_add_ext", ANSWER(0), 8, false},
    {"clickable_change", ANSWER(0), 4, false},
    {"clickable_change_ext", ANSWER(0), 5, false},
    {"clickable_delete", ANSWER(0), 1, false},
    {"clickable_exists", ANSWER(0), 1, false},
    {"clickable_set_style", ANSWER(0), 2, false},
    {"shop_leave_rating", kLeaveRating, 4, false},
};

// Both picture constants answer the real -1, so Zuvo_SelectPicture and device_ios_get_imagename
// give a number and not a text.
const auto kPictureName = ANSWER(-1);
const auto kPicture = ANSWER(-1);
// The start entries leave the result alone, unlike the status entries below, which answer 0
// through kLoginStatus.
const auto kOpenFeintStart = NOTHING;
const auto kMapAchievement = READS("ss");
const auto kSendChallenge = READS("sss");
const auto kSendInvite = READS("s");
const auto kSendSocial = READS("sss");
const auto kSetUrl = READS("s");
const auto kAcceptChallenge = TEXT("");
const auto kLoginStatus = ANSWER(0);
// The string stands second here, yet Read takes it before the integer in front of it.
const auto kSendResult = READS("is");

// The names form pairs that share one handler and one number, such as Zuvo_OF_SetURL and
// openfeint_set_url. A change to a handler therefore reaches both names, and a changed number has
// to be entered in both rows.
const ServiceEntry kPictureAndOpenFeint[] = {
    {"Zuvo_SelectPicture", kPictureName, 0, false},
    {"Zuvo_GetPictureSprite", kPicture, 0, false},
    {"device_ios_get_imagename", kPictureName, 0, false},
    {"device_ios_get_image", kPicture, 0, false},
    {"Zuvo_OF_StartDashboard", kOpenFeintStart, 0, false},
    {"Zuvo_OF_AddAchievement", kMapAchievement, 2, false},
    {"Zuvo_OF_AddLeaderboard", MapLeaderboard, 3, false},
    {"Zuvo_OF_SendChallenge", kSendChallenge, 3, false},
    {"Zuvo_OF_SendInvite", kSendInvite, 1, false},
    {"Zuvo_OF_SendSocial", kSendSocial, 3, false},
    {"Zuvo_OF_SetURL", kSetUrl, 1, false},
    {"Zuvo_OF_AcceptChallenge", kAcceptChallenge, 0, false},
    {"Zuvo_OF_IsOnline", kLoginStatus, 0, false},
    {"Zuvo_OF_SendChallengeResult", kSendResult, 2, false},
    {"openfeint_start", kOpenFeintStart, 0, false},
    {"achievement_map_achievement", kMapAchievement, 2, false},
    {"achievement_map_leaderboard", MapLeaderboard, 3, false},
    {"openfeint_send_challenge", kSendChallenge, 3, false},
    {"openfeint_send_invite", kSendInvite, 1, false},
    {"openfeint_send_social", kSendSocial, 3, false},
    {"openfeint_set_url", kSetUrl, 1, false},
    {"openfeint_accept_challenge", kAcceptChallenge, 0, false},
    {"achievement_login_status", kLoginStatus, 0, false},
    {"openfeint_send_result", kSendResult, 2, false},
};

// Entries with arguments to check set the answer 0 first and then call Read; the permission
// entries and facebook_launch_offerwall answer 0 without reading theirs. facebook_status gives
// "IDLE" on every call, before and after facebook_login, so a script that waits for it to change
// sees no change.
const ServiceEntry kFacebook[] = {
    {"facebook_init", ANSWER(0), 0, false},
    {"facebook_login", STUB(ZVSetReal(result, 0); Read(argc, args, "ii")), 2, false},
    {"facebook_status", TEXT("IDLE"), 0, false},
    {"facebook_graph_request", STUB(ZVSetReal(result, 0); Read(argc, args, "ssii")), 4, false},
    {"facebook_dialog", STUB(ZVSetReal(result, 0); Read(argc, args, "sii")), 3, false},
    {"facebook_logout", ANSWER(0), 0, false},
    {"facebook_user_id", TEXT(""), 0, false},
    {"facebook_accesstoken", TEXT(""), 0, false},
    {"facebook_launch_offerwall", ANSWER(0), 1, false},
    {"facebook_post_message", STUB(ZVSetReal(result, 0); Read(argc, args, "sssssss")), 7, false},
    {"facebook_send_invite", STUB(ZVSetReal(result, 0); Read(argc, args, "ssssi")), 5, false},
    {"facebook_check_permission", ANSWER(0), 1, false},
    {"facebook_request_read_permissions", ANSWER(0), 1, false},
    {"facebook_request_publish_permissions", ANSWER(0), 1, false},
};

// AnalyticsEventExt works out the number of pairs from argc itself, so its entry carries -1 where
// the others have a count.
const ServiceEntry kAnalytics[] = {
    {"analytics_event", READS("s"), 1, false},
    {"analytics_event_ext", AnalyticsEventExt, -1, false},
};

// One handler serves both spellings of the name, so a wrong call to
// winphone_tile_background_colour is reported under the color spelling.
const auto kBackgroundColour = TILE_NUMBER("background_color( color )");

// winphone_tile_wide_content has its own body because TileOne accepts exactly one argument and
// this entry is listed with 2. It prints the not-supported line for any arguments and has no usage
// line.
const ServiceEntry kTiles[] = {
    {"winphone_tile_title", TILE_TEXT("title( title )"), 1, false},
    {"winphone_tile_count", TILE_NUMBER("count( count )"), 1, false},
    {"winphone_tile_back_title", TILE_TEXT("back_title( title )"), 1, false},
    {"winphone_tile_back_content", TILE_TEXT("back_content( content )"), 1, false},
    {"winphone_tile_back_content_wide", TILE_TEXT("back_content_wide( content )"), 1, false},
    {"winphone_tile_front_image", TILE_TEXT("front_image( filename )"), 1, false},
    {"winphone_tile_front_image_small", TILE_TEXT("front_image_small( filename )"), 1, false},
    {"winphone_tile_front_image_wide", TILE_TEXT("front_image_wide( filename )"), 1, false},
    {"winphone_tile_back_image", TILE_TEXT("back_image( filename )"), 1, false},
    {"winphone_tile_back_image_wide", TILE_TEXT("back_image_wide( filename )"), 1, false},
    {"winphone_tile_background_color", kBackgroundColour, 1, false},
    {"winphone_tile_background_colour", kBackgroundColour, 1, false},
    {"winphone_tile_icon_image", TILE_TEXT("icon_image( filename )"), 1, false},
    {"winphone_tile_small_icon_image", TILE_TEXT("small_icon_image( filename )"), 1, false},
    {"winphone_tile_wide_content", STUB((void)argc; (void)args; ZVSetReal(result, 0);
                                        RunnerConsole.Output("%s", kTileNotSupported)),
     2, false},
    {"winphone_tile_cycle_images", TileCycleImages, -1, false},
    {"winphone_tile_small_background_image", TILE_TEXT("small_background_image( filename )"), 1, false},
};

// Every entry answers through the string setter, the two that ask for a state included, so none of
// them sets a real 0 as the Facebook and clickable entries do.
const ServiceEntry kMossgate[] = {
    {"mossgateLogin", NO_TEXT, 2, false},    {"mossgateSave", NO_TEXT, 2, false},
    {"mossgateLoad", NO_TEXT, 1, false},     {"mossgateIsLoggedIn", NO_TEXT, 0, false},
    {"mossgateIsLoaded", NO_TEXT, 0, false},
};

// Neither entry sets a result. The effect number is still read as an integer, so a wrong kind is
// reported as the getter does it.
const ServiceEntry kImmersion[] = {
    {"immersion_play_effect", READS("i"), 1, false},
    {"immersion_stop", NOTHING, 0, false},
};

// One entry answers through the real setter and the other through the string setter; neither looks
// at its arguments.
const ServiceEntry kExtension[] = {
    {"extension_stubfunc_real", ANSWER(0), 0, false},
    {"extension_stubfunc_string", NO_TEXT, 0, false},
};

// All rows share ConsolePlatform and carry true in the last field, where the other tables carry
// false. A row differs from its neighbours only in its name and its number, so a copied row needs
// both looked at.
const ServiceEntry kConsolePlatforms[] = {
    {"ps4_share_screenshot_enable", ConsolePlatform, 1, true},
    {"ps4_share_video_enable", ConsolePlatform, 1, true},
    {"xboxone_get_user_count", ConsolePlatform, 0, true},
    {"xboxone_get_user", ConsolePlatform, 1, true},
    {"xboxone_get_activating_user", ConsolePlatform, 1, true},
    {"xboxone_user_is_active", ConsolePlatform, 1, true},
    {"xboxone_user_is_guest", ConsolePlatform, 1, true},
    {"xboxone_user_is_signed_in", ConsolePlatform, 1, true},
    {"xboxone_user_is_remote", ConsolePlatform, 1, true},
    {"xboxone_gamedisplayname_for_user", ConsolePlatform, 1, true},
    {"xboxone_appdisplayname_for_user", ConsolePlatform, 1, true},
    {"xboxone_user_id_for_user", ConsolePlatform, 1, true},
    {"xboxone_agegroup_for_user", ConsolePlatform, 1, true},
    {"xboxone_gamerscore_for_user", ConsolePlatform, 1, true},
    {"xboxone_reputation_for_user", ConsolePlatform, 1, true},
    {"xboxone_user_for_pad", ConsolePlatform, 1, true},
    {"xboxone_pad_count_for_user", ConsolePlatform, 1, true},
    {"xboxone_pad_for_user", ConsolePlatform, 2, true},
    {"xboxone_sponsor_for_user", ConsolePlatform, 2, true},
    {"xboxone_show_account_picker", ConsolePlatform, 2, true},
    {"xboxone_sprite_add_from_gamerpicture", ConsolePlatform, 4, true},
    {"xboxone_show_profile_card_for_user", ConsolePlatform, 2, true},
    {"xboxone_set_savedata_user", ConsolePlatform, 1, true},
    {"xboxone_get_savedata_user", ConsolePlatform, 0, true},
    {"xboxone_get_file_error", ConsolePlatform, 0, true},
    {"xboxone_was_terminated", ConsolePlatform, 0, true},
    {"xboxone_is_suspending", ConsolePlatform, 0, true},
    {"xboxone_is_constrained", ConsolePlatform, 0, true},
    {"xboxone_suspend", ConsolePlatform, 0, true},
    {"xboxone_show_help", ConsolePlatform, 1, true},
    {"xboxone_check_privilege", ConsolePlatform, 3, true},
    {"xboxone_fire_event", ConsolePlatform, -1, true},
    {"xboxone_get_stats_for_user", ConsolePlatform, -1, true},
    {"xboxone_stats_setup", ConsolePlatform, 2, true},
    {"xboxone_set_rich_presence", ConsolePlatform, 3, true},
    {"xboxone_matchmaking_create", ConsolePlatform, 4, true},
    {"xboxone_matchmaking_find", ConsolePlatform, 3, true},
    {"xboxone_matchmaking_start", ConsolePlatform, 1, true},
    {"xboxone_matchmaking_stop", ConsolePlatform, 1, true},
    {"xboxone_matchmaking_session_get_users", ConsolePlatform, 1, true},
    {"xboxone_matchmaking_session_leave", ConsolePlatform, 1, true},
    {"xboxone_matchmaking_send_invites", ConsolePlatform, 3, true},
    {"xboxone_matchmaking_set_joinable_session", ConsolePlatform, 2, true},
    {"xboxone_matchmaking_join_invite", ConsolePlatform, 4, true},
    {"xboxone_chat_add_user_to_channel", ConsolePlatform, 2, true},
    {"xboxone_chat_remove_user_from_channel", ConsolePlatform, 2, true},
    {"xboxone_chat_set_muted", ConsolePlatform, 1, true},
    {"xboxone_set_service_configuration_id", ConsolePlatform, 1, true},
    {"xboxlive_get_user_count", ConsolePlatform, 0, true},
    {"xboxlive_get_user", ConsolePlatform, 1, true},
    {"xboxlive_get_activating_user", ConsolePlatform, 1, true},
    {"xboxlive_user_is_active", ConsolePlatform, 1, true},
    {"xboxlive_user_is_guest", ConsolePlatform, 1, true},
    {"xboxlive_user_is_signed_in", ConsolePlatform, 1, true},
    {"xboxlive_user_is_remote", ConsolePlatform, 1, true},
    {"xboxlive_gamedisplayname_for_user", ConsolePlatform, 1, true},
    {"xboxlive_appdisplayname_for_user", ConsolePlatform, 1, true},
    {"xboxlive_user_id_for_user", ConsolePlatform, 1, true},
    {"xboxlive_agegroup_for_user", ConsolePlatform, 1, true},
    {"xboxlive_gamerscore_for_user", ConsolePlatform, 1, true},
    {"xboxlive_reputation_for_user", ConsolePlatform, 1, true},
    {"xboxlive_user_for_pad", ConsolePlatform, 1, true},
    {"xboxlive_pad_count_for_user", ConsolePlatform, 1, true},
    {"xboxlive_pad_for_user", ConsolePlatform, 2, true},
    {"xboxlive_sponsor_for_user", ConsolePlatform, 2, true},
    {"xboxlive_show_account_picker", ConsolePlatform, 2, true},
    {"xboxlive_sprite_add_from_gamerpicture", ConsolePlatform, 4, true},
    {"xboxlive_show_profile_card_for_user", ConsolePlatform, 2, true},
    {"xboxlive_generate_player_session_id", ConsolePlatform, 0, true},
    {"xboxlive_set_savedata_user", ConsolePlatform, 1, true},
    {"xboxlive_get_savedata_user", ConsolePlatform, 0, true},
    {"xboxlive_get_file_error", ConsolePlatform, 0, true},
    {"uwp_was_terminated", ConsolePlatform, 0, true},
    {"uwp_is_suspending", ConsolePlatform, 0, true},
    {"uwp_is_constrained", ConsolePlatform, 0, true},
    {"uwp_suspend", ConsolePlatform, 0, true},
    {"uwp_show_help", ConsolePlatform, 1, true},
    {"uwp_check_privilege", ConsolePlatform, 3, true},
    {"xboxlive_fire_event", ConsolePlatform, -1, true},
    {"xboxlive_get_stats_for_user", ConsolePlatform, -1, true},
    {"xboxlive_stats_setup", ConsolePlatform, 2, true},
    {"xboxlive_set_rich_presence", ConsolePlatform, 3, true},
    {"xboxlive_matchmaking_create", ConsolePlatform, 4, true},
    {"xboxlive_matchmaking_find", ConsolePlatform, 3, true},
    {"xboxlive_matchmaking_start", ConsolePlatform, 1, true},
    {"xboxlive_matchmaking_stop", ConsolePlatform, 1, true},
    {"xboxlive_matchmaking_session_get_users", ConsolePlatform, 1, true},
    {"xboxlive_matchmaking_session_leave", ConsolePlatform, 1, true},
    {"xboxlive_matchmaking_send_invites", ConsolePlatform, 3, true},
    {"xboxlive_matchmaking_set_joinable_session", ConsolePlatform, 2, true},
    {"xboxlive_matchmaking_join_invite", ConsolePlatform, 4, true},
    {"xboxlive_chat_add_user_to_channel", ConsolePlatform, 2, true},
    {"xboxlive_chat_remove_user_from_channel", ConsolePlatform, 2, true},
    {"xboxlive_chat_set_muted", ConsolePlatform, 2, true},
    {"xboxlive_set_service_configuration_id", ConsolePlatform, 1, true},
    {"psn_get_leaderboard_score_range", ConsolePlatform, 4, true},
    {"psn_default_user_name", ConsolePlatform, 0, true},
    {"psn_name_for_pad", ConsolePlatform, 1, true},
    {"psn_unlock_trophy", ConsolePlatform, 2, true},
    {"psn_init_np_libs", ConsolePlatform, 3, true},
    {"psn_exit_np_libs", ConsolePlatform, 0, true},
    {"psn_get_leaderboard_score", ConsolePlatform, 2, true},
    {"psn_post_leaderboard_score", ConsolePlatform, 3, true},
    {"psn_check_np_availability", ConsolePlatform, 2, true},
    {"psn_tick_error_dialog", ConsolePlatform, 0, true},
    {"psn_get_friends_scores", ConsolePlatform, 4, true},
    {"psn_name_for_user", ConsolePlatform, 1, true},
    {"psn_default_user", ConsolePlatform, 0, true},
    {"psn_user_for_pad", ConsolePlatform, 1, true},
    {"matchmaking_reset_create_params", ConsolePlatform, 0, true},
    {"matchmaking_add_create_param", ConsolePlatform, 2, true},
    {"matchmaking_session_create", ConsolePlatform, 2, true},
    {"matchmaking_session_get_users", ConsolePlatform, 1, true},
    {"matchmaking_session_get_owner", ConsolePlatform, 1, true},
    {"matchmaking_session_set_closed", ConsolePlatform, 1, true},
    {"matchmaking_session_set_open", ConsolePlatform, 1, true},
    {"matchmaking_reset_find_params", ConsolePlatform, 0, true},
    {"matchmaking_add_find_param", ConsolePlatform, 3, true},
    {"matchmaking_session_find", ConsolePlatform, 0, true},
    {"matchmaking_session_join", ConsolePlatform, 1, true},
    {"matchmaking_session_leave", ConsolePlatform, 1, true},
    {"matchmaking_session_update", ConsolePlatform, 1, true},
    {"matchmaking_start", ConsolePlatform, 2, true},
    {"matchmaking_stop", ConsolePlatform, 0, true},
    {"matchmaking_send_invites", ConsolePlatform, 3, true},
    {"matchmaking_tick_invites", ConsolePlatform, 0, true},
    {"matchmaking_join_invite", ConsolePlatform, 1, true},
    {"psn_np_commerce_dialog_open", ConsolePlatform, 3, true},
    {"psn_np_commerce_dialog_tick", ConsolePlatform, 0, true},
    {"psn_set_content_restriction", ConsolePlatform, 1, true},
    {"psn_load_modules", ConsolePlatform, 0, true},
    {"psn_content_restriction_add", ConsolePlatform, 2, true},
    {"psn_net_check", ConsolePlatform, 1, true},
    {"psn_setup_trophies", ConsolePlatform, 0, true},
    {"psn_tick", ConsolePlatform, 0, true},
    {"psn_init_trophy", ConsolePlatform, 1, true},
    {"psn_np_status", ConsolePlatform, 1, true},
};
// Adding or dropping a row stops the build until this number is changed too, so a row lost while
// editing the long table does not go unnoticed. The other tables have no such check.
static_assert(std::size(kConsolePlatforms) == 137);
} // namespace

// The tables have static storage, so what this function and those below return may refer to them
// for as long as the program runs. A new entry needs only a row in its table; a new group also
// needs a function here and its declaration in the header.
ServiceEntries Stubs_AdsAndShop()
{
    return kAdsAndShop;
}
ServiceEntries Stubs_PictureAndOpenFeint()
{
    return kPictureAndOpenFeint;
}
ServiceEntries Stubs_Facebook()
{
    return kFacebook;
}
ServiceEntries Stubs_Analytics()
{
    return kAnalytics;
}
ServiceEntries Stubs_Tiles()
{
    return kTiles;
}
ServiceEntries Stubs_Mossgate()
{
    return kMossgate;
}
ServiceEntries Stubs_Immersion()
{
    return kImmersion;
}
ServiceEntries Stubs_Extension()
{
    return kExtension;
}
ServiceEntries Stubs_ConsolePlatforms()
{
    return kConsolePlatforms;
}
