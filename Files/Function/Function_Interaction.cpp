// The interaction built-ins. The dialogs they open are the dialog layer's; the game itself uses
// show_message, show_error, io_clear, the keyboard checks and the high-score built-ins.
#include "Files/Function/Function_Interaction.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/HeldArguments.h"
#include "Files/Base/Messages.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Graphics_API/Display.h"
#include "Files/IO/Dialog.h"
#include "Files/IO/FileDialogs.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Functions.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/MessageBox.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Score.h"
#include "Files/Runtime/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Gives game scripts their dialogs, splash settings, high scores, key and mouse checks and input
// clearing. Function_Interaction_Init binds each script name to a handler below, and several names
// share one handler or one template. A handler reads its arguments through helpers that supply a
// default for a missing one, then works on the shared splash settings, the high-score display, the
// score table or the IO layer. A modal dialog needs a fixed order: convert the texts, open a
// ModalDialogScope, show the dialog, close the scope, then clear the input. The asynchronous
// dialogs return a number at once and open no scope.
SplashSettings g_SplashSettings;
bool g_MouseDoubleClickEnabled = false;

// Runs before the debugger scope is built, because m_Window is declared before m_Debugger;
// destruction goes in reverse, so the debugger scope ends before the queued messages are handled.
// Swapping the two members would break both orders.
ModalDialogScope::WindowReady::WindowReady()
{
    Display_ApplyPendingReset();
}

// A click on the game's window or a key sent to it while the dialog was up waited in the window's queue: it is
// handled now, before the input is cleared, where it reached the game in the frame after the dialog.
ModalDialogScope::WindowReady::~WindowReady()
{
    Run_ProcessMessages();
}

namespace
{
// Returns an owned string, so the text outlives the local builder and the caller can hold it while
// other arguments are converted.
std::string TextForm(const RValue* value)
{
    TextBuilder text;
    text.AppendValue(value);
    return text.Text();
}

// An index at or past count gives an empty text without touching the array, so a handler can ask
// for an optional argument directly. Converting an object can run game code, which is why callers
// take care over when they call this.
std::string ArgText(int32_t count, RValue* arguments, int32_t i)
{
    return i < count ? TextForm(&arguments[i]) : std::string();
}

// A missing argument reads as 0. Handlers that need another default, such as the splash scale,
// test count themselves.
int32_t ArgInt(int32_t count, RValue* arguments, int32_t i)
{
    return i < count ? ZVGetInt32(arguments, i) : 0;
}

// The count test comes first and short-circuits, so nothing past the last argument is read; a
// missing flag is false.
bool ArgBool(int32_t count, RValue* arguments, int32_t i)
{
    return i < count && ZVGetBool(arguments, i);
}

// Unlike io_clear, this does not handle waiting window messages first. After a modal dialog the
// scope's destructor has already done that.
void ClearInput()
{
    IO_Clear();
}

// Logging stubs: each writes its line and answers 0 (or what its table says).
template <const char* Line, int Answer, bool Clears>
void F_Stub(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The line is passed as data for "%s", so a percent sign in one would be printed as it stands
    // instead of being taken as a format.
    RunnerConsole.Output("%s", Line);
    ZVSetReal(result, Answer);
    if (Clears) ClearInput();
}

// The counterpart of F_Stub for built-ins whose answer is a text: the script gets an empty string
// rather than the number 0, and the input is cleared in every case.
template <const char* Line> void F_StubEmptyText(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    RunnerConsole.Output("%s", Line);
    ZVSetText(result, "");
    ClearInput();
}

// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can. A new stub needs its line here and a registration in
// Function_Interaction_Init.
constexpr char kShowInfo[] = "show_info(str) not supported\n";
constexpr char kLoadInfo[] = "load_info(str) not supported\n";
constexpr char kShowMessageExt[] = "show_message_ext(str,but1,but2,but3) not impleneted\n";
constexpr char kMessageBackground[] = "message_background(back) not impleneted\n";
constexpr char kMessageButton[] = "message_button(spr) not impleneted\n";
constexpr char kMessageTextFont[] = "message_text_font(name,size,color,style) not impleneted\n";
constexpr char kMessageButtonFont[] = "message_button_font(name,size,color,style) not impleneted\n";
constexpr char kMessageInputFont[] = "message_input_font(name,size,color,style) not impleneted\n";
constexpr char kMessageAlpha[] = "message_alpha(alpha) not impleneted\n";
constexpr char kMessageMouseColor[] = "message_mouse_color(col) not impleneted\n";
constexpr char kMessageInputColor[] = "message_input_color(col) not impleneted\n";
constexpr char kMessagePosition[] = "message_position(x,y) not impleneted\n";
constexpr char kMessageSize[] = "message_size(w,h)not impleneted\n";
constexpr char kMessageCaption[] = "message_caption(show,str) not impleneted\n";
constexpr char kShowMenu[] = "show_menu(str,default) not implemented.\n";
constexpr char kShowMenuPos[] = "show_menu_pos(X,Y,str,default) not implemented.\n";
constexpr char kGetColor[] = "get_color(def) is not implemented\n";
constexpr char kGetDirectory[] = "get_directory(dname) not implemented.\n";
constexpr char kGetDirectoryAlt[] = "get_directory_alt(capt,root) not implemented.\n";

// Splash and picture settings.
void F_SplashSetCaption(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // The address of the field is passed so that the call can replace the pointer. The temporary
    // string lives until the end of this statement, so its characters are valid only during the
    // call.
    HighScore_SetText(&g_SplashSettings.caption, ArgText(count, arguments, 0).c_str());
}

// The field is chosen at compile time by a pointer to member, so each on/off setting gets its own
// routine from this one body. Called without an argument, it stores false, whatever the field's
// initial value was.
template <bool SplashSettings::*Flag>
void F_SplashFlag(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    g_SplashSettings.*Flag = ArgBool(count, arguments, 0);
}

void F_SplashSetSize(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    g_SplashSettings.width = ArgInt(count, arguments, 0);
    g_SplashSettings.height = ArgInt(count, arguments, 1);
}

void F_SplashSetColor(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    g_SplashSettings.colour = ArgInt(count, arguments, 0);
}

void F_SplashSetScale(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // A missing scale becomes 1.0, the field's initial value, where ArgInt's default would give 0.
    g_SplashSettings.scale = count > 0 ? ZVGetReal(arguments, 0) : 1.0;
}

// The file test of the show built-ins always succeeds in this build, so they only clear input.
void F_SplashShow(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    ClearInput();
}

// Only the second argument is read. The border is always the opposite of full screen: 1 stores
// full screen without a border, 0 stores a window with one.
void F_ShowPicture(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    g_SplashSettings.pictureFullscreen = ArgBool(count, arguments, 1);
    g_SplashSettings.pictureBorder = !g_SplashSettings.pictureFullscreen;
    ClearInput();
}

// Takes the full-screen flag and the border through F_ShowPicture, then adds the background from
// the third argument. The input is therefore cleared before that last argument is converted.
void F_ShowText(RValue* result, CInstance* self, CInstance* other, int32_t count, RValue* arguments)
{
    F_ShowPicture(result, self, other, count, arguments);
    g_SplashSettings.pictureBackground = ArgInt(count, arguments, 2);
}

// High scores.
void F_HighscoreShow(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    ClearInput();
}

void F_HighscoreSetBackground(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    g_HighScoreDisplay.background = ArgInt(count, arguments, 0);
}

void F_HighscoreSetBorder(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    g_HighScoreDisplay.border = ArgBool(count, arguments, 0);
}

void F_HighscoreSetFont(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // Built before the first conversion, because converting one argument can run game code while
    // the later ones are still to be read. Handlers below that read several convertible arguments
    // follow the same order.
    const HeldArguments held(count, arguments);
    HighScore_SetText(&g_HighScoreDisplay.fontName, ArgText(count, arguments, 0).c_str());
    g_HighScoreDisplay.fontSize = ArgInt(count, arguments, 1);
}

void F_HighscoreSetStrings(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const HeldArguments held(count, arguments);
    HighScore_SetText(&g_HighScoreDisplay.caption, ArgText(count, arguments, 0).c_str());
    HighScore_SetText(&g_HighScoreDisplay.emptyName, ArgText(count, arguments, 1).c_str());
    HighScore_SetText(&g_HighScoreDisplay.hint, ArgText(count, arguments, 2).c_str());
}

void F_HighscoreSetColors(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // All three colours are written on each call, so a colour left out becomes 0 rather than
    // keeping its earlier value.
    for (int32_t i = 0; i < 3; ++i)
        g_HighScoreDisplay.colours[i] = ArgInt(count, arguments, i);
}

// Stores in one call what the separate highscore_set built-ins store. The values stay in
// g_HighScoreDisplay afterwards, so they also hold for later calls.
void F_HighscoreShowExt(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const HeldArguments held(count, arguments);
    // (number to show, background, border, colour 1, colour 2, font name, size)
    g_HighScoreDisplay.background = ArgInt(count, arguments, 1);
    g_HighScoreDisplay.border = ArgBool(count, arguments, 2);
    g_HighScoreDisplay.colours[0] = ArgInt(count, arguments, 3);
    // Only the first two colours are given here; colours[2] keeps whatever highscore_set_colors
    // last stored.
    g_HighScoreDisplay.colours[1] = ArgInt(count, arguments, 4);
    HighScore_SetText(&g_HighScoreDisplay.fontName, ArgText(count, arguments, 5).c_str());
    g_HighScoreDisplay.fontSize = ArgInt(count, arguments, 6);
    ClearInput();
}

void F_HighscoreClear(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    HighScore_Clear();
}

// Works in three steps: settle the score, refuse it if it does not fit, then convert the name and
// add the entry. A missing score counts as 0. For example, the text "5000000000" becomes the real
// 5000000000, which is above 2147483647, so a line is logged and the table stays as it was.
void F_HighscoreAdd(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const HeldArguments held(count, arguments);
    // A score the script runtime converts (a string, or an object whose valueOf is game code) is converted
    // once, so that the test below and the score kept read the same number and the game's code runs once.
    RValue score = count > 1 ? arguments[1] : ZVReal(0);
    const bool converted = score.Kind() == VALUE_STRING || score.Kind() == VALUE_OBJECT;
    // From here on score is a plain real, so the range test and the final read cannot run the
    // game's conversion again.
    if (converted) score = ZVReal(ZVGetReal(arguments, 1));
    // The table keeps 32-bit scores: one it cannot hold is refused, not kept as another number.
    if (count > 1 && !ZVFitsInt32(&score, 0))
    {
        // The message shows the argument as the game passed it, not the converted number.
        RunnerConsole.Output("highscore_add: the score %s does not fit the table's 32-bit scores; it is not added\n",
                             TextForm(&arguments[1]).c_str());
        return;
    }
    // Any other kind is read where the game passed it, so that a score that is no number is reported as the
    // second argument.
    const int32_t kept = count <= 1 ? 0 : converted ? ZVGetInt32(&score, 0) : ZVGetInt32(arguments, 1);
    // The name is converted only now, so a refused score never runs a conversion for the name.
    HighScore_Add(ArgText(count, arguments, 0).c_str(), kept);
}

// Takes no arguments and asks for no name: the entry is g_Score under the fixed name "DEFAULT".
void F_HighscoreAddCurrent(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    HighScore_Add("DEFAULT", g_Score);
    ClearInput();
}

void F_HighscoreValue(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // ZVGetIndex is used rather than the plain integer getter, so NaN or an infinity is read as -1
    // and not as 0. Places count from 1, as in the drawing loop below, so the 0 used for a missing
    // argument names none of them.
    ZVSetReal(result, HighScore_GetScore(count > 0 ? ZVGetIndex(arguments, 0) : 0));
}

void F_HighscoreName(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetText(result, HighScore_GetName(count > 0 ? ZVGetIndex(arguments, 0) : 0));
}

// Lays the table out in a rectangle, one row per place, with names starting at the left edge and
// scores ending at the right edge.
void F_DrawHighscore(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const int32_t x1 = ArgInt(count, arguments, 0), y1 = ArgInt(count, arguments, 1);
    const int32_t x2 = ArgInt(count, arguments, 2), y2 = ArgInt(count, arguments, 3);
    // The subtraction is done in 64 bits because two 32-bit coordinates can lie further apart than
    // 32 bits hold. The division drops the remainder: with 10 places, y1 = 0 and y2 = 105 the step
    // is 10 and the last 5 units stay unused. If y2 is above y1 the step is negative and the rows
    // run upwards.
    const int32_t step = int32_t((int64_t(y2) - y1) / HIGHSCORE_PLACES);
    // Kept in 64 bits so that adding the step, including once after the last row, cannot overflow
    // near the ends of the 32-bit range.
    int64_t y = y1;
    for (int32_t place = 1; place <= HIGHSCORE_PLACES; ++place, y += step)
    {
        const char* name = HighScore_GetName(place);
        // A place without a name still gets its score drawn, so the rows stay aligned with their
        // places.
        if (name != nullptr) Text_Draw(float(x1), float(y), name, -1, -1);
        // The longest 32-bit number, -2147483648, needs 11 characters and a terminator, so 16
        // bytes hold every score.
        char score[16];
        std::snprintf(score, sizeof score, "%d", HighScore_GetScore(place));
        // Right-aligned: the measured width is taken off x2, so with x2 = 300 and a text 40 wide
        // the score starts at 260. The 64-bit subtraction cannot overflow.
        Text_Draw(float(int64_t(x2) - Text_Width(score, -1, -1)), float(y), score, -1, -1);
    }
}

// Keyboard and input.
template <bool (*Check)(int32_t)>
void F_KeyboardCheck(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // A code beyond the 32-bit range or no number at all (NaN, an infinity) names no key: it is not 0, "no key".
    double v = -1;
    // The value is put back to -1 because a failed read may have written something else into it. A
    // missing argument leaves -1 too, and in both cases the range test below fails and the answer
    // is 0.
    if (count > 0 && !Input_Code(arguments, 0, &v)) v = -1;
    bool on = false;
    // The range is tested on the double, before the cast, since converting a double outside the
    // 32-bit range to an integer is undefined.
    if (v >= 0 && v < IO_KEY_COUNT)
    {
        // The cast drops the fraction: 65.9 checks key 65, and 0.5 counts as code 0.
        const int32_t key = int32_t(v);
        // Codes 0 and 1 are not real keys: 1 asks whether the check holds for any key, 0 whether
        // it holds for none. The scan starts at 2 to leave these two out and stops at the first
        // key found.
        if (key <= 1)
        {
            bool any = false;
            for (int32_t k = 2; k < IO_KEY_COUNT && !any; ++k)
                any = Check(k);
            on = key == 0 ? !any : any;
        }
        else
            on = Check(key);
    }
    ZVSetReal(result, on ? 1 : 0);
}

void F_KeyboardSetMap(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // NaN or an infinity names no key, where reading it as 0 would map key 0, or send the key as key 0.
    double key = 0, to = 0;
    // Both codes are read before the map is touched, so a bad second code leaves the existing
    // mapping in place.
    if ((count > 0 && !Input_Code(arguments, 0, &key)) || (count > 1 && !Input_Code(arguments, 1, &to))) return;
    IO_SetKeyMap(Real_ToInt32(key), Real_ToInt32(to));
}

void F_KeyboardGetMap(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // A code that is no whole number of 32 bits (NaN, a 64-bit integer past 32 bits) names no key and maps to
    // itself, as a code outside the keys does, where it was read as key 0 or the key its low bits name.
    double code = 0;
    if (count > 0 && !Input_Code(arguments, 0, &code))
    {
        // A real is answered with its own value, so NaN gives NaN back; for the other kinds the
        // answer is the number the failed read left in code.
        ZVSetReal(result, arguments[0].Kind() == VALUE_REAL ? arguments[0].val : code);
        return;
    }
    const int32_t key = Real_ToInt32(code);
    // The range test keeps codes outside the table away from IO_GetKeyMap; -5, for instance, is
    // answered with -5.
    ZVSetReal(result, key >= 0 && key < IO_KEY_COUNT ? IO_GetKeyMap(key) : key);
}

void F_KeyboardUnsetMap(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    IO_ResetKeyMap();
}

// A code that is no whole number of 32 bits (NaN, an infinity, a 64-bit integer past 32 bits) clears nothing, where
// reading it as 0 or by its low bits would clear key 0 or another key, or with -1 every button.
bool ClearsNothing(int32_t count, RValue* arguments, int32_t* code)
{
    double number = 0;
    // With no argument, number stays 0 and the caller goes on with code 0. When this returns true,
    // *code has not been written, so callers must return without using it.
    if (count > 0 && !Input_Code(arguments, 0, &number)) return true;
    *code = Real_ToInt32(number);
    return false;
}

void F_KeyboardClear(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // Waiting messages are handled before the clear, even if the code then turns out to name
    // nothing. In the other order, a key press still in the queue would arrive after the clear and
    // set the key again.
    Run_ProcessMessages();
    int32_t key = 0;
    if (ClearsNothing(count, arguments, &key)) return;
    IO_ClearKey(key);
}

void F_MouseClear(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // As in F_KeyboardClear, queued clicks must reach the input state first or they would survive
    // the clear.
    Run_ProcessMessages();
    int32_t button = 0;
    if (ClearsNothing(count, arguments, &button)) return;
    // -1 stands for all buttons, which are numbered from 1 to IO_MOUSE_BUTTONS; any other number
    // goes to IO_ClearButton unchanged.
    if (button == -1)
        for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b)
            IO_ClearButton(b, 0);
    else
        IO_ClearButton(button, 0);
}

void F_IoClear(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    Run_ProcessMessages();
    IO_Clear();
}

// Handles the queue without clearing, so input that arrived since the last time can be seen by
// checks later in the same script.
void F_IoHandle(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    Run_ProcessMessages();
}

template <bool (*Wheel)(int32_t)> void F_MouseWheel(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Wheel(0) ? 1 : 0);
}

void F_DeviceMouseDbclickEnable(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    g_MouseDoubleClickEnabled = ArgBool(count, arguments, 0);
}

// Reads no argument and writes no result; it lets a name be registered without any effect.
void F_Nothing(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}

// Dialogs. Texts to show are the text form of the argument with "#" as a line break; the caption is the
// window's.
std::string ShownText(int32_t count, RValue* arguments, int32_t i)
{
    std::string text = ArgText(count, arguments, i);
    Text_HashToNewline(text.data());
    // The replacement edits the buffer in place, and the string does not learn of a new length.
    // Taking it again from the terminator cuts off what would otherwise remain behind a shortened
    // text.
    text.resize(std::strlen(text.c_str()));
    return text;
}

void F_ShowMessage(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const std::string text = ShownText(count, arguments, 0);
    {
        // The inner braces matter: they end the scope, and so handle the queued messages, before
        // ClearInput runs. Clearing inside them would let a click made during the dialog reach the
        // game afterwards.
        const ModalDialogScope dialog;
        ShowMessageBox(text.c_str());
    }
    ZVSetReal(result, 0);
    ClearInput();
}

void F_ShowMessageAsync(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // The text is converted before the caption is read: a conversion may run game code that renames the window.
    const std::string text = ShownText(count, arguments, 0);
    // The script gets the number AsyncDialog_Start returns. No ModalDialogScope is used because
    // the call does not wait for the user.
    ZVSetReal(result, AsyncDialog_Start(DIALOG_MESSAGE, Window_GetCaption(), text.c_str(), nullptr));
    ClearInput();
}

void F_ShowQuestion(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const std::string text = ShownText(count, arguments, 0);
    {
        const ModalDialogScope dialog;
        // The result is written while the scope is still open, as only the yes or no answer is
        // needed, turned into 1 or 0.
        ZVSetReal(result, Question_Show(Window_GetCaption(), text.c_str()) ? 1 : 0);
    }
    ClearInput();
}

void F_ShowQuestionAsync(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // Converted before the caption is read, for the same reason as in F_ShowMessageAsync.
    const std::string text = ShownText(count, arguments, 0);
    ZVSetReal(result, AsyncDialog_Start(DIALOG_QUESTION, Window_GetCaption(), text.c_str(), nullptr));
    ClearInput();
}

void F_GetString(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const HeldArguments held(count, arguments);
    const std::string prompt = ArgText(count, arguments, 0), shown = ShownText(count, arguments, 1);
    char* answer = nullptr;
    bool answered = false;
    {
        const ModalDialogScope dialog;
        answered = InputQuery_Show(Window_GetCaption(), prompt.c_str(), shown.c_str(), &answer);
    }
    // A dialog that was not answered gives an empty text. The answer buffer belongs to this
    // function once the dialog returns, so it must be read here before the next line frees it.
    ZVSetText(result, answered ? answer : "");
    MemoryManager::Free(answer);
    ClearInput();
}

void F_GetInteger(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const HeldArguments held(count, arguments);
    const std::string prompt = ArgText(count, arguments, 0), shown = ShownText(count, arguments, 1);
    char* answer = nullptr;
    bool answered = false;
    {
        const ModalDialogScope dialog;
        answered = InputQuery_Show(Window_GetCaption(), prompt.c_str(), shown.c_str(), &answer);
    }
    // The typed text is stored as a real, and nothing here rounds it to a whole number.
    if (answered) ZVSetReal(result, Text_ToReal(answer));
    MemoryManager::Free(answer);
    ClearInput();
}

// Also serves get_integer_async, so the default value is passed on as text even when the script
// gives a number. Unlike the message and question forms, it leaves the input as it is.
void F_GetStringAsync(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const HeldArguments held(count, arguments);
    const std::string prompt = ArgText(count, arguments, 0), shown = ShownText(count, arguments, 1);
    ZVSetReal(result, AsyncDialog_Start(DIALOG_TEXT_INPUT, Window_GetCaption(), prompt.c_str(), shown.c_str()));
}

void F_GetLoginAsync(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const HeldArguments held(count, arguments);
    // Not const, unlike the other texts, because its characters are overwritten after the call.
    std::string password = ArgText(count, arguments, 1);
    // The first argument takes the place the other asynchronous dialogs give to the window's
    // caption, and the password's initial text takes the place of the prompt.
    ZVSetReal(result, AsyncDialog_Start(DIALOG_LOGIN, ArgText(count, arguments, 0).c_str(), password.c_str(), nullptr));
    std::fill(password.begin(), password.end(), '\0');
}

// The chosen file becomes readable (open) or writable (save) where it lies, by its exact name.
template <const char* (*Dialog)(const char*, const char*, const char*, const char*), bool Save>
void F_GetFilename(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const HeldArguments held(count, arguments);
    const std::string filter = ArgText(count, arguments, 0), name = ArgText(count, arguments, 1);
    const std::string folder = ArgText(count, arguments, 2), title = ArgText(count, arguments, 3);
    const char* path = nullptr;
    {
        // The dialog holds the main thread as the other modal dialogs do: a debugger is answered meanwhile, and
        // what the game's window was sent while it was up is cleared with the rest of the input.
        const ModalDialogScope dialog;
        // The two-argument forms pass null for folder and title, so the dialog can tell a value
        // that was not given from one given as an empty text.
        path = Dialog(filter.c_str(), name.c_str(), count > 2 ? folder.c_str() : nullptr,
                      count > 3 ? title.c_str() : nullptr);
    }
    // A name a played-back recording chose reaches only the files the game reaches without it.
    if (path != nullptr && !FileDialog_AnsweredByRecording())
        AllowList_Add(Save ? &SaveAllowList : &BundleAllowList, path, false);
    // A null path, meaning no file was chosen, reaches the script as an empty text.
    ZVSetText(result, path != nullptr ? path : "");
    ClearInput();
}

void F_ShowError(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // The text is passed as converted, without turning "#" into line breaks, and a missing second
    // argument counts as false.
    Error_ShowAction(ArgText(count, arguments, 0).c_str(), ArgBool(count, arguments, 1));
}
} // namespace

// Must run before a script uses any of these names. Each Function_Add call ties a name to a
// handler and an argument count, which has to match the positions that handler reads.
void Function_Interaction_Init()
{
    Window_SetCaption("Made with Vantorel Suite", false);

    Function_Add("show_message", F_ShowMessage, 1, false);
    Function_Add("show_message_async", F_ShowMessageAsync, 1, false);
    Function_Add("show_question", F_ShowQuestion, 1, false);
    Function_Add("show_question_async", F_ShowQuestionAsync, 1, false);
    Function_Add("get_string", F_GetString, 2, false);
    Function_Add("get_integer", F_GetInteger, 2, false);
    Function_Add("get_string_async", F_GetStringAsync, 2, false);
    Function_Add("get_integer_async", F_GetStringAsync, 2, false);
    Function_Add("get_login_async", F_GetLoginAsync, 2, false);
    Function_Add("show_error", F_ShowError, 2, false);
    // The template arguments choose both the dialog and the list the chosen path is added to:
    // false for the bundle list, true for the save list. The two must be changed together.
    Function_Add("get_open_filename", F_GetFilename<FileDialog_Open, false>, 2, false);
    // The same handler as the plain form; only the count of 4 makes it use the folder and title.
    Function_Add("get_open_filename_ext", F_GetFilename<FileDialog_Open, false>, 4, false);
    Function_Add("get_save_filename", F_GetFilename<FileDialog_Save, true>, 2, false);
    Function_Add("get_save_filename_ext", F_GetFilename<FileDialog_Save, true>, 4, false);

    Function_Add("show_info", F_Stub<kShowInfo, 0, true>, 0, false);
    Function_Add("load_info", F_Stub<kLoadInfo, 0, false>, 1, false);
    // The only stub that answers 1; the other numeric stubs answer 0. The last template argument
    // decides whether the input is cleared as well.
    Function_Add("show_message_ext", F_Stub<kShowMessageExt, 1, true>, 4, false);
    Function_Add("message_background", F_Stub<kMessageBackground, 0, false>, 1, false);
    Function_Add("message_button", F_Stub<kMessageButton, 0, false>, 1, false);
    Function_Add("message_text_font", F_Stub<kMessageTextFont, 0, false>, 4, false);
    Function_Add("message_button_font", F_Stub<kMessageButtonFont, 0, false>, 4, false);
    Function_Add("message_input_font", F_Stub<kMessageInputFont, 0, false>, 4, false);
    Function_Add("message_alpha", F_Stub<kMessageAlpha, 0, false>, 1, false);
    Function_Add("message_mouse_color", F_Stub<kMessageMouseColor, 0, false>, 1, false);
    Function_Add("message_input_color", F_Stub<kMessageInputColor, 0, false>, 1, false);
    Function_Add("message_position", F_Stub<kMessagePosition, 0, false>, 2, false);
    Function_Add("message_size", F_Stub<kMessageSize, 0, false>, 2, false);
    Function_Add("message_caption", F_Stub<kMessageCaption, 0, false>, 2, false);
    Function_Add("show_menu", F_Stub<kShowMenu, 0, true>, 2, false);
    Function_Add("show_menu_pos", F_Stub<kShowMenuPos, 0, true>, 4, false);
    Function_Add("get_color", F_Stub<kGetColor, 0, true>, 1, false);
    Function_Add("get_directory", F_StubEmptyText<kGetDirectory>, 1, false);
    Function_Add("get_directory_alt", F_StubEmptyText<kGetDirectoryAlt>, 2, false);

    Function_Add("splash_set_caption", F_SplashSetCaption, 1, true);
    Function_Add("splash_set_fullscreen", F_SplashFlag<&SplashSettings::fullscreen>, 1, true);
    Function_Add("splash_set_border", F_SplashFlag<&SplashSettings::border>, 1, true);
    Function_Add("splash_set_size", F_SplashSetSize, 2, true);
    Function_Add("splash_set_adapt", F_SplashFlag<&SplashSettings::adapt>, 1, true);
    Function_Add("splash_set_top", F_SplashFlag<&SplashSettings::top>, 1, true);
    Function_Add("splash_set_color", F_SplashSetColor, 1, true);
    Function_Add("splash_set_main", F_SplashFlag<&SplashSettings::main>, 1, true);
    Function_Add("splash_set_scale", F_SplashSetScale, 1, true);
    Function_Add("splash_set_cursor", F_SplashFlag<&SplashSettings::cursor>, 1, true);
    Function_Add("splash_set_interrupt", F_SplashFlag<&SplashSettings::interrupt>, 1, true);
    Function_Add("splash_set_stop_key", F_SplashFlag<&SplashSettings::stopKey>, 1, true);
    Function_Add("splash_set_stop_mouse", F_SplashFlag<&SplashSettings::stopMouse>, 1, true);
    // The three splash_show names share a handler that ignores its arguments, so the stored splash
    // settings have no effect on it.
    Function_Add("splash_show_video", F_SplashShow, 2, true);
    Function_Add("splash_show_image", F_SplashShow, 2, true);
    Function_Add("splash_show_text", F_SplashShow, 2, true);
    Function_Add("show_image", F_ShowPicture, 3, true);
    Function_Add("show_video", F_ShowPicture, 3, true);
    Function_Add("show_text", F_ShowText, 4, true);

    Function_Add("highscore_show", F_HighscoreShow, 1, false);
    Function_Add("highscore_set_background", F_HighscoreSetBackground, 1, false);
    Function_Add("highscore_set_border", F_HighscoreSetBorder, 1, false);
    Function_Add("highscore_set_font", F_HighscoreSetFont, 3, false);
    Function_Add("highscore_set_strings", F_HighscoreSetStrings, 3, false);
    Function_Add("highscore_set_colors", F_HighscoreSetColors, 3, false);
    Function_Add("highscore_show_ext", F_HighscoreShowExt, 7, false);
    Function_Add("highscore_clear", F_HighscoreClear, 0, false);
    Function_Add("highscore_add", F_HighscoreAdd, 2, false);
    Function_Add("highscore_add_current", F_HighscoreAddCurrent, 0, false);
    Function_Add("highscore_value", F_HighscoreValue, 1, false);
    Function_Add("highscore_name", F_HighscoreName, 1, false);
    Function_Add("draw_highscore", F_DrawHighscore, 4, false);

    // The three checks differ only in the IO function they query, so the rules for codes 0 and 1
    // and for bad codes are the same for each.
    Function_Add("keyboard_check", F_KeyboardCheck<IO_KeyDown>, 1, false);
    Function_Add("keyboard_check_pressed", F_KeyboardCheck<IO_KeyPressed>, 1, false);
    Function_Add("keyboard_check_released", F_KeyboardCheck<IO_KeyReleased>, 1, false);
    Function_Add("keyboard_set_map", F_KeyboardSetMap, 2, false);
    Function_Add("keyboard_get_map", F_KeyboardGetMap, 1, false);
    Function_Add("keyboard_unset_map", F_KeyboardUnsetMap, 0, false);
    Function_Add("keyboard_clear", F_KeyboardClear, 1, false);
    Function_Add("mouse_clear", F_MouseClear, 1, false);
    Function_Add("io_clear", F_IoClear, 0, false);
    Function_Add("io_handle", F_IoHandle, 0, false);
    Function_Add("mouse_wheel_up", F_MouseWheel<IO_WheelUp>, 0, false);
    Function_Add("mouse_wheel_down", F_MouseWheel<IO_WheelDown>, 0, false);
    Function_Add("device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0, false);
    Function_Add("browser_input_capture", F_Nothing, 1, false);

    IO_RegisterInputFunctions();
}
