// Input from SDL events through the main window's procedure, as a player's keys, text, buttons and wheel
// arrive, and the keyboard built-ins that go the same way.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/Messages.h"
#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/Display.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Functions.h"
#include "Files/IO/IO_Main.h"
#include "Host/Inject/Inject.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class WindowInput : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Function_Free();
        IO_RegisterInputFunctions();
    }
    static void TearDownTestSuite() { Function_Free(); }
    void SetUp() override
    {
        g_GameHeader.infoFlags = 0;
        Display_CreateWindow(320, 240);
        if (!g_hMainWindow) GTEST_SKIP() << "no window could be made (no video driver answers)";
        IO_Init();
        Frame();
    }
    void TearDown() override
    {
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
        IO_Clear();
        IO_Shutdown();
    }
    // What a frame of the run loop does with input: pump the window's messages, then publish.
    static void Frame()
    {
        Run_ProcessMessages();
        IO_Update();
    }
    static double Call(const char* name, double argument)
    {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        const char* n = nullptr;
        TRoutine routine = nullptr;
        int32_t count = 0, flag = 0;
        Function_GetEntry(id, &n, &routine, &count, &flag);
        RValue a{};
        a.kind = 0;
        a.val = argument;
        RValue result{};
        routine(&result, nullptr, nullptr, 1, &a);
        return result.val;
    }
};
} // namespace

TEST_F(WindowInput, KeysArriveAsVirtualKeysWithTheirSidedTwins)
{
    const struct
    {
        int key;
        int generic;
        int sided;
    } cases[] = {
        {VK_LSHIFT, VK_SHIFT, VK_LSHIFT}, {VK_RSHIFT, VK_SHIFT, VK_RSHIFT},       {VK_LCONTROL, VK_CONTROL, VK_LCONTROL},
        {VK_RCONTROL, VK_CONTROL, VK_RCONTROL}, {VK_LMENU, VK_MENU, VK_LMENU}, {VK_RMENU, VK_MENU, VK_RMENU},
        {'A', 'A', 'A'},                  {VK_F1, VK_F1, VK_F1},               {VK_LEFT, VK_LEFT, VK_LEFT},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Inject_Key(g_hMainWindow, c.key, true));
        Frame();
        EXPECT_TRUE(IO_KeyPressed(c.generic)) << c.key;
        EXPECT_TRUE(IO_KeyDown(c.sided)) << c.key;
        ASSERT_TRUE(Inject_Key(g_hMainWindow, c.key, false));
        Frame();
        EXPECT_TRUE(IO_KeyReleased(c.sided)) << c.key << " goes up on its own side";
        EXPECT_FALSE(IO_KeyDown(c.generic)) << c.key;
    }
}

// A key that goes down and up between two frames reaches the window procedure as two messages taken in one
// pump; each is on the side its own key is on, and neither leaves a key held.
TEST_F(WindowInput, ASidedKeyTappedWithinOneFrameGoesDownAndUpOnItsOwnSide)
{
    for (int key : {VK_RSHIFT, VK_LSHIFT, VK_RSHIFT})
    {
        ASSERT_TRUE(Inject_Key(g_hMainWindow, key, true));
        ASSERT_TRUE(Inject_Key(g_hMainWindow, key, false));
        Frame();
        const int other = key == VK_RSHIFT ? VK_LSHIFT : VK_RSHIFT;
        EXPECT_TRUE(IO_KeyPressed(key) && IO_KeyReleased(key)) << key;
        EXPECT_FALSE(IO_KeyDown(key)) << key;
        EXPECT_FALSE(IO_KeyPressed(other) || IO_KeyDown(other)) << key << " is not the other Shift";
        Frame();
        EXPECT_FALSE(IO_KeyDown(VK_SHIFT) || IO_KeyDown(VK_LSHIFT) || IO_KeyDown(VK_RSHIFT)) << key;
    }
}

// The window names a letter or digit key of a layout whose characters are not Latin (Cyrillic, Greek) by its place,
// as it names the keys of a US keyboard; keys whose character is Latin keep the layout's name.
TEST_F(WindowInput, LetterKeysOfALayoutWithoutLatinLettersAreNamedByTheirPlace)
{
    const struct
    {
        int place;
        int32_t character;
        int key;
    } cases[] = {
        {'X', 0x0447, 'X'}, // Cyrillic: the game's jump key
        {'C', 0x0441, 'C'},
        {'A', 0x03B1, 'A'}, // Greek
        {'I', 0x0131, 'I'}, // Turkish dotless i
        {'7', 0x0105, '7'}, // a digit key that types a letter
        {'Q', 'a', 'A'},    // AZERTY: the A key lies where QWERTY has Q,
        {VK_OEM_1, 'm', 'M'},     // the M key where it has the semicolon
        {'M', ',', VK_OEM_COMMA}, // and the comma where it has M
        {'Q', '\'', VK_OEM_7},    // Dvorak: the apostrophe where QWERTY has Q
    };
    for (const auto& c : cases)
    {
        Inject_LayoutKey(g_hMainWindow, c.place, c.character, true);
        Frame();
        EXPECT_TRUE(IO_KeyPressed(c.key)) << std::hex << c.character;
        EXPECT_EQ(IO_GetLastKey(), c.key) << std::hex << c.character;
        Inject_LayoutKey(g_hMainWindow, c.place, c.character, false);
        Frame();
        EXPECT_TRUE(IO_KeyReleased(c.key)) << std::hex << c.character;
        EXPECT_FALSE(IO_KeyDown(c.key)) << std::hex << c.character;
    }
}

// The keyboard's own state answers for the key the window's messages named, whatever character the layout puts on
// it: the Latin letter is not looked for on a layout that moved it or has none.
TEST_F(WindowInput, TheDirectKeyStateFollowsTheKeyTheLayoutNamed)
{
    const struct
    {
        int place;
        int32_t character;
        int key;
    } cases[] = {
        {'X', 0x0447, 'X'}, // Cyrillic
        {'7', 0x0105, '7'}, // a digit key that types a letter
        {'Q', 'a', 'A'},    // AZERTY
        {'W', 'z', 'Z'},
        {VK_OEM_1, 'm', 'M'},
    };
    for (const auto& c : cases)
    {
        Inject_LayoutKey(g_hMainWindow, c.place, c.character, true);
        Frame();
        ASSERT_TRUE(IO_KeyDown(c.key)) << std::hex << c.character;
        EXPECT_EQ(Call("keyboard_check_direct", c.key), 1) << std::hex << c.character;
        Inject_LayoutKey(g_hMainWindow, c.place, c.character, false);
        Frame();
        EXPECT_EQ(Call("keyboard_check_direct", c.key), 0) << std::hex << c.character;
    }
}

// A key let go while its window is gone (a window made anew in between) is up for the keyboard's own state.
TEST_F(WindowInput, AKeyReleasedAfterItsWindowWentIsNotLeftDown)
{
    ASSERT_TRUE(Inject_Key(g_hMainWindow, 'N', true));
    Frame();
    ASSERT_EQ(Call("keyboard_check_direct", 'N'), 1);
    ASSERT_TRUE(Inject_Key(g_hMainWindow, 'N', false));
    Display_DestroyWindow(g_hMainWindow);
    Display_CreateWindow(320, 240);
    ASSERT_TRUE(g_hMainWindow);
    Frame();
    EXPECT_EQ(Call("keyboard_check_direct", 'N'), 0);
}

TEST_F(WindowInput, AutoRepeatFromTheWindowNeverPressesAgain)
{
    Inject_Key(g_hMainWindow, 'A', true);
    Frame();
    Inject_Key(g_hMainWindow, 'A', true, true);
    Frame();
    EXPECT_TRUE(IO_KeyDown('A'));
    EXPECT_FALSE(IO_KeyPressed('A'));
    // The keyboard's own state outlives the window: the key goes up, as the next test expects of a keyboard.
    Inject_Key(g_hMainWindow, 'A', false);
    Frame();
}

TEST_F(WindowInput, TextBackspaceMouseAndWheel)
{
    Inject_Text(g_hMainWindow, "h\xC3\xA9!");
    Inject_Key(g_hMainWindow, VK_BACK, true);
    Inject_MouseMove(g_hMainWindow, 30, 40);
    Inject_MouseButton(g_hMainWindow, 2, true, 30, 40);
    Inject_Wheel(g_hMainWindow, -1);
    Frame();
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9") << "backspace arrives as character 8 after the text";
    EXPECT_EQ(IO_Current.mouseX, 30);
    EXPECT_EQ(IO_RawMouseY[0], 40);
    EXPECT_TRUE(IO_ButtonPressed(2, 0));
    EXPECT_TRUE(IO_WheelDown(0));
    Inject_MouseButton(g_hMainWindow, 2, false, 30, 40);
    Frame();
    EXPECT_TRUE(IO_ButtonReleased(2, 0));
    EXPECT_FALSE(IO_WheelDown(0));
    EXPECT_EQ(g_MouseCaptureCount, 0);
}

// A key that makes a control character (Backspace, Enter, Escape) and a letter typed right after it, both taken in
// one pump: the control character is handled first, as the keys came.
TEST_F(WindowInput, AControlCharacterComesBeforeTheTextTypedAfterItsKey)
{
    const struct
    {
        int key;
        const char* expected;
    } cases[] = {{VK_BACK, "abx"}, {VK_RETURN, "abcx"}, {VK_ESCAPE, "abcx"}};
    for (const auto& c : cases)
    {
        IO_SetKeyboardString("abc");
        Inject_Key(g_hMainWindow, c.key, true);
        Inject_Key(g_hMainWindow, c.key, false);
        Inject_Key(g_hMainWindow, 'X', true);
        Inject_Text(g_hMainWindow, "x");
        Inject_Key(g_hMainWindow, 'X', false);
        Frame();
        EXPECT_STREQ(IO_GetKeyboardString(), c.expected) << c.key;
        EXPECT_EQ(IO_GetLastChar(), 'x') << c.key;
    }
}

TEST_F(WindowInput, AWheelTurnTooLargeForTheMessageKeepsItsDirection)
{
    for (int steps : {300, 600, -300})
    {
        Inject_Wheel(g_hMainWindow, steps);
        Frame();
        EXPECT_EQ(IO_WheelUp(0), steps > 0) << steps;
        EXPECT_EQ(IO_WheelDown(0), steps < 0) << steps;
    }
    Frame();
}

// A button pressed or let go with the pointer left of or above the window (the window holds the mouse while a button
// is down) is at negative x and y, as a move there is: the low word of its position is signed, not read past 65535.
TEST_F(WindowInput, AButtonOutsideTheTopLeftOfTheWindowKeepsItsNegativePosition)
{
    Inject_MouseButton(g_hMainWindow, 1, true, -5, -7);
    Run_ProcessMessages();
    EXPECT_EQ(IO_PointersPending[0].x, -5);
    EXPECT_EQ(IO_PointersPending[0].y, -7);
    Inject_MouseButton(g_hMainWindow, 1, false, -9, -3);
    Run_ProcessMessages();
    EXPECT_EQ(IO_PointersPending[0].x, -9);
    EXPECT_EQ(IO_PointersPending[0].y, -3);
    Frame();
}

// Many keyboards type some of their characters with AltGr, the right Alt: "@" and "\xE2\x82\xAC" on German ones,
// "\xC4\x85" on Polish ones. Those are typed text; only a character typed with the left Alt held (and no
// Control) is a system character, which the typed text leaves out.
TEST_F(WindowInput, TextTypedWithAltGrIsTypedTextAndWithTheLeftAltIsNot)
{
    const struct
    {
        bool leftAlt, rightAlt, control;
        const char* typed;
        const char* expected;
    } cases[] = {
        {false, true, false, "@\xE2\x82\xAC", "@\xE2\x82\xAC"},
        {false, true, true, "\xC4\x85", "\xC4\x85"},
        {true, false, true, "{", "{"},
        {true, false, false, "x", ""},
        {false, false, false, "ok", "ok"},
    };
    for (const auto& c : cases)
    {
        IO_SetKeyboardString("");
        Inject_SetModifiers(c.leftAlt, c.rightAlt, c.control);
        Inject_Text(g_hMainWindow, c.typed);
        Frame();
        Inject_SetModifiers(false, false, false);
        EXPECT_STREQ(IO_GetKeyboardString(), c.expected) << c.typed << " " << c.leftAlt << c.rightAlt << c.control;
    }
}

TEST_F(WindowInput, KeyPressBuiltinComesBackThroughTheWindowProcedure)
{
    Call("keyboard_key_press", 65.4);
    Frame();
    EXPECT_TRUE(IO_KeyDown(65));
    EXPECT_EQ(Call("keyboard_check_direct", 65), 1);
    Call("keyboard_key_release", 65);
    Frame();
    EXPECT_TRUE(IO_KeyReleased(65));
    EXPECT_EQ(Call("keyboard_check_direct", 65), 0);
}

TEST_F(WindowInput, ASyntheticKeyThatIsNoNumberIsNoKey)
{
    Inject_Key(g_hMainWindow, 'A', true);
    Frame();
    ASSERT_EQ(IO_GetCurrentKey(), 'A');
    for (double key : {double(NAN), double(INFINITY)})
    {
        Call("keyboard_key_press", key);
        Frame();
        EXPECT_EQ(IO_GetCurrentKey(), 'A') << key << " pressed no key 0";
        EXPECT_EQ(IO_GetLastKey(), 'A') << key;
        Call("keyboard_key_release", key);
        Frame();
        EXPECT_FALSE(IO_KeyReleased(0)) << key;
    }
    Inject_Key(g_hMainWindow, 'A', false);
    Frame();
}

// Synthetic keys arrive in the order they were sent, whether the keyboard knows the key (A) or not (a media key).
TEST_F(WindowInput, SyntheticKeysArriveInTheOrderTheyWereSent)
{
    const int media = 0xB3;
    Call("keyboard_key_press", 'A');
    Call("keyboard_key_press", media);
    Frame();
    EXPECT_EQ(IO_GetLastKey(), media);
    EXPECT_EQ(IO_GetCurrentKey(), media);
    Call("keyboard_key_release", media);
    Call("keyboard_key_press", 'B');
    Frame();
    EXPECT_EQ(IO_GetCurrentKey(), 'B');
    Call("keyboard_key_release", 'B');
    Call("keyboard_key_release", 'A');
    Frame();
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    EXPECT_FALSE(IO_KeyDown('A') || IO_KeyDown(media));
}

TEST_F(WindowInput, APhysicalReleaseAfterASyntheticPressLeavesTheKeyUp)
{
    Call("keyboard_key_press", 'J');
    Frame();
    ASSERT_EQ(Call("keyboard_check_direct", 'J'), 1);
    Inject_Key(g_hMainWindow, 'J', true);
    Inject_Key(g_hMainWindow, 'J', false);
    Frame();
    EXPECT_FALSE(IO_KeyDown('J'));
    EXPECT_EQ(Call("keyboard_check_direct", 'J'), 0) << "the key went up on the keyboard";
    Call("keyboard_key_press", 'J');
    EXPECT_EQ(Call("keyboard_check_direct", 'J'), 1) << "down at once, before the message is taken";
    Call("keyboard_key_release", 'J');
    Frame();
}

TEST_F(WindowInput, ASyntheticPressOfAHeldKeyWhoseMapChangedIsReleasedWithIt)
{
    Inject_Key(g_hMainWindow, 'K', true);
    Frame();
    ASSERT_TRUE(IO_KeyDown('K'));
    IO_SetKeyMap('K', ' ');
    Call("keyboard_key_press", 'K');
    Frame();
    EXPECT_TRUE(IO_KeyDown('K')) << "the held key goes on as the key it went down as";
    EXPECT_FALSE(IO_KeyDown(' '));
    EXPECT_FALSE(IO_KeyPressed(' '));
    Inject_Key(g_hMainWindow, 'K', false);
    Frame();
    EXPECT_FALSE(IO_KeyDown('K')) << "released, not left held";
    EXPECT_TRUE(IO_KeyReleased('K'));
    EXPECT_FALSE(IO_KeyReleased(' '));
    IO_ResetKeyMap();
}

TEST_F(WindowInput, NumLockFollowsTheBuiltins)
{
    const bool on = Call("keyboard_get_numlock", 0) != 0;
    Call("keyboard_set_numlock", on ? 0 : 1);
    EXPECT_EQ(Call("keyboard_get_numlock", 0) != 0, !on);
    Call("keyboard_set_numlock", on ? 0 : 1);
    EXPECT_EQ(Call("keyboard_get_numlock", 0) != 0, !on) << "already in that state: nothing is sent";
    Call("keyboard_set_numlock", on ? 1 : 0);
    Frame();
}

TEST_F(WindowInput, WaitsEndOnAKeyAndOnAQuit)
{
    const int32_t running = g_Running;
    g_Running = 1;
    Inject_Key(g_hMainWindow, 'K', true);
    Call("keyboard_wait", 0);
    EXPECT_EQ(g_Running, 1) << "a key ended the wait";
    Inject_Key(g_hMainWindow, 'K', false);
    Inject_Quit();
    Call("mouse_wait", 0);
    EXPECT_EQ(g_Running, 0) << "the quit closed the window and ended the wait";
    g_Running = running;
}

TEST_F(WindowInput, ClipboardBuiltinsPairUp)
{
    RValue text{}, result{};
    ZVCreateString(&text, "caf\xC3\xA9 \xF0\x9F\x99\x82");
    F_ClipboardSetText(&result, nullptr, nullptr, 1, &text);
    F_ClipboardHasText(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.val, 1);
    F_ClipboardGetText(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_STREQ(RValueStringPtr(&result), "caf\xC3\xA9 \xF0\x9F\x99\x82") << "through UTF-16 and back";
    RValueRelease(&result);
    RValue number{};
    number.kind = 0;
    number.val = 3;
    F_ClipboardSetText(&result, nullptr, nullptr, 1, &number);
    EXPECT_EQ(result.val, 0) << "only a string is set";
    F_ClipboardGetText(&result, nullptr, nullptr, 0, nullptr);
    EXPECT_STREQ(RValueStringPtr(&result), "caf\xC3\xA9 \xF0\x9F\x99\x82");
    RValueRelease(&result);
    RValueRelease(&text);

    // Bytes that do not decode go as U+FFFD, one for each: the text goes on after them.
    const struct
    {
        const char* name;
        const char* set;
        const char* got;
    } cases[] = {
        {"a Latin-1 letter", "caf\xE9!", "caf\xEF\xBF\xBD!"},
        {"a zero in a long form", "a\xC0\x80z", "a\xEF\xBF\xBDz"},
        {"a stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
        {"a lead byte cut short at the end", "ab\xF0\x9F", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a byte no character starts with", "a\xFFz", "a\xEF\xBF\xBDz"},
    };
    for (const auto& c : cases)
    {
        ZVCreateString(&text, c.set);
        F_ClipboardSetText(&result, nullptr, nullptr, 1, &text);
        F_ClipboardGetText(&result, nullptr, nullptr, 0, nullptr);
        EXPECT_STREQ(RValueStringPtr(&result), c.got) << c.name;
        RValueRelease(&result);
        RValueRelease(&text);
    }
}

// Positions at the ends of the 32-bit range move the window as far as the layer goes, never wrapping round to the
// other side of the screen.
TEST_F(WindowInput, ExtremePositionsAreHeldInsteadOfWrapping)
{
    Window_SetPosition(INT32_MAX, INT32_MIN);
    EXPECT_GT(Window_GetX(), 0);
    EXPECT_LT(Window_GetY(), 0);
    Window_SetPosition(INT32_MIN, INT32_MAX);
    EXPECT_LT(Window_GetX(), 0);
    EXPECT_GT(Window_GetY(), 0);
    Window_SetPosition(40, 50);
    EXPECT_EQ(Window_GetX(), 40);
    EXPECT_EQ(Window_GetY(), 50);
    Window_MouseSet(INT32_MAX, INT32_MIN); // nothing to see without focus; it must not overflow either
}

// A text longer than one window text event holds (a scripted player's line) is typed whole, every character kept
// as it was, where it was cut at 31 bytes, inside a character when one stood there.
TEST_F(WindowInput, AnInjectedTextLongerThanOneTextEventIsTypedWhole)
{
    IO_SetKeyboardString("");
    const std::string text = "Name: Ren\xC3\xA9 the \xE2\x82\xAC" "collector of \xF0\x9F\x8E\xB2 dice, level 42!";
    Inject_Text(g_hMainWindow, text.c_str());
    Frame();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), text);
}
