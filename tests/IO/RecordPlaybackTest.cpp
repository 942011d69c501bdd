// "-record" and "-playback" in process: the file layout, playback winning over recording, what stays after
// the last frame, and frames that a damaged file cuts short.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/DisplayModes.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Function/Function_Graphics_Args.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Functions.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Record.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Support/DS_Map.h"
#include "Host/Inject/Inject.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
class RecordPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = (std::filesystem::temp_directory_path() /
                  ("skarnhold_record_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string();
        std::filesystem::remove(m_Path);
    }
    void TearDown() override
    {
        IO_Clear();
        IO_Shutdown();
        Options(false, false);
        std::filesystem::remove(m_Path);
        std::filesystem::remove(m_Path + ".sync");
    }
    void Options(bool record, bool playback)
    {
        g_Record = record;
        g_Playback = playback;
        MemoryManager::Free(g_pRecordFile);
        g_pRecordFile = record || playback ? ZVStrDupPlain(m_Path.c_str()) : nullptr;
    }
    static char* ZVStrDupPlain(const char* text)
    {
        auto* copy = static_cast<char*>(MemoryManager::Alloc(std::strlen(text) + 1, __FILE__, __LINE__, false));
        std::strcpy(copy, text);
        return copy;
    }
    std::vector<uint8_t> FileBytes() const
    {
        std::ifstream in(m_Path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteFile(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(m_Path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Frames 0..4: 'A' down in frame 1 and held, 'B' clicked in frame 2, typed "hi" in frame 3, mouse at (7, 9).
    static void Messages(int32_t frame)
    {
        if (frame == 1) IO_OnKeyDown('A', 0);
        if (frame == 2) IO_OnKeyDown('B', 0), IO_OnKeyUp('B');
        if (frame == 3) IO_OnChar('h'), IO_OnChar('i');
        IO_SetPendingMousePosition(7, 9);
    }
    static std::string State()
    {
        char line[200];
        std::snprintf(line, sizeof line, "A:%d%d B:%d%d last=%d text=%s mouse=%d,%d raw=%d", IO_KeyDown('A'),
                      IO_KeyPressed('A'), IO_KeyPressed('B'), IO_KeyReleased('B'), IO_GetLastKey(),
                      IO_GetKeyboardString(), IO_Current.mouseX, IO_Current.mouseY, IO_RawMouseX[0]);
        return line;
    }
    // The answer of a display built-in called without arguments.
    static double CallDisplay(const char* name)
    {
        Function_Free();
        GraphicsFunctions_AddDisplay();
        int32_t id = -1;
        const char* n = nullptr;
        TRoutine routine = nullptr;
        int32_t count = 0, flag = 0;
        RValue result{};
        if (Code_Function_Find(name, &id)) Function_GetEntry(id, &n, &routine, &count, &flag);
        if (routine != nullptr) routine(&result, nullptr, nullptr, 0, nullptr);
        Function_Free();
        EXPECT_NE(routine, nullptr) << name;
        return result.val;
    }
    std::string m_Path;
};
} // namespace

TEST_F(RecordPlayback, RecordingOfNFramesIsNTimesTheFrameSizeAndPlaysBackTheSameState)
{
    Options(true, false);
    IO_Init();
    ASSERT_TRUE(IO_RecordActive());
    std::vector<std::string> recorded;
    for (int32_t frame = 0; frame < 5; ++frame)
    {
        Messages(frame);
        IO_Update();
        recorded.push_back(State());
    }
    IO_Shutdown();
    EXPECT_EQ(FileBytes().size(), size_t(5 * IO_RECORD_FRAME_SIZE));

    IO_Clear();
    IO_RawMouseX[0] = 0;
    Options(false, true);
    IO_Init();
    ASSERT_TRUE(IO_PlaybackActive());
    for (int32_t frame = 0; frame < 5; ++frame)
    {
        IO_OnKeyDown('B', 0); // live input is not read during playback
        IO_Update();
        EXPECT_EQ(State(), recorded[size_t(frame)]) << "frame " << frame;
    }
    IO_Update();
    EXPECT_TRUE(IO_KeyDown('A')) << "after the last frame held keys stay held";
    EXPECT_FALSE(IO_KeyPressed('A')) << "and nothing is pressed again";
    EXPECT_FALSE(IO_KeyPressed('B'));
    EXPECT_STREQ(IO_GetKeyboardString(), "hi");
}

// Once the recording has ended the game goes on with its last frame: live typing, a backspace above all, no
// longer changes the typed text it reads.
TEST_F(RecordPlayback, LiveTypingAfterThePlaybackEndsLeavesTheLastFramesText)
{
    std::vector<uint8_t> frame(size_t(IO_RECORD_FRAME_SIZE), 0);
    frame[2] = 'h';
    frame[4] = 'i';
    WriteFile(frame);
    Options(false, true);
    IO_Init();
    IO_Update();
    ASSERT_STREQ(IO_GetKeyboardString(), "hi");
    for (int32_t i = 0; i < 3; ++i)
    {
        IO_OnChar(8);
        IO_Update();
        EXPECT_STREQ(IO_GetKeyboardString(), "hi") << "backspace " << i;
    }
    IO_OnChar('x');
    IO_Update();
    EXPECT_STREQ(IO_GetKeyboardString(), "hi");
}

TEST_F(RecordPlayback, BothOptionsPlayBackAndWriteNothing)
{
    WriteFile(std::vector<uint8_t>(IO_RECORD_FRAME_SIZE, 0));
    Options(true, true);
    IO_Init();
    EXPECT_TRUE(IO_PlaybackActive());
    EXPECT_FALSE(IO_RecordActive());
    EXPECT_FALSE(g_Record);
    IO_Update();
    IO_Shutdown();
    EXPECT_EQ(FileBytes().size(), size_t(IO_RECORD_FRAME_SIZE)) << "the file is not replaced";
}

TEST_F(RecordPlayback, WaitsReturnAtOnceDuringPlayback)
{
    WriteFile(std::vector<uint8_t>(IO_RECORD_FRAME_SIZE, 0));
    Options(false, true);
    IO_Init();
    Function_Free();
    IO_RegisterInputFunctions();
    const int32_t running = g_Running;
    g_Running = 1;
    for (const char* name : {"keyboard_wait", "mouse_wait"})
    {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(name, &id));
        const char* n = nullptr;
        TRoutine routine = nullptr;
        int32_t count = 0, flag = 0;
        Function_GetEntry(id, &n, &routine, &count, &flag);
        RValue result{};
        routine(&result, nullptr, nullptr, 0, nullptr); // would wait for live input forever
    }
    g_Running = running;
    Function_Free();
}

// Nothing to play, or something that is not a file (a named pipe would hold start-up until someone wrote to
// it): live input, at once.
TEST_F(RecordPlayback, AMissingOrNonFilePlaybackLeavesLiveInput)
{
    for (const char* kind : {"missing", "named pipe", "folder"})
    {
        std::filesystem::remove_all(m_Path);
        if (std::string(kind) == "named pipe")
        {
            ASSERT_EQ(mkfifo(m_Path.c_str(), 0600), 0);
        }
        if (std::string(kind) == "folder") std::filesystem::create_directory(m_Path);
        Options(false, true);
        IO_Init();
        EXPECT_FALSE(IO_PlaybackActive()) << kind;
        IO_Update(); // the first frame after start-up takes the current state as the pending one
        IO_OnKeyDown('Q', 0);
        IO_Update();
        EXPECT_TRUE(IO_KeyDown('Q')) << kind;
        IO_OnKeyUp('Q');
        IO_Clear();
        IO_Shutdown();
    }
    std::filesystem::remove_all(m_Path);
}

TEST_F(RecordPlayback, FrameLayoutPutsEachFieldAtItsOffset)
{
    IO_Clear();
    IO_Current.lastChar = 0x1234;
    IO_Current.lastKey = 0x0A0B0C0D;
    IO_KeyTables.held[1] = 1;
    IO_KeyTables.released[2] = 1;
    IO_KeyTables.pressed[3] = 1;
    IO_Current.buttonHeld[9][2] = 1;
    IO_Current.wheelDown[9] = 1;
    IO_Current.cursorX = -2;
    IO_Current.mouseY = 0x01020304;
    uint8_t frame[IO_RECORD_FRAME_SIZE];
    IO_FrameToBytes(frame);
    EXPECT_EQ(frame[0] | frame[1] << 8, 0x1234);
    EXPECT_EQ(frame[2052], 0x0D);
    EXPECT_EQ(frame[2060 + 1], 1);
    EXPECT_EQ(frame[2316 + 2], 1);
    EXPECT_EQ(frame[2572 + 3], 1);
    EXPECT_EQ(frame[2908 + 9 * 3 + 2], 1);
    EXPECT_EQ(frame[3008 + 9], 1);
    EXPECT_EQ(frame[3018], 0xFE);
    EXPECT_EQ(frame[3033], 0x01);
    IO_Clear();
    IO_Current.cursorX = 0;
    IO_Current.mouseY = 0;
    IO_KeyTables = {};
}

TEST_F(RecordPlayback, AFileCutInsideAFrameChangesOnlyWhatWasReadInFull)
{
    // The typed text fills its whole table without an end, and the file stops inside the key tables.
    std::vector<uint8_t> bytes(2060 + 100, 0);
    for (size_t i = 2; i < 2052; i += 2)
        bytes[i] = 'x';
    bytes[2052] = 'Z';
    std::fill(bytes.begin() + 2060, bytes.end(), 1);
    WriteFile(bytes);
    Options(false, true);
    IO_Init();
    IO_KeyTables.held[200] = 0;
    IO_Update();
    EXPECT_EQ(IO_GetLastKey(), 'Z');
    EXPECT_EQ(IO_KeyTables.held[0], 0) << "the held table was cut short and stays as it was";
    EXPECT_EQ(IO_TextLength, 1024) << "the 1025th unit is forced to 0 and the length follows the text";
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'x'));
    IO_Update();
    EXPECT_EQ(IO_GetLastKey(), 'Z') << "nothing more to read";
}

// Mouse positions come from the window in 16 bits; a recording is outside input and may hold any 32-bit position.
// Played back, one far beyond the window stays on its side of the window through the letterbox and the room
// mapping, as the furthest position the window reports does, instead of wrapping round to the other side.
TEST_F(RecordPlayback, APositionBeyondWhatTheWindowReportsIsHeldAtItsEdge)
{
    std::vector<uint8_t> frame(size_t(IO_RECORD_FRAME_SIZE), 0);
    const int32_t x = INT32_MIN, y = INT32_MAX;
    std::memcpy(&frame[3026], &x, 4);
    std::memcpy(&frame[3030], &y, 4);
    WriteFile(frame);
    const int32_t saved[] = {g_BackBufferWidth, g_BackBufferHeight, g_ApplicationSurfaceWidth,
                             g_ApplicationSurfaceHeight};
    const bool keep = g_KeepAspect, enabled = g_AppSurfaceEnabled;
    g_BackBufferWidth = 800; // letterboxed: the image starts 300 pixels in and 100 pixels down
    g_BackBufferHeight = 200;
    g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 200;
    g_KeepAspect = g_AppSurfaceEnabled = true;
    const bool inUse = AppSurface_InUse();
    AppSurface_SetInUse(true);
    Options(false, true);
    IO_Init();
    IO_Update();
    EXPECT_EQ(IO_RawMouseX[0], -32768);
    EXPECT_EQ(IO_RawMouseY[0], 32767);
    EXPECT_EQ(Window_GetViewsMouseX(0), -32768 - 300);
    EXPECT_EQ(Window_GetViewsMouseY(0), 32767);
    g_BackBufferWidth = saved[0];
    g_BackBufferHeight = saved[1];
    g_ApplicationSurfaceWidth = saved[2];
    g_ApplicationSurfaceHeight = saved[3];
    g_KeepAspect = keep;
    g_AppSurfaceEnabled = enabled;
    AppSurface_SetInUse(inUse);
    IO_RawMouseX[0] = IO_RawMouseY[0] = 0;
    IO_Current.mouseX = IO_Current.mouseY = 0;
}

// A recording that cannot be used leaves the run going, and the user who asked for it reads why on stderr: one
// line naming the file. Nothing here waits for the other end of a named pipe.
TEST_F(RecordPlayback, AnUnusableRecordingIsToldOnOneLineOfStderr)
{
    struct Case
    {
        const char* kind;
        bool record;
        const char* told; // a part of the line
        bool active;      // the feature still runs
    };
    const Case cases[] = {
        {"missing", false, "No such file or directory", false},
        {"empty", false, "holds no frame", false},
        {"cut", false, "ends inside frame 1", true},
        {"named pipe", false, "not a regular file", false},
        {"folder", false, "not a regular file", false},
        {"named pipe", true, "not a regular file", false},
        {"folder", true, "not a regular file", false},
    };
    for (const Case& c : cases)
    {
        const std::string kind = c.kind;
        std::filesystem::remove_all(m_Path);
        if (kind == "empty") WriteFile({});
        if (kind == "cut") WriteFile(std::vector<uint8_t>(IO_RECORD_FRAME_SIZE + 100, 0));
        if (kind == "named pipe")
        {
            ASSERT_EQ(mkfifo(m_Path.c_str(), 0600), 0);
        }
        if (kind == "folder") std::filesystem::create_directory(m_Path);
        Options(c.record, !c.record);
        ::testing::internal::CaptureStderr();
        IO_Init();
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string what = kind + (c.record ? " (record)" : " (playback)");
        EXPECT_EQ(IO_PlaybackActive() || IO_RecordActive(), c.active) << what;
        EXPECT_NE(err.find(m_Path), std::string::npos) << what << ": " << err;
        EXPECT_NE(err.find(c.told), std::string::npos) << what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << what << ": " << err;
        IO_Shutdown();
        if (kind == "named pipe" || kind == "folder")
        {
            EXPECT_TRUE(std::filesystem::exists(m_Path) && !std::filesystem::is_regular_file(m_Path)) << what;
        }
    }
    std::filesystem::remove_all(m_Path);
}

// A write that fails (a full device, a size limit) ends the recording with whole frames and says so once.
TEST_F(RecordPlayback, ARecordingThatCannotBeWrittenEndsWithWholeFramesAndIsTold)
{
    Options(true, false);
    IO_Init();
    ASSERT_TRUE(IO_RecordActive());
    IO_Update();
    IO_Update();
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limit = before;
    limit.rlim_cur = IO_RECORD_FRAME_SIZE * 2 + 1000;
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    ::testing::internal::CaptureStderr();
    IO_Update();
    IO_Update();
    const std::string err = ::testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(IO_RecordActive());
    EXPECT_NE(err.find(m_Path), std::string::npos) << err;
    EXPECT_NE(err.find("ends after frame 1"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    IO_Shutdown();
    EXPECT_EQ(FileBytes().size(), size_t(2 * IO_RECORD_FRAME_SIZE));
}

// The clock file beside a recording has a name of our making: a link planted there is not written through, and a
// named pipe there neither holds start-up (no reader ever comes) nor is written.
TEST_F(RecordPlayback, APlantedLinkOrPipeBesideARecordingIsNotWrittenThrough)
{
    const std::string victim = m_Path + ".victim";
    const std::string sync = m_Path + ".sync";
    for (const std::string kind : {"link", "named pipe"})
    {
        std::ofstream(victim) << "keep";
        std::filesystem::remove(sync);
        if (kind == "link")
            std::filesystem::create_symlink(victim, sync);
        else
            ASSERT_EQ(mkfifo(sync.c_str(), 0600), 0);
        Options(true, false);
        ::testing::internal::CaptureStderr();
        IO_Init();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(IO_RecordActive()) << kind << ": the input recording itself goes on";
        IO_Update();
        IO_Shutdown();
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "keep") << kind;
        EXPECT_NE(err.find(sync), std::string::npos) << kind << ": " << err;
        EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(sync))) << kind;
    }
    std::filesystem::remove(victim);
    std::filesystem::remove(sync);
}

// Past the recording's last frame the run has nothing more recorded: its clock reads and the results it is handed
// are its own from then on, where every result that came was held for a frame the recording never reaches.
TEST_F(RecordPlayback, AfterTheLastFrameTheClockAndTheResultsAreLive)
{
    Options(true, false);
    IO_Init();
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        IO_Update();
        Replay_Int(REPLAY_TIMER, 1000 + frame);
    }
    Replay_AsyncDelivered(REPLAY_ASYNC, 50);
    IO_Shutdown();

    Options(false, true);
    IO_Init();
    ASSERT_TRUE(Replay_Playing());
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        IO_Update();
        EXPECT_EQ(Replay_Int(REPLAY_TIMER, 7), 1000 + frame) << "frame " << frame;
        EXPECT_EQ(Replay_AsyncDue(REPLAY_ASYNC, 50), frame == 1) << "frame " << frame;
        EXPECT_FALSE(Replay_AsyncDue(REPLAY_ASYNC, 51)) << "frame " << frame;
    }
    for (int32_t frame = 2; frame < 4; ++frame)
    {
        IO_Update();
        EXPECT_EQ(Replay_Int(REPLAY_TIMER, 7), 7) << "frame " << frame;
        EXPECT_TRUE(Replay_AsyncDue(REPLAY_ASYNC, 51)) << "frame " << frame << ": a result comes as it arrives";
        EXPECT_FALSE(Replay_PlaysDialogs()) << "frame " << frame << ": the player answers the dialogs";
    }
    EXPECT_TRUE(IO_PlaybackActive()) << "the input stays where the recording left it";
}

// display_mouse_get_x and _y of a played-back run answer the pointer its recording kept for the frame, where they
// read wherever the live pointer was.
TEST_F(RecordPlayback, ThePointerOnTheDisplayIsTheRecordedOne)
{
    IO_Current.cursorX = 1234;
    IO_Current.cursorY = -56;
    std::vector<uint8_t> frame(IO_RECORD_FRAME_SIZE);
    IO_FrameToBytes(frame.data());
    IO_Current.cursorX = IO_Current.cursorY = 0;
    WriteFile(frame);
    Options(false, true);
    IO_Init();
    IO_Update();
    EXPECT_EQ(CallDisplay("display_mouse_get_x"), 1234);
    EXPECT_EQ(CallDisplay("display_mouse_get_y"), -56);
}

// The display's size is the player's, and the game chooses its scale by it: a played-back run reads the size its
// recording kept, where it read the display it ran on; one of version 1, which kept none, reads it without a word.
TEST_F(RecordPlayback, TheDisplaySizeIsTheRecordedOne)
{
    WriteFile(std::vector<uint8_t>(IO_RECORD_FRAME_SIZE, 0));
    Options(false, true);
    std::ofstream(m_Path + ".sync") << "skarnhold-sync 2\n0 display 3840\n0 display 2160\n";
    IO_Init();
    ASSERT_TRUE(Replay_Playing());
    IO_Update();
    EXPECT_EQ(CallDisplay("display_get_width"), 3840);
    EXPECT_EQ(CallDisplay("display_get_height"), 2160);
    IO_Shutdown();

    std::ofstream(m_Path + ".sync", std::ios::trunc) << "skarnhold-sync 1\n0 timer 5\n";
    IO_Init();
    ASSERT_TRUE(Replay_Playing());
    IO_Update();
    testing::internal::CaptureStdout();
    EXPECT_EQ(CallDisplay("display_get_height"), Display_GetHeight());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// keyboard_check_direct and keyboard_get_numlock read the system's keyboard past the frame's tables: a played-back
// run takes what its recording kept, where it read the keyboard of the machine it ran on.
TEST_F(RecordPlayback, TheDirectKeyboardReadsAreTheRecordedOnes)
{
    WriteFile(std::vector<uint8_t>(IO_RECORD_FRAME_SIZE, 0));
    Options(false, true);
    std::ofstream(m_Path + ".sync") << "skarnhold-sync 2\n0 keyboard 1\n0 keyboard 1\n";
    IO_Init();
    ASSERT_TRUE(Replay_Playing());
    IO_Update();
    Function_Free();
    IO_RegisterInputFunctions();
    auto call = [](const char* name, std::vector<RValue> arguments)
    {
        int32_t id = -1;
        const char* n = nullptr;
        TRoutine routine = nullptr;
        int32_t count = 0, flag = 0;
        RValue result{};
        if (Code_Function_Find(name, &id)) Function_GetEntry(id, &n, &routine, &count, &flag);
        if (routine != nullptr) routine(&result, nullptr, nullptr, int32_t(arguments.size()), arguments.data());
        EXPECT_NE(routine, nullptr) << name;
        return result.val;
    };
    RValue key{};
    key.kind = VALUE_REAL;
    key.val = 'Q';
    EXPECT_EQ(call("keyboard_check_direct", {key}), 1);
    EXPECT_EQ(call("keyboard_get_numlock", {}), 1);
    Function_Free();
}

// audio_group_is_loaded and audio_group_load_progress answer how far a group's loader thread has got, which is the
// machine's pace: a played-back run takes what its recording kept, where it read its own loader and a game that
// waits for its group went on in another frame than the recorded run.
TEST_F(RecordPlayback, TheAudioGroupsLoadAsRecorded)
{
    WriteFile(std::vector<uint8_t>(IO_RECORD_FRAME_SIZE, 0));
    Options(false, true);
    std::ofstream(m_Path + ".sync") << "skarnhold-sync 2\n0 audiogroup 73\n0 audiogroup 1\n";
    IO_Init();
    ASSERT_TRUE(Replay_Playing());
    IO_Update();
    Function_Free();
    Audio_InitFunctions();
    auto call = [](const char* name)
    {
        int32_t id = -1;
        const char* n = nullptr;
        TRoutine routine = nullptr;
        int32_t count = 0, flag = 0;
        RValue result{};
        RValue group{};
        group.kind = VALUE_REAL;
        group.val = 1;
        if (Code_Function_Find(name, &id)) Function_GetEntry(id, &n, &routine, &count, &flag);
        if (routine != nullptr) routine(&result, nullptr, nullptr, 1, &group);
        EXPECT_NE(routine, nullptr) << name;
        return result.val;
    };
    EXPECT_EQ(call("audio_group_load_progress"), 73);
    EXPECT_EQ(call("audio_group_is_loaded"), 1) << "the game has no group 1 of its own to load";
    Function_Free();
}

namespace
{
// The "event_type" of each connection event the pads posted, oldest first, each finished and freed.
std::vector<std::string> TakeConnectionEvents()
{
    std::vector<std::string> events;
    while (HTTP_REQ_CONTEXT* request = g_pHttpRequests)
    {
        int32_t map = -1;
        if (request->m_pResult != nullptr) request->m_pResult(request, request->m_pContext, &map);
        if (CDS_Map* values = DsMap_FromIndex(map))
        {
            RValue name{};
            ZVCreateString(&name, "event_type");
            const DsMapEntry* entry = values->Find(&name);
            RValueRelease(&name);
            events.push_back(entry != nullptr && entry->m_Value.Kind() == VALUE_STRING ? RValueStringPtr(&entry->m_Value)
                                                                                      : "?");
        }
        if (map >= 0) DsMap_Destroy(map);
        HttpRequest_Remove(request);
    }
    return events;
}

// Pad 0 as the game reads it: connected, A held and pressed, the left stick's x, and its description.
std::string PlayedPadState()
{
    const GamepadDevice* pad = g_pGamepads[0];
    char line[100];
    std::snprintf(line, sizeof line, "on=%d A=%d%d x=%.3f desc=", pad->m_Connected, pad->ButtonDown(12),
                  pad->ButtonPressed(12), double(pad->AxisValue(0)));
    return line + std::string(pad->m_Description);
}
} // namespace

// The pads are the player's input as much as the keyboard: a played-back run sees the pads its recording saw, frame
// by frame, with their arrivals and losses, and none of the machine it plays on. A pad plugged in while a run
// recorded without one plays back would change what the game shows (the gamepad hints of the tutorial).
TEST_F(RecordPlayback, APlayedBackRunHasTheRecordedPadsAndNoLiveOne)
{
    Gamepad_Init();
    if (!Gamepad_Available()) GTEST_SKIP() << "SDL's game controller subsystem did not start";
    int pad = Inject_AttachPad();
    if (pad < 0)
    {
        Gamepad_Shutdown();
        GTEST_SKIP() << "no virtual controller could be attached";
    }
    Inject_Update();
    Gamepad_Scan();
    Options(true, false);
    IO_Init();
    std::vector<std::string> recorded{PlayedPadState()};
    for (int32_t frame = 0; frame < 5; ++frame)
    {
        if (frame == 1) Inject_SetButton(pad, INJECT_PAD_A, true), Inject_SetAxis(pad, INJECT_AXIS_LEFTX, 16384);
        if (frame == 3) Inject_SetButton(pad, INJECT_PAD_A, false);
        if (frame == 4) Inject_Detach(pad), pad = -1;
        Inject_Update();
        IO_Update();
        recorded.push_back(PlayedPadState());
    }
    IO_Shutdown();
    Gamepad_Shutdown();
    const std::vector<std::string> events{"gamepad discovered", "gamepad lost"};
    EXPECT_EQ(TakeConnectionEvents(), events);

    // Played back with no pad on the machine: the recorded one arrives, presses, moves and leaves as it did.
    Options(false, true);
    Gamepad_Init();
    IO_Init();
    ASSERT_TRUE(IO_PlaybackActive());
    std::vector<std::string> played{PlayedPadState()};
    for (int32_t frame = 0; frame < 5; ++frame)
    {
        IO_Update();
        played.push_back(PlayedPadState());
    }
    EXPECT_EQ(played, recorded);
    EXPECT_EQ(TakeConnectionEvents(), events);
    IO_Shutdown();
    Gamepad_Shutdown();

    // Recorded with no pad, played back with one plugged in before the run and another arriving during it: the game
    // sees no pad and is told of none.
    Gamepad_Init();
    Options(true, false);
    IO_Init();
    for (int32_t frame = 0; frame < 3; ++frame)
        IO_Update();
    IO_Shutdown();
    Gamepad_Shutdown();
    pad = Inject_AttachPad();
    Inject_Update();
    Options(false, true);
    Gamepad_Init();
    IO_Init();
    for (int32_t frame = 0; frame < 4; ++frame)
    {
        if (frame == 1) Inject_SetButton(pad, INJECT_PAD_A, true);
        Inject_Update();
        Gamepad_Scan(); // what a device change in the window's messages asks for
        IO_Update();
        EXPECT_EQ(PlayedPadState(), "on=0 A=00 x=0.000 desc=") << "frame " << frame;
    }
    EXPECT_EQ(TakeConnectionEvents(), std::vector<std::string>{});
    IO_Shutdown();
    Inject_Detach(pad);
    Gamepad_Shutdown();
    TakeConnectionEvents();
}

// A pad held as the recording ends stays held and is never pressed again, as a key does; and the recordings made
// before the pads were kept (the scenarios' files of version 1) play back with no pad, whatever the machine has.
TEST_F(RecordPlayback, PadsStayAsTheRecordingLeftThemAndOlderRecordingsHaveNone)
{
    WriteFile(std::vector<uint8_t>(size_t(2 * IO_RECORD_FRAME_SIZE), 0));
    std::string held = "1";
    for (int32_t i = 0; i < 20; ++i)
        held += i == 12 ? "%201" : "%200";
    held += "%20Pad";
    std::ofstream(m_Path + ".sync") << "skarnhold-sync 3\n-1 gamepad 0 :" << held << "\n";
    Options(false, true);
    Gamepad_Init();
    IO_Init();
    std::vector<std::string> frames{PlayedPadState()};
    for (int32_t frame = 0; frame < 4; ++frame)
    {
        IO_Update();
        frames.push_back(PlayedPadState());
    }
    const std::vector<std::string> expected{"on=1 A=00 x=0.000 desc=Pad", "on=1 A=11 x=0.000 desc=Pad",
                                            "on=1 A=10 x=0.000 desc=Pad", "on=1 A=10 x=0.000 desc=Pad",
                                            "on=1 A=10 x=0.000 desc=Pad"};
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(TakeConnectionEvents(), std::vector<std::string>{"gamepad discovered"});
    IO_Shutdown();
    Gamepad_Shutdown();

    Gamepad_Init();
    const int pad = Gamepad_Available() ? Inject_AttachPad() : -1;
    Gamepad_Shutdown();
    if (pad < 0) GTEST_SKIP() << "no virtual controller could be attached";
    Inject_Update();
    std::ofstream(m_Path + ".sync", std::ios::trunc) << "skarnhold-sync 1\n0 timer 5\n";
    Gamepad_Init();
    IO_Init();
    ASSERT_TRUE(Replay_Playing());
    IO_Update();
    EXPECT_EQ(PlayedPadState(), "on=0 A=00 x=0.000 desc=");
    EXPECT_EQ(TakeConnectionEvents(), std::vector<std::string>{});
    IO_Shutdown();
    Inject_Detach(pad);
    Gamepad_Shutdown();
    TakeConnectionEvents();
}

// A frame that pumps the window's messages (io_clear, keyboard_clear, a wait, a dialog) may take a device change in
// the middle of its events. The pad that arrived is found by the next input update, where a recording notes it: found
// at the message, the recorded run had the pad and its "gamepad discovered" a frame before its playback had them.
TEST_F(RecordPlayback, APadArrivingInsideAFrameArrivesInTheFrameItsPlaybackGivesIt)
{
    Gamepad_Init();
    if (!Gamepad_Available()) GTEST_SKIP() << "SDL's game controller subsystem did not start";
    // Pad 0 and what reached the game's asynchronous stage in the frame.
    auto state = []
    {
        std::string events;
        for (const std::string& event : TakeConnectionEvents())
            events += " " + event;
        return PlayedPadState() + events;
    };
    Options(true, false);
    IO_Init();
    std::vector<std::string> recorded;
    int pad = -1;
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        Inject_Update();
        IO_Update();
        if (frame == 1)
        {
            pad = Inject_AttachPad();
            Inject_Update();
            LRESULT answer = 0;
            IO_WindowMessage(nullptr, WM_DEVICECHANGE, 7, 0, &answer);
        }
        recorded.push_back(state());
    }
    IO_Shutdown();
    if (pad >= 0) Inject_Detach(pad);
    Gamepad_Shutdown();
    TakeConnectionEvents();
    if (pad < 0) GTEST_SKIP() << "no virtual controller could be attached";
    EXPECT_EQ(recorded.back(),
              "on=1 A=00 x=0.000 desc=Xbox 360 Controller (XInput STANDARD GAMEPAD) gamepad discovered");

    Options(false, true);
    Gamepad_Init();
    IO_Init();
    std::vector<std::string> played;
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        IO_Update();
        played.push_back(state());
    }
    EXPECT_EQ(played, recorded);
    IO_Shutdown();
    Gamepad_Shutdown();
    TakeConnectionEvents();
}
