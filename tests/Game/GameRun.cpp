// The in-process game run and its fakes.
#include "tests/Game/GameRun.h"

#include "Files/Base/Code_Function.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Runtime/Paths.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/BuiltinVariable.h"
#include "tests/GameStage/StandIns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

// Both are static because the fake built-ins are plain functions with no test object to reach;
// SetUp resets them, so nothing carries over between tests.
FakePlatform GameRun::s_Platform;
std::map<int32_t, std::string> GameRun::s_Animations;

namespace
{

// The built-ins answer with a real number, 1 or 0, and the flags are cleared so that nothing left
// in the result is read along with it.
void SetFlag(RValue* result, bool flag)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = flag ? 1.0 : 0.0;
}

// A missing argument and one without text both read as an empty string, so the fakes can build a
// std::string without a null check.
std::string Argument(RValue* arguments, int32_t count, int32_t i)
{
    if (i >= count) return "";
    const char* text = ZVGetString(arguments, i);
    return text != nullptr ? text : "";
}

void Initialised(RValue* r, CInstance*, CInstance*, int32_t, RValue*)
{
    // Counts how often the game asks, whatever the answer, so that a test can check the polling.
    ++GameRun::s_Platform.readinessQueries;
    SetFlag(r, GameRun::s_Platform.initialised);
}
void StatsReady(RValue* r, CInstance*, CInstance*, int32_t, RValue*)
{
    SetFlag(r, GameRun::s_Platform.statsReady);
}
void LoggedOn(RValue* r, CInstance*, CInstance*, int32_t, RValue*)
{
    SetFlag(r, GameRun::s_Platform.loggedOn);
}
void OverlayEnabled(RValue* r, CInstance*, CInstance*, int32_t, RValue*)
{
    SetFlag(r, GameRun::s_Platform.overlayEnabled);
}
void OverlayActive(RValue* r, CInstance*, CInstance*, int32_t, RValue*)
{
    SetFlag(r, GameRun::s_Platform.overlayActive);
}
void SetAchievement(RValue* r, CInstance*, CInstance*, int32_t n, RValue* a)
{
    const std::string name = Argument(a, n, 0);
    // The map holds the present state and the call list the order of requests: a set followed by a
    // clear leaves false in the map and two entries in the list.
    GameRun::s_Platform.achievements[name] = true;
    GameRun::s_Platform.calls.push_back("set " + name);
    SetFlag(r, true);
}
void ClearAchievement(RValue* r, CInstance*, CInstance*, int32_t n, RValue* a)
{
    const std::string name = Argument(a, n, 0);
    GameRun::s_Platform.achievements[name] = false;
    GameRun::s_Platform.calls.push_back("clear " + name);
    SetFlag(r, true);
}
void GetAchievement(RValue* r, CInstance*, CInstance*, int32_t n, RValue* a)
{
    // Asking for an unknown name enters it in the map as false, so a test that looks at the map's
    // size also sees names that were just queried.
    SetFlag(r, GameRun::s_Platform.achievements[Argument(a, n, 0)]);
}
void AnimationGet(RValue* r, CInstance* self, CInstance*, int32_t, RValue*)
{
    // The result is made undefined before the string is created in it. An instance whose animation
    // was never set gives an empty string.
    RValue_SetUndefined(r);
    ZVCreateString(r, self != nullptr ? GameRun::s_Animations[self->m_ID].c_str() : "");
}
void AnimationSet(RValue* r, CInstance* self, CInstance*, int32_t n, RValue* a)
{
    if (self != nullptr) GameRun::s_Animations[self->m_ID] = Argument(a, n, 0);
    SetFlag(r, true);
}

// The platform question of the achievement scripts, for as long as the game has not written its own.
RValue* SteamActive(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    // The answer follows loggedOn alone; initialised and statsReady do not change it.
    SetFlag(result, GameRun::s_Platform.loggedOn);
    return result;
}
// Script entries whose function StandIn filled. They were null before, so TearDown restores them
// by setting null again.
std::vector<CodeTableEntry*> s_StoodIn;
// The runner's own built-ins that a test replaced, with the routines they had: the table outlives the test.
std::vector<std::pair<std::string, TRoutine>> s_Replaced;

void Install(const char* name, TRoutine routine)
{
    int32_t id = -1;
    // A name found among the built-in ids is replaced and its old routine kept for
    // RestoreBuiltins. Any other name is added and not recorded, so it stays in the table after
    // the test.
    if (Code_Function_Find(name, &id) && id >= 0 && id < FUNCTION_ID_SCRIPT_BASE)
    {
        TRoutine previous = nullptr;
        Function_GetEntry(id, nullptr, &previous, nullptr, nullptr);
        s_Replaced.emplace_back(name, previous);
        Function_Replace(name, routine);
    }
    else
        Function_Add(name, routine, -1, false);
}

// Puts back what the test replaced, latest first, so that a name replaced twice ends with its first routine.
void RestoreBuiltins()
{
    // If a name went from routine A to B and then to C, the list holds A, then B. Walking it
    // backwards puts B back first and A last.
    for (auto entry = s_Replaced.rbegin(); entry != s_Replaced.rend(); ++entry)
        Function_Replace(entry->first.c_str(), entry->second);
    s_Replaced.clear();
}

} // namespace

void GameRun::InstallBuiltin(const char* name, TRoutine routine)
{
    Install(name, routine);
    // The compiled game's names are resolved again after the table changes, so the game must be
    // loaded before this is called.
    CompiledGameLink_ResolveNames(g_pCompiledGameLink);
}

void GameRun::StandIn(int32_t script, RValue* (*body)(CInstance*, CInstance*, RValue*, int32_t, RValue**))
{
    CScript* data = Script_GetData(script);
    if (data == nullptr || data->m_pEntry == nullptr || data->m_pEntry->pFunc != nullptr) return;
    data->m_pEntry->pFunc = CodeTable_Function(body);
    s_StoodIn.push_back(data->m_pEntry);
}

void GameRun::SetUp()
{
    s_Platform = FakePlatform{};
    s_Animations.clear();
}

bool GameRun::OpenDevice(int32_t width, int32_t height)
{
    g_DisplayChangeCountdown = 0;
    Display_CreateWindow(width, height);
    if (!g_hMainWindow)
    {
        // A window made before a later failure is left open here; CloseDevice destroys it whether
        // or not the device came up.
        m_SkipReason = "no window could be made (no video driver answers)";
        return false;
    }
    if (!Graphics_Init(g_hMainWindow, width, height, 0) || !g_pD3DDevice)
    {
        m_SkipReason = "no OpenGL 3.3 device on this machine";
        return false;
    }
    // Set before the frame is begun, so that CloseDevice shuts the device down even if that step
    // fails.
    m_Device = true;
    EXPECT_TRUE(Graphics_BeginFrame()) << "the device began no frame";
    Graphics_SetViewport(0, 0, width, height);
    return true;
}

void GameRun::CloseDevice()
{
    if (m_Device)
    {
        // The order matters: an open frame is ended while the device still exists, and the window
        // goes last because the device was made on it.
        if (g_SceneDepth) Graphics_EndFrame(false);
        Graphics_Shutdown();
    }
    m_Device = false;
    if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
}

void GameRun::TearDown()
{
    CloseDevice();
    // A failure inside the capture would otherwise go unseen.
    const std::string output = Output();
    if (HasFailure()) std::fputs(output.c_str(), stdout);
    // A room change still pending would otherwise be carried out by the first Frame of the next
    // test.
    RoomRequest = ROOM_REQUEST_NONE;
    // Events called outside a frame leave their depth and destroy requests queued: they name this run's
    // instances and must not reach the next one.
    Run_ClearQueues();
    for (CodeTableEntry* entry : s_StoodIn)
        entry->pFunc = nullptr;
    s_StoodIn.clear();
    RestoreBuiltins();
    GameWorld::TearDown();
    // The path is empty when the test never got as far as choosing a folder in Start.
    if (!m_SaveArea.empty())
    {
        std::error_code error;
        // The error code form does not throw, so a file that cannot be removed does not break the
        // clean-up.
        std::filesystem::remove_all(m_SaveArea, error);
    }
}

void GameRun::Start()
{
    // The game reads instance and view variables by name: the table must exist before the names resolve.
    if (g_BuiltinVariableCount == 0) BuiltinVariables_Init();
    Load();
    ASSERT_TRUE(Prepare());
    // The fakes go in after the game is loaded and before the names are resolved below, so one
    // resolve covers them all.
    Install("steam_initialised", Initialised);
    Install("steam_stats_ready", StatsReady);
    Install("steam_is_user_logged_on", LoggedOn);
    Install("steam_is_overlay_enabled", OverlayEnabled);
    Install("steam_is_overlay_activated", OverlayActive);
    Install("steam_set_achievement", SetAchievement);
    Install("steam_clear_achievement", ClearAchievement);
    Install("steam_get_achievement", GetAchievement);
    Install("skeleton_animation_get", AnimationGet);
    Install("skeleton_animation_set", AnimationSet);
    CompiledGameLink_ResolveNames(g_pCompiledGameLink);
    StandIn(Script::scr_STEAM_ACTIVE, SteamActive);
    // The globals outlive a run in this process; the machine's state must not.
    Game::SetGlobal(VAR(FSM_GAME), "");
    // The menus write the settings and save files when they go: each run keeps them in a folder of its own.
    m_SaveArea = testing::TempDir() + "skarnhold_run_" + std::to_string(getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    // Process id and test name together keep the folder apart from other tests; the removal clears
    // what an earlier process with the same id may have left.
    std::filesystem::remove_all(m_SaveArea);
    std::filesystem::create_directories(m_SaveArea);
    Run_SetSaveDirectory(m_SaveArea.c_str());
    // The capture starts before the game does, so Output() includes what the start-up prints.
    testing::internal::CaptureStdout();
    m_Capturing = true;
    StartGame();
}

void GameRun::Frame()
{
    Run_DoFrame();
    // A negative request means that no room change is wanted. The change is made after the frame
    // has ended, not in the middle of its events.
    if (RoomRequest >= 0) Run_GotoRoom(RoomRequest);
}

bool GameRun::StartBuiltStage()
{
    Start();
    StandIn(Script::scr_skeleton_create, StandInSkeletonCreate);
    StandIn(Script::scr_instance_destroy, StandInInstanceDestroy);
    if (!RunUntilState("LOGO [EXE]")) return false;
    // The logo plays its first step before anything hands control on.
    Frame();
    // The state is written directly instead of waiting for the logo to finish; the controller then
    // has 20 frames to reach gameplay.
    Game::SetGlobal(VAR(FSM_GAME), "STAGE DESTROY [INI]");
    return RunUntilState("STAGE GAMEPLAY [EXE]", 20);
}

void GameRun::EnterStageUnbuilt()
{
    Game::SetGlobal(VAR(FSM_GAME), "STAGE GAMEPLAY [EXE]");
    CInstance* controller = Controller();
    Game::CallScript(Script::scr_gameplay_spawn_init, controller, controller);
    Game::Set(controller, VAR(timer_gameplay_mod_init), 100);
    Game::SetAt(controller, VAR(buildings_array), 100, 0);
    // The four clocks start together at 0, so that no difference between them is left from an
    // earlier state.
    for (const VariableSlotRecord* clock :
         {&VAR(timer_gameplay_mod), &VAR(timer_gameplay), &VAR(timer_gameplay_pause), &VAR(last_timer_gameplay)})
        Game::Set(controller, *clock, 0);
}

bool GameRun::RunUntilState(const char* state, int32_t limit)
{
    for (int32_t i = 0; i < limit; ++i)
    {
        // The state is checked before each frame and once more after the last. With a limit of 5
        // that is at most five frames and six checks, and none is run if the state already holds.
        if (State() == state) return true;
        Frame();
    }
    return State() == state;
}

bool GameRun::StartAtMainMenu()
{
    Start();
    if (!RunUntilState("LOGO [EXE]")) return false;
    Frame();
    // The states are set here without keys, so this walk does not depend on the key map. Each gets
    // a frame to act on its [INI] form, and the last check allows no further waiting.
    Game::SetGlobal(VAR(FSM_GAME), "TITLE [INI]");
    Frame();
    Game::SetGlobal(VAR(FSM_GAME), "MAIN MENU [INI]");
    Frame();
    Frame();
    return State() == "MAIN MENU [EXE]";
}

std::string GameRun::Output()
{
    if (!m_Capturing) return "";
    // The capture can be ended just once. After the flag is cleared a second call returns an empty
    // string, so TearDown may call this even when the test has already taken the text.
    m_Capturing = false;
    return testing::internal::GetCapturedStdout();
}

std::string GameRun::State() const
{
    const Game::Value state = Game::GetGlobal(VAR(FSM_GAME));
    // A state that holds no text reads as an empty string, which matches none of the named states.
    return state.Text() != nullptr ? state.Text() : "";
}

CInstance* GameRun::Controller() const
{
    return First(Object::obj_main_engine);
}

CInstance* GameRun::Create(int32_t object, double x, double y)
{
    CInstance* self = Controller();
    // The built-in takes the position first and the object last, and returns an id that is then
    // looked up to get the instance. The controller must exist, since it makes the call.
    const Game::Value id = Game::Call(BUILTIN(instance_create), self, self, {x, y, object});
    return FindInstance(static_cast<int32_t>(id.Real()));
}

int32_t GameRun::Count(int32_t object) const
{
    int32_t n = 0;
    CInstance* self = Controller();
    CInstance* other = self;
    // Without a controller there is no instance to run the loop from, and the count is 0.
    if (self == nullptr) return 0;
    Game::With(object, self, other, [&] { ++n; });
    return n;
}

CInstance* GameRun::First(int32_t object) const
{
    CInstance* found = nullptr;
    // Game::With needs a self and an other to start from. Controller() is itself found through
    // this method, so it cannot supply them; a bare local instance does, and null is returned when
    // nothing matches.
    CInstance holder(0, 0, 0, 0, false);
    CInstance* self = &holder;
    CInstance* other = &holder;
    Game::With(object, self, other, [&] { found = self; });
    return found;
}
