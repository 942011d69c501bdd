// Keyboard and mouse state: what the window procedure's calls between two frames publish in the next one.
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Functions.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Record.h"
#include "Files/Runtime/IniFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
class InputState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_BackBuffer[0] = g_BackBufferWidth;
        m_BackBuffer[1] = g_BackBufferHeight;
        IO_Init();
        IO_Update();
    }
    void TearDown() override
    {
        g_GUIWidth = g_GUIHeight = -1;
        g_BackBufferWidth = m_BackBuffer[0];
        g_BackBufferHeight = m_BackBuffer[1];
        IO_Clear();
        IO_Update();
        IO_Shutdown();
    }
    int32_t m_BackBuffer[2] = {};
    static std::string Flags(int32_t key)
    {
        return std::string(IO_KeyDown(key) ? "H" : "-") + (IO_KeyPressed(key) ? "P" : "-") +
               (IO_KeyReleased(key) ? "R" : "-");
    }
    static std::string ButtonFlags(int32_t button, int32_t device = 0)
    {
        return std::string(IO_ButtonDown(button, device) ? "H" : "-") +
               (IO_ButtonPressed(button, device) ? "P" : "-") + (IO_ButtonReleased(button, device) ? "R" : "-");
    }
};
} // namespace

TEST_F(InputState, KeyFlagsFollowTheMessagesBetweenFrames)
{
    struct Case
    {
        const char* name;
        void (*messages)();
        const char* frame1;
        const char* frame2;
    };
    const Case cases[] = {
        {"down", [] { IO_OnKeyDown(65, 0); }, "HP-", "H--"},
        {"down and up between frames", [] { IO_OnKeyDown(65, 0), IO_OnKeyUp(65); }, "-PR", "---"},
        {"auto-repeat never presses", [] { IO_OnKeyDown(65, 1), IO_OnKeyDown(65, 1); }, "H--", "H--"},
        {"a second down while held", [] { IO_OnKeyDown(65, 0), IO_OnKeyUp(65), IO_OnKeyDown(65, 0); }, "HPR", "H--"},
    };
    for (const Case& c : cases)
    {
        IO_Clear();
        IO_Update();
        c.messages();
        IO_Update();
        EXPECT_EQ(Flags(65), c.frame1) << c.name;
        IO_Update();
        EXPECT_EQ(Flags(65), c.frame2) << c.name << " (a frame later)";
    }
}

TEST_F(InputState, ReleasingTheLatestKeyGivesTheCurrentKeyBackToTheOneStillHeld)
{
    IO_OnKeyDown('A', 0);
    IO_OnKeyDown('B', 0);
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 'B');
    EXPECT_EQ(IO_GetLastKey(), 'B');
    IO_OnKeyUp('B');
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 'A');
    IO_OnKeyUp('A');
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    EXPECT_EQ(IO_GetLastKey(), 'B');

    // The latest key held long enough to repeat still gives the current key back.
    IO_OnKeyDown('A', 0);
    IO_OnKeyDown('B', 0);
    IO_OnKeyDown('B', 1);
    IO_Update();
    IO_OnKeyDown('B', 1);
    IO_OnKeyUp('B');
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 'A') << "after B repeated";
    IO_OnKeyUp('A');
    IO_Update();
    EXPECT_EQ(IO_GetCurrentKey(), 0);
}

TEST_F(InputState, TheKeyMapTranslatesAndDropsCodesAbove255)
{
    IO_SetKeyMap(65, 66);
    IO_SetKeyMap(67, 300);
    IO_SetKeyMap(400, 1); // ignored
    EXPECT_EQ(IO_GetKeyMap(400), 400);
    IO_OnKeyDown(65, 0);
    IO_OnKeyDown(67, 0);
    IO_OnKeyDown(999, 0);
    IO_Update();
    EXPECT_EQ(Flags(65), "---");
    EXPECT_EQ(Flags(66), "HP-");
    EXPECT_EQ(Flags(67), "---") << "a code mapped above 255 drops the message";
    IO_ResetKeyMap();
    EXPECT_EQ(IO_GetKeyMap(67), 67);
}

TEST_F(InputState, AKeyHeldWhileTheMapChangesRepeatsAndReleasesAsTheKeyItWentDownAs)
{
    IO_OnKeyDown('K', 0);
    IO_Update();
    IO_SetKeyMap('K', ' ');
    IO_OnKeyDown('K', 1);
    IO_Update();
    EXPECT_EQ(Flags('K'), "H--") << "the repeat goes on as the key that went down";
    EXPECT_EQ(Flags(' '), "---");
    IO_OnKeyUp('K');
    IO_Update();
    EXPECT_EQ(Flags('K'), "--R") << "released, not left held";
    EXPECT_EQ(Flags(' '), "---");
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    IO_OnKeyDown('K', 0);
    IO_OnKeyUp('K');
    IO_Update();
    EXPECT_EQ(Flags('K'), "---");
    EXPECT_EQ(Flags(' '), "-PR") << "the next press takes the new map";
    IO_ResetKeyMap();
}

TEST_F(InputState, TypedTextKeepsItsLastCharacterWhenFullAndIgnoresControls)
{
    IO_OnChar(8);
    IO_OnChar(7);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "") << "backspace on an empty text and control characters store nothing";
    EXPECT_EQ(IO_GetLastChar(), 7);

    for (int32_t i = 0; i < 1022; ++i)
        IO_OnChar('a');
    IO_OnChar('y');
    IO_OnChar(0x00E9);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "y\xC3\xA9") << "the 1024th character leaves the 1023rd and itself";
    IO_OnChar(8);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "y");
    EXPECT_EQ(IO_TextLength, 1);
}

TEST_F(InputState, AFullTextLosesOneCharacterToABackspaceAndNoneToAControlCharacter)
{
    for (int32_t length : {1023, 1024})
    {
        IO_SetKeyboardString((std::string(size_t(length) - 1, 'a') + "z").c_str());
        IO_OnChar('\r');
        IO_OnChar('\t');
        IO_Update();
        EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(size_t(length) - 1, 'a') + "z") << length;
        IO_OnChar(8);
        IO_Update();
        EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(size_t(length) - 1, 'a')) << length;
        EXPECT_EQ(IO_TextLength, length - 1);
    }
}

TEST_F(InputState, KeyboardStringSetterKeepsAtMost1024CharactersAndReachesThePendingCopy)
{
    IO_SetKeyboardString(std::string(2000, 'k').c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'k'));
    IO_SetKeyboardString("h\xC3\xA9");
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9") << "the next frame publishes the pending text, which the "
                                                          "setter wrote too";
    IO_OnChar('!');
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9!");
}

// A character beyond the 16-bit range arrives from the window as two units; the game's text is UTF-8, where it is
// one four-byte character.
TEST_F(InputState, TypedTextBeyondSixteenBitsStaysValidUtf8)
{
    const char* const smile = "\xF0\x9F\x98\x80"; // U+1F600
    IO_OnChar('a');
    IO_OnChar(0xD83D);
    IO_OnChar(0xDE00);
    IO_Update();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string("a") + smile);
    IO_OnChar(8);
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "a") << "backspace takes the whole character";

    IO_SetKeyboardString((std::string("x") + smile + "y").c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string("x") + smile + "y");
    EXPECT_EQ(IO_TextLength, 4);
    IO_SetKeyboardString((std::string(1023, 'k') + smile).c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1023, 'k')) << "a pair is never cut in half";

    IO_OnChar(0xDE00); // a low half without its high half
    IO_Update();
    const std::string text = IO_GetKeyboardString();
    EXPECT_EQ(text.substr(text.size() - 3), "\xEF\xBF\xBD");
}

TEST_F(InputState, EveryLiveFramePublishesThePendingTextEvenAfterARecordedFrameReplacedIt)
{
    IO_OnChar('a');
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "a");
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "a") << "a frame without typing keeps the text";

    std::vector<uint8_t> frame(size_t(IO_RECORD_FRAME_SIZE), 0);
    frame[2] = 'z';
    IO_FrameFromBytes(frame.data(), frame.size());
    EXPECT_STREQ(IO_GetKeyboardString(), "z");
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "a") << "the next live frame publishes the pending text again";
}

TEST_F(InputState, MouseButtonsWheelAndPointer)
{
    IO_OnMouseDown(1, 10, 20);
    IO_OnMouseUp(1, 11, 21);
    IO_OnMouseDown(2, 5, 5);
    IO_OnWheelUp(nullptr);
    EXPECT_EQ(IO_PointersPending[0].state, 0) << "button 1 went up last";
    EXPECT_EQ(IO_PointersPending[0].x, 11);
    IO_Update();
    EXPECT_EQ(ButtonFlags(1), "--R") << "a click inside one frame shows only released";
    EXPECT_EQ(ButtonFlags(2), "HP-");
    EXPECT_EQ(IO_MouseButton(0), 2);
    EXPECT_EQ(IO_LastButton(0), 2);
    EXPECT_TRUE(IO_WheelUp(0));
    IO_Update();
    EXPECT_FALSE(IO_WheelUp(0)) << "the wheel lives one frame";
    EXPECT_EQ(ButtonFlags(2), "H--");

    IO_SetLastButton(0, 0);
    IO_SetMouseButton(4, 0);
    EXPECT_EQ(IO_LastButton(0), 2) << "0 is not a button";
    EXPECT_EQ(IO_MouseButton(0), 2);
    EXPECT_EQ(IO_MouseButton(10), 0);
    EXPECT_FALSE(IO_ButtonDown(1, -1));
}

TEST_F(InputState, ClearButtonReachesThePendingCopyOnlyForDeviceZero)
{
    IO_OnMouseDown(1, 0, 0);
    IO_Update();
    IO_Current.buttonHeld[3][0] = 1;
    IO_ClearButton(1, 3);
    EXPECT_EQ(ButtonFlags(1, 3), "---");
    IO_Update();
    EXPECT_EQ(ButtonFlags(1), "H--") << "device 3's clear leaves device 0's pending copy";
    IO_ClearButton(1, 0);
    EXPECT_EQ(ButtonFlags(1), "---");
    IO_Update();
    EXPECT_EQ(ButtonFlags(1), "---") << "device 0's clear reaches its pending copy";
}

TEST_F(InputState, VirtualKeysFollowPointersThroughTheGUIMatrix)
{
    // A 640 x 480 window showing a GUI of 320 x 240: window pixels are twice GUI units.
    g_BackBufferWidth = 640;
    g_BackBufferHeight = 480;
    g_GUIWidth = 320;
    g_GUIHeight = 240;
    IOVirtualKey* key = IO_AddVirtualKey();
    ASSERT_NE(key, nullptr);
    *key = {1, key->index, 0, 0, 20, 20, 20, 20, 0, 0, 'Z', 0};
    IOVirtualKey* mouse = IO_AddVirtualKey();
    ASSERT_NE(mouse, nullptr);
    *mouse = {1, mouse->index, 30, 0, 40, 10, 10, 10, 0, 0, 0, 2};

    auto touch = [](int32_t x, int32_t y)
    {
        IO_Pointers[0] = {int32_t(0x80000003u), x, y, 0, 0};
        IO_Update();
    };
    touch(30, 10); // GUI (15, 5): inside the key
    EXPECT_EQ(Flags('Z'), "-P-");
    touch(30, 10);
    EXPECT_EQ(Flags('Z'), "H--");
    IO_Update(); // lifted
    EXPECT_EQ(Flags('Z'), "--R");
    touch(65, 4); // GUI (32, 2): the right mouse button
    EXPECT_EQ(ButtonFlags(2), "-P-");
    EXPECT_EQ(IO_Pointers[0].state, 0) << "a pointer is consumed by the step";
    IO_ClearVirtualKeys();
    EXPECT_EQ(IO_AddVirtualKey(), key) << "room end frees every virtual key";
}

namespace
{
IOVirtualKey* FreshVirtualKey()
{
    IOVirtualKey* key = IO_AddVirtualKey();
    *key = {1, key->index, 0, 0, 10, 10, 10, 10, 0, 0, 'Y', 0};
    return key;
}
} // namespace

// A virtual key that takes the slot of another (after a room's end or a delete, or from a loaded table) starts
// from no pointer: the pointer that held the key before makes it pressed, not held, and one lifted meanwhile
// releases nothing.
TEST_F(InputState, AVirtualKeyInTheSlotOfAnotherStartsUntouched)
{
    g_GUIWidth = g_BackBufferWidth;
    g_GUIHeight = g_BackBufferHeight;
    auto hold = [](bool down)
    {
        if (down) IO_Pointers[0] = {int32_t(0x80000003u), 5, 5, 0, 0};
        IO_Update();
    };
    const struct
    {
        const char* how;
        IOVirtualKey* (*replace)(IOVirtualKey* old);
    } replacements[] = {
        {"room end", [](IOVirtualKey*) { return (IO_ClearVirtualKeys(), FreshVirtualKey()); }},
        {"delete", [](IOVirtualKey* old) { return (IO_DeleteVirtualKey(old->index), FreshVirtualKey()); }},
        {"load",
         [](IOVirtualKey* old)
         {
             const IOVirtualKey kept = *old;
             *old = {1, old->index, 0, 0, 10, 10, 10, 10, 0, 0, 'Y', 0};
             auto buffer = std::make_unique<Buffer_Standard>(64, BUFFER_GROW, 1);
             IO_SaveVirtualKeys(buffer.get());
             *old = kept;
             buffer->Seek(0, 0);
             EXPECT_TRUE(IO_LoadVirtualKeys(buffer.get()));
             return IO_VirtualKeys();
         }},
    };
    for (const auto& r : replacements)
        for (bool stillDown : {false, true})
        {
            IO_ClearVirtualKeys();
            IOVirtualKey* old = IO_AddVirtualKey();
            ASSERT_NE(old, nullptr);
            *old = {1, old->index, 0, 0, 10, 10, 10, 10, 0, 0, 'Z', 0};
            hold(true);
            hold(true);
            ASSERT_EQ(Flags('Z'), "H--") << r.how;
            ASSERT_EQ(r.replace(old), IO_VirtualKeys()) << r.how << ": the same slot";
            hold(stillDown);
            EXPECT_EQ(Flags('Y'), stillDown ? "-P-" : "---") << r.how;
            hold(false);
        }
}

TEST_F(InputState, SavedVirtualKeysRoundTripAndBadStreamsChangeNothing)
{
    IOVirtualKey* key = IO_AddVirtualKey();
    *key = {3, key->index, 1, 2, 3, 4, 2, 2, 7, 8, 'Q', 0};
    IBuffer saved(64, BUFFER_GROW, 1);
    IO_SaveVirtualKeys(&saved);
    EXPECT_EQ(saved.m_UsedSize, 8 + IO_VIRTUAL_KEY_COUNT * 44);

    auto load = [](const std::vector<int32_t>& words)
    {
        // Exactly as long as the words: a short stream really ends.
        IBuffer b(words.empty() ? 1 : int32_t(words.size() * 4), BUFFER_FIXED, 1);
        RValue v{};
        for (int32_t w : words)
        {
            v.kind = 0;
            v.val = w;
            b.Write(BUFFER_S32, &v);
        }
        b.Seek(0, 0);
        return IO_LoadVirtualKeys(&b);
    };
    const struct
    {
        const char* name;
        std::vector<int32_t> words;
    } bad[] = {
        {"marker not 851", {850, 0}},
        {"count above the table", {851, 129}},
        {"negative count", {851, -1}},
        {"stream ends inside a record", {851, 1, 0x00010001}},
        {"empty stream", {}},
    };
    for (const auto& b : bad)
    {
        EXPECT_FALSE(load(b.words)) << b.name;
        EXPECT_EQ(IO_VirtualKeys()[0].key, 'Q') << b.name << " changed the table";
    }

    // The stored layout: marker, count, then flags and index as 16-bit values and ten 32-bit fields.
    const auto* bytes = static_cast<const uint8_t*>(saved.m_pData);
    auto word = [&](int32_t at, int32_t size)
    {
        int32_t value = 0;
        std::memcpy(&value, bytes + at, size_t(size));
        return size == 2 ? int32_t(int16_t(value)) : value;
    };
    EXPECT_EQ(word(0, 4), 851);
    EXPECT_EQ(word(4, 4), IO_VIRTUAL_KEY_COUNT);
    EXPECT_EQ(word(8, 2), 3);
    EXPECT_EQ(word(10, 2), 0);
    const int32_t fields[] = {1, 2, 3, 4, 2, 2, 7, 8, 'Q', 0};
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(word(12 + 4 * i, 4), fields[i]) << "field " << i;
    EXPECT_EQ(word(8 + 44 + 2, 2), 1) << "the second record's index";

    key->key = 0;
    saved.Seek(0, 0);
    ASSERT_TRUE(IO_LoadVirtualKeys(&saved));
    EXPECT_EQ(IO_VirtualKeys()[0].key, 'Q');
    EXPECT_EQ(IO_VirtualKeys()[0].flags, 3);
    EXPECT_EQ(IO_VirtualKeys()[0].bottom, 4);
}

TEST_F(InputState, ClearEmptiesKeyboardAndDeviceZeroInBothCopies)
{
    IO_OnKeyDown(65, 0);
    IO_OnChar('x');
    IO_OnMouseDown(1, 0, 0);
    IO_Update();
    IO_OnKeyDown(66, 0);
    IO_Clear();
    IO_Update();
    EXPECT_EQ(Flags(65), "---");
    EXPECT_EQ(Flags(66), "---") << "the pending copy was cleared too";
    EXPECT_EQ(ButtonFlags(1), "---");
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_GetLastKey(), 0);
}

TEST_F(InputState, VirtualButtonsFromTheIniFile)
{
    Constant_RegisterBuiltins();
    std::unique_ptr<IniFile> ini(IniFile::OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=7\nTEXTURE=pad\n"
                                                         "[IO_BUTTON_0]\nX=10\nY=20\nW=30\nH=40\nU=5\nV=6\nKEY=VK_LEFT\n"
                                                         "[IO_BUTTON_1]\nKEY=MB_LEFT\nBUTTON=MB_RIGHT\n"
                                                         "[IO_BUTTON_2]\nKEY=\" A\"\nBUTTON=2\n"
                                                         "[IO_BUTTON_3]\nKEY=q\n"
                                                         "[IO_BUTTON_4]\nKEY=VK_NOSUCHKEY\n"
                                                         "[IO_BUTTON_5]\nKEY=VK_Enter\n"));
    ASSERT_NE(ini, nullptr);
    IO_ReadVirtualButtons(ini.get());
    const struct
    {
        int32_t key, button;
    } expected[] = {
        {37, 0},  // a VK_ constant
        {0, 2},   // MB_ drives no key; the button is the constant's value
        {0, 0},   // white space first: no key; a bare number is no button
        {'q', 0}, // any other text: its first character
        {0, 0},   // an unknown constant
        {13, 0},  // the constant's name is found whatever its case
        {0, 0},   // a section that is missing reads as empty
    };
    const IOVirtualKey* keys = IO_VirtualKeys();
    for (int32_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(keys[i].key, expected[i].key) << "button " << i;
        EXPECT_EQ(keys[i].button, expected[i].button) << "button " << i;
        EXPECT_EQ(keys[i].flags, 1) << "in use, not visible";
    }
    EXPECT_EQ(keys[7].flags, 0);
    EXPECT_EQ(keys[0].left, 10);
    EXPECT_EQ(keys[0].top, 20);
    EXPECT_EQ(keys[0].right, 40) << "exclusive: left + width";
    EXPECT_EQ(keys[0].bottom, 60);
    EXPECT_EQ(keys[0].u, 5);
    EXPECT_EQ(keys[0].v, 6);
}

// A count of buttons beyond the table's room fills the table and stops there: each further button would look
// through the whole full table again, billions of times.
TEST_F(InputState, AButtonCountBeyondTheTableFillsItAndStops)
{
    Constant_RegisterBuiltins();
    std::unique_ptr<IniFile> ini(IniFile::OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=2147483647\n"
                                                         "[IO_BUTTON_0]\nKEY=VK_LEFT\n"));
    ASSERT_NE(ini, nullptr);
    IO_ReadVirtualButtons(ini.get());
    EXPECT_EQ(IO_VirtualKeys()[0].key, 37);
    EXPECT_EQ(IO_VirtualKeys()[IO_VirtualKeyCount() - 1].flags, 1);
}

// Start-up reads "options.ini", and so its virtual buttons, while it loads the game: before input starts. The
// buttons read then are the ones input starts with, and they work from the first frame.
TEST_F(InputState, VirtualButtonsReadBeforeInputStartsAreKeptByIt)
{
    IO_Shutdown();
    ASSERT_EQ(IO_VirtualKeys(), nullptr);
    Constant_RegisterBuiltins();
    std::unique_ptr<IniFile> ini(IniFile::OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=1\n"
                                                         "[IO_BUTTON_0]\nX=0\nY=0\nW=50\nH=50\nKEY=VK_LEFT\n"));
    ASSERT_NE(ini, nullptr);
    IO_ReadVirtualButtons(ini.get());
    IO_Init();
    ASSERT_NE(IO_VirtualKeys(), nullptr);
    EXPECT_EQ(IO_VirtualKeyCount(), IO_VIRTUAL_KEY_COUNT);
    EXPECT_EQ(IO_VirtualKeys()[0].flags, 1);
    EXPECT_EQ(IO_VirtualKeys()[0].key, 37);
    EXPECT_EQ(IO_VirtualKeys()[1].flags, 0);
    EXPECT_EQ(IO_VirtualKeys()[127].index, 127);
    g_BackBufferWidth = g_GUIWidth = 640;
    g_BackBufferHeight = g_GUIHeight = 480;
    IO_Pointers[0] = {int32_t(0x80000003u), 10, 10, 0, 0};
    IO_Update();
    EXPECT_EQ(Flags(37), "-P-") << "the pointer on the button presses its key";
}

TEST_F(InputState, MouseButtonCodesZeroAndMinusOneMeanNoneAndAny)
{
    IO_OnMouseDown(2, 0, 0);
    IO_Update(); // right pressed and held
    const struct
    {
        int32_t code;
        bool held, pressed, released;
    } withRight[] = {{0, false, false, true}, {-1, true, true, false}, {1, false, false, false},
                     {2, true, true, false},  {3, false, false, false}, {4, false, false, false}};
    for (const auto& c : withRight)
    {
        EXPECT_EQ(Mouse_CheckButton(c.code, 0), c.held) << c.code;
        EXPECT_EQ(Mouse_CheckButtonPressed(c.code, 0), c.pressed) << c.code;
        EXPECT_EQ(Mouse_CheckButtonReleased(c.code, 0), c.released) << c.code;
    }
    EXPECT_FALSE(Mouse_CheckButton(2, 1)) << "another device";
    EXPECT_TRUE(Mouse_CheckButton(0, 1));
}

// Messages pumped inside a frame (keyboard_clear, mouse_clear, io_handle pump them) reach the pending copy only:
// the text every later event of the frame reads is the one the frame published.
TEST_F(InputState, TypingPumpedInsideAFrameWaitsForTheNextFrame)
{
    IO_OnChar('h');
    IO_OnChar('i');
    IO_Update();
    ASSERT_STREQ(IO_GetKeyboardString(), "hi");
    IO_OnChar(8);
    IO_OnChar(8);
    EXPECT_STREQ(IO_GetKeyboardString(), "hi") << "backspaces pumped in the middle of the frame";
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "");

    IO_SetKeyboardString(std::string(1023, 'k').c_str());
    IO_OnChar('z'); // a full pending text keeps its last character
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1023, 'k'));
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "kz");
}

// A text whose bytes spell a zero in a long form (what some encoders write for a zero inside a text) does not end
// the typed text there: what follows it, and what is typed after it, stays readable.
TEST_F(InputState, AZeroSpelledInALongFormDoesNotHideTheRestOfTheText)
{
    for (const char* zero : {"\xC0\x80", "\xE0\x80\x80"})
    {
        IO_SetKeyboardString((std::string("a") + zero + "b").c_str());
        EXPECT_STREQ(IO_GetKeyboardString(), "a\xEF\xBF\xBD" "b");
        IO_OnChar('c');
        IO_Update();
        EXPECT_STREQ(IO_GetKeyboardString(), "a\xEF\xBF\xBD" "bc");
    }
}

// A text from the game that is not UTF-8 (Latin-1 bytes, a sequence cut short, a stray continuation byte) keeps every
// character around the bytes that do not decode, each of which reads as U+FFFD.
TEST_F(InputState, BytesOfAKeyboardStringThatAreNoUtf8BecomeReplacementsAndTheRestIsKept)
{
    const char* const bad = "\xEF\xBF\xBD";
    const struct
    {
        const char* name;
        const char* text;
        std::string expected;
    } cases[] = {
        {"a Latin-1 letter before a character", "caf\xE9!", std::string("caf") + bad + "!"},
        {"a four-byte lead before plain letters", "\xF0" "ABC", std::string(bad) + "ABC"},
        {"a stray continuation byte", "\x80x", std::string(bad) + "x"},
        {"a three-byte sequence cut by a letter", "\xE2\x82" "A", std::string(bad) + bad + "A"},
        {"a long form of a letter", "\xC1\x81" "b", std::string(bad) + "b"},
        {"a sequence cut by the end", "ok\xE2\x82", std::string("ok") + bad + bad},
        {"past U+10FFFF", "\xF4\x90\x80\x80" "z", std::string(bad) + "z"},
        {"valid text", "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
    {
        IO_SetKeyboardString(c.text);
        EXPECT_EQ(std::string(IO_GetKeyboardString()), c.expected) << c.name;
    }
}

// Input starts by taking the published copy over the pending one: characters typed before the first frame (while
// the first room's creation code pumped messages) go with the text they were in, and what is typed after shows.
TEST_F(InputState, CharactersTypedBeforeTheFirstFrameDoNotHideTheOnesTypedAfter)
{
    IO_Init();
    IO_OnChar('a');
    IO_OnChar('b');
    IO_Update();
    EXPECT_EQ(IO_TextLength, 0);
    IO_OnChar('c');
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "c");
    IO_OnChar('d');
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "cd");
}
