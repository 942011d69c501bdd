// The interaction built-ins as the game calls them: keyboard checks and clears, the high-score built-ins,
// and the stubs of other platforms with their console lines.
#include "Files/Base/Code_Function.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Function/Function_PlatformStubs.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Score.h"
#include "Host/Win32/HostDialog.h"
#include "Files/Base/RValue_Convert.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/SaveArea.h"
#include "tests/fixtures/ValueOfObject.h"
#include "tests/fixtures/Values.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using Fixture::Arg;
using Fixture::CallBuiltin;
using testing::HasSubstr;

namespace
{
class Interaction : public testing::Test
{
protected:
    void SetUp() override
    {
        static const bool registered =
            (Function_Interaction_Init(), Function_Win8Stubs_Init(), Function_PushStubs_Init(), true);
        (void)registered;
        IO_Init();
        IO_Update();
        HighScore_Init();
    }
    void TearDown() override
    {
        IO_Clear();
        IO_Update();
        IO_Shutdown();
        HighScore_Init();
    }
    static double Real(const char* name, std::vector<RValue> args = {}) { return CallBuiltin(name, args).real; }
    static std::string Text(const char* name, std::vector<RValue> args = {}) { return CallBuiltin(name, args).text; }

    // The console lines a call writes, and its real result.
    static std::pair<std::string, double> Logged(const char* name, std::vector<RValue> args = {})
    {
        testing::internal::CaptureStdout();
        const double result = CallBuiltin(name, args).real;
        return {testing::internal::GetCapturedStdout(), result};
    }
};
} // namespace

TEST_F(Interaction, KeyboardChecksTakeNoKeyAnyKeyAndKeysOutOfRange)
{
    EXPECT_EQ(Real("keyboard_check", {Arg(0)}), 1) << "no key is held";
    EXPECT_EQ(Real("keyboard_check", {Arg(1)}), 0);
    IO_OnKeyDown(65, 0);
    IO_Update();
    EXPECT_EQ(Real("keyboard_check", {Arg(65)}), 1);
    EXPECT_EQ(Real("keyboard_check_pressed", {Arg(65)}), 1);
    EXPECT_EQ(Real("keyboard_check_pressed", {Arg(1)}), 1) << "any key";
    EXPECT_EQ(Real("keyboard_check_pressed", {Arg(0)}), 0);
    for (double key : {300.0, -1.0, 256.0})
    {
        EXPECT_EQ(Real("keyboard_check_pressed", {Arg(key)}), 0) << key;
        EXPECT_EQ(Real("keyboard_check", {Arg(key)}), 0) << key;
    }
    Real("keyboard_clear", {Arg(65)});
    EXPECT_EQ(Real("keyboard_check", {Arg(65)}), 0);

    Real("keyboard_set_map", {Arg(66), Arg(65)});
    EXPECT_EQ(Real("keyboard_get_map", {Arg(66)}), 65);
    Real("keyboard_unset_map");
    EXPECT_EQ(Real("keyboard_get_map", {Arg(66)}), 66);
}

TEST_F(Interaction, ACodeThatIsNoNumberIsNoKeyAndNoButton)
{
    // NaN and the infinities name no key and no button: they are not the codes of "no key" or "no button".
    for (const char* name : {"keyboard_check", "keyboard_check_pressed", "keyboard_check_released",
                             "mouse_check_button", "mouse_check_button_pressed", "mouse_check_button_released"})
        for (double code : {double(NAN), double(INFINITY), -double(INFINITY)})
            EXPECT_EQ(Real(name, {Arg(code)}), 0) << name << "(" << code << ") with nothing held";
    EXPECT_EQ(Real("keyboard_check", {Arg(0)}), 1);
    EXPECT_EQ(Real("mouse_check_button", {Arg(0)}), 1);

    // Nor do they name a key to map or to map to.
    Real("keyboard_set_map", {Arg(66), Arg(double(NAN))});
    Real("keyboard_set_map", {Arg(double(INFINITY)), Arg(66)});
    EXPECT_EQ(Real("keyboard_get_map", {Arg(66)}), 66) << "B is not sent as key 0";
    EXPECT_EQ(Real("keyboard_get_map", {Arg(0)}), 0);

    // Nor is one the key 0 or the key its low bits spell whose map is read: it maps to itself.
    Real("keyboard_set_map", {Arg(65), Arg(66)});
    Real("keyboard_set_map", {Arg(0), Arg(66)});
    EXPECT_EQ(Real("keyboard_get_map", {Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 65)}), 4294967361.0);
    EXPECT_TRUE(std::isnan(Real("keyboard_get_map", {Arg(double(NAN))})));
    EXPECT_EQ(Real("keyboard_get_map", {Arg(double(INFINITY))}), double(INFINITY));
    EXPECT_EQ(Real("keyboard_get_map", {Fixture::Kind(VALUE_INT64, 65)}), 66) << "a 64-bit 65 is A";
    Real("keyboard_unset_map");
}

TEST_F(Interaction, MouseClearOfMinusOneClearsTheThreeButtons)
{
    for (int32_t button = 1; button <= 3; ++button)
        IO_OnMouseDown(button, 5, 5);
    IO_Update();
    EXPECT_TRUE(IO_ButtonDown(1, 0) && IO_ButtonDown(2, 0) && IO_ButtonDown(3, 0));
    Real("mouse_clear", {Arg(2)});
    EXPECT_FALSE(IO_ButtonDown(2, 0));
    EXPECT_TRUE(IO_ButtonDown(1, 0));
    Real("mouse_clear", {Arg(-1)});
    EXPECT_FALSE(IO_ButtonDown(1, 0) || IO_ButtonDown(3, 0));
}

// A code that is no whole number of 32 bits is no key and no button to clear: not key 0, nor the key or the -1 (every
// button) that its low bits spell.
TEST_F(Interaction, AClearOfACodeThatIsNoWholeNumberOfThirtyTwoBitsClearsNothing)
{
    Real("keyboard_set_map", {Arg(66), Arg(0)});
    IO_OnKeyDown(66, 0); // held as key 0
    IO_OnKeyDown(65, 0);
    IO_OnMouseDown(1, 5, 5);
    IO_Update();
    ASSERT_TRUE(IO_KeyDown(0) && IO_KeyDown(65) && IO_ButtonDown(1, 0));
    const RValue codes[] = {Arg(double(NAN)), Arg(double(INFINITY)), Arg(4294967361.0),
                            Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + 65),
                            Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) - 1)};
    for (const RValue& code : codes)
    {
        Real("keyboard_clear", {code});
        Real("mouse_clear", {code});
        EXPECT_TRUE(IO_KeyDown(0)) << code.val;
        EXPECT_TRUE(IO_KeyDown(65)) << code.val;
        EXPECT_TRUE(IO_ButtonDown(1, 0)) << code.val;
    }
    Real("keyboard_clear", {Fixture::Kind(VALUE_INT64, 65)});
    Real("mouse_clear", {Fixture::Kind(VALUE_INT64, -1)});
    EXPECT_FALSE(IO_KeyDown(65) || IO_ButtonDown(1, 0)) << "a 64-bit integer inside 32 bits is the code it holds";
    IO_OnKeyUp(66);
    Real("keyboard_unset_map");
}

// A key or button code given as a script object is converted once: its valueOf, game code, runs once a call.
TEST_F(Interaction, AKeyOrButtonCodeObjectIsConvertedOnce)
{
    const struct
    {
        const char* name;
        double answer;
        int32_t before; // arguments before the object
    } cases[] = {
        {"keyboard_check", 65, 0},
        {"keyboard_check_pressed", 1, 0},
        {"keyboard_check_released", 0, 0},
        {"keyboard_clear", 65, 0},
        {"mouse_clear", -1, 0},
        {"mouse_check_button", 1, 0},
        {"mouse_check_button_pressed", -1, 0},
        {"mouse_check_button_released", 0, 0},
        {"keyboard_set_map", 66, 0},
        {"keyboard_set_map", 65, 1},
        {"keyboard_get_map", 66, 0},
        {"keyboard_get_map", 3e9, 0},
        {"keyboard_key_press", 300, 0},
        {"keyboard_key_release", 300, 0},
        {"keyboard_check_direct", 65, 0},
    };
    for (const auto& c : cases)
    {
        Fixture::ValueOfObject code([] {}, c.answer);
        std::vector<RValue> args(size_t(c.before), Arg(66));
        args.push_back(code);
        if (std::string(c.name) == "keyboard_set_map" && c.before == 0) args.push_back(Arg(65));
        Real(c.name, args);
        EXPECT_EQ(Fixture::ValueOfObject::Conversions(), 1) << c.name << " (" << c.answer << ")";
    }
    Real("keyboard_unset_map");
}

TEST_F(Interaction, HighScoreBuiltinsKeepTheTable)
{
    Real("highscore_add", {Arg("ANN"), Arg(500)});
    Real("highscore_add", {Arg("BO"), Arg(900.7)});
    g_Score = 700;
    Real("highscore_add_current");
    EXPECT_EQ(Text("highscore_name", {Arg(1)}), "BO");
    EXPECT_EQ(Text("highscore_name", {Arg(2)}), "DEFAULT");
    EXPECT_EQ(Real("highscore_value", {Arg(3)}), 500);
    EXPECT_EQ(Real("highscore_value", {Arg(11)}), 0);
    EXPECT_EQ(Text("highscore_name", {Arg(0)}), "");
    Real("highscore_set_strings", {Arg("Best"), Arg("-empty-"), Arg("bye")});
    Real("highscore_clear");
    EXPECT_EQ(Text("highscore_name", {Arg(1)}), "-empty-") << "clearing uses the current empty-place name";
    EXPECT_EQ(Real("highscore_value", {Arg(1)}), 0);
    Real("highscore_set_strings", {Arg("Top Ten Players"), Arg("<nobody>"), Arg("press <Escape> to close")});
}

// A place that is no whole number of 32 bits is no place of the table, where a 64-bit integer's low bits named
// one: 2^32 + 1 read place 1.
TEST_F(Interaction, APlaceBeyondThirtyTwoBitsNamesNoPlace)
{
    Real("highscore_add", {Arg("TOP"), Arg(50)});
    for (const RValue& place : {Fixture::Kind(VALUE_INT64, (int64_t{1} << 32) + 1), Arg(double(NAN)), Arg(4294967297.0),
                                Arg(double(INFINITY))})
    {
        EXPECT_EQ(Real("highscore_value", {place}), 0);
        EXPECT_EQ(Text("highscore_name", {place}), "");
    }
    EXPECT_EQ(Real("highscore_value", {Fixture::Kind(VALUE_INT64, 1)}), 50) << "a 64-bit 1 is place 1";
}

// The table keeps 32-bit scores: a score beyond them is refused with a line, never kept as another number.
TEST_F(Interaction, HighScoresBeyondThirtyTwoBitsAreRefusedAloud)
{
    EXPECT_EQ(Logged("highscore_add", {Arg("BIG"), Arg(2147483648.0)}).first,
              "highscore_add: the score 2147483648 does not fit the table's 32-bit scores; it is not added\n");
    for (double score : {9007199254740992.0, 1e300, -2147483649.0, double(INFINITY), double(NAN)})
    {
        EXPECT_THAT(Logged("highscore_add", {Arg("BIG"), Arg(score)}).first, HasSubstr("does not fit")) << score;
        EXPECT_EQ(Text("highscore_name", {Arg(1)}), "<nobody>") << score;
    }
    EXPECT_FALSE(HighScore_Changed());
    EXPECT_EQ(Logged("highscore_add", {Arg("TOP"), Arg(2147483647.0)}).first, "");
    EXPECT_EQ(Real("highscore_value", {Arg(1)}), 2147483647);
}

// A score that is no number is reported as the second argument, the one at fault, not as the name.
TEST_F(Interaction, AScoreThatIsNoNumberIsReportedAsTheScore)
{
    for (const RValue& score : {Fixture::Undefined(), Fixture::Kind(VALUE_PTR, 16)})
    {
        ErrorCapture errors;
        CallBuiltin("highscore_add", {Arg("ANN"), score});
        EXPECT_TRUE(errors.Reported("highscore_add argument 2 incorrect type")) << errors.Report();
    }
}

// A score given as a script object is converted once: its valueOf, game code, runs once, and the score the
// table keeps is the one that was checked, whatever a second conversion would answer.
TEST_F(Interaction, AScoreObjectIsConvertedOnceAndKeptAsChecked)
{
    int32_t runs = 0;
    Fixture::ValueOfObject score([&] { Fixture::ValueOfObject::SetAnswer(++runs == 1 ? 600 : 3e9); }, 0);
    Real("highscore_add", {Arg("OBJ"), score});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Text("highscore_name", {Arg(1)}), "OBJ");
    EXPECT_EQ(Real("highscore_value", {Arg(1)}), 600);
}

namespace
{
// A call with borrowed arguments, as compiled code passes bare copies of its variables.
void CallInteractionBorrowed(const char* name, std::vector<RValue> args)
{
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
    RValue result;
    RValue_SetUndefined(&result);
    g_pCurrentFunction = &g_pFunctions[id];
    g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    if (RValue_CanOwn(&result)) RValueRelease(&result);
}

std::function<void()> s_OnInteractionText;
void InteractionTextRunning(ZVObjectBase*, RValue* result)
{
    if (s_OnInteractionText) s_OnInteractionText();
    ZVCreateString(result, "object");
}
} // namespace

// The high-score built-ins keep the texts they were called with, though a script object's valueOf or toString,
// run by the conversion of another argument, frees the variable holding one of them.
TEST_F(Interaction, HighScoreTextsAreTheOnesGivenThoughAnotherArgumentFreesThem)
{
    Fixture::HeldText name, font;
    {
        const RValue given = name.Hold("ANN");
        Fixture::ValueOfObject freeing([&] { name.Free(); }, 600);
        CallInteractionBorrowed("highscore_add", {given, freeing.v});
    }
    EXPECT_EQ(Text("highscore_name", {Arg(1)}), "ANN");
    EXPECT_EQ(Real("highscore_value", {Arg(1)}), 600);
    {
        const RValue given = font.Hold("Serif");
        Fixture::ValueOfObject freeing([&] { font.Free(); }, 3);
        CallInteractionBorrowed("highscore_show_ext", {Arg(10), freeing.v, Arg(1), Arg(2), Arg(3), given, Arg(12)});
    }
    ASSERT_NE(g_HighScoreDisplay.fontName, nullptr);
    EXPECT_STREQ(g_HighScoreDisplay.fontName, "Serif");
    {
        const auto saved = g_pObjectToString;
        g_pObjectToString = InteractionTextRunning;
        Fixture::ValueOfObject object([] {}, 0);
        const RValue given = name.Hold("-empty-");
        s_OnInteractionText = [&] { name.Free(); };
        CallInteractionBorrowed("highscore_set_strings", {object.v, given, font.Hold("bye")});
        s_OnInteractionText = nullptr;
        g_pObjectToString = saved;
    }
    EXPECT_STREQ(HighScore_EmptyName(), "-empty-");
    Real("highscore_set_strings", {Arg("Top Ten Players"), Arg("<nobody>"), Arg("press <Escape> to close")});
}

namespace
{
HostDialogRequest s_AskedWith;
bool CancelNoting(const HostDialogRequest& request, HostDialogAnswer* answer)
{
    s_AskedWith = request;
    answer->confirmed = false;
    return true;
}
} // namespace

// A dialog shows the default it was given, though the conversion of its prompt frees the variable holding it.
TEST_F(Interaction, ADialogShowsTheDefaultGivenThoughThePromptsConversionFreesIt)
{
    Fixture::HeldText text;
    const auto saved = g_pObjectToString;
    g_pObjectToString = InteractionTextRunning;
    HostDialog_SetScript(CancelNoting);
    for (const char* builtin : {"get_string", "get_integer", "get_open_filename"})
    {
        Fixture::ValueOfObject object([] {}, 0);
        const RValue given = text.Hold("Ann");
        s_OnInteractionText = [&] { text.Free(); };
        s_AskedWith = HostDialogRequest{};
        CallInteractionBorrowed(builtin, {object.v, given});
        s_OnInteractionText = nullptr;
        EXPECT_EQ(s_AskedWith.value, "Ann") << builtin;
    }
    HostDialog_SetScript(nullptr);
    g_pObjectToString = saved;
}

TEST_F(Interaction, StubsLogTheirLinesAndAnswerTheirNeutralValues)
{
    struct Case
    {
        const char* name;
        int arguments;
        const char* line;
        double result;
    };
    const Case cases[] = {
        {"win8_device_touchscreen_available", 0, "Windows8 functionality not supported\n", 0},
        {"win8_secondarytile_pin", 8, "Windows8 functionality not supported\n", 0},
        {"push_local_notification", 4, "Push notification functionality not supported on this platform\n", 0},
        {"push_get_first_local_notification", 1, "", -1},
        {"push_cancel_local_notification", 1, "", -1},
        {"show_message_ext", 4, "show_message_ext(str,but1,but2,but3) not impleneted\n", 1},
        {"message_size", 2, "message_size(w,h)not impleneted\n", 0},
        {"get_color", 1, "get_color(def) is not implemented\n", 0},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args(size_t(c.arguments), Arg(0));
        const auto [line, result] = Logged(c.name, args);
        EXPECT_EQ(line, c.line) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
    EXPECT_EQ(Text("get_directory", {Arg("x")}), "");
}

TEST_F(Interaction, RegisteredWithTheirArgumentCountsAndFlags)
{
    const struct
    {
        const char* name;
        int32_t arguments, flag;
    } cases[] = {
        {"show_message", 1, 0},
        {"get_string", 2, 0},
        {"get_open_filename_ext", 4, 0},
        {"show_info", 0, 0},
        {"message_caption", 2, 0},
        {"get_directory_alt", 2, 0},
        {"splash_set_caption", 1, 1},
        {"splash_set_size", 2, 1},
        {"splash_set_stop_mouse", 1, 1},
        {"splash_show_text", 2, 1},
        {"show_image", 3, 1},
        {"show_text", 4, 1},
        {"highscore_show_ext", 7, 0},
        {"draw_highscore", 4, 0},
        {"device_mouse_dbclick_enable", 0, 0},
        {"browser_input_capture", 1, 0},
        {"keyboard_get_numlock", 0, 0},
        {"joystick_check_button", 2, 0},
        {"mouse_check_button", 1, 0},
        {"mouse_wait", 0, 0},
    };
    for (const auto& c : cases)
    {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(c.name, &id)) << c.name;
        const char* name = nullptr;
        TRoutine routine = nullptr;
        int32_t arguments = -1, flag = -1;
        Function_GetEntry(id, &name, &routine, &arguments, &flag);
        EXPECT_EQ(arguments, c.arguments) << c.name;
        EXPECT_EQ(flag, c.flag) << c.name;
    }
}
