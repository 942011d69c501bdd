// The game's boot: the start-up picture for 16 steps in room_bootup, then rm_init with the master
// controller, which moves on to rm_gameplay; and skarnhold itself starting headless on its embedded container and closing on a signal.
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Script/Script_Main.h"
#include "game/Game.h"
#include "tests/Game/GameWorld.h"
#include "tests/fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Outside any unnamed namespace: VAR names the game's records, which live at namespace scope.
class GameBoot : public GameWorld
{
protected:
    // The room after each frame, starting with the room the game starts in.
    std::vector<int32_t> RunFrames(int32_t count)
    {
        std::vector<int32_t> rooms;
        testing::internal::CaptureStdout();
        StartGame();
        rooms.push_back(g_RunRoomIndex);
        for (int32_t i = 0; i < count; ++i)
        {
            Run_DoFrame();
            if (RoomRequest >= 0) Run_GotoRoom(RoomRequest);
            rooms.push_back(g_RunRoomIndex);
        }
        m_Output = testing::internal::GetCapturedStdout();
        return rooms;
    }
    std::string m_Output;
};

TEST_F(GameBoot, StartUpPictureForSixteenStepsThenTheControllerRoom)
{
    Load();
    ASSERT_TRUE(Prepare());
    const std::vector<int32_t> rooms = RunFrames(20);
    for (int32_t frame = 0; frame < 16; ++frame)
        EXPECT_EQ(rooms[size_t(frame)], Room::room_bootup) << "after frame " << frame << "\n" << m_Output;
    EXPECT_EQ(rooms[16], Room::rm_init) << m_Output;
    // The controller moves on at once, through the stopover room to the room every screen is built in.
    EXPECT_EQ(rooms[17], Room::rm_main_engine) << m_Output;
    for (int32_t frame = 18; frame <= 20; ++frame)
        EXPECT_EQ(rooms[size_t(frame)], Room::rm_gameplay) << "after frame " << frame << "\n" << m_Output;
    EXPECT_EQ(FindInstance(100000), nullptr) << "the boot object destroyed itself";
    CInstance* controller = FindInstance(100001);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->m_ObjectIndex, Object::obj_main_engine);
    RoomRequest = ROOM_REQUEST_NONE;
}

TEST_F(GameBoot, AssetClassesSetTheFourScales)
{
    Load();
    ASSERT_TRUE(Prepare());
    struct Case
    {
        double type, asset, gui, font, outline;
    };
    const Case cases[] = {{15, 1.666, 1.333, 0.666, 4}, {25, 1, 1, 1, 8}, {50, 0.5, 0.5, 2, 16}, {100, 0.25, 0.25, 4, 32}};
    CInstance self(0, 0, 0, 0, false);
    for (const Case& c : cases)
    {
        Game::SetGlobal(VAR(ASSET_TYPE), c.type);
        Game::CallScript(Script::scr_asset_types_init, &self, &self);
        EXPECT_EQ(Game::GetGlobalReal(VAR(ASSET_SCALE)), c.asset) << c.type;
        EXPECT_EQ(Game::GetGlobalReal(VAR(GUI_SCALE)), c.gui) << c.type;
        EXPECT_EQ(Game::GetGlobalReal(VAR(FONT_SCALE)), c.font) << c.type;
        EXPECT_EQ(Game::GetGlobalReal(VAR(FONT_OUTLINE_QUALITY)), c.outline) << c.type;
    }
    // A class outside the table, or a text, leaves the scales as they were.
    for (const Game::Value& other : {Game::Value(30), Game::Value("25")})
    {
        Game::SetGlobal(VAR(ASSET_TYPE), other);
        Game::CallScript(Script::scr_asset_types_init, &self, &self);
        EXPECT_EQ(Game::GetGlobalReal(VAR(ASSET_SCALE)), 0.25);
        EXPECT_EQ(Game::GetGlobalReal(VAR(FONT_OUTLINE_QUALITY)), 32);
    }
}

TEST_F(GameBoot, DefaultsDeriveLaterRowsFromEarlierOnes)
{
    Load();
    ASSERT_TRUE(Prepare());
    CInstance self(0, 0, 0, 0, false);
    testing::internal::CaptureStdout();
    Game::CallScript(Script::scr_globals_set_default, &self, &self);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Game::GetGlobalReal(VAR(RULER_SMALL)), 128);
    EXPECT_DOUBLE_EQ(Game::GetGlobalReal(VAR(RULER_TINY)), 76.8);
    EXPECT_DOUBLE_EQ(Game::GetGlobalReal(VAR(GAMEPLAY_GRAVITY)), 0.768);
    EXPECT_EQ(Game::GetGlobalReal(VAR(DO_EXIT)), 100);
    EXPECT_EQ(Game::GetGlobalReal(VAR(TIMER_MOO)), 60);
    EXPECT_EQ(Game::GetGlobalReal(VAR(TIMER_SCREAM)), 100);
    for (const VariableSlotRecord* id : {&VAR(ID_PLAYER), &VAR(ID_CAMERA), &VAR(ID_CAMERA_TARGET)})
        EXPECT_EQ(Game::GetGlobalReal(*id), -4) << id->pName;
    const Game::Value reminder = Game::GetGlobal(VAR(DEBUG_SHOW_REMINDER));
    ASSERT_NE(reminder.Text(), nullptr) << "the reminder is the empty text, not undefined";
    EXPECT_STREQ(reminder.Text(), "");
    const std::string data = Game::GetGlobal(VAR(DATA_FILE)).Text();
    EXPECT_GE(data.size(), 8u);
    EXPECT_EQ(data.substr(data.size() - 8), "DATA.QLM");
    if (BUILTIN(round).index < 0) GTEST_SKIP() << "the runner has no round built-in yet";
    EXPECT_EQ(Game::GetGlobalReal(VAR(GUI_RULER_TINY)), 77);
}

// skarnhold starts headless on its embedded container, ignoring any game file it is given, and a close
// request by signal ends it cleanly.
TEST(GameProcess, StartsHeadlessAndClosesOnSignal)
{
    const std::string exe = Fixture::BuildFolder() + "/skarnhold";
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << "skarnhold is not built";
    for (int sig : {SIGTERM, SIGINT})
    {
        // Per process: other test runs on the machine start the same test at the same time.
        const std::string folder =
            testing::TempDir() + "skarnhold_boot_" + std::to_string(getpid()) + "_" + std::to_string(sig);
        std::filesystem::create_directories(folder);
        const std::string log = folder + "/log.txt";
        std::filesystem::remove(log);
        pid_t child = fork();
        if (child == 0)
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            setenv("XDG_DATA_HOME", folder.c_str(), 1);
            execl(exe.c_str(), exe.c_str(), "-headless", "-game", "/nonexistent/data.win", "-debugoutput", log.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        std::string text;
        for (int i = 0; i < 1200 && text.find("Entering main loop.") == std::string::npos; ++i)
        {
            usleep(50000);
            text.clear();
            if (FILE* f = std::fopen(log.c_str(), "r"))
            {
                char buffer[4096];
                size_t n;
                while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                    text.append(buffer, n);
                std::fclose(f);
            }
        }
        EXPECT_NE(text.find("Entering main loop."), std::string::npos) << text;
        kill(child, sig);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 600 && !ended; ++i)
        {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended) usleep(50000);
        }
        if (!ended)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "skarnhold did not close on signal " << sig;
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << sig << " ended the process instead of closing the game";
        if (WIFEXITED(status))
        {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
    }
}
