// The master controller: its walk from start-up to the main menu, the purge of the title, the pause layers,
// the platform activation and achievement sync, and the displayed score.
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_RoomChange.h"
#include "tests/Game/GameRun.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Lines(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

std::string Text(const Game::Value& value)
{
    return value.Text() != nullptr ? value.Text() : "(not a text)";
}
} // namespace

class GameController : public GameRun
{
};

TEST_F(GameController, WalksFromStartUpToTheMainMenu)
{
    Start();
    ASSERT_TRUE(RunUntilState("LOGO [EXE]")) << State();
    // The logo plays its first step before anything hands control on.
    Frame();
    EXPECT_EQ(g_RunRoomIndex, Room::rm_gameplay) << "the logo plays in the persistent gameplay room";
    EXPECT_EQ(Count(Object::RXF_FrameSkip_obj), 0) << "frame skipping is off by default";
    // The logo and the title objects hand control back by writing the next entry state.
    Game::SetGlobal(VAR(FSM_GAME), "TITLE [INI]");
    Frame();
    EXPECT_EQ(State(), "TITLE [EXE]");
    EXPECT_EQ(Count(Object::obj_title_preTest), 1);
    Game::SetGlobal(VAR(FSM_GAME), "MAIN MENU [INI]");
    Frame();
    Frame();
    EXPECT_EQ(State(), "MAIN MENU [EXE]");
    EXPECT_EQ(Count(Object::obj_achievements), 1);
    CInstance* menus = First(Object::obj_gui_menus);
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(Text(Game::Get(menus, VAR(fsm_state))), "MENU IDLE [EXE]") << "the menu controller made its screen";
    EXPECT_EQ(Count(Object::obj_gui_menu_main), 1);
    EXPECT_DOUBLE_EQ(Game::GetReal(Controller(), VAR(id_gui_menus)), menus->m_ID);

    const std::vector<std::string> expected = {
        "FSM_GAME: STARTUP [INI] -> LOGO [INI]",
        "FSM_GAME: LOGO [INI] -> LOGO [EXE]",
        "FSM_GAME: TITLE [INI] -> TITLE [EXE]",
        "FSM_GAME: MAIN MENU [INI] -> MAIN MENU [EXE]",
    };
    const std::string output = Output();
    EXPECT_EQ(Lines(output, "FSM_GAME: "), expected) << output;
}

TEST_F(GameController, TitlePurgesEverythingButThePersistentAndCreatesNothingTwice)
{
    Start();
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    Game::SetGlobal(VAR(FSM_GAME), "MAIN MENU [INI]");
    Frame();
    CInstance* leftover = Create(Object::obj_camera);
    ASSERT_NE(leftover, nullptr);
    const int32_t leftoverId = leftover->m_ID;
    const int32_t menusId = First(Object::obj_gui_menus)->m_ID;
    Game::SetGlobal(VAR(FSM_GAME), "TITLE [INI]");
    Frame();
    Frame();
    EXPECT_EQ(FindInstance(leftoverId), nullptr);
    EXPECT_EQ(Count(Object::obj_gui_menus), 0);
    EXPECT_EQ(Count(Object::obj_main_engine), 1);
    EXPECT_EQ(Count(Object::obj_achievements), 1) << "the persistent watcher survives";
    Game::SetGlobal(VAR(FSM_GAME), "MAIN MENU [INI]");
    Frame();
    EXPECT_EQ(Count(Object::obj_achievements), 1) << "and is not made twice";
    const std::string output = Output();
    EXPECT_NE(output.find("obj_camera (" + std::to_string(leftoverId) + ") has been destroyed!"), std::string::npos)
        << output;
    EXPECT_NE(output.find("obj_gui_menus (" + std::to_string(menusId) + ") has been destroyed!"), std::string::npos);
    EXPECT_EQ(output.find("obj_main_engine ("), std::string::npos) << "the controller is never purged";
    EXPECT_EQ(output.find("obj_achievements ("), std::string::npos);
}

// What a pause must give back: speed, frame and skeleton animation of every instance.
struct Animated
{
    CInstance* instance;
    float speed;
    float frame;
    std::string animation;
};

class GamePause : public GameRun
{
protected:
    // A stage in play with a skeleton soldier, the monster, a building and a plain object.
    void StartStage()
    {
        Start();
        ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
        EnterStageUnbuilt();
        m_Knight = Make(Object::obj_knight_001, 0.5f, 3, "walk_001");
        m_Monster = Make(Object::obj_monster_001, 1.0f, 7, "idle_001");
        m_House = Make(Object::obj_house_001, 0.25f, 2, "");
        m_Text = Make(Object::obj_gib_text, 2.0f, 1, "");
        Game::SetGlobal(VAR(ID_PLAYER), m_Monster.instance->m_ID);
    }
    Animated Make(int32_t object, float speed, float frame, const char* animation)
    {
        CInstance* instance = Create(object);
        EXPECT_NE(instance, nullptr);
        instance->m_ImageSpeed = speed;
        instance->m_ImageIndex = frame;
        if (animation[0] != '\0') s_Animations[instance->m_ID] = animation;
        return {instance, speed, frame, animation};
    }
    // One controller step, as the frame runs it, without the runner's own animation advance.
    void Step(const char* state)
    {
        Game::SetGlobal(VAR(FSM_GAME), state);
        extern void vtl_Object_obj_main_engine_Step_0(CInstance*, CInstance*);
        vtl_Object_obj_main_engine_Step_0(Controller(), Controller());
    }
    void ExpectRestored(const Animated& a, bool skeleton)
    {
        EXPECT_FLOAT_EQ(a.instance->m_ImageSpeed, a.speed) << a.instance->m_ObjectIndex;
        if (!skeleton) return;
        EXPECT_FLOAT_EQ(a.instance->m_ImageIndex, a.frame) << a.instance->m_ObjectIndex;
        EXPECT_EQ(s_Animations[a.instance->m_ID], a.animation) << a.instance->m_ObjectIndex;
    }
    // The animation moves on while paused, as a skeleton's state would if anything touched it.
    void Disturb()
    {
        for (Animated* a : {&m_Knight, &m_Monster, &m_House, &m_Text})
        {
            a->instance->m_ImageIndex += 5;
            if (!a->animation.empty()) s_Animations[a->instance->m_ID] = "die_001";
        }
    }
    Animated m_Knight{}, m_Monster{}, m_House{}, m_Text{};
};

TEST_F(GamePause, EachLayerRestoresSpeedFrameAndSkeletonAnimation)
{
    for (const char* layer : {"PAUSE [INI]", "PAUSE OVERLAY [INI]", "BLANK PAUSE [INI]"})
    {
        SCOPED_TRACE(layer);
        StartStage();
        if (std::string(layer) == "BLANK PAUSE [INI]") Game::SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 1);
        Step(layer);
        EXPECT_EQ(Game::GetGlobalReal(VAR(PAUSE_GAMEPLAY)), 1);
        for (const Animated* a : {&m_Knight, &m_Monster, &m_House, &m_Text})
            EXPECT_EQ(a->instance->m_ImageSpeed, 0) << a->instance->m_ObjectIndex;
        Disturb();
        Step("UNPAUSE [INI]");
        EXPECT_EQ(State(), "STAGE GAMEPLAY [EXE]");
        EXPECT_EQ(Game::GetGlobalReal(VAR(PAUSE_GAMEPLAY)), 0);
        EXPECT_EQ(Game::GetGlobalReal(VAR(PAUSE_GAMEPLAY_AND_ROVORO)), 0);
        ExpectRestored(m_Knight, true);
        ExpectRestored(m_Monster, true);
        ExpectRestored(m_House, false);
        ExpectRestored(m_Text, false);
        Output();
        TearDown();
        SetUp();
    }
}

TEST_F(GamePause, InstancesSetMovingDuringThePauseResumeAtTheirNewSpeed)
{
    StartStage();
    Step("PAUSE [INI]");
    EXPECT_EQ(Count(Object::obj_gui_menus), 1) << "the pause menu opens";
    EXPECT_EQ(Text(Game::Get(First(Object::obj_gui_menus), VAR(fsm_state))), "MENU PAUSE [INI]");
    m_House.instance->m_ImageSpeed = 0.75f;
    Animated late = Make(Object::obj_gib_text, 1.5f, 0, "");
    // Made during the pause standing still: no pause saves a speed for it.
    Animated still = Make(Object::obj_graphics_scale, 0.0f, 0, "");
    Step("PAUSE [EXE]");
    EXPECT_EQ(m_House.instance->m_ImageSpeed, 0);
    EXPECT_EQ(late.instance->m_ImageSpeed, 0);
    still.instance->m_ImageSpeed = 2.0f;
    Step("UNPAUSE [INI]");
    EXPECT_FLOAT_EQ(m_House.instance->m_ImageSpeed, 0.75f);
    EXPECT_FLOAT_EQ(late.instance->m_ImageSpeed, 1.5f);
    EXPECT_FLOAT_EQ(still.instance->m_ImageSpeed, 2.0f) << "nothing saved: it keeps its own";
    EXPECT_FLOAT_EQ(m_Knight.instance->m_ImageSpeed, 0.5f);
}

TEST_F(GamePause, BlankPauseLetsTheMonsterRunUnlessItIsPausedToo)
{
    StartStage();
    Step("BLANK PAUSE [INI]");
    EXPECT_EQ(State(), "PAUSE [EXE]");
    EXPECT_EQ(Count(Object::obj_gui_menus), 0) << "no menu";
    EXPECT_FLOAT_EQ(m_Monster.instance->m_ImageSpeed, 1.0f);
    EXPECT_EQ(m_Knight.instance->m_ImageSpeed, 0);
    Step("PAUSE [EXE]");
    EXPECT_FLOAT_EQ(m_Monster.instance->m_ImageSpeed, 1.0f);
    m_Monster.instance->m_ImageSpeed = 3.0f;
    Step("UNPAUSE [INI]");
    EXPECT_FLOAT_EQ(m_Monster.instance->m_ImageSpeed, 1.0f) << "the speed saved at the start of the pause";
}

TEST_F(GamePause, OverlayPauseEndsWhenTheOverlayClosesOrThePlatformGoes)
{
    StartStage();
    s_Platform.loggedOn = true;
    s_Platform.overlayEnabled = true;
    s_Platform.overlayActive = true;
    Step("STAGE GAMEPLAY [EXE]");
    EXPECT_EQ(State(), "PAUSE OVERLAY [INI]");
    Step("PAUSE OVERLAY [INI]");
    EXPECT_EQ(State(), "PAUSE OVERLAY [EXE]");
    Step("PAUSE OVERLAY [EXE]");
    EXPECT_EQ(State(), "PAUSE OVERLAY [EXE]") << "the overlay is still open";
    s_Platform.loggedOn = false;
    Step("PAUSE OVERLAY [EXE]");
    EXPECT_EQ(State(), "UNPAUSE [INI]") << "a platform that went away ends the pause";
    Step("UNPAUSE [INI]");
    s_Platform.loggedOn = true;
    Step("PAUSE OVERLAY [INI]");
    s_Platform.overlayActive = false;
    Step("PAUSE OVERLAY [EXE]");
    EXPECT_EQ(State(), "UNPAUSE [INI]");
}

namespace
{
bool s_PauseKeyDown = false;
// The keyboard as the input script reads it: only the pause key (Escape), and only while the test holds it.
void PauseKeyPressed(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = s_PauseKeyDown && count > 0 && ZVGetReal(arguments, 0) == 27 ? 1 : 0;
}
} // namespace

// The pause key pressed in the step the score passes the monster's egg threshold: the player's pause opens its
// menu and the egg is laid once play goes on, where the egg's blank pause took the step's pause over and the
// game went on after the egg without ever pausing.
TEST_F(GamePause, APauseKeyInTheStepOfAnEggOpensThePauseAndTheEggFollows)
{
    ASSERT_TRUE(StartBuiltStage());
    InstallBuiltin("keyboard_check_pressed", PauseKeyPressed);
    CInstance* monster = nullptr;
    for (int32_t i = 0; i < 400; ++i)
    {
        Frame();
        monster = FindInstance(static_cast<int32_t>(Game::GetGlobalReal(VAR(ID_PLAYER))));
        if (monster != nullptr && Game::Get(monster, VAR(has_spawned)).Truth() &&
            Game::Get(monster, VAR(is_touching_ground)).Truth())
            break;
    }
    ASSERT_NE(monster, nullptr);
    ASSERT_TRUE(Game::Get(monster, VAR(is_touching_ground)).Truth());
    Game::SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 300);
    Game::SetGlobal(VAR(GAMEPLAY_SCORE), 300);
    Game::Set(monster, VAR(GAMEPLAY_SCORE_next_egg), 200);
    s_PauseKeyDown = true;
    Frame();
    s_PauseKeyDown = false;
    EXPECT_EQ(State(), "PAUSE [INI]");
    Frame();
    Frame();
    EXPECT_EQ(State(), "PAUSE [EXE]");
    EXPECT_EQ(Count(Object::obj_gui_menu_pause), 1) << "the pause menu is open";
    EXPECT_EQ(Game::GetReal(monster, VAR(GAMEPLAY_SCORE_next_egg)), 200) << "no egg is asked for under the menu";

    Step("UNPAUSE [INI]");
    Frame();
    EXPECT_EQ(State(), "BLANK PAUSE [INI]") << "the egg comes once play goes on";
    EXPECT_GT(Game::GetReal(monster, VAR(GAMEPLAY_SCORE_next_egg)), 300);
}

class GamePlatform : public GameRun
{
protected:
    void Step()
    {
        extern void vtl_Object_obj_main_engine_Step_0(CInstance*, CInstance*);
        vtl_Object_obj_main_engine_Step_0(Controller(), Controller());
    }
    // Steps until the platform is asked to do something; the number of steps taken.
    int32_t StepsUntilSync(int32_t limit)
    {
        s_Platform.calls.clear();
        for (int32_t i = 1; i <= limit; ++i)
        {
            Step();
            if (!s_Platform.calls.empty()) return i;
        }
        return -1;
    }
};

TEST_F(GamePlatform, WatchesForTheClientThenSyncsEvery1001Steps)
{
    Start();
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    static const char* const names[17] = {
        "ACHIEVEMENT_DESTRUCTION",       "ACHIEVEMENT_OBLITERATION",
        "ACHIEVEMENT_CHAIN_COMBO",       "ACHIEVEMENT_RAMPAGE",
        "ACHIEVEMENT_UNSTOPPABLE",       "ACHIEVEMENT_NEW_PARENT",
        "ACHIEVEMENT_FAMILY_MATTERS",    "ACHIEVEMENT_MASSIVE_IMPACT",
        "ACHIEVEMENT_RAIN_OF_FIRE",      "ACHIEVEMENT_KINGDOM_DESTROYED",
        "ACHIEVEMENT_IMPOSSIBLE",        "ACHIEVEMENT_GLOBAL_DESTRUCTION",
        "ACHIEVEMENT_GLOBAL_GAMES_PLAYED", "ACHIEVEMENT_GLOBAL_BUILDINGS_DESTROYED",
        "ACHIEVEMENT_GLOBAL_BABIES_HATCHED", "ACHIEVEMENT_GLOBAL_VILLAGES_DESTROYED",
        "ACHIEVEMENT_GLOBAL_COMPLETION"};
    for (int32_t row = 0; row < 17; ++row)
        Game::SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 1, row == 3 ? 1 : 0);
    s_Platform.achievements["ACHIEVEMENT_IMPOSSIBLE"] = true;

    // Without a client the three readiness questions are asked every step and nothing is sent.
    Game::SetGlobal(VAR(STEAM_ACTIVE), 0);
    s_Platform.readinessQueries = 0;
    EXPECT_EQ(StepsUntilSync(3000), -1);
    EXPECT_EQ(s_Platform.readinessQueries, 3000);
    EXPECT_EQ(Game::GetGlobalReal(VAR(STEAM_ACTIVE)), 0);

    s_Platform.initialised = s_Platform.statsReady = s_Platform.loggedOn = true;
    Step();
    EXPECT_EQ(Game::GetGlobalReal(VAR(STEAM_ACTIVE)), 1);
    EXPECT_EQ(StepsUntilSync(3000), 1001) << "the first sync comes 1001 steps after activation";
    std::vector<std::string> expected;
    for (int32_t row = 0; row < 17; ++row)
        expected.push_back((row == 3 ? "set " : "clear ") + std::string(names[row]));
    EXPECT_EQ(s_Platform.calls, expected) << "the game's table wins over the platform";
    EXPECT_FALSE(s_Platform.achievements["ACHIEVEMENT_IMPOSSIBLE"]);
    EXPECT_EQ(StepsUntilSync(3000), 1001);

    // A user who is not logged on when the sync is due gets nothing, and the next try is 1001 steps later.
    s_Platform.loggedOn = false;
    EXPECT_EQ(StepsUntilSync(1001), -1);
    s_Platform.loggedOn = true;
    EXPECT_EQ(StepsUntilSync(3000), 1001);
}

namespace
{
// A built-in's stand-in that answers the number the test has set.
template <const double& Number> void Answer(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = Number;
}

double s_DisplayHeight = 1440;
bool s_Fullscreen = false;
void Fullscreen(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = s_Fullscreen ? 1 : 0;
}
} // namespace

class GameGraphicsScale : public GameRun
{
protected:
    // The chain from the graphics menu's request to the menu it ends in; the rooms it passed through.
    std::vector<int32_t> Change(const char* scale, bool confirm)
    {
        Game::SetGlobal(VAR(OPTION_GRAPHICS_SCALE), scale);
        Game::Set(Controller(), VAR(show_graphics_confirm), confirm ? 1 : 0);
        Game::SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]");
        std::vector<int32_t> rooms;
        for (int32_t i = 0; i < 10 && State().rfind("CHANGE GRAPHICS SCALE", 0) == 0; ++i)
        {
            Frame();
            if (rooms.empty() || rooms.back() != g_RunRoomIndex) rooms.push_back(g_RunRoomIndex);
        }
        return rooms;
    }
    std::string MenuShown() const
    {
        CInstance* menus = First(Object::obj_gui_menus);
        if (menus == nullptr) return "(none)";
        const Game::Value state = Game::Get(menus, VAR(fsm_state));
        return state.Text() != nullptr ? state.Text() : "";
    }
};

TEST_F(GameGraphicsScale, TooSmallADisplayAsksForConfirmationOnce)
{
    Start();
    InstallBuiltin("display_get_height", Answer<s_DisplayHeight>);
    InstallBuiltin("window_get_fullscreen", Fullscreen);
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    // The graphics menu reached from the pause menu of a stage.
    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    // A skeleton entity without a Step of its own, so that the flag stays for the test to see.
    CInstance* stays = Create(Object::obj_playerCanHit);
    const int32_t staysId = stays->m_ID;
    Create(Object::obj_gui_menus);

    s_DisplayHeight = 1440;
    s_Fullscreen = true;
    const std::vector<int32_t> rooms = Change("4K", true);
    EXPECT_EQ(State(), "PAUSE [EXE]");
    EXPECT_EQ(rooms, (std::vector<int32_t>{Room::rm_main_engine, Room::rm_gameplay}));
    EXPECT_EQ(MenuShown(), "MENU GRAPHICS CONFIRM [INI]");
    EXPECT_EQ(Count(Object::obj_gui_menus), 1) << "the old menus went in the first state";
    EXPECT_EQ(Game::GetReal(Controller(), VAR(show_graphics_confirm)), 0);
    CInstance* knight = FindInstance(staysId);
    ASSERT_NE(knight, nullptr) << "the gameplay room is kept across the trip";
    EXPECT_EQ(Game::GetReal(knight, VAR(change_graphics_scale)), 1);

    // "HD" fits the same display: the graphics menu comes back and the flag stays set.
    s_Fullscreen = false;
    Change("HD", true);
    EXPECT_EQ(MenuShown(), "MENU GRAPHICS [INI]");
    EXPECT_EQ(Game::GetReal(Controller(), VAR(show_graphics_confirm)), 1);
    // A scale outside the table never asks.
    Change("ULTRA", true);
    EXPECT_EQ(MenuShown(), "MENU GRAPHICS [INI]");
    // Without the flag nothing is asked either.
    Change("4K", false);
    EXPECT_EQ(MenuShown(), "MENU GRAPHICS [INI]");
}

// The add-on is made in the start-up room and must go on skipping in every room after it: an option that shows
// as on works in every stage, however it was set.
TEST_F(GameController, FrameSkippingMakesOneAddOnThatFollowsIntoEveryRoom)
{
    Start();
    ASSERT_TRUE(RunUntilState("STARTUP [INI]"));
    Game::SetGlobal(VAR(OPTION_GRAPHICS_FRAME_SKIPPING), 1);
    while (g_RunRoomIndex != Room::rm_main_engine && State() == "STARTUP [INI]")
        Frame();
    // The start-up step, run here so that the room it leaves can be looked at before the change.
    extern void vtl_Object_obj_main_engine_Step_0(CInstance*, CInstance*);
    vtl_Object_obj_main_engine_Step_0(Controller(), Controller());
    const int32_t inStopover = Count(Object::RXF_FrameSkip_obj);
    if (RoomRequest >= 0) Run_GotoRoom(RoomRequest);
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    EXPECT_EQ(inStopover, 1) << "made in the room the controller leaves";
    EXPECT_EQ(g_RunRoomIndex, Room::rm_gameplay);
    EXPECT_EQ(Count(Object::RXF_FrameSkip_obj), 1) << "and it follows the controller";
}

TEST_F(GameGraphicsScale, EachScaleAsksBelowItsOwnDisplayHeight)
{
    Start();
    InstallBuiltin("display_get_height", Answer<s_DisplayHeight>);
    InstallBuiltin("window_get_fullscreen", Fullscreen);
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    // The graphics menu reached from the pause menu of a stage.
    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    s_Fullscreen = false;
    struct Case
    {
        const char* scale;
        double height;
        bool asks;
    };
    const Case cases[] = {
        {"LOW", 319, true},  {"LOW", 320, false},   {"HIGH", 639, true}, {"HIGH", 640, false},
        {"MED", 639, true},  {"HD", 1279.5, true},  {"HD", 1280, false}, {"4K", 2559, true},
        {"4K", 2560, false}, {"low", 100, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.scale) + " at " + std::to_string(c.height));
        s_DisplayHeight = c.height;
        Change(c.scale, true);
        EXPECT_EQ(State(), "PAUSE [EXE]");
        EXPECT_EQ(MenuShown(), c.asks ? "MENU GRAPHICS CONFIRM [INI]" : "MENU GRAPHICS [INI]");
        EXPECT_EQ(Game::GetReal(Controller(), VAR(show_graphics_confirm)), c.asks ? 0 : 1);
    }
}

// The stage states, stepped one controller step at a time with a fake audio device that keeps what it plays.
namespace
{
std::vector<int32_t> s_Played; // sound assets, in the order played
std::vector<double> s_Voices;  // voice ids still sounding
void PlaySound(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    s_Played.push_back(count > 0 ? static_cast<int32_t>(arguments[0].val) : -1);
    s_Voices.push_back(200000 + static_cast<double>(s_Played.size()));
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = s_Voices.back();
}
void SoundExists(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = count > 0 && std::find(s_Voices.begin(), s_Voices.end(), arguments[0].val) != s_Voices.end();
}
// Stops a voice by its id, or every voice of a sound asset.
void StopSound(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = 0;
    if (count < 1) return;
    const double what = arguments[0].val;
    for (size_t i = 0; i < s_Played.size(); ++i)
        if (s_Played[i] == what || 200000 + double(i + 1) == what)
            s_Voices.erase(std::remove(s_Voices.begin(), s_Voices.end(), 200000 + double(i + 1)), s_Voices.end());
}
bool Sounding(int32_t sound)
{
    for (size_t i = 0; i < s_Played.size(); ++i)
        if (s_Played[i] == sound &&
            std::find(s_Voices.begin(), s_Voices.end(), 200000 + double(i + 1)) != s_Voices.end())
            return true;
    return false;
}
} // namespace

class GameStageStates : public GameRun
{
protected:
    void SetUp() override
    {
        GameRun::SetUp();
        s_Played.clear();
        s_Voices.clear();
        Start();
        InstallBuiltin("audio_play_sound", PlaySound);
        InstallBuiltin("audio_exists", SoundExists);
        ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
        // The logo plays its first step before anything hands control on.
        Frame();
    }
    void Step(const char* state)
    {
        Game::SetGlobal(VAR(FSM_GAME), state);
        Step();
    }
    void Step()
    {
        extern void vtl_Object_obj_main_engine_Step_0(CInstance*, CInstance*);
        vtl_Object_obj_main_engine_Step_0(Controller(), Controller());
    }
    static double Global(const VariableSlotRecord& v) { return Game::GetGlobalReal(v); }
};

TEST_F(GameStageStates, StageDestroyGivesEveryStageValueItsStartAndEmptiesTheRoom)
{
    struct Fresh
    {
        const VariableSlotRecord* global;
        double value;
    };
    const Fresh fresh[] = {
        {&VAR(PAUSE_GAMEPLAY), 0},         {&VAR(PAUSE_GAMEPLAY_AND_ROVORO), 0}, {&VAR(PAUSE_CONTROLS), 0},
        {&VAR(PAUSE_QUIT), 0},             {&VAR(GAMEPLAY_GAMEOVER), 0},         {&VAR(GAMEPLAY_GAMEOVER_IDLE), 0},
        {&VAR(GAMEPLAY_ENDING), 0},        {&VAR(GAMEPLAY_FIRST_EAT), 2},        {&VAR(ACHIEVEMENT_CONTINUOUS_COMBO), 1},
        {&VAR(GAMEPLAY_NUM_DAMAGE_MOD), 1}, {&VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1}, {&VAR(GAMEPLAY_NUM_SPEED_MOD), 1},
        {&VAR(GAMEPLAY_NUM_COMBO_MOD), 1}, {&VAR(GAMEPLAY_IS_RAMPAGING), 0},     {&VAR(COMBO_VALUE_LOCKED), 0},
        {&VAR(GAMEPLAY_SCORE), 0},         {&VAR(GAMEPLAY_HIGHSCORE_CURRENT), 0}, {&VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 0},
        {&VAR(GAMEPLAY_HIGHSCORE_NEW), 0}, {&VAR(BUILDINGS_DESTROYED_GOAL), 100}, {&VAR(BUILDINGS_DESTROYED), 0},
        {&VAR(ACHIEVEMENT_RAIN), 0},       {&VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS), 0}, {&VAR(GAMEPLAY_NUM_COMBO), 0},
        {&VAR(GAMEPLAY_HIGHEST_COMBO), 0}, {&VAR(GAMEPLAY_NUM_EGGS), 0},         {&VAR(GAMEPLAY_FML), 0},
        {&VAR(TIMER_GAMEPLAY_NUM_COMBO_INIT), 60}, {&VAR(TIMER_GAMEPLAY_NUM_COMBO), 60}, {&VAR(TIMER_SCREAM_MAX), 60},
        {&VAR(TIMER_SCREAM), 100},         {&VAR(TIMER_SCREAM_DIE_MAX), 5},      {&VAR(TIMER_SCREAM_DIE), 0},
        {&VAR(TIMER_MOO_MAX), 60},         {&VAR(TIMER_MOO), 60},                {&VAR(TIMER_CHICKEN_MAX), 60},
        {&VAR(TIMER_CHICKEN), 60},
    };
    // Whatever the last stage, the game-over screen or the menus left behind.
    for (const Fresh& f : fresh)
        Game::SetGlobal(*f.global, 7);
    const int32_t leftover = Create(Object::obj_gib_text)->m_ID;
    // A whole frame, so that the purge's destroys take effect.
    Game::SetGlobal(VAR(FSM_GAME), "STAGE DESTROY [INI]");
    Frame();
    const std::string output = Output();
    EXPECT_EQ(State(), "STAGE CREATE [INI]");
    for (const Fresh& f : fresh)
        EXPECT_EQ(Global(*f.global), f.value) << f.global->pName;
    EXPECT_EQ(FindInstance(leftover), nullptr) << "the room is emptied";
    EXPECT_EQ(Count(Object::obj_main_engine), 1);
    EXPECT_NE(output.find("obj_gib_text (" + std::to_string(leftover) + ") has been destroyed!"), std::string::npos);
}

TEST_F(GameStageStates, StageCreateBuildsAndRunsTheFirstStepAtOnce)
{
    Game::SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 1);
    Game::SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    Game::SetGlobal(VAR(GAMEPLAY_SCORE), 900);
    Game::SetGlobal(VAR(GAMEPLAY_STAGE), 1);
    Step("STAGE CREATE [INI]");
    EXPECT_EQ(State(), "STAGE GAMEPLAY [EXE]");
    EXPECT_EQ(Global(VAR(GAMEPLAY_STAGE)), 3);
    EXPECT_EQ(Global(VAR(GAMEPLAY_GAMEOVER)), 0);
    EXPECT_EQ(Global(VAR(PAUSE_GAMEPLAY_AND_ROVORO)), 1) << "cleared only when the stage is destroyed";
    EXPECT_EQ(Global(VAR(GAMEPLAY_SCORE)), 0);
    EXPECT_GE(Game::GetReal(Controller(), VAR(timer_gameplay)), 1) << "the first stage update ran in the same step";
    EXPECT_EQ(Game::GetReal(Controller(), VAR(music_bgm_default)), -4) << "no stage music before the first hit";
    EXPECT_EQ(Count(Object::obj_monster_001), 1);
    ASSERT_GE(s_Played.size(), size_t(2));
    EXPECT_EQ(std::vector<int32_t>(s_Played.end() - 2, s_Played.end()),
              (std::vector<int32_t>{Sound::bgm_ambient_001, Sound::bgm_walking_001}))
        << "the ambience and the walking loop start last";
}

TEST_F(GameStageStates, MusicWaitsForTheFirstHitAndTheCountDownsStopWithTheGame)
{
    Step("STAGE CREATE [INI]");
    CInstance* monster = FindInstance(static_cast<int32_t>(Global(VAR(ID_PLAYER))));
    ASSERT_NE(monster, nullptr);
    CInstance* controller = Controller();
    auto gains = [] {
        return std::vector<double>{Game::GetGlobalAt(VAR(ARRAY_SFX), 21, 1).Real(),
                                   Game::GetGlobalAt(VAR(ARRAY_SFX), 22, 1).Real(),
                                   Game::GetGlobalAt(VAR(ARRAY_SFX), 23, 1).Real(),
                                   Game::GetGlobalAt(VAR(ARRAY_SFX), 24, 1).Real(),
                                   Game::GetGlobalAt(VAR(ARRAY_BGM), 3, 1).Real()};
    };
    const std::vector<double> quiet = {0.25, 0.25, 0.3, 0.3, 0.15};
    const std::vector<double> loud = {0.15, 0.15, 0.2, 0.2, 0.25};
    auto musicPlays = [] { return std::count(s_Played.begin(), s_Played.end(), Sound::bgm_default); };
    ASSERT_EQ(gains(), quiet);

    // Input stays as the test sets it.
    Game::SetGlobal(VAR(PAUSE_CONTROLS), 1);
    Game::SetGlobal(VAR(INPUT_PAUSE_PRESSED), 0);
    struct Case
    {
        const char* what;
        double firstAttack, rampaging;
        bool stopMusic;
        long plays;
    };
    const Case cases[] = {
        {"before the first hit", 0, 0, false, 0},
        {"hit while rampaging", 1, 1, false, 0},
        {"hit", 1, 0, false, 1},
        {"still playing", 1, 0, false, 1},
        {"stopped while rampaging", 1, 1, true, 1},
        {"stopped", 1, 0, false, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game::Set(monster, VAR(first_attack), c.firstAttack);
        Game::SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), c.rampaging);
        if (c.stopMusic) s_Voices.clear();
        Step("STAGE GAMEPLAY [EXE]");
        EXPECT_EQ(musicPlays(), c.plays);
        EXPECT_EQ(gains(), c.plays > 0 ? loud : quiet);
        // The controller keeps the voice of the music's last start.
        const auto last = std::find(s_Played.rbegin(), s_Played.rend(), Sound::bgm_default);
        const double voice = last == s_Played.rend() ? -4 : 200000 + double(s_Played.rend() - last);
        EXPECT_EQ(Game::GetReal(controller, VAR(music_bgm_default)), voice);
    }

    // The count-downs: scream, scream-die and moo count while above a half; the chicken does not count here.
    struct Timer
    {
        const VariableSlotRecord* global;
        double before, after;
    };
    const Timer timers[] = {{&VAR(TIMER_SCREAM), 3, 2},   {&VAR(TIMER_SCREAM_DIE), 0.5, 0.5},
                            {&VAR(TIMER_MOO), 0.6, -0.4}, {&VAR(TIMER_CHICKEN), 9, 9}};
    for (const Timer& t : timers)
        Game::SetGlobal(*t.global, t.before);
    Step("STAGE GAMEPLAY [EXE]");
    for (const Timer& t : timers)
        EXPECT_DOUBLE_EQ(Global(*t.global), t.after) << t.global->pName;
    EXPECT_EQ(State(), "STAGE GAMEPLAY [EXE]");

    // The pause key pauses; an overlay opening in the same step wins, being written later.
    Game::SetGlobal(VAR(INPUT_PAUSE_PRESSED), 1);
    Step("STAGE GAMEPLAY [EXE]");
    EXPECT_EQ(State(), "PAUSE [INI]");
    s_Platform.loggedOn = s_Platform.overlayEnabled = s_Platform.overlayActive = true;
    Step("STAGE GAMEPLAY [EXE]");
    EXPECT_EQ(State(), "PAUSE OVERLAY [INI]");

    // Once the game is over the key and the count-downs stop, but the overlay still pauses.
    Game::SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
    s_Platform.overlayActive = false;
    Game::SetGlobal(VAR(TIMER_SCREAM), 3);
    Step("STAGE GAMEPLAY [EXE]");
    EXPECT_EQ(State(), "STAGE GAMEPLAY [EXE]");
    EXPECT_EQ(Global(VAR(TIMER_SCREAM)), 3);
    s_Platform.overlayActive = true;
    Step("STAGE GAMEPLAY [EXE]");
    EXPECT_EQ(State(), "PAUSE OVERLAY [INI]");
}

// A stage given up from the pause leaves its music playing under the closing line and the game-over screen;
// the retry's clearing of the stage takes it away, so the new stage is as quiet as any until its first hit.
TEST_F(GameStageStates, ARetryAfterAQuitStartsTheNewStageWithoutTheOldMusic)
{
    InstallBuiltin("audio_stop_sound", StopSound);
    Step("STAGE CREATE [INI]");
    Game::SetGlobal(VAR(PAUSE_CONTROLS), 1);
    Game::SetGlobal(VAR(INPUT_PAUSE_PRESSED), 0);
    CInstance* monster = FindInstance(static_cast<int32_t>(Global(VAR(ID_PLAYER))));
    ASSERT_NE(monster, nullptr);
    Game::Set(monster, VAR(first_attack), 1);
    Step("STAGE GAMEPLAY [EXE]");
    ASSERT_TRUE(Sounding(Sound::bgm_default)) << "the first hit starts the music";

    Step("STAGE DESTROY [INI]");
    Step();
    ASSERT_EQ(State(), "STAGE GAMEPLAY [EXE]");
    EXPECT_FALSE(Sounding(Sound::bgm_default)) << "no hit yet in the new stage";
    EXPECT_TRUE(Sounding(Sound::bgm_ambient_001));
}

TEST_F(GameStageStates, DisplayedScoreClosesAFifthOfItsGapAndSnapsWithinOnePoint)
{
    struct Case
    {
        double counted, shown, after;
    };
    const Case cases[] = {
        {1000, 0, 50},        {0, 1000, 950},         {1000, 980, 981},
        {1000, 998.9, 998.955}, {1000, 998.95, 1000}, {-10, -9.5, -10},
    };
    for (const Case& c : cases)
    {
        Game::SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), c.counted);
        Game::SetGlobal(VAR(GAMEPLAY_SCORE), c.shown);
        Step("NONE ENDGAME");
        EXPECT_NEAR(Global(VAR(GAMEPLAY_SCORE)), c.after, 1e-9) << c.counted << " shown as " << c.shown;
        EXPECT_EQ(State(), "NONE ENDGAME") << "a state without work stays as it is";
    }
}

namespace
{
std::string s_Caption;
void SetCaption(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* text = count > 0 ? ZVGetString(arguments, 0) : nullptr;
    s_Caption = text != nullptr ? text : "";
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = 0;
}
std::vector<double> s_FullscreenCalls;
void SetFullscreen(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    s_FullscreenCalls.push_back(count > 0 ? arguments[0].val : -1);
    result->kind = VALUE_REAL;
    result->flags = 0;
    result->val = 0;
}
} // namespace

TEST_F(GameController, CreateTakesTheWindowModeFromTheSettingsAndGameEndWritesBothFiles)
{
    Start();
    InstallBuiltin("window_set_caption", SetCaption);
    InstallBuiltin("window_set_fullscreen", SetFullscreen);
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    CInstance* controller = Controller();
    extern void vtl_Object_obj_main_engine_Create_0(CInstance*, CInstance*);
    extern void vtl_Object_obj_main_engine_Other_3(CInstance*, CInstance*);

    // The settings file the start-up reads, written by the game itself with full screen on.
    Game::SetGlobal(VAR(OPTION_GRAPHICS_FULLSCREEN), 1);
    Game::SetGlobal(VAR(GAMEPLAY_STAGE), 3);
    const std::string config = Text(Game::GetGlobal(VAR(CONFIG_FILE)));
    const std::string data = Text(Game::GetGlobal(VAR(DATA_FILE)));
    ASSERT_FALSE(Game::Call(BUILTIN(file_exists), controller, controller, {config.c_str()}).Truth())
        << "no file is written on the way to the logo";
    vtl_Object_obj_main_engine_Other_3(controller, controller);
    EXPECT_TRUE(Game::Call(BUILTIN(file_exists), controller, controller, {config.c_str()}).Truth());
    EXPECT_TRUE(Game::Call(BUILTIN(file_exists), controller, controller, {data.c_str()}).Truth());

    s_FullscreenCalls.clear();
    vtl_Object_obj_main_engine_Create_0(controller, controller);
    EXPECT_EQ(s_Caption, "SKARNHOLD - Quillmoor - @quillmoorgames");
    EXPECT_EQ(s_FullscreenCalls, std::vector<double>{1}) << "the settings file's window mode, not the default";
    EXPECT_EQ(State(), "STARTUP [INI]");
    EXPECT_EQ(Game::GetReal(controller, VAR(show_graphics_confirm)), 0);
    EXPECT_EQ(Game::GetReal(controller, VAR(timer_check_achievement_global_completion)), 1000);
}

namespace
{
// What the layout is measured against: the GUI layer's size, the rectangle the game keeps of it, view 0's
// port, and where the link icon sits.
struct GuiSetUp
{
    double guiWidth, guiHeight, right, bottom, centerX, centerY, portWidth, portHeight, linkX, linkY;
    bool operator==(const GuiSetUp&) const = default;
};

std::ostream& operator<<(std::ostream& out, const GuiSetUp& s)
{
    return out << "GUI " << s.guiWidth << " x " << s.guiHeight << ", right " << s.right << ", bottom " << s.bottom
               << ", centre " << s.centerX << ", " << s.centerY << "; port " << s.portWidth << " x " << s.portHeight
               << "; link at " << s.linkX << ", " << s.linkY;
}
} // namespace

// Outside the anonymous namespace: the names that VAR declares are the link record's.
static GuiSetUp MeasureGui(CInstance* controller, CInstance* link)
{
    using namespace Game;
    return {double(g_GUIWidth),
            double(g_GUIHeight),
            GetGlobalReal(VAR(GUI_RIGHT)),
            GetGlobalReal(VAR(GUI_BOTTOM)),
            GetGlobalReal(VAR(GUI_CENTER_X)),
            GetGlobalReal(VAR(GUI_CENTER_Y)),
            GetAt(controller, VAR(view_wport), 0).Real(),
            GetAt(controller, VAR(view_hport), 0).Real(),
            GetReal(link, VAR(x)),
            GetReal(link, VAR(y))};
}

// The GUI is laid out for the port the game draws at, 960 x 640, whatever the graphics scale: the start-up
// sizes it before the display reset sizes the port, and each scale draws its texts to that layout (GUI_SCALE)
// with the constant GUI rulers and sprites. A full-screen switch changes no port and must leave the GUI as it
// is, or every screen laid out at start moves and the link icon, placed once, leaves the GUI's corner.
TEST_F(GameController, FullScreenAndBackKeepTheGuiOfTheStartAtEveryScale)
{
    Start();
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    Frame();
    CInstance* controller = Controller();
    const std::pair<const char*, double> scales[] = {{"HIGH", 960}, {"LOW", 480}, {"HD", 1920}, {"4K", 3840}};
    for (const auto& [scale, port] : scales)
    {
        SCOPED_TRACE(scale);
        Game::SetGlobal(VAR(OPTION_GRAPHICS_SCALE), scale);
        Game::SetGlobal(VAR(FSM_GAME), "TITLE [INI]");
        Frame();
        Frame();
        CInstance* link = First(Object::obj_qlm_link);
        ASSERT_NE(link, nullptr);
        const GuiSetUp start = MeasureGui(controller, link);
        EXPECT_EQ(start.portWidth, port) << start;
        EXPECT_EQ(start.guiWidth, 960) << "the GUI layer has the size of the start: " << start;
        EXPECT_EQ(start.guiHeight, 640) << start;
        EXPECT_EQ(start.linkX, start.right) << "the icon sits in the GUI's corner: " << start;
        EXPECT_EQ(start.linkY, start.bottom) << start;

        // The graphics page's toggle, as the player presses it: full screen, then a window again.
        for (int32_t on : {1, 0})
        {
            Game::Set(controller, VAR(my_status), on);
            Game::CallScript(Script::scr_callback_menu_graphics, controller, controller, {"toggle_fullscreen"});
            Frame();
            EXPECT_EQ(Game::GetGlobalReal(VAR(OPTION_GRAPHICS_FULLSCREEN)), on);
            EXPECT_EQ(MeasureGui(controller, link), start) << (on != 0 ? "in full screen" : "back in a window");
        }
    }
}

TEST_F(GamePlatform, ActivationReadsTheFilesAgainAndAFullSetEarnsTheCompletion)
{
    Start();
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    CInstance* controller = Controller();
    // The settings file says 3; the running game has 9 since, a change not saved yet (the reading of the file
    // again is GameMenuScreens.ThePlatformComingUpKeepsTheOptionsChangedAndNotYetSaved).
    Game::SetGlobal(VAR(OPTION_AUDIO_SFX_VOLUME), 3);
    Game::CallScript(Script::scr_config_save, controller, controller);
    Game::SetGlobal(VAR(OPTION_AUDIO_SFX_VOLUME), 9);
    Game::SetGlobal(VAR(STEAM_ACTIVE), 0);
    s_Platform.initialised = s_Platform.statsReady = s_Platform.loggedOn = true;
    Step();
    EXPECT_EQ(Game::GetGlobalReal(VAR(STEAM_ACTIVE)), 1);
    EXPECT_EQ(Game::GetGlobalReal(VAR(OPTION_AUDIO_SFX_VOLUME)), 9) << "a change not saved yet stays";

    // Every achievement but the completion unlocked in the game's table.
    for (int32_t row = 0; row < 17; ++row)
    {
        Game::SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 0, 0);
        Game::SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 1, row < 16 ? 1 : 0);
    }
    ASSERT_EQ(StepsUntilSync(3000), 1001);
    ASSERT_EQ(s_Platform.calls.size(), size_t(18));
    EXPECT_EQ(s_Platform.calls[16], "clear ACHIEVEMENT_GLOBAL_COMPLETION") << "the table wins first";
    EXPECT_EQ(s_Platform.calls[17], "set ACHIEVEMENT_GLOBAL_COMPLETION") << "then the full set earns it";
    EXPECT_EQ(Game::GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), 16, 0).Real(), 1) << "its notice is due";

    // One achievement short on the platform: no completion.
    Game::SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), 16, 0, 0);
    Game::SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), 7, 1, 0);
    ASSERT_EQ(StepsUntilSync(3000), 1001);
    EXPECT_EQ(s_Platform.calls.size(), size_t(17));
    EXPECT_EQ(Game::GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), 16, 0).Real(), 0);
}

// The platform can come up in the middle of a stage, after achievements were earned that the save file,
// written when the stage began, does not hold yet.
TEST_F(GamePlatform, ActivationMidStageKeepsTheAchievementsEarnedSinceTheLastSave)
{
    Start();
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    CInstance* controller = Controller();
    for (int32_t row = 0; row < 17; ++row)
    {
        Game::SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 0, 0);
        Game::SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 1, row == 2 ? 1 : 0);
    }
    Game::CallScript(Script::scr_data_save, controller, controller);
    // Earned and shown since the save: rows 0 and 9.
    Game::SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), 0, 1, 1);
    Game::SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), 9, 1, 1);
    Game::SetGlobal(VAR(STEAM_ACTIVE), 0);
    s_Platform.initialised = s_Platform.statsReady = s_Platform.loggedOn = true;
    Step();
    ASSERT_EQ(Game::GetGlobalReal(VAR(STEAM_ACTIVE)), 1);
    for (int32_t row = 0; row < 17; ++row)
        EXPECT_EQ(Game::GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 1).Real(), row == 0 || row == 2 || row == 9 ? 1 : 0)
            << "row " << row;
    ASSERT_EQ(StepsUntilSync(3000), 1001);
    EXPECT_EQ(s_Platform.calls[9], "set ACHIEVEMENT_KINGDOM_DESTROYED") << "the platform hears of it, not a clear";
}

// The save file's score is the score shown when it was written, such as that of a stage paused at 8000 and
// left: read again when the platform comes up on the main menu, it stood as this run's score and earned the
// score achievements there, which the player had not earned.
TEST_F(GamePlatform, ActivationKeepsTheScoreOfThisRun)
{
    ASSERT_TRUE(StartAtMainMenu());
    ASSERT_EQ(Count(Object::obj_achievements), 1);
    CInstance* controller = Controller();
    for (int32_t row = 0; row < 17; ++row)
        Game::SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 1, 0);
    Game::SetGlobal(VAR(GAMEPLAY_SCORE), 8000);
    Game::CallScript(Script::scr_data_save, controller, controller);
    Game::SetGlobal(VAR(GAMEPLAY_SCORE), 0);
    Game::SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 0);
    s_Platform.initialised = s_Platform.statsReady = s_Platform.loggedOn = true;
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    ASSERT_EQ(Game::GetGlobalReal(VAR(STEAM_ACTIVE)), 1);
    EXPECT_EQ(Game::GetGlobalReal(VAR(GAMEPLAY_SCORE)), 0);
    EXPECT_EQ(Game::GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), 0, 1).Real(), 0) << "5000 points were not scored";
    EXPECT_EQ(Game::GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), 1, 1).Real(), 0);
}

// The options of the main menu reach the graphics menu too: a change made there must not leave the main menu
// in the stage's pause, where the controller drew neither its backdrop nor its tint and froze every animation
// of the screen, the persistent link button and ads included, for the rest of the run.
TEST_F(GameGraphicsScale, AChangeFromTheMainMenuComesBackToTheMainMenu)
{
    ASSERT_TRUE(StartAtMainMenu());
    ASSERT_EQ(Game::GetGlobalReal(VAR(PAUSE_GAMEPLAY)), 0);
    const std::vector<int32_t> rooms = Change("LOW", false);
    EXPECT_EQ(rooms, (std::vector<int32_t>{Room::rm_main_engine, Room::rm_gameplay}));
    EXPECT_EQ(State(), "MAIN MENU [EXE]");
    EXPECT_EQ(MenuShown(), "MENU GRAPHICS [INI]");
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(State(), "MAIN MENU [EXE]");
    for (int32_t object : {Object::obj_title_preTest, Object::obj_qlm_link, Object::obj_online_ads})
    {
        CInstance* shown = First(object);
        ASSERT_NE(shown, nullptr) << object;
        EXPECT_EQ(shown->m_ImageSpeed, 1) << object << " keeps animating";
    }
}

namespace
{
double s_PointerX = 0, s_PointerY = 0;
} // namespace

// The runner maps the pointer into the GUI through the rectangle the GUI is drawn in, in full screen as in a
// window: a button takes the pointer over the face it draws after a change made in full screen, where the
// change shifted every hit area of the menus 24 GUI pixels to the left of what they draw.
TEST_F(GameGraphicsScale, AChangeInFullScreenLeavesTheMenusHitWhereTheyAreDrawn)
{
    Start();
    InstallBuiltin("display_get_height", Answer<s_DisplayHeight>);
    InstallBuiltin("window_get_fullscreen", Fullscreen);
    InstallBuiltin("device_mouse_x_to_gui", Answer<s_PointerX>);
    InstallBuiltin("device_mouse_y_to_gui", Answer<s_PointerY>);
    ASSERT_TRUE(RunUntilState("LOGO [EXE]"));
    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    s_DisplayHeight = 1440;
    for (const bool fullscreen : {true, false})
    {
        SCOPED_TRACE(fullscreen ? "in full screen" : "in a window");
        s_Fullscreen = fullscreen;
        Change("HIGH", false);
        Frame();
        EXPECT_EQ(Game::GetGlobalReal(VAR(GUI_OFFSET_X)), 0);
        CInstance* button = First(Object::obj_gui_button);
        ASSERT_NE(button, nullptr);
        const double x = Game::GetReal(button, VAR(x)), y = Game::GetReal(button, VAR(y));
        const double half = Game::GetReal(button, VAR(my_width)) * 0.5;
        ASSERT_GT(half, 20);
        s_PointerY = y;
        for (const auto& [pointer, over] : {std::pair<double, bool>{x + half - 10, true},
                                            {x - half + 10, true},
                                            {x - half - 20, false},
                                            {x + half + 20, false}})
        {
            s_PointerX = pointer;
            EXPECT_EQ(Game::CallScript(Script::scr_mouse_hover, button, button).Truth(), over)
                << "pointer at " << pointer - x << " from the centre of a button " << 2 * half << " wide";
        }
    }
}

namespace
{
void Persona(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetString(result, "ZOE");
}
} // namespace

// The platform can come up while the game-over screen waits for a name: the score is already in the
// high-score table, which the save file, written before the stage, does not hold yet.
TEST_F(GamePlatform, ActivationDuringTheNameEntryKeepsTheHighScoreTable)
{
    IO_ResetKeyMap();
    ASSERT_TRUE(StartAtMainMenu());
    CInstance* controller = Controller();
    InstallBuiltin("steam_get_persona_name", Persona);
    Game::Call(BUILTIN(highscore_clear), controller, controller);
    for (int32_t k = 1; k <= 10; ++k)
        Game::Call(BUILTIN(highscore_add), controller, controller, {("P" + std::to_string(k)).c_str(), 11000 - 1000 * k});
    Game::CallScript(Script::scr_data_save, controller, controller);
    Game::SetGlobal(VAR(GAMEPLAY_SCORE), 9500);
    Game::SetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT), 9500);
    Game::SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 0);
    CInstance* screen = Create(Object::obj_gui_menu_game_over);
    const int32_t screenId = screen->m_ID;
    for (int32_t i = 0; i < 12 && Game::GetReal(screen, VAR(timer_gameOver)) > -0.5; ++i)
        Frame();
    ASSERT_EQ(Game::GetReal(screen, VAR(highscore_current_slot)), 2);
    s_Platform.initialised = s_Platform.statsReady = s_Platform.loggedOn = true;
    Frame();
    ASSERT_EQ(Game::GetGlobalReal(VAR(STEAM_ACTIVE)), 1);
    IO_OnKeyDown(13, 0);
    Frame();
    ASSERT_EQ(FindInstance(screenId), screen);
    EXPECT_EQ(Game::GetReal(screen, VAR(highscore_current_has_updated)), 1)
        << Text(Game::Get(screen, VAR(highscore_current_name)));
    IO_OnKeyUp(13);
    Frame();
    const auto name = [&](int32_t row)
    {
        const Game::Value v = Game::Call(BUILTIN(highscore_name), controller, controller, {row});
        return std::string(v.Text() != nullptr ? v.Text() : "");
    };
    const std::vector<std::string> expected = {"P1", "ZOE", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};
    for (int32_t row = 1; row <= 10; ++row)
        EXPECT_EQ(name(row), expected[size_t(row - 1)]) << "row " << row;
    EXPECT_EQ(Game::Call(BUILTIN(highscore_value), controller, controller, {2}).Real(), 9500);
}


// An achievement earned in the one step the change spends in the stopover room (the platform's sync can earn
// the completion there) is shown once the game is back, where its notice was made in the stopover room and
// went with it unseen.
TEST_F(GameGraphicsScale, ANoticeDueInTheStopoverRoomIsShownBackInTheGame)
{
    ASSERT_TRUE(StartAtMainMenu());
    Game::SetGlobal(VAR(OPTION_GRAPHICS_SCALE), "LOW");
    Game::SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]");
    Frame();
    ASSERT_EQ(g_RunRoomIndex, Room::rm_main_engine);
    Game::CallScript(Script::scr_achievement_set, Controller(), Controller(), {3});
    int32_t seen = 0;
    for (int32_t i = 0; i < 200; ++i)
    {
        Frame();
        if (g_RunRoomIndex == Room::rm_gameplay && Count(Object::obj_gib_achievement) == 2) ++seen;
    }
    EXPECT_GT(seen, 100);
}
