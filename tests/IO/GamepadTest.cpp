// Gamepads through the XInput layer, with SDL virtual controllers standing in for real pads, and the
// legacy joysticks with SDL virtual joysticks.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Gen8.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/IO_Functions.h"
#include "Files/Support/DS_Map.h"
#include "Host/Inject/Inject.h"
#include "Host/WinMM/Joystick.h"
#include "Platform/Console.h"
#include "tests/fixtures/ValueOfObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Declared ahead because the fixture's TearDown calls it before its definition.
std::vector<std::string> TakePadEvents();

// Gives each test one virtual pad, connected at index 0, with its "discovered" event still waiting
// in the request queue. Tests that compare events have to count that first one or take it away.
class Gamepads : public ::testing::Test
{
protected:
    // The pad is attached after Gamepad_Init and needs an Inject_Update before Gamepad_Scan can
    // find it. The scan comes last, so the pad is connected here but its buttons and axes are
    // first read by the test's own Frame.
    void SetUp() override
    {
        Gamepad_Init();
        if (!Gamepad_Available()) GTEST_SKIP() << "SDL's game controller subsystem did not start";
        m_Pad = Inject_AttachPad();
        if (m_Pad < 0) GTEST_SKIP() << "no virtual controller could be attached";
        Frame();
        Gamepad_Scan();
    }
    // This runs after a skipped SetUp too, so m_Pad may still be -1. A test that detaches the pad
    // itself sets m_Pad back to -1 to keep it from being detached twice.
    void TearDown() override
    {
        if (m_Pad >= 0) Inject_Detach(m_Pad);
        Gamepad_Shutdown();
        // Arrivals and losses are posted as asynchronous system events; none may reach the next test, nor may
        // their maps hold ids that a later test counts on.
        TakePadEvents();
    }
    // One frame of the game. The injected state has to be brought up to date before the poll, or
    // the poll would read the values of the frame before. Pressed and released compare two polls,
    // so each call here moves them on by one.
    static void Frame()
    {
        Inject_Update();
        Gamepad_Poll();
    }
    // The device object stays the same when its pad is lost and found again, so tests keep this
    // pointer across both. The table is filled by Gamepad_Init, which has to come first.
    static GamepadDevice* Pad0()
    {
        return g_pGamepads[0];
    }
    int m_Pad = -1;
};
// Calls a registered built-in by name with real arguments, as game code would.
RValue CallRegistered(const char* name, std::initializer_list<double> args)
{
    int32_t id = -1;
    // EXPECT and not ASSERT, as a fatal assertion returns without a value and so compiles only in
    // a function returning void.
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    RValue a[4] = {};
    int32_t n = 0;
    for (double v : args)
    {
        a[n].kind = 0;
        a[n++].val = v;
    }
    RValue result{};
    const char* fn = nullptr;
    TRoutine routine = nullptr;
    int32_t count = 0, flag = 0;
    Function_GetEntry(id, &fn, &routine, &count, &flag);
    routine(&result, nullptr, nullptr, n, a);
    return result;
}
// The results the pads posted, oldest first, as "event type pad_index", each finished and freed here as the
// frame's asynchronous stage would finish it.
std::vector<std::string> TakePadEvents()
{
    std::vector<std::string> events;
    // The head is taken anew each time round; the loop ends because HttpRequest_Remove at its foot
    // takes that request off the list.
    while (HTTP_REQ_CONTEXT* request = g_pHttpRequests)
    {
        int32_t map = -1;
        // The callback gives the event number and puts the id of its map in the last argument.
        // Without a callback the event is 0 and the map stays -1.
        const int32_t event = request->m_pResult != nullptr ? request->m_pResult(request, request->m_pContext, &map) : 0;
        std::string text = std::to_string(event);
        if (CDS_Map* values = DsMap_FromIndex(map))
            for (const char* key : {"event_type", "pad_index"})
            {
                RValue name{};
                ZVCreateString(&name, key);
                const DsMapEntry* entry = values->Find(&name);
                RValueRelease(&name);
                text += " ";
                if (entry == nullptr)
                    text += "(none)";
                else if (entry->m_Value.Kind() == VALUE_STRING)
                    text += RValueStringPtr(&entry->m_Value);
                else
                    text += std::to_string(int(entry->m_Value.val));
            }
        events.push_back(text);
        // Destroyed after its values are copied into the text, as the strings belong to the map.
        if (map >= 0) DsMap_Destroy(map);
        HttpRequest_Remove(request);
    }
    return events;
}
} // namespace

TEST_F(Gamepads, ConnectionChangesArePostedOnceAsSystemEvents)
{
    using Events = std::vector<std::string>;
    EXPECT_EQ(TakePadEvents(), Events{"75 gamepad discovered 0"}) << "the arrival the scan found";
    Frame();
    Gamepad_Scan();
    EXPECT_EQ(TakePadEvents(), Events{}) << "nothing changed";
    Gamepad_PostDiscovered();
    EXPECT_EQ(TakePadEvents(), Events{"75 gamepad discovered 0"}) << "a restart announces every connected pad";
    EXPECT_TRUE(Pad0()->m_Connected);

    Inject_Detach(m_Pad);
    m_Pad = -1;
    // Two frames and a scan give the loss three chances to be noticed, and it may be posted at
    // just one of them.
    Frame();
    Frame();
    Gamepad_Scan();
    EXPECT_EQ(TakePadEvents(), Events{"75 gamepad lost 0"}) << "lost once, however often it is looked for";
    Gamepad_PostDiscovered();
    EXPECT_EQ(TakePadEvents(), Events{}) << "no pad left to announce";
}

TEST_F(Gamepads, AVirtualPadArrivesAtIndexZeroAndIsZeroedWhenLost)
{
    GamepadDevice* pad = Pad0();
    ASSERT_TRUE(pad->m_Connected);
    EXPECT_STREQ(pad->m_Description, "Xbox 360 Controller (XInput STANDARD GAMEPAD)");
    EXPECT_EQ(pad->ButtonCount(), 16);
    EXPECT_FALSE(g_pGamepads[1]->m_Connected);
    int32_t indices[4];
    EXPECT_EQ(Gamepad_Connected(indices, 4), 1);

    Inject_SetButton(m_Pad, INJECT_PAD_A, true);
    Inject_SetAxis(m_Pad, INJECT_AXIS_LEFTX, 32767);
    Frame();
    // Code 32769 maps to button 12, the index read directly further down once the pad is lost.
    EXPECT_TRUE(pad->ButtonDown(Gamepad_MapButton(32769)));
    EXPECT_TRUE(pad->ButtonPressed(Gamepad_MapButton(32769)));

    Inject_Detach(m_Pad);
    m_Pad = -1;
    Frame();
    EXPECT_FALSE(pad->m_Connected);
    EXPECT_STREQ(pad->m_Description, "");
    EXPECT_EQ(pad->ButtonValue(12), 0.0f);
    EXPECT_EQ(pad->AxisValue(0), 0.0f) << "a lost pad reads 0 everywhere";
    EXPECT_EQ(pad->ButtonCount(), 0);
    // A scan with nothing attached must not bring the lost pad back.
    Gamepad_Scan();
    EXPECT_FALSE(pad->m_Connected);
}

TEST_F(Gamepads, ButtonsPressHoldAndReleaseAcrossFrames)
{
    GamepadDevice* pad = Pad0();
    const int32_t b = Gamepad_MapButton(32770); // B
    Inject_SetButton(m_Pad, INJECT_PAD_B, true);
    // Pressed means down now and up in the poll before, released the reverse. The three frames go
    // from up to down, stay down, then go from down to up, so each edge shows for one frame.
    Frame();
    EXPECT_TRUE(pad->ButtonPressed(b));
    Frame();
    EXPECT_TRUE(pad->ButtonDown(b));
    EXPECT_FALSE(pad->ButtonPressed(b));
    Inject_SetButton(m_Pad, INJECT_PAD_B, false);
    Frame();
    EXPECT_TRUE(pad->ButtonReleased(b));
    EXPECT_FALSE(pad->ButtonDown(b));
}

// A pad pulled out with a button held reads as it was never pressed: it holds nothing and shows no release, for a lost
// pad's values are all zero, the previous frame's too. Plugged in again with the button still held, the button is
// pressed in the first frame that reads it.
TEST_F(Gamepads, APadLostWithAButtonHeldReleasesNothingAndPressesItWhenItComesBack)
{
    GamepadDevice* pad = Pad0();
    const int32_t a = Gamepad_MapButton(32769);
    Inject_SetButton(m_Pad, INJECT_PAD_A, true);
    Frame();
    // The second frame makes the previous values hold the button too. Had the loss cleared the
    // current values alone, the next frame would look like a release.
    Frame();
    ASSERT_TRUE(pad->ButtonDown(a));
    Inject_Detach(m_Pad);
    m_Pad = -1;
    Frame();
    EXPECT_FALSE(pad->m_Connected);
    EXPECT_FALSE(pad->ButtonDown(a));
    EXPECT_FALSE(pad->ButtonReleased(a)) << "a lost pad releases nothing";
    Frame();
    EXPECT_FALSE(pad->ButtonReleased(a));

    m_Pad = Inject_AttachPad();
    ASSERT_GE(m_Pad, 0);
    // This is a new virtual device, so the held button has to be set on it again.
    Inject_SetButton(m_Pad, INJECT_PAD_A, true);
    // Frame is not used here, as it would poll as well: the scan has to find the pad before
    // anything reads it, to show that finding alone presses nothing.
    Inject_Update();
    Gamepad_Scan();
    ASSERT_TRUE(pad->m_Connected);
    EXPECT_FALSE(pad->ButtonDown(a)) << "found, not read yet";
    Frame();
    EXPECT_TRUE(pad->ButtonPressed(a));
    EXPECT_TRUE(pad->ButtonDown(a));
    // The first of the three is the arrival from SetUp, which nothing has taken from the queue
    // yet.
    EXPECT_EQ(TakePadEvents(),
              (std::vector<std::string>{"75 gamepad discovered 0", "75 gamepad lost 0", "75 gamepad discovered 0"}));
}

TEST_F(Gamepads, SticksAndTriggersReadAsTheGameExpects)
{
    GamepadDevice* pad = Pad0();
    Inject_SetAxis(m_Pad, INJECT_AXIS_LEFTY, 32767); // pushed down
    // A virtual pad's trigger spans the whole axis range: 200 is SDL's 16483, XInput's byte 128.
    Inject_SetAxis(m_Pad, INJECT_AXIS_TRIGGERLEFT, 200);
    Frame();
    // XInput counts a stick's vertical axis as positive upwards, so its value has to be turned
    // round to give +1 for down. The mapped code carries the bit 0x8000 for the two vertical axes.
    EXPECT_FLOAT_EQ(pad->AxisValue(Gamepad_MapAxis(32786)), 1.0f) << "32786 reads the left stick down as +1";
    // 128 / 256 is exactly 0.5. Dividing by 255 would give about 0.502, which EXPECT_FLOAT_EQ does
    // not accept.
    EXPECT_FLOAT_EQ(pad->ButtonValue(Gamepad_MapButton(32775)), 0.5f) << "a trigger byte of 128";
    // The default threshold is 0.5, so a value equal to it counts as down.
    EXPECT_TRUE(pad->ButtonDown(Gamepad_MapButton(32775))) << "half a trigger meets the default threshold";
}

TEST_F(Gamepads, DeadZoneScalesWhatLiesBeyondIt)
{
    GamepadDevice* pad = Pad0();
    // What lies past the dead zone is stretched to the full range: 20480 is 0.625 of the axis, and
    // (0.625 - 0.25) / 0.75 = 0.5. 8192 lies on the edge and gives 0. The last row checks that a
    // stick coming back from full reads 0 again.
    pad->m_AxisDeadZone = 0.25f;
    const struct
    {
        int16_t raw;
        float expected;
    } cases[] = {{8192, 0.0f}, {20480, 0.5f}, {-20480, -0.5f}, {32767, 1.0f}, {4000, 0.0f}};
    for (const auto& c : cases)
    {
        Inject_SetAxis(m_Pad, INJECT_AXIS_RIGHTX, c.raw);
        Frame();
        EXPECT_NEAR(pad->AxisValue(Gamepad_MapAxis(32787)), c.expected, 1e-4) << c.raw;
    }
}

TEST_F(Gamepads, AxisCodesWithTheButtonBitReadADirection)
{
    GamepadDevice* pad = Pad0();
    Inject_SetAxis(m_Pad, INJECT_AXIS_LEFTX, -32767);
    Frame();
    // The bit 0x1000 makes the code read an axis as a button, 0x2000 picks its negative direction,
    // and the low bits are the axis, here 0. Without 0x2000 the same stick position counts as not
    // pressed.
    EXPECT_TRUE(pad->ButtonDown(0x1000 | 0x2000 | 0)) << "left stick left as a button";
    EXPECT_FALSE(pad->ButtonDown(0x1000 | 0));
    EXPECT_NEAR(pad->ButtonValue(0x1000 | 0x2000 | 0), 1.0f, 1e-4);
}

TEST_F(Gamepads, RumbleReachesThePad)
{
    GamepadDevice* pad = Pad0();
    // The levels are stored at once and reach the motors with the next Frame. 0.5 * 65535 is cut
    // to 32767 for the low motor; 2 is held at 1 and gives 65535 for the high one.
    pad->SetVibration(0.5f, 2.0f);
    EXPECT_EQ(pad->m_VibrationRight, 1.0f) << "levels are clamped to 0..1";
    Frame();
    uint16_t low = 0, high = 0;
    int calls = 0;
    Inject_LastRumble(m_Pad, &low, &high, &calls);
    EXPECT_EQ(low, 32767);
    EXPECT_EQ(high, 65535);
    Frame();
    int again = 0;
    Inject_LastRumble(m_Pad, &low, &high, &again);
    // Compares the number of sends before and after a frame without a change. The levels alone
    // would look the same if they were sent again.
    EXPECT_EQ(again, calls) << "an unchanged level is not sent again";
}

// XInput keeps a motor level until the game changes it, where the pad under it ends any rumble after about 65
// seconds, however long it was asked to last: a level held for longer keeps the motors going.
TEST_F(Gamepads, ARumbleHeldPastAMinuteKeepsTheMotorsGoing)
{
    Pad0()->SetVibration(0.5f, 0.25f);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&]
    { return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(); };
    // Runs in real time, and a shorter wait would end before the pad's own limit and prove
    // nothing. Looking at the motors about ten times a second also catches a short gap, and ASSERT
    // stops at the first one instead of reporting hundreds.
    while (elapsed() < 66500)
    {
        Frame();
        uint16_t low = 0, high = 0;
        int calls = 0;
        Inject_LastRumble(m_Pad, &low, &high, &calls);
        ASSERT_EQ(low, 32767) << "after " << elapsed() << " ms";
        ASSERT_EQ(high, 16383) << "after " << elapsed() << " ms";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

TEST_F(Gamepads, ThresholdAndDeadZoneBuiltinsRefuseValuesOutOfRange)
{
    // The function table is shared by the whole program: it is emptied, filled with the gamepad
    // functions, and emptied again at the end so that the next test starts from its own
    // registrations.
    Function_Free();
    Function_Gamepad_Init();
    Frame();
    Gamepad_Scan();
    // Keeps the number and drops the rest of the result without a release, so it is meant for
    // built-ins that return a number.
    auto call = [](const char* name, std::initializer_list<double> args) { return CallRegistered(name, args).val; };
    EXPECT_EQ(call("gamepad_get_device_count", {}), 4);
    EXPECT_EQ(call("gamepad_is_supported", {}), 1);
    call("gamepad_set_button_threshold", {0, 1.5});
    EXPECT_EQ(call("gamepad_get_button_threshold", {0}), 0.5) << "1.5 is refused";
    call("gamepad_set_axis_deadzone", {0, 0.25});
    EXPECT_EQ(call("gamepad_get_axis_deadzone", {0}), 0.25);
    call("gamepad_set_axis_deadzone", {0, 1.0});
    EXPECT_EQ(call("gamepad_get_axis_deadzone", {0}), 0.25) << "1 would divide every axis by zero";
    // The nearest single-precision number to 0.99999999 is 1, so a range check on the double alone
    // would let it through.
    call("gamepad_set_axis_deadzone", {0, 0.99999999});
    EXPECT_EQ(call("gamepad_get_axis_deadzone", {0}), 0.25) << "a dead zone that is 1 once kept in single precision";
    EXPECT_EQ(call("gamepad_is_connected", {7}), 0) << "an index outside the table";
    // The colour line goes to the console, which has to be unmuted for the capture to see it.
    Console_SetQuiet(false);
    testing::internal::CaptureStdout();
    call("gamepad_set_colour", {0, double(0x123456)});
    // In 0x123456 the lowest byte 0x56 is red. Swapped with the top byte it gives 0x563412, and
    // the marker 0x1000000 above it makes 0x1563412.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "setting pad color to 0x1563412\n")
        << "the game colour's red, lowest, moves up below the marker byte";
    Function_Free();
}

TEST_F(Gamepads, APadOrCodeThatIsNoNumberReadsNothingAndNoSettingTakesIt)
{
    Function_Free();
    Function_Gamepad_Init();
    Inject_SetButton(m_Pad, INJECT_PAD_DPAD_UP, true); // button 0, which a code of 0 reads
    Inject_SetAxis(m_Pad, INJECT_AXIS_LEFTX, 32767);   // axis 0
    Frame();
    Frame();
    auto call = [](const char* name, std::initializer_list<double> args) { return CallRegistered(name, args).val; };
    // Button 0 and axis 0 have to read something first: a bad code turned into 0 would then give 1
    // or nearly 1 below, where 0 is expected. A released pad would hide that.
    ASSERT_EQ(call("gamepad_button_check", {0, 0}), 1);
    ASSERT_GT(call("gamepad_axis_value", {0, 0}), 0.9);
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)})
    {
        EXPECT_EQ(call("gamepad_is_connected", {bad}), 0) << "pad " << bad;
        EXPECT_EQ(call("gamepad_button_count", {bad}), 0) << "pad " << bad;
        EXPECT_EQ(call("gamepad_button_check", {bad, 0}), 0) << "pad " << bad;
        EXPECT_EQ(call("gamepad_button_check", {0, bad}), 0) << "button " << bad;
        EXPECT_EQ(call("gamepad_button_value", {0, bad}), 0) << "button " << bad;
        EXPECT_EQ(call("gamepad_axis_value", {0, bad}), 0) << "axis " << bad;
        call("gamepad_set_button_threshold", {0, bad});
        // 0.5 and, below, 0 are the values a pad starts with, so each setting must have been
        // refused for all three numbers.
        EXPECT_EQ(call("gamepad_get_button_threshold", {0}), 0.5) << bad << " is outside the range";
        call("gamepad_set_axis_deadzone", {0, bad});
        EXPECT_EQ(call("gamepad_get_axis_deadzone", {0}), 0) << bad << " is outside the range";
    }
    Function_Free();
}

// A rumble level is clamped into 0..1 whatever number it is: an infinity is the end it points to, as a number too
// large for single precision is, and not a level of 0.
TEST_F(Gamepads, ARumbleLevelPastEitherEndIsThatEnd)
{
    Function_Free();
    Function_Gamepad_Init();
    Frame();
    Gamepad_Scan();
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so it becomes an
    // infinity when narrowed and must still end at 1. A NaN points to neither end and gives 0.
    const struct
    {
        double level;
        float expected;
    } cases[] = {{INFINITY, 1.0f}, {-INFINITY, 0.0f}, {1e39, 1.0f}, {-1e39, 0.0f}, {2.0, 1.0f}, {NAN, 0.0f}, {0.25, 0.25f}};
    for (const auto& c : cases)
    {
        CallRegistered("gamepad_set_vibration", {0, c.level, c.level});
        EXPECT_EQ(g_pGamepads[0]->m_VibrationLeft, c.expected) << c.level;
        EXPECT_EQ(g_pGamepads[0]->m_VibrationRight, c.expected) << c.level;
    }
    Function_Free();
}

namespace
{
// Gives each test one virtual joystick as the first system joystick, with 2 axes, 4 buttons and 1
// hat. Tests recognise it by these numbers.
class Joysticks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Stick = Inject_AttachJoystick(2, 4, 1);
        if (m_Stick < 0) GTEST_SKIP() << "no virtual joystick could be attached";
        Inject_Update();
    }
    void TearDown() override
    {
        // A test that unplugs the stick sets m_Stick to -1 first, so that nothing is detached
        // twice here.
        if (m_Stick >= 0) Inject_Detach(m_Stick);
    }
    int m_Stick = -1;
};
} // namespace

TEST_F(Joysticks, DirectionIsTheKeypadKeyOfTheStick)
{
    // The results are the Windows key codes of the keypad, 96 plus the digit: up and left is 7, so
    // 103, and the centre is 5, so 101. Negative y is up.
    const struct
    {
        int16_t x, y;
        int32_t key;
    } cases[] = {
        {0, 0, 101},          {-32768, -32768, 103}, {0, -32768, 104},     {32767, -32768, 105},
        {-32768, 0, 100},     {32767, 0, 102},       {-32768, 32767, 97}, {0, 32767, 98},
        {32767, 32767, 99},
    };
    for (const auto& c : cases)
    {
        Inject_SetAxis(m_Stick, 0, c.x);
        Inject_SetAxis(m_Stick, 1, c.y);
        Inject_Update();
        EXPECT_EQ(Joystick_Direction(1), c.key) << c.x << ", " << c.y;
    }
    EXPECT_EQ(Joystick_Direction(2), 101) << "no second joystick";
}

TEST_F(Joysticks, PointOfViewComesFromTheFirstHat)
{
    JOYINFOEX info{};
    // The Windows structure has to state its own size, and the flags name the fields wanted, here
    // the hat alone.
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNPOV;
    Inject_SetHat(m_Stick, 0, 2); // right
    Inject_Update();
    ASSERT_EQ(joyGetPosEx(JOYSTICKID1, &info), JOYERR_NOERROR);
    // Hundredths of a degree clockwise from up, so right is 9000.
    EXPECT_EQ(info.dwPOV, 9000u);
    Inject_SetHat(m_Stick, 0, 0);
    Inject_Update();
    joyGetPosEx(JOYSTICKID1, &info);
    EXPECT_EQ(info.dwPOV, JOY_POVCENTERED);

    JOYCAPSA caps{};
    ASSERT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_EQ(caps.wNumButtons, 4u);
    EXPECT_EQ(caps.wNumAxes, 2u);
    EXPECT_NE(caps.wCaps, 0u);
    JoystickPosition position{};
    Inject_SetButton(m_Stick, 1, true);
    Inject_Update();
    // Joystick_ReadPosition counts from 0, while Joystick_Direction and the built-ins count from
    // 1. Buttons come as bits, so the button with index 1 gives 2.
    ASSERT_TRUE(Joystick_ReadPosition(0, &position));
    EXPECT_EQ(position.buttons, 2u);
    EXPECT_FALSE(Joystick_ReadPosition(1, &position));
}

TEST_F(Joysticks, BuiltinsReadTheFirstOrSecondSystemJoystick)
{
    Function_Free();
    IO_RegisterInputFunctions();
    const auto call = CallRegistered;
    Inject_SetAxis(m_Stick, 0, -32768);
    Inject_SetAxis(m_Stick, 1, 0);
    // Index 2 here is button 3 for the game, which counts from 1.
    Inject_SetButton(m_Stick, 2, true);
    Inject_SetHat(m_Stick, 0, 2); // right
    Inject_Update();
    // The rows for joystick 2 show what a missing one gives: 0, but -1 for the hat and 101, the
    // centre, for the direction. Button 35 would be bit 34; a 32-bit shift that wraps round makes
    // that bit 2, the button held here, so it has to be refused.
    const struct
    {
        const char* name;
        // The numbers behind this list live as long as the table because its braces initialise the
        // member directly. A list copied out of a temporary would be left pointing at nothing.
        std::initializer_list<double> args;
        double expected;
    } cases[] = {
        {"joystick_exists", {1}, 1},
        {"joystick_exists", {2}, 0},
        {"joystick_axes", {1}, 2},
        {"joystick_axes", {2}, 0},
        {"joystick_buttons", {1}, 4},
        {"joystick_has_pov", {1}, 1},
        {"joystick_has_pov", {2}, 0},
        {"joystick_xpos", {1}, -1.0},
        {"joystick_xpos", {2}, 0},
        {"joystick_check_button", {1, 3}, 1},
        {"joystick_check_button", {1, 1}, 0},
        {"joystick_check_button", {1, 0}, 0},
        {"joystick_check_button", {1, 35}, 0},
        {"joystick_check_button", {2, 3}, 0},
        {"joystick_pov", {1}, 90},
        {"joystick_pov", {2}, -1},
        {"joystick_direction", {1}, 100},
        {"joystick_direction", {2}, 101},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(call(c.name, c.args).val, c.expected, 1e-3) << c.name << " (" << *c.args.begin() << ")";
    // Compared with a tolerance, as the axis is read on a whole-number scale and rest need not
    // come out as exactly 0.
    EXPECT_NEAR(call("joystick_ypos", {1}).val, 0.0, 1e-3) << "a stick at rest";
    Inject_SetHat(m_Stick, 0, 0);
    Inject_Update();
    EXPECT_EQ(call("joystick_pov", {1}).val, -1) << "a centred hat";

    // The whole result is kept here, not just its number, since its string has to be released.
    RValue name = call("joystick_name", {2});
    ASSERT_NE(RValueStringPtr(&name), nullptr) << "no second joystick: a string all the same";
    EXPECT_STREQ(RValueStringPtr(&name), "");
    RValueRelease(&name);
    Function_Free();
}

// Bytecode passes a whole-number literal as a 64-bit integer: one past 32 bits is neither the second joystick nor the
// button that its low bits spell.
TEST_F(Joysticks, AJoystickOrButtonPastThirtyTwoBitsIsNotTheOneItsLowBitsSpell)
{
    Function_Free();
    IO_RegisterInputFunctions();
    // Different from the first joystick in axes and buttons, so a count tells which of the two has
    // answered.
    const int second = Inject_AttachJoystick(3, 6, 0);
    ASSERT_GE(second, 0);
    Inject_SetButton(m_Stick, 0, true);
    Inject_SetAxis(second, 0, -32768);
    Inject_Update();
    // CallRegistered passes real arguments alone; this one takes finished values, so that a 64-bit
    // integer arrives as such.
    auto call = [](const char* name, std::initializer_list<RValue> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        std::vector<RValue> a(args);
        RValue result{};
        const char* fn = nullptr;
        TRoutine routine = nullptr;
        int32_t count = 0, flag = 0;
        Function_GetEntry(id, &fn, &routine, &count, &flag);
        routine(&result, nullptr, nullptr, int32_t(a.size()), a.data());
        return result.val;
    };
    auto integer = [](int64_t v)
    {
        RValue r{};
        r.v64 = v;
        r.kind = VALUE_INT64;
        return r;
    };
    // 2 to the power of 32: past + 2 has 2 in its low 32 bits. Cut to 32 bits it would pick the
    // second joystick with 3 axes, where the first with 2 is expected.
    const int64_t past = int64_t(1) << 32;
    EXPECT_EQ(call("joystick_axes", {integer(2)}), 3) << "the second joystick";
    EXPECT_EQ(call("joystick_axes", {integer(past + 2)}), 2) << "the first joystick";
    EXPECT_EQ(call("joystick_buttons", {integer(past + 2)}), 4);
    EXPECT_EQ(call("joystick_direction", {integer(past + 2)}), 101) << "the first joystick, at rest";
    EXPECT_EQ(call("joystick_direction", {integer(2)}), 100);
    EXPECT_EQ(call("joystick_check_button", {integer(1), integer(1)}), 1);
    EXPECT_EQ(call("joystick_check_button", {integer(1), integer(past + 1)}), 0) << "no button 1";
    // The fixture detaches m_Stick alone, so the test has to take away the second joystick itself.
    Inject_Detach(second);
    Function_Free();
}

// A first joystick unplugged and plugged in again is the first joystick once more, beside the second that stayed.
TEST_F(Joysticks, AJoystickPluggedInAgainTakesBackTheFreeNumber)
{
    Function_Free();
    IO_RegisterInputFunctions();
    const int second = Inject_AttachJoystick(3, 6, 0);
    ASSERT_GE(second, 0);
    Inject_Update();
    EXPECT_EQ(CallRegistered("joystick_axes", {1}).val, 2);
    EXPECT_EQ(CallRegistered("joystick_axes", {2}).val, 3);
    // The id is cleared straight after the detach, so TearDown stays right even if the attach
    // further down fails.
    Inject_Detach(m_Stick);
    m_Stick = -1;
    Inject_Update();
    EXPECT_EQ(CallRegistered("joystick_exists", {1}).val, 0) << "the first has gone";
    EXPECT_EQ(CallRegistered("joystick_axes", {2}).val, 3) << "the second keeps its number";
    // Four axes set the new stick apart from both the old first one with 2 and the second with 3.
    m_Stick = Inject_AttachJoystick(4, 4, 0);
    ASSERT_GE(m_Stick, 0);
    Inject_Update();
    EXPECT_EQ(CallRegistered("joystick_exists", {1}).val, 1) << "the one plugged in takes the free number";
    EXPECT_EQ(CallRegistered("joystick_axes", {1}).val, 4);
    EXPECT_EQ(CallRegistered("joystick_axes", {2}).val, 3);
    Inject_Detach(second);
    Function_Free();
}

// The name of the capabilities has room for 31 bytes; a longer name is cut there, between two characters.
TEST_F(Joysticks, ALongNameIsCutBetweenCharacters)
{
    Function_Free();
    IO_RegisterInputFunctions();
    // Thirty letters leave room for one more byte, and the next character needs two. Filling all
    // 31 would keep just its lead byte, so the cut moves back to 30.
    const std::string ascii(30, 'n');
    const int second = Inject_AttachJoystick(2, 4, 0, (ascii + "\xC3\xA9tendu").c_str()); // "é" at bytes 31 and 32
    ASSERT_GE(second, 0);
    Inject_Update();
    RValue name = CallRegistered("joystick_name", {2});
    ASSERT_NE(RValueStringPtr(&name), nullptr);
    EXPECT_EQ(std::string(RValueStringPtr(&name)), ascii) << "no lead byte without the rest of its character";
    RValueRelease(&name);
    Inject_Detach(second);
    Function_Free();
}

// A pad with nothing plugged in holds no button, whatever threshold the game gave it: a threshold of 0 makes
// every button of a connected pad count as down, and a pad that is not there reads 0 everywhere.
TEST(GamepadThreshold, APadThatIsNotConnectedHoldsNoButtonAtAThresholdOfZero)
{
    Function_Free();
    Function_Gamepad_Init();
    auto call = [](const char* name, std::initializer_list<double> args) { return CallRegistered(name, args).val; };
    for (int pad = 0; pad < 4; ++pad)
    {
        // A real pad may be plugged into the machine that runs the tests; its index is passed
        // over.
        if (call("gamepad_is_connected", {double(pad)}) != 0) continue;
        call("gamepad_set_button_threshold", {double(pad), 0.0});
        // The threshold of 0 has to be accepted, or the checks below would hold under the default
        // one as well.
        ASSERT_EQ(call("gamepad_get_button_threshold", {double(pad)}), 0.0);
        // A face button, a trigger, a direction button, a plain index, and an axis read as a
        // button in its negative direction.
        for (double code : {32769.0, 32775.0, 32784.0, 3.0, double(0x1000 | 0x2000 | 1)})
        {
            EXPECT_EQ(call("gamepad_button_check", {double(pad), code}), 0) << pad << " " << code;
            EXPECT_EQ(call("gamepad_button_check_pressed", {double(pad), code}), 0) << pad << " " << code;
            EXPECT_EQ(call("gamepad_button_check_released", {double(pad), code}), 0) << pad << " " << code;
        }
    }
    Gamepad_Shutdown();
    // Removes any events the pads posted, after the shutdown, so that nothing more can be added
    // behind it.
    Async_ClearAll();
    Function_Free();
}

// A pad given as a script object is converted once: its valueOf, game code, runs once a call.
TEST(GamepadArguments, APadObjectIsConvertedOnce)
{
    Function_Free();
    Function_Gamepad_Init();
    testing::internal::CaptureStdout(); // the colour's console line
    for (const char* name : {"gamepad_is_connected", "gamepad_get_description", "gamepad_button_count",
                             "gamepad_button_check", "gamepad_button_value", "gamepad_axis_value",
                             "gamepad_set_button_threshold", "gamepad_set_axis_deadzone", "gamepad_set_vibration",
                             "gamepad_set_colour"})
    {
        Fixture::ValueOfObject pad([] {}, 0);
        // Three arguments are passed whatever the function uses, and 0.5 is in range as a
        // threshold, a dead zone and a motor level. The settings are therefore carried out, not
        // refused early.
        RValue args[3] = {pad, ZVReal(0.5), ZVReal(0.5)};
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
        const char* fn = nullptr;
        TRoutine routine = nullptr;
        int32_t count = 0, flag = 0;
        Function_GetEntry(id, &fn, &routine, &count, &flag);
        RValue result{};
        routine(&result, nullptr, nullptr, 3, args);
        RValueRelease(&result);
        // One is expected for each name, so the count has to start again with each new object.
        EXPECT_EQ(Fixture::ValueOfObject::Conversions(), 1) << name;
    }
    testing::internal::GetCapturedStdout();
    Gamepad_Shutdown();
    Async_ClearAll();
    Function_Free();
}

// A device that leaves as another arrives between two looks (a pad that comes back in another mode) leaves as many
// devices as before: the pad that arrived is found all the same.
TEST(GamepadArrival, APadThatTakesThePlaceOfAJoystickIsFound)
{
    Gamepad_Init();
    if (!Gamepad_Available()) GTEST_SKIP() << "SDL's game controller subsystem did not start";
    const int stick = Inject_AttachJoystick(2, 4, 0);
    if (stick < 0) GTEST_SKIP() << "no virtual joystick could be attached";
    Inject_Update();
    Gamepad_Scan();
    EXPECT_FALSE(g_pGamepads[0]->m_Connected) << "a joystick is no pad";
    // There is no update or scan between the detach and the attach, so the next scan sees one
    // device, as the last one did. A scan that compared just the number of devices would miss the
    // pad.
    Inject_Detach(stick);
    const int pad = Inject_AttachPad();
    ASSERT_GE(pad, 0);
    Inject_Update();
    Gamepad_Scan();
    EXPECT_TRUE(g_pGamepads[0]->m_Connected);
    EXPECT_EQ(TakePadEvents(), std::vector<std::string>{"75 gamepad discovered 0"});
    Inject_Detach(pad);
    Gamepad_Shutdown();
    Async_ClearAll();
}

// Codes 32769 to 32784 are turned into the pad's own button order. Small numbers and codes with
// the bit 0x1000 pass through unchanged, and a code outside all of these falls back to button 0,
// not to an error.
TEST(GamepadCodes, GameCodesMapToPadButtonsAndAxes)
{
    const struct
    {
        int32_t code, button;
    } buttons[] = {
        {32769, 12}, {32770, 13}, {32771, 14}, {32772, 15}, {32773, 8}, {32774, 9},  {32775, 10}, {32776, 11},
        {32777, 5},  {32778, 4},  {32779, 6},  {32780, 7},  {32781, 0}, {32782, 1},  {32783, 2},  {32784, 3},
        {7, 7},      {0x1003, 0x1003}, {32768, 0}, {32785, 0}, {70000, 0},
    };
    for (const auto& b : buttons)
        EXPECT_EQ(Gamepad_MapButton(b.code), b.button) << b.code;
    // 32785 to 32788 become axes 0 to 3, with 0x8000 added for the vertical ones, 1 and 3. The
    // codes just outside that range, 32768 and 32789, give axis 0.
    const struct
    {
        int32_t code, axis;
    } axes[] = {{32785, 0}, {32786, 1 | 0x8000}, {32787, 2}, {32788, 3 | 0x8000}, {3, 3}, {32768, 0}, {32789, 0}};
    for (const auto& a : axes)
        EXPECT_EQ(Gamepad_MapAxis(a.code), a.axis) << a.code;
}
