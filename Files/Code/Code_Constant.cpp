// The constant table: parallel arrays of names and values searched from the newest definition, the built-in
// constants registered at start-up, the options chunk's constants, and asset lookup by name.
#include "Files/Code/Code_Constant.h"

#include "Files/Background/Background_Main.h"
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/Utf8.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/Shader.h"
#include "Files/IO/MessageBox.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/timeline/TimeLine_Main.h"
#include "Platform/MemoryManager.h"
#include "Platform/TextUtil.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace
{
constexpr const char* kSource = "Files/Code/Code_Constant";
// Longest message text in bytes, without the terminator. The buffer is one byte larger, so an
// snprintf result above this limit means that the text was cut.
constexpr size_t kMessageLimit = 1024;

// Entry i of both arrays describes one constant, and both are s_Count long. The table owns the
// name copies and whatever string or array its values hold until Constant_ClearAll. Entries stay
// in definition order, and a name may occur more than once.
char** s_ppNames = nullptr;
RValue* s_pValues = nullptr;
int32_t s_Count = 0;

// Folds ASCII letters only, so "PI" equals "pi" while bytes above 127 must match exactly. No
// locale takes part.
bool EqualIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // Read as unsigned, so that bytes of multi-byte characters compare as 128 to 255 and not
        // as negative numbers.
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
        // Tested after the mismatch test, so a zero here means both texts ended together. A
        // shorter text has already failed, its terminator against a letter.
        if (x == 0) return true;
    }
}

// The underscore counts as a letter, so a constant's name may begin with one.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The whole text (blanks around it aside) as a decimal or hexadecimal ("0x", "$") number; infinities and
// NaN are not numbers here.
bool ParseNumber(const char* text, double* number)
{
    // The blanks are skipped by moving two pointers and the text itself is not changed. The range
    // from start to end is not null-terminated at end, hence the length tests before each look
    // ahead.
    const char* start = text;
    const char* end = text + std::strlen(text);
    // The unsigned comparison keeps UTF-8 bytes above 127 from passing for blanks, as they would
    // where char is signed.
    while (start < end && static_cast<unsigned char>(*start) <= 32)
        ++start;
    while (end > start && static_cast<unsigned char>(end[-1]) <= 32)
        --end;
    if (start == end) return false;
    // The sign is taken off by hand because from_chars accepts no plus sign, and because it has to
    // come before a "0x" or "$" prefix: "-$10" gives -16.
    bool negative = false;
    const char* digits = start;
    if (*digits == '-' || *digits == '+')
    {
        negative = *digits == '-';
        ++digits;
    }
    int base = 10;
    // At least one digit must follow the prefix. A bare "0x" stays in base 10, where the parse
    // stops at the x and fails; a bare "$" fails the first-character test below.
    if (end - digits > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    {
        base = 16;
        digits += 2;
    }
    else if (end - digits > 1 && digits[0] == '$')
    {
        base = 16;
        digits += 1;
    }
    if (base == 16)
    {
        // from_chars reads no "0x" itself, which is why the prefix was skipped. The unsigned type
        // also makes it refuse a second minus sign. More than 64 bits is an error, so such a text
        // is not a number, and values above 2 to the power 53 may be rounded when turned into a
        // double.
        uint64_t whole = 0;
        auto [p, error] = std::from_chars(digits, end, whole, 16);
        // Requiring p to reach end rejects trailing characters: "$FFz" is not read as 255.
        if (error != std::errc() || p != end) return false;
        *number = negative ? -double(whole) : double(whole);
        return true;
    }
    // from_chars would itself accept "inf", "nan" and a minus sign, so the first character must be
    // a digit or a point. This turns away "--5" and "-inf", while "-.5" still gives -0.5.
    if (digits == end || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return false;
    double value = 0.0;
    auto [p, error] = std::from_chars(digits, end, value);
    // A number too large for a double, such as "1e999", is reported as out of range and fails
    // here. "12abc" fails because p stops at the a.
    if (error != std::errc() || p != end || !std::isfinite(value)) return false;
    *number = negative ? -value : value;
    return true;
}

// Each name's value is first plus its position, so inserting or reordering names in a call changes
// the values of those after it. Lists with gaps or repeated values go through AddTable instead.
void AddSequence(std::initializer_list<const char*> names, double first)
{
    double value = first;
    for (const char* name : names)
        Constant_AddReal(name, value++);
}

// One row for AddTable. It holds reals only and borrows its name, which Constant_Add copies.
struct NamedValue
{
    const char* name;
    double value;
};

void AddTable(std::initializer_list<NamedValue> entries)
{
    for (const NamedValue& entry : entries)
        Constant_AddReal(entry.name, entry.value);
}

// name1 .. nameN from a format holding one %d, values from first.
void AddNumbered(const char* format, int32_t from, int32_t to, double first)
{
    // One buffer serves every round, since Constant_Add keeps its own copy of the name. The
    // finished name must fit in 63 characters.
    char name[64];
    // The upper end is included: from 1 to 12 adds twelve constants.
    for (int32_t i = from; i <= to; ++i)
    {
        std::snprintf(name, sizeof name, format, i);
        Constant_AddReal(name, first + (i - from));
    }
}
} // namespace

// Appends without looking for an existing entry of the same name. The searches run from the end,
// so a later definition hides the earlier one, which stays in the table. A null name is stored as
// an empty text and a null value as undefined.
void Constant_Add(const char* name, const RValue* value)
{
    // The value may be an entry of this table (a constant defined from another): read it before the arrays
    // move. Its string or array record stays where it is, held by the moved entry.
    RValue source{};
    RValue_SetUndefined(&source);
    // A plain copy of the struct that takes no share in what the value holds, so it is not
    // released here. The caller still owns its value and releases it itself.
    if (value != nullptr) source = *value;
    MemoryManager::SetLength(&s_ppNames, sizeof(char*) * size_t(s_Count + 1), kSource, __LINE__);
    MemoryManager::SetLength(&s_pValues, sizeof(RValue) * size_t(s_Count + 1), kSource, __LINE__);
    // The name is duplicated because callers pass buffers they reuse or free, such as the one in
    // AddNumbered.
    s_ppNames[s_Count] = ZVStrDup(name != nullptr ? name : "");
    RValue* slot = &s_pValues[s_Count];
    // The slot is made a well-formed undefined value before RValueAssign receives it as a
    // destination.
    RValue_SetUndefined(slot);
    RValueAssign(slot, &source);
    // Counted last, once name and value are both in place.
    ++s_Count;
}

void Constant_AddReal(const char* name, double value)
{
    RValue real{};
    real.kind = VALUE_REAL;
    real.val = value;
    Constant_Add(name, &real);
}

// Ignores case and answers the newest definition. The pointer leads into the value array, so it
// holds only until the next Constant_Add, which may move the array, or Constant_ClearAll. Callers
// copy the value if they need it longer.
const RValue* Constant_Find(const char* name)
{
    if (name == nullptr) return nullptr;
    for (int32_t i = s_Count - 1; i >= 0; --i)
        if (EqualIgnoringCase(s_ppNames[i], name)) return &s_pValues[i];
    return nullptr;
}

// ASCII letters, digits and underscores, with no digit in front: "_a1" passes, "1a" and "a-b" do
// not. An empty text fails because its terminator is not a letter.
bool Constant_IsValidName(const char* text)
{
    if (text == nullptr || !IsLetter(text[0])) return false;
    for (const char* p = text + 1; *p != 0; ++p)
        if (!IsLetter(*p) && !(*p >= '0' && *p <= '9')) return false;
    return true;
}

// Blanks around the name are dropped before it is tested. The value becomes a real when its whole
// text is a number and a string otherwise, so "$FF" gives 255 and "12 apples" stays text. An
// invalid name shows a message, adds nothing and returns false.
bool Constant_DefineFromText(const char* name, const char* value)
{
    char* trimmed = nullptr;
    TrimCopy(&trimmed, name != nullptr ? name : "");
    // Also covers a trimmed name that is null, which Constant_IsValidName refuses, so the code
    // after this block has a real name.
    if (!Constant_IsValidName(trimmed))
    {
        char message[kMessageLimit + 1];
        // The cut to the message's size ends between two characters.
        if (std::snprintf(message, sizeof message, "Constant name %s  is not valid.",
                          trimmed != nullptr ? trimmed : "") > int(kMessageLimit))
            Utf8_TrimPartialCharacter(message);
        ShowMessageBox(message);
        MemoryManager::Free(trimmed);
        return false;
    }
    // When the text is no number the string is made from the value as given, blanks included;
    // ParseNumber skipped them only for its own reading. A null value becomes the empty string.
    RValue parsed{};
    double number = 0.0;
    if (value != nullptr && ParseNumber(value, &number))
    {
        parsed.kind = VALUE_REAL;
        parsed.val = number;
    }
    else
        ZVCreateString(&parsed, value != nullptr ? value : "");
    Constant_Add(trimmed, &parsed);
    // The table has its own hold on the value through RValueAssign, so the local one is given up
    // here. A real owns nothing and skips this.
    if (RValue_CanOwn(&parsed)) RValueRelease(&parsed);
    MemoryManager::Free(trimmed);
    return true;
}

// Defines the constants in the order of the options, so the later of two with one name wins. The
// first invalid name ends the loop with false; those before it stay defined. Having no constants
// counts as success.
bool Code_Constant_Prepare()
{
    for (int32_t i = 0; i < g_Options.constantCount; ++i)
        if (!Constant_DefineFromText(g_Options.ppConstantNames[i], g_Options.ppConstantValues[i])) return false;
    return true;
}

// Invalidates every pointer handed out by Constant_Find and Constant_GetEntry.
void Constant_ClearAll()
{
    for (int32_t i = 0; i < s_Count; ++i)
    {
        // Names and values are released one by one before the arrays, which hold the only pointers
        // to them.
        MemoryManager::Free(s_ppNames[i]);
        if (RValue_CanOwn(&s_pValues[i])) RValueRelease(&s_pValues[i]);
    }
    MemoryManager::Free(s_ppNames);
    MemoryManager::Free(s_pValues);
    // Null pointers and a zero count put the table back in its starting state, so that
    // Constant_Add can grow it again from nothing.
    s_ppNames = nullptr;
    s_pValues = nullptr;
    s_Count = 0;
}

// Counts entries, not distinct names: a constant defined twice counts twice.
int32_t Constant_Count()
{
    return s_Count;
}

// Walks the table in definition order, hidden older definitions included. Out of range, both
// outputs stay untouched. The pointers are borrowed under the same limits as that of
// Constant_Find.
bool Constant_GetEntry(int32_t index, const char** name, const RValue** value)
{
    if (index < 0 || index >= s_Count) return false;
    *name = s_ppNames[index];
    *value = &s_pValues[index];
    return true;
}

// Looks through the asset kinds first and the constants last, so an asset hides a constant of the
// same name. The result must hold a valid value on entry, as its old contents are released. When
// nothing matches it is the real -1 and the answer is false.
bool Asset_GetIndex(const char* name, RValue* out)
{
    if (RValue_CanOwn(out)) RValueRelease(out);
    out->kind = VALUE_REAL;
    out->flags = 0;
    out->val = -1.0;
    if (name == nullptr) return false;
    // The order decides when assets of different kinds share a name: the first finder with an
    // index of 0 or more wins, so an object comes before a sprite.
    for (int32_t (*find)(const char*) : {Object_Find, Sprite_Find, Sound_Find, Audio_Find, Background_Find, Path_Find,
                                         Font_Find, TimeLine_Find, Script_Find, Room_Find, Shader_Find})
    {
        int32_t index = find(name);
        if (index < 0) continue;
        out->val = double(index);
        return true;
    }
    // Unlike Constant_Find this compares case exactly: "PI" does not find "pi". It still runs from
    // the newest entry, so redefinitions win here too.
    for (int32_t i = s_Count - 1; i >= 0; --i)
    {
        if (std::strcmp(s_ppNames[i], name) != 0) continue;
        // The constant may be a string, so the result can end up owning something that the caller
        // must release, not just a real index.
        RValueAssign(out, &s_pValues[i]);
        return true;
    }
    return false;
}

// Appends to whatever the table holds, so a second call without Constant_ClearAll between would
// add every name again. Values repeat freely across the groups, since a number has its meaning
// only where it is passed.
void Constant_RegisterBuiltins()
{
    // The instance keywords are negative to stay apart from object indexes, because
    // WithIteratorBegin takes a target of 0 or more as an object or instance. The value of pi
    // passes through a float first, so it is about 3.14159274 and not the nearest double.
    AddTable({{"self", -1},
              {"other", -2},
              {"all", -3},
              {"noone", -4},
              {"global", -5},
              {"local", -7},
              {"true", 1},
              {"false", 0},
              {"pi", double(3.14159265358979323846f)}});
    // Numbered from 1 to 6.
    AddSequence(
        {"pr_pointlist", "pr_linelist", "pr_linestrip", "pr_trianglelist", "pr_trianglestrip", "pr_trianglefan"}, 1);
    // Colours hold red in the lowest byte, then green, then blue: c_red is 255 and c_blue is 255 *
    // 65536 = 16711680. c_orange, 4235519, is 64 * 65536 + 160 * 256 + 255, so red 255, green 160,
    // blue 64.
    AddTable({{"c_aqua", 16776960},
              {"c_black", 0},
              {"c_blue", 16711680},
              {"c_dkgray", 4210752},
              {"c_fuchsia", 16711935},
              {"c_gray", 8421504},
              {"c_green", 32768},
              {"c_lime", 65280},
              {"c_ltgray", 12632256},
              {"c_maroon", 128},
              {"c_navy", 8388608},
              {"c_olive", 32896},
              {"c_purple", 8388736},
              {"c_red", 255},
              {"c_silver", 12632256},
              {"c_teal", 8421376},
              {"c_white", 16777215},
              {"c_yellow", 65535},
              {"c_orange", 4235519}});
    // Two numberings share the prefix: the first four names count from 0 and the names from
    // bm_zero on count from 1. So bm_add and bm_zero are both 1, and a value alone does not tell
    // which set it came from.
    AddTable({{"bm_normal", 0},
              {"bm_add", 1},
              {"bm_max", 2},
              {"bm_subtract", 3},
              {"bm_zero", 1},
              {"bm_one", 2},
              {"bm_src_color", 3},
              {"bm_src_colour", 3},
              {"bm_inv_src_color", 4},
              {"bm_inv_src_colour", 4},
              {"bm_src_alpha", 5},
              {"bm_inv_src_alpha", 6},
              {"bm_dest_alpha", 7},
              {"bm_inv_dest_alpha", 8},
              {"bm_dest_color", 9},
              {"bm_dest_colour", 9},
              {"bm_inv_dest_colour", 10},
              {"bm_src_alpha_sat", 11}});
    // Each effect is a separate bit, so effects can be added: se_chorus + se_reverb is 17.
    AddTable({{"se_none", 0},
              {"se_chorus", 1},
              {"se_echo", 2},
              {"se_flanger", 4},
              {"se_gargle", 8},
              {"se_reverb", 16},
              {"se_compressor", 32},
              {"se_equalizer", 64}});
    // Horizontal and vertical alignment each count from 0, so fa_center and fa_middle are both 1.
    AddTable({{"fa_left", 0}, {"fa_center", 1}, {"fa_right", 2}, {"fa_top", 0}, {"fa_middle", 1}, {"fa_bottom", 2}});
    // Starting at -1 puts mb_none at 0 and the buttons at 1 to 3.
    AddSequence({"mb_any", "mb_none", "mb_left", "mb_right", "mb_middle"}, -1);
    // From vk_enter on these are the Windows virtual-key codes; vk_enter and vk_return are two
    // names for 13.
    AddTable({{"vk_nokey", 0},    {"vk_anykey", 1},  {"vk_enter", 13},       {"vk_return", 13}, {"vk_shift", 16},
              {"vk_control", 17}, {"vk_alt", 18},    {"vk_escape", 27},      {"vk_space", 32},  {"vk_backspace", 8},
              {"vk_tab", 9},      {"vk_pause", 19},  {"vk_printscreen", 44}, {"vk_left", 37},   {"vk_right", 39},
              {"vk_up", 38},      {"vk_down", 40},   {"vk_home", 36},        {"vk_end", 35},    {"vk_delete", 46},
              {"vk_insert", 45},  {"vk_pageup", 33}, {"vk_pagedown", 34}});
    // vk_f1 is 112 and vk_f12 is 123.
    AddNumbered("vk_f%d", 1, 12, 112);
    // vk_numpad0 is 96 and vk_numpad9 is 105.
    AddNumbered("vk_numpad%d", 0, 9, 96);
    // The left and right modifier keys have codes of their own, apart from vk_shift, vk_control
    // and vk_alt at 16 to 18.
    AddTable({{"vk_divide", 111},
              {"vk_multiply", 106},
              {"vk_subtract", 109},
              {"vk_add", 107},
              {"vk_decimal", 110},
              {"vk_lshift", 160},
              {"vk_lcontrol", 162},
              {"vk_lalt", 164},
              {"vk_rshift", 161},
              {"vk_rcontrol", 163},
              {"vk_ralt", 165}});
    // Twenty consecutive values, from 32769 for gp_face1 to 32788 for gp_axisrv. The order of the
    // names is what fixes them.
    AddSequence({"gp_face1",     "gp_face2",      "gp_face3",      "gp_face4",  "gp_shoulderl",
                 "gp_shoulderr", "gp_shoulderlb", "gp_shoulderrb", "gp_select", "gp_start",
                 "gp_stickl",    "gp_stickr",     "gp_padu",       "gp_padd",   "gp_padl",
                 "gp_padr",      "gp_axislh",     "gp_axislv",     "gp_axisrh", "gp_axisrv"},
                32769);

    // Main event types. The numbers in the tables that follow are subtypes and start again from 0,
    // so ev_create, ev_left_button and ev_outside are all 0.
    AddTable({{"ev_create", 0},
              {"ev_destroy", 1},
              {"ev_step", 3},
              {"ev_alarm", 2},
              {"ev_keyboard", 5},
              {"ev_mouse", 6},
              {"ev_collision", 4},
              {"ev_other", 7},
              {"ev_draw", 8},
              {"ev_keypress", 9},
              {"ev_keyrelease", 10}});
    AddTable({{"ev_left_button", 0},
              {"ev_right_button", 1},
              {"ev_middle_button", 2},
              {"ev_no_button", 3},
              {"ev_left_press", 4},
              {"ev_right_press", 5},
              {"ev_middle_press", 6},
              {"ev_left_release", 7},
              {"ev_right_release", 8},
              {"ev_middle_release", 9},
              {"ev_mouse_enter", 10},
              {"ev_mouse_leave", 11},
              {"ev_global_press", 12},
              {"ev_global_release", 13},
              {"ev_joystick1_left", 16},
              {"ev_joystick1_right", 17},
              {"ev_joystick1_up", 18},
              {"ev_joystick1_down", 19}});
    // Buttons 1 to 8 take 21 to 28. The second joystick repeats the layout 15 higher: left is 31
    // instead of 16, and its buttons take 36 to 43.
    AddNumbered("ev_joystick1_button%d", 1, 8, 21);
    AddTable(
        {{"ev_joystick2_left", 31}, {"ev_joystick2_right", 32}, {"ev_joystick2_up", 33}, {"ev_joystick2_down", 34}});
    AddNumbered("ev_joystick2_button%d", 1, 8, 36);
    // Continues the mouse subtypes at 50 to 58, then skips 59 before the wheel.
    AddTable({{"ev_global_left_button", 50},
              {"ev_global_right_button", 51},
              {"ev_global_middle_button", 52},
              {"ev_global_left_press", 53},
              {"ev_global_right_press", 54},
              {"ev_global_middle_press", 55},
              {"ev_global_left_release", 56},
              {"ev_global_right_release", 57},
              {"ev_global_middle_release", 58},
              {"ev_mouse_wheel_up", 60},
              {"ev_mouse_wheel_down", 61}});
    AddTable({{"ev_outside", 0},
              {"ev_boundary", 1},
              {"ev_game_start", 2},
              {"ev_game_end", 3},
              {"ev_room_start", 4},
              {"ev_room_end", 5},
              {"ev_no_more_lives", 6},
              {"ev_animation_end", 7},
              {"ev_end_of_path", 8},
              {"ev_no_more_health", 9}});
    // Follows on from ev_no_more_health at 9: ev_user0 is 10 and ev_user15 is 25.
    AddNumbered("ev_user%d", 0, 15, 10);
    AddTable(
        {{"ev_close_button", 30}, {"ev_step_normal", 0}, {"ev_step_begin", 1}, {"ev_step_end", 2}, {"ev_gui", 64}});

    AddTable({{"ty_real", 0}, {"ty_string", 1}});
    // The native-library calling conventions are not offered to a Steam build.
    if (!g_SteamBuild) AddTable({{"dll_cdecl", 0}, {"dll_stdcall", 1}});
    // File attribute bits, which can be added: fa_readonly + fa_hidden is 3. They share only the
    // prefix with the alignment constants above.
    AddTable({{"fa_readonly", 1},
              {"fa_hidden", 2},
              {"fa_sysfile", 4},
              {"fa_volumeid", 8},
              {"fa_directory", 16},
              {"fa_archive", 32}});
    // Cursor numbers run downwards and leave out -5, hence pairs instead of a sequence.
    AddTable({{"cr_default", 0},     {"cr_none", -1},      {"cr_arrow", -2},      {"cr_cross", -3},
              {"cr_beam", -4},       {"cr_size_nesw", -6}, {"cr_size_ns", -7},    {"cr_size_nwse", -8},
              {"cr_size_we", -9},    {"cr_uparrow", -10},  {"cr_hourglass", -11}, {"cr_drag", -12},
              {"cr_nodrop", -13},    {"cr_hsplit", -14},   {"cr_vsplit", -15},    {"cr_multidrag", -16},
              {"cr_sqlwait", -17},   {"cr_no", -18},       {"cr_appstart", -19},  {"cr_help", -20},
              {"cr_handpoint", -21}, {"cr_size_all", -22}});
    // From 0 for the pixel to 13 for snow.
    AddSequence({"pt_shape_pixel", "pt_shape_disk", "pt_shape_square", "pt_shape_line", "pt_shape_star",
                 "pt_shape_circle", "pt_shape_ring", "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
                 "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow"},
                0);
    // Every group here, distribution, shape, force, deflection and change, counts from 0 on its
    // own.
    AddTable({{"ps_distr_linear", 0},
              {"ps_distr_gaussian", 1},
              {"ps_distr_invgaussian", 2},
              {"ps_shape_rectangle", 0},
              {"ps_shape_ellipse", 1},
              {"ps_shape_diamond", 2},
              {"ps_shape_line", 3},
              {"ps_force_constant", 0},
              {"ps_force_linear", 1},
              {"ps_force_quadratic", 2},
              {"ps_deflect_vertical", 0},
              {"ps_deflect_horizontal", 1},
              {"ps_change_all", 0},
              {"ps_change_shape", 1},
              {"ps_change_motion", 2}});
    // From 0 for ef_explosion to 11 for ef_snow.
    AddSequence({"ef_explosion", "ef_ring", "ef_ellipse", "ef_firework", "ef_smoke", "ef_smokeup", "ef_star",
                 "ef_spark", "ef_flare", "ef_cloud", "ef_rain", "ef_snow"},
                0);
    AddSequence({"display_landscape", "display_portrait", "display_landscape_flipped", "display_portrait_flipped"}, 0);
    // Written as pairs because the values do not follow the order of the names: phy_joint_angle is
    // 8 and phy_joint_motor_speed, listed after it, is 7.
    AddTable({{"phy_joint_anchor_1_x", 0},
              {"phy_joint_anchor_1_y", 1},
              {"phy_joint_anchor_2_x", 2},
              {"phy_joint_anchor_2_y", 3},
              {"phy_joint_reaction_force_x", 4},
              {"phy_joint_reaction_force_y", 5},
              {"phy_joint_reaction_torque", 6},
              {"phy_joint_angle", 8},
              {"phy_joint_motor_speed", 7},
              {"phy_joint_motor_torque", 9},
              {"phy_joint_max_motor_torque", 10},
              {"phy_joint_translation", 11},
              {"phy_joint_speed", 12},
              {"phy_joint_motor_force", 13},
              {"phy_joint_max_motor_force", 14},
              {"phy_joint_length_1", 15},
              {"phy_joint_length_2", 16},
              {"phy_joint_damping_ratio", 17},
              {"phy_joint_frequency", 18}});
    // One bit for each kind of drawing; all seven together make 127.
    AddTable({{"phy_debug_render_shapes", 1},
              {"phy_debug_render_joints", 2},
              {"phy_debug_render_coms", 4},
              {"phy_debug_render_aabb", 8},
              {"phy_debug_render_obb", 16},
              {"phy_debug_render_core_shapes", 32},
              {"phy_debug_render_collision_pairs", 64}});
    // After audio_falloff_none at 0, each model takes an odd number and its clamped form the even
    // number after it.
    AddSequence({"audio_falloff_none", "audio_falloff_inverse_distance", "audio_falloff_inverse_distance_clamped",
                 "audio_falloff_linear_distance", "audio_falloff_linear_distance_clamped",
                 "audio_falloff_exponent_distance", "audio_falloff_exponent_distance_clamped"},
                0);
    AddTable(
        {{"audio_old_system", 0}, {"audio_new_system", 1}, {"audio_mono", 0}, {"audio_stereo", 1}, {"audio_3d", 2}});
    AddSequence({"ov_friends", "ov_community", "ov_players", "ov_settings", "ov_gamegroup", "ov_achievements"}, 0);
    // Sort order and display type are separate numberings that both begin at 0.
    AddTable({{"lb_sort_none", 0},
              {"lb_sort_ascending", 1},
              {"lb_sort_descending", 2},
              {"lb_disp_none", 0},
              {"lb_disp_numeric", 1},
              {"lb_disp_time_sec", 2},
              {"lb_disp_time_ms", 3}});
    AddTable({{"ugc_result_success", 1},
              {"ugc_filetype_community", 0},
              {"ugc_filetype_microtrans", 1},
              {"ugc_visibility_public", 0},
              {"ugc_visibility_friends_only", 1},
              {"ugc_visibility_private", 2}});
    // Positions are the values here and in the three lists below, so a new name belongs at the
    // end. This one runs from 0 to 11.
    AddSequence({"ugc_query_RankedByVote", "ugc_query_RankedByPublicationDate",
                 "ugc_query_AcceptedForGameRankedByAcceptanceDate", "ugc_query_RankedByTrend",
                 "ugc_query_FavoritedByFriendsRankedByPublicationDate",
                 "ugc_query_CreatedByFriendsRankedByPublicationDate", "ugc_query_RankedByNumTimesReported",
                 "ugc_query_CreatedByFollowedUsersRankedByPublicationDate", "ugc_query_NotYetRated",
                 "ugc_query_RankedByTotalVotesAsc", "ugc_query_RankedByVotesUp", "ugc_query_RankedByTextSearch"},
                0);
    AddSequence({"ugc_sortorder_CreationOrderDesc", "ugc_sortorder_CreationOrderAsc", "ugc_sortorder_TitleAsc",
                 "ugc_sortorder_LastUpdatedDesc", "ugc_sortorder_SubscriptionDateDesc", "ugc_sortorder_VoteScoreDesc",
                 "ugc_sortorder_ForModeration"},
                0);
    AddSequence({"ugc_list_Published", "ugc_list_VotedOn", "ugc_list_VotedUp", "ugc_list_VotedDown",
                 "ugc_list_WillVoteLater", "ugc_list_Favorited", "ugc_list_Subscribed", "ugc_list_UsedOrPlayed",
                 "ugc_list_Followed"},
                0);
    AddSequence({"ugc_match_Items", "ugc_match_Items_Mtx", "ugc_match_Items_ReadyToUse", "ugc_match_Collections",
                 "ugc_match_Artwork", "ugc_match_Videos", "ugc_match_Screenshots", "ugc_match_AllGuides",
                 "ugc_match_WebGuides", "ugc_match_IntegratedGuides", "ugc_match_UsableInGame",
                 "ugc_match_ControllerBindings"},
                0);
    AddTable({{"timezone_local", 0}, {"timezone_utc", 1}});
    // The platforms, devices and browsers the service built-ins answer with, and the kinds of the asset and
    // data-structure queries.
    AddTable({
        {"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1}, {"os_psp", 2}, {"os_ios", 3},
        {"os_android", 4}, {"os_symbian", 5}, {"os_linux", 6}, {"os_winphone", 7}, {"os_tizen", 8},
        {"os_win8native", 9}, {"os_wiiu", 10}, {"os_3ds", 11}, {"os_psvita", 12}, {"os_bb10", 13}, {"os_ps4", 14},
        {"os_xboxone", 15}, {"os_ps3", 16}, {"os_xbox360", 17}, {"os_uwp", 18}, {"os_amazon", 19},
        {"os_llvm_win32", 65536}, {"os_llvm_macosx", 65537}, {"os_llvm_psp", 65538}, {"os_llvm_ios", 65539},
        {"os_llvm_android", 65540}, {"os_llvm_symbian", 65541}, {"os_llvm_linux", 65542},
        {"os_llvm_winphone", 65543},
        {"device_ios_unknown", -1}, {"device_ios_iphone", 0}, {"device_ios_iphone_retina", 1},
        {"device_ios_ipad", 2}, {"device_ios_ipad_retina", 3}, {"device_ios_iphone5", 4}, {"device_emulator", 256},
        {"device_tablet", 2},
        {"browser_not_a_browser", -1}, {"browser_unknown", 0}, {"browser_ie", 1}, {"browser_firefox", 2},
        {"browser_chrome", 3}, {"browser_safari", 4}, {"browser_safari_mobile", 5}, {"browser_opera", 6},
        {"browser_android_default", 7}, {"browser_windows_store", 8}, {"browser_tizen", 9},
        {"browser_ie_mobile", 10},
        {"of_challenge_win", 0}, {"of_challenge_lose", 1}, {"of_challenge_tie", 2}, {"leaderboard_type_number", 0},
        {"leaderboard_type_time_mins_secs", 1},
        {"achievement_our_info", 1002}, {"achievement_friends_info", 1003}, {"achievement_leaderboard_info", 1004},
        {"achievement_achievement_info", 1005}, {"achievement_pic_loaded", 1006},
        {"achievement_challenge_completed", 1007}, {"achievement_challenge_completed_by_remote", 1008},
        {"achievement_challenge_received", 1009}, {"achievement_challenge_list_received", 1010},
        {"achievement_challenge_launched", 1011}, {"achievement_filter_all_players", 0},
        {"achievement_filter_friends_only", 1}, {"achievement_filter_favorites_only", 2},
        {"achievement_type_achievement_challenge", 0}, {"achievement_type_achievement_score", 1},
        {"asset_unknown", -1}, {"asset_object", 0}, {"asset_sprite", 1}, {"asset_sound", 2}, {"asset_room", 3},
        {"asset_background", 4}, {"asset_path", 5}, {"asset_script", 6}, {"asset_font", 7}, {"asset_timeline", 8},
        {"ds_type_map", 1}, {"ds_type_list", 2}, {"ds_type_stack", 3}, {"ds_type_queue", 4}, {"ds_type_grid", 5},
        {"ds_type_priority", 6},
        {"fb_login_default", 0}, {"fb_login_fallback_to_webview", 1}, {"fb_login_no_fallback_to_webview", 2},
        {"fb_login_forcing_webview", 3}, {"fb_login_use_system_account", 4}, {"fb_login_forcing_safari", 5},
    });
}
