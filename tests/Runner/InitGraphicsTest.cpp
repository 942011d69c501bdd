// The display mode asked of the display layer at start-up, from the options chunk's codes.
#include "Files/Base/Options.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runner/LoadGame.h"
#include "Host/Win32/HostMode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// The replacement display hook captures nothing, so it leaves its four arguments and its call
// count at file scope, where the test reads them after Runner_InitGraphics returns.
std::array<int32_t, 4> s_Mode;
int32_t s_Calls;

TEST(InitGraphics, DisplayModeCodesBecomeSizesRatesAndDepthsAndMinusOneKeeps)
{
    struct Case
    {
        int32_t resolution, frequency, depth;
        std::array<int32_t, 4> expected;
    };
    // Each row gives three option codes and the width, height, rate and depth they must turn into.
    // Codes 2, 1, 1 give 640 x 480 at 60 with 16 bits. The last row uses 7, 6, 3, each one above
    // the row before it, and such codes must keep the setting just as 0 does.
    const Case cases[] = {
        {2, 1, 1, {640, 480, 60, 16}},
        {6, 5, 2, {1600, 1200, 120, 32}},
        {0, 0, 0, {-1, -1, -1, -1}}, // nothing chosen: every setting kept
        {7, 6, 3, {-1, -1, -1, -1}},
    };
    const LoadGameHooks savedHooks = g_LoadGameHooks;
    const GameOptions savedOptions = g_Options;
    // With every other hook cleared, the display call is the one thing the start-up step can reach
    // through the table.
    g_LoadGameHooks = {};
    g_LoadGameHooks.Display_SetAll = [](int32_t w, int32_t h, int32_t f, int32_t d)
    {
        s_Mode = {w, h, f, d};
        ++s_Calls;
    };
    for (const Case& c : cases)
    {
        g_Options.changeDisplayMode = true;
        g_Options.resolution = c.resolution;
        g_Options.frequency = c.frequency;
        g_Options.colourDepth = c.depth;
        // Reset for each row, so the count of 1 below belongs to this row. Even the rows that keep
        // every setting must make the call, with -1 four times.
        s_Calls = 0;
        Runner_InitGraphics();
        EXPECT_EQ(s_Calls, 1);
        EXPECT_EQ(s_Mode, c.expected) << "codes " << c.resolution << " " << c.frequency << " " << c.depth;
    }
    // The codes of the last row stay in place; the flag is the one thing that changes, so a call
    // made now could not be blamed on the codes.
    g_Options.changeDisplayMode = false;
    s_Calls = 0;
    Runner_InitGraphics();
    EXPECT_EQ(s_Calls, 0) << "the mode is left alone unless the options ask";
    // Both globals outlive the test. The next test reads the loader's own hooks out of this table
    // and would fail on null pointers if it stayed cleared.
    g_LoadGameHooks = savedHooks;
    g_Options = savedOptions;
}

// The preparation steps: each logged before it runs, in order; the first to fail shows its own message and
// stops the rest.
std::vector<std::string> s_Ran;
// Holds the name of the step that is to fail. An empty text equals no step's name, so then each
// one succeeds.
std::string s_FailingStep;

// Each name makes a separate function, so a hook that captures nothing still knows which step it
// stands for. The comparison is by text, as the left side is a std::string, and the step is
// recorded even when it fails.
template <const char* Name> bool PrepareStepHook()
{
    s_Ran.emplace_back(Name);
    return s_FailingStep != Name;
}
template <const char* Name> void PrepareCallHook()
{
    s_Ran.emplace_back(Name);
}
// These must be named arrays at namespace scope, since a string literal cannot be a template
// argument.
constexpr char kExtension[] = "extension", kConstants[] = "constants", kScripts[] = "scripts",
               kTimeLines[] = "time lines", kObjects[] = "objects", kRooms[] = "rooms", kHardware[] = "hardware",
               kSounds[] = "sounds", kAudio[] = "audio";

TEST(PrepareSteps, EachStepIsLoggedRunsInOrderAndTheFirstFailureShowsItsMessage)
{
    const LoadGameHooks savedHooks = g_LoadGameHooks;
    // The loader's own hooks name every step, so that none is skipped in a real start.
    for (bool (*step)() :
         {savedHooks.Extension_Prepare, savedHooks.Code_Constant_Prepare, savedHooks.Script_Prepare,
          savedHooks.TimeLine_Prepare, savedHooks.Object_Prepare, savedHooks.Room_Prepare, savedHooks.Sound_Prepare})
        EXPECT_NE(step, nullptr);
    EXPECT_TRUE(savedHooks.Sound_CreateHardware != nullptr && savedHooks.Audio_Prepare != nullptr);
    g_LoadGameHooks = {};
    g_LoadGameHooks.Extension_Prepare = PrepareStepHook<kExtension>;
    g_LoadGameHooks.Code_Constant_Prepare = PrepareStepHook<kConstants>;
    g_LoadGameHooks.Script_Prepare = PrepareStepHook<kScripts>;
    g_LoadGameHooks.TimeLine_Prepare = PrepareStepHook<kTimeLines>;
    g_LoadGameHooks.Object_Prepare = PrepareStepHook<kObjects>;
    g_LoadGameHooks.Room_Prepare = PrepareStepHook<kRooms>;
    g_LoadGameHooks.Sound_CreateHardware = PrepareCallHook<kHardware>;
    g_LoadGameHooks.Sound_Prepare = PrepareStepHook<kSounds>;
    g_LoadGameHooks.Audio_Prepare = PrepareCallHook<kAudio>;
    Host_SetHeadless(true); // the message box writes its text to standard error

    const std::vector<std::string> all = {kExtension, kConstants, kScripts, kTimeLines, kObjects,
                                          kRooms,     kHardware,  kSounds,  kAudio};
    // Creating the sound hardware and preparing the audio have no line here, although both run.
    // The log therefore has fewer step lines than there are hooks.
    const std::string allLines = "Extension_Prepare() \nCode_Constant_Prepare() \nScript_Prepare() \n"
                                 "TimeLine_Prepare() \nObject_Prepare() \nRoom_Prepare() \nSound_Prepare() \n"
                                 "InitGraphics() \nFinished PrepareGame() \n";
    struct Case
    {
        const char* failing;
        size_t ran;         // steps run, the failing one included
        const char* logged; // how much of the log is written
        const char* message;
    };
    // A row's count includes unlogged steps: the sounds fail as number 8 because the hardware call
    // before them is number 7. The hardware and audio hooks return nothing, so neither can have a
    // failing row.
    const Case cases[] = {
        {"", all.size(), nullptr, ""},
        {kExtension, 1, "Extension_Prepare() \n", "Failed to prepare extension packages."},
        {kConstants, 2, "Code_Constant_Prepare() \n", "Failed to define the constants."},
        {kScripts, 3, "Script_Prepare() \n", "Failed to compile the scripts."},
        {kTimeLines, 4, "TimeLine_Prepare() \n", "Failed to compile the actions in the time lines."},
        {kObjects, 5, "Object_Prepare() \n", "Failed to compile the actions in the objects."},
        {kRooms, 6, "Room_Prepare() \n", "Failed to compile the actions in the objects."},
        {kSounds, 8, "Sound_Prepare() \n", "Failed to prepare the sounds."},
    };
    for (const Case& c : cases)
    {
        s_Ran.clear();
        s_FailingStep = c.failing;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = PrepareGameSteps();
        const std::string log = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.failing[0] == 0) << c.failing;
        EXPECT_EQ(s_Ran, std::vector<std::string>(all.begin(), all.begin() + c.ran)) << c.failing;
        // Keeps the log up to the end of the failing step's line. For the constants, the find
        // gives 21 and the line is 25 characters long, so the first 46 characters are expected.
        const std::string expectedLog =
            c.logged == nullptr ? allLines : allLines.substr(0, allLines.find(c.logged) + std::strlen(c.logged));
        EXPECT_EQ(log, expectedLog) << c.failing;
        if (c.message[0] != 0)
            EXPECT_NE(err.find(c.message), std::string::npos) << c.failing << ": " << err;
        else
            EXPECT_EQ(err, "");
    }
    Host_SetHeadless(false);
    g_LoadGameHooks = savedHooks;
}
} // namespace
