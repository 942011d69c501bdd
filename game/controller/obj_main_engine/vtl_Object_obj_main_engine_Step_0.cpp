// The game's top-level state machine over FSM_GAME: view edges, input and platform work first, then an entry
// pass over the " [INI]" states and a per-step pass that reads the state again, then the displayed score.
#include "game/Game.h"
#include "game/framework/SettingsOnFile.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace Game;

// These helpers stay at global scope: VAR and BUILTIN name records that live there.

static std::string AsText(CInstance* self, CInstance* other, const Value& value)
{
    const Value text = Call(BUILTIN(string), self, other, {value});
    return text.Text() != nullptr ? text.Text() : "";
}

static bool ObjectExists(CInstance* self, CInstance* other, int32_t object)
{
    return Call(BUILTIN(instance_exists), self, other, {object}).Truth();
}

static bool IsPlayer(CInstance* self)
{
    return Equal(GetReal(self, VAR(id)), GetGlobalReal(VAR(ID_PLAYER)));
}

// The menu controller itself (not its screens) keeps animating through every pause.
static bool IsMenuController(CInstance* self)
{
    return Equal(GetReal(self, VAR(object_index)), Object::obj_gui_menus);
}

// Villagers, soldiers, siege units and the monster: the grandchildren of obj_spine, whose skeleton animation
// a pause keeps.
static bool IsSkeletonEntity(CInstance* self, CInstance* other)
{
    const Value parent = Call(BUILTIN(object_get_parent), self, other, {Get(self, VAR(object_index))});
    const Value grandparent = Call(BUILTIN(object_get_parent), self, other, {parent});
    return Equal(grandparent.Real(), Object::obj_spine);
}

// Every instance that is not persistent goes, each noted on the debug console.
static void PurgeRoom(CInstance*& self, CInstance*& other)
{
    With(TARGET_ALL, self, other,
         [&]
         {
             if (Get(self, VAR(persistent)).Truth()) return;
             const Value name = Call(BUILTIN(object_get_name), self, other, {Get(self, VAR(object_index))});
             const std::string line =
                 AsText(self, other, name) + " (" + AsText(self, other, Get(self, VAR(id))) + ") has been destroyed!";
             Call(BUILTIN(show_debug_message), self, other, {line.c_str()});
             Call(BUILTIN(instance_destroy), self, other);
         });
}

// The freeze of one instance by the three pause entries. A blank pause lets the monster run on unless it is
// paused as well.
static void FreezeInstance(CInstance* self, CInstance* other, bool blankPause)
{
    if (IsMenuController(self)) return;
    if (IsSkeletonEntity(self, other))
    {
        Set(self, VAR(pause_skeleton_animation), Call(BUILTIN(skeleton_animation_get), self, other));
        Set(self, VAR(pause_image_index), Get(self, VAR(image_index)));
    }
    Set(self, VAR(pause_image_speed), Get(self, VAR(image_speed)));
    if (blankPause && IsPlayer(self) && !GetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO)).Truth()) return;
    Set(self, VAR(image_speed), 0);
}

// Instances created or set moving during a pause are stopped on the next step, their speed remembered.
static void RefreezeMoving(CInstance*& self, CInstance*& other)
{
    With(TARGET_ALL, self, other,
         [&]
         {
             const double speed = GetReal(self, VAR(image_speed));
             if (Equal(speed, 0) || IsMenuController(self)) return;
             if (IsPlayer(self) && !GetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO)).Truth()) return;
             Set(self, VAR(pause_image_speed), speed);
             Set(self, VAR(image_speed), 0);
         });
}

static void PauseWorld(CInstance*& self, CInstance*& other, bool pauseMonster)
{
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    if (pauseMonster) SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 1);
    CallScript(Script::TweenPauseAll, self, other, {1});
    CallScript(Script::scr_instance_destroy, self, other, {Object::obj_gui_menus});
}

static void OpenMenu(CInstance*& self, CInstance*& other, const char* menu)
{
    const Value menus = Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_menus});
    Set(self, VAR(id_gui_menus), menus);
    With(WithTarget(menus.Real()), self, other, [&] { Set(self, VAR(fsm_state), menu); });
}

static void StartUp(CInstance*& self, CInstance*& other)
{
    if (GetGlobal(VAR(OPTION_GRAPHICS_FRAME_SKIPPING)).Truth())
        Call(BUILTIN(instance_create), self, other, {0, 0, Object::RXF_FrameSkip_obj});
    else
        CallScript(Script::scr_instance_destroy, self, other, {Object::RXF_FrameSkip_obj});
    Call(BUILTIN(room_goto), self, other, {Room::rm_gameplay});
    Set(self, VAR(room_persistent), 1);
    SetGlobal(VAR(FSM_GAME), "LOGO [INI]");
}

static void Logo(CInstance*& self, CInstance*& other)
{
    Call(BUILTIN(texture_set_interpolation), self, other,
         {GetGlobal(VAR(OPTION_GRAPHICS_ANTI_ALIASING)).Truth() ? 1 : 0});
    Set(self, VAR(id_logo_qlm),
        CallScript(Script::scr_skeleton_create, self, other, {0, 0, Object::obj_logo_qlm, "animation"}));
    SetGlobal(VAR(FSM_GAME), "LOGO [EXE]");
}

static void Title(CInstance*& self, CInstance*& other)
{
    for (const VariableSlotRecord* flag : {&VAR(PAUSE_GAMEPLAY), &VAR(PAUSE_GAMEPLAY_AND_ROVORO), &VAR(PAUSE_CONTROLS),
                                           &VAR(GAMEPLAY_GAMEOVER), &VAR(GAMEPLAY_GAMEOVER_IDLE), &VAR(PAUSE_QUIT)})
        SetGlobal(*flag, 0);
    for (int32_t music : {Sound::bgm_default, Sound::bgm_ambient_001, Sound::bgm_walking_001})
        CallScript(Script::scr_audio_stop, self, other, {music});
    if (!ObjectExists(self, other, Object::obj_online_ads_dropDown))
        CallScript(Script::TweenSystemFlushDestroyed, self, other);
    CallScript(Script::scr_display_reset, self, other, {Get(self, VAR(room))});
    PurgeRoom(self, other);
    // The reset measured the view from the stage's camera, which the purge has taken: the backdrop and tint
    // of this first title frame cover the view as it now is.
    CallScript(Script::scr_stage_update, self, other);
    Set(self, VAR(id_title), Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_title_preTest}));
    if (!ObjectExists(self, other, Object::obj_qlm_link))
        Set(self, VAR(id_qlm_link),
            Call(BUILTIN(instance_create), self, other,
                 {GetGlobalReal(VAR(GUI_RIGHT)), GetGlobalReal(VAR(GUI_BOTTOM)), Object::obj_qlm_link}));
    if (!ObjectExists(self, other, Object::obj_online_ads))
        Set(self, VAR(id_online_ads), Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_online_ads}));
    SetGlobal(VAR(FSM_GAME), "TITLE [EXE]");
}

static void MainMenu(CInstance*& self, CInstance*& other)
{
    if (!ObjectExists(self, other, Object::obj_achievements))
        Set(self, VAR(id_achievements), Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_achievements}));
    if (!ObjectExists(self, other, Object::obj_gui_menus))
        Set(self, VAR(id_gui_menus), Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_menus}));
    With(WithTarget(GetReal(self, VAR(id_gui_menus))), self, other,
         [&] { Set(self, VAR(fsm_state), "MENU MAIN [INI]"); });
    SetGlobal(VAR(FSM_GAME), "MAIN MENU [EXE]");
}

static void StageDestroy(CInstance*& self, CInstance*& other)
{
    struct Reset
    {
        const VariableSlotRecord* global;
        double value;
    };
    // Copies (TIMER_GAMEPLAY_NUM_COMBO, TIMER_MOO, TIMER_CHICKEN) follow their sources' values.
    const Reset resets[] = {
        {&VAR(PAUSE_GAMEPLAY), 0},
        {&VAR(PAUSE_GAMEPLAY_AND_ROVORO), 0},
        {&VAR(PAUSE_CONTROLS), 0},
        {&VAR(PAUSE_QUIT), 0},
        {&VAR(GAMEPLAY_GAMEOVER), 0},
        {&VAR(GAMEPLAY_GAMEOVER_IDLE), 0},
        {&VAR(GAMEPLAY_ENDING), 0},
        {&VAR(GAMEPLAY_FIRST_EAT), 2},
        {&VAR(ACHIEVEMENT_CONTINUOUS_COMBO), 1},
        {&VAR(GAMEPLAY_NUM_DAMAGE_MOD), 1},
        {&VAR(GAMEPLAY_NUM_DEFENSE_MOD), 1},
        {&VAR(GAMEPLAY_NUM_SPEED_MOD), 1},
        {&VAR(GAMEPLAY_NUM_COMBO_MOD), 1},
        {&VAR(GAMEPLAY_IS_RAMPAGING), 0},
        {&VAR(COMBO_VALUE_LOCKED), 0},
        {&VAR(GAMEPLAY_SCORE), 0},
        {&VAR(GAMEPLAY_HIGHSCORE_CURRENT), 0},
        {&VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), 0},
        {&VAR(GAMEPLAY_HIGHSCORE_NEW), 0},
        {&VAR(BUILDINGS_DESTROYED_GOAL), 100},
        {&VAR(BUILDINGS_DESTROYED), 0},
        {&VAR(ACHIEVEMENT_RAIN), 0},
        {&VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS), 0},
        {&VAR(GAMEPLAY_NUM_COMBO), 0},
        {&VAR(GAMEPLAY_HIGHEST_COMBO), 0},
        {&VAR(GAMEPLAY_NUM_EGGS), 0},
        {&VAR(GAMEPLAY_FML), 0},
        {&VAR(TIMER_GAMEPLAY_NUM_COMBO_INIT), 60},
        {&VAR(TIMER_SCREAM_MAX), 60},
        {&VAR(TIMER_SCREAM), 100},
        {&VAR(TIMER_SCREAM_DIE_MAX), 5},
        {&VAR(TIMER_SCREAM_DIE), 0},
        {&VAR(TIMER_MOO_MAX), 60},
        {&VAR(TIMER_CHICKEN_MAX), 60},
    };
    for (const Reset& r : resets)
        SetGlobal(*r.global, r.value);
    SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), GetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO_INIT)));
    SetGlobal(VAR(TIMER_MOO), GetGlobal(VAR(TIMER_MOO_MAX)));
    SetGlobal(VAR(TIMER_CHICKEN), GetGlobal(VAR(TIMER_CHICKEN_MAX)));
    // A stage given up from the pause leaves its music playing through the game-over screen; it goes with the
    // stage, so that the next stage's music waits for that stage's first hit.
    CallScript(Script::scr_audio_stop, self, other, {Sound::bgm_default});
    CallScript(Script::TweenSystemFlushDestroyed, self, other);
    PurgeRoom(self, other);
    SetGlobal(VAR(FSM_GAME), "STAGE CREATE [INI]");
}

static void StageCreate(CInstance*& self, CInstance*& other)
{
    for (const VariableSlotRecord* flag : {&VAR(PAUSE_GAMEPLAY), &VAR(PAUSE_CONTROLS), &VAR(PAUSE_QUIT),
                                           &VAR(GAMEPLAY_GAMEOVER), &VAR(GAMEPLAY_GAMEOVER_IDLE)})
        SetGlobal(*flag, 0);
    SetGlobal(VAR(GAMEPLAY_STAGE), 3);
    SetGlobal(VAR(GAMEPLAY_SCORE), 0);
    CallScript(Script::scr_gameplay_init, self, other);
    Set(self, VAR(music_bgm_default), TARGET_NOONE);
    CallScript(Script::scr_audio_play, self, other, {Sound::bgm_ambient_001});
    CallScript(Script::scr_audio_play, self, other, {Sound::bgm_walking_001});
    SetGlobal(VAR(FSM_GAME), "STAGE GAMEPLAY [EXE]");
}

static bool OverlayOpen(CInstance* self, CInstance* other)
{
    return CallScript(Script::scr_STEAM_ACTIVE, self, other).Truth() &&
           Call(BUILTIN(steam_is_overlay_enabled), self, other).Truth() &&
           Call(BUILTIN(steam_is_overlay_activated), self, other).Truth();
}

// The end of the stage parks the controller; a pause asked for in the step it began would wake it again.
static bool StageEnded()
{
    return StateIs(GetGlobal(VAR(FSM_GAME)), "NONE ENDGAME");
}

static void StageGameplay(CInstance*& self, CInstance*& other)
{
    if (!GetGlobal(VAR(GAMEPLAY_GAMEOVER)).Truth())
    {
        // The stage music waits for the first hit of the stage, and comes back if it stops.
        bool startMusic = false;
        With(WithTarget(GetGlobalReal(VAR(ID_PLAYER))), self, other,
             [&]
             {
                 startMusic = !GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth() &&
                              GetReal(self, VAR(first_attack)) >= 1 - 1e-10;
             });
        if (startMusic && !Call(BUILTIN(audio_exists), self, other, {GetReal(self, VAR(music_bgm_default))}).Truth())
        {
            Set(self, VAR(music_bgm_default), CallScript(Script::scr_audio_play, self, other, {Sound::bgm_default}));
            SetGlobalAt(VAR(ARRAY_SFX), 21, 1, 0.15);
            SetGlobalAt(VAR(ARRAY_SFX), 22, 1, 0.15);
            SetGlobalAt(VAR(ARRAY_SFX), 23, 1, 0.2);
            SetGlobalAt(VAR(ARRAY_SFX), 24, 1, 0.2);
            SetGlobalAt(VAR(ARRAY_BGM), 3, 1, 0.25);
        }
        CallScript(Script::scr_spawn_update, self, other);
        CallScript(Script::scr_gameplay_update, self, other);
        if (GetGlobal(VAR(INPUT_PAUSE_PRESSED)).Truth() && !StageEnded()) SetGlobal(VAR(FSM_GAME), "PAUSE [INI]");
        for (const VariableSlotRecord* timer : {&VAR(TIMER_SCREAM), &VAR(TIMER_SCREAM_DIE), &VAR(TIMER_MOO)})
        {
            const double t = GetGlobalReal(*timer);
            if (t > 0.5) SetGlobal(*timer, t - 1);
        }
    }
    if (!StageEnded() && OverlayOpen(self, other)) SetGlobal(VAR(FSM_GAME), "PAUSE OVERLAY [INI]");
}

static void Pause(CInstance*& self, CInstance*& other)
{
    PauseWorld(self, other, true);
    With(TARGET_ALL, self, other,
         [&]
         {
             Set(self, VAR(pause_image_speed), Get(self, VAR(image_speed)));
             Set(self, VAR(pause_skeleton_animation), "");
             FreezeInstance(self, other, false);
         });
    OpenMenu(self, other, "MENU PAUSE [INI]");
    SetGlobal(VAR(FSM_GAME), "PAUSE [EXE]");
}

static void PauseOverlay(CInstance*& self, CInstance*& other)
{
    PauseWorld(self, other, true);
    With(TARGET_ALL, self, other, [&] { FreezeInstance(self, other, false); });
    SetGlobal(VAR(FSM_GAME), "PAUSE OVERLAY [EXE]");
}

static void BlankPause(CInstance*& self, CInstance*& other)
{
    PauseWorld(self, other, false);
    With(TARGET_ALL, self, other, [&] { FreezeInstance(self, other, true); });
    SetGlobal(VAR(FSM_GAME), "PAUSE [EXE]");
}

static void Unpause(CInstance*& self, CInstance*& other)
{
    SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    SetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO), 0);
    CallScript(Script::TweenResumeAll, self, other, {1});
    With(TARGET_ALL, self, other,
         [&]
         {
             if (IsMenuController(self)) return;
             if (IsSkeletonEntity(self, other))
             {
                 const Value saved =
                     Exists(self, VAR(pause_skeleton_animation)) ? Get(self, VAR(pause_skeleton_animation)) : Value();
                 const std::string animation = saved.Text() != nullptr ? saved.Text()
                                               : saved.IsNumber()      ? AsText(self, other, saved)
                                                                       : "";
                 Call(BUILTIN(skeleton_animation_set), self, other, {animation.c_str()});
                 const Value frame = Exists(self, VAR(pause_image_index)) ? Get(self, VAR(pause_image_index)) : Value();
                 if (frame.IsNumber()) Set(self, VAR(image_index), frame);
             }
             // An instance that no pause ever froze (one made during the pause while standing still) has no
             // saved speed and keeps the one it has.
             const Value speed = Exists(self, VAR(pause_image_speed)) ? Get(self, VAR(pause_image_speed)) : Value();
             if (speed.IsNumber()) Set(self, VAR(image_speed), speed);
         });
    // A pause that ends while the stage's end runs (an egg laid as the last score counts up) goes back to it.
    const bool ending = Call(BUILTIN(instance_exists), self, other, {Object::obj_ENDGAME}).Truth();
    SetGlobal(VAR(FSM_GAME), ending ? "NONE ENDGAME" : "STAGE GAMEPLAY [EXE]");
}

static void PauseOverlayStep(CInstance*& self, CInstance*& other)
{
    RefreezeMoving(self, other);
    // The overlay closing ends the pause, and so does the platform going away while it is up: otherwise the
    // stage would stay frozen with no menu to leave it.
    const bool active = CallScript(Script::scr_STEAM_ACTIVE, self, other).Truth();
    if (!active || !Call(BUILTIN(steam_is_overlay_enabled), self, other).Truth() ||
        !Call(BUILTIN(steam_is_overlay_activated), self, other).Truth())
        SetGlobal(VAR(FSM_GAME), "UNPAUSE [INI]");
}

static void ChangeRooms(CInstance*& self, CInstance*& other)
{
    With(Object::obj_gui_menus, self, other, [&] { Call(BUILTIN(instance_destroy), self, other); });
    Call(BUILTIN(room_goto), self, other, {Room::rm_main_engine});
    SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - CHANGE GRAPHICS [INI]");
}

static void ChangeGraphics(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_display_reset, self, other, {Room::rm_gameplay});
    SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - RETURN TO ROOM [INI]");
}

// The display height below which a scale asks the player to confirm it; none for an unknown scale. The
// settings name the second scale "HIGH"; the older name "MED" is held to the same bound.
static bool DisplayTooSmall(CInstance* self, CInstance* other)
{
    struct Minimum
    {
        const char* scale;
        double height;
    };
    static constexpr Minimum minimums[] = {{"LOW", 320}, {"MED", 640}, {"HIGH", 640}, {"HD", 1280}, {"4K", 2560}};
    const Value scale = GetGlobal(VAR(OPTION_GRAPHICS_SCALE));
    const double height = Call(BUILTIN(display_get_height), self, other).Real();
    for (const Minimum& m : minimums)
        if (StateIs(scale, m.scale)) return height - m.height < -1e-10;
    return false;
}

static void ReturnToRoom(CInstance*& self, CInstance*& other)
{
    Call(BUILTIN(room_goto), self, other, {Room::rm_gameplay});
    // The pointer reaches the GUI through the rectangle the GUI is drawn in, in full screen as in a window:
    // the menus' hit areas take no offset.
    SetGlobal(VAR(GUI_OFFSET_X), 0);
    if (GetReal(self, VAR(show_graphics_confirm)) > 0.5 && DisplayTooSmall(self, other))
    {
        SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - GRAPHICS CONFIRM [INI]");
        Set(self, VAR(show_graphics_confirm), 0);
    }
    else
        SetGlobal(VAR(FSM_GAME), "CHANGE GRAPHICS SCALE - SHOW GRAPHICS [INI]");
}

static void ShowGraphicsMenu(CInstance*& self, CInstance*& other, const char* menu)
{
    With(Object::obj_spine, self, other, [&] { Set(self, VAR(change_graphics_scale), 1); });
    With(Object::obj_graphics_scale, self, other, [&] { Set(self, VAR(change_graphics_scale), 1); });
    OpenMenu(self, other, menu);
    // A change asked for from the paused stage goes back to the pause; one asked for from the options of the
    // main menu goes back to the main menu, whose screen keeps its backdrop and animations.
    SetGlobal(VAR(FSM_GAME), GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth() ? "PAUSE [EXE]" : "MAIN MENU [EXE]");
}

// The high-score table, best first: name and score of each of its ten places.
static std::vector<std::pair<std::string, double>> HighScores(CInstance* self, CInstance* other)
{
    std::vector<std::pair<std::string, double>> table;
    for (int32_t rank = 1; rank <= 10; ++rank)
        table.emplace_back(AsText(self, other, Call(BUILTIN(highscore_name), self, other, {rank})),
                           Call(BUILTIN(highscore_value), self, other, {rank}).Real());
    return table;
}

// The platform's readiness is watched until it comes; from then on the achievements are kept equal to the
// game's table every 1001 steps, the table winning.
static void PlatformWork(CInstance*& self, CInstance*& other)
{
    static const char* const names[] = {"ACHIEVEMENT_DESTRUCTION",
                                        "ACHIEVEMENT_OBLITERATION",
                                        "ACHIEVEMENT_CHAIN_COMBO",
                                        "ACHIEVEMENT_RAMPAGE",
                                        "ACHIEVEMENT_UNSTOPPABLE",
                                        "ACHIEVEMENT_NEW_PARENT",
                                        "ACHIEVEMENT_FAMILY_MATTERS",
                                        "ACHIEVEMENT_MASSIVE_IMPACT",
                                        "ACHIEVEMENT_RAIN_OF_FIRE",
                                        "ACHIEVEMENT_KINGDOM_DESTROYED",
                                        "ACHIEVEMENT_IMPOSSIBLE",
                                        "ACHIEVEMENT_GLOBAL_DESTRUCTION",
                                        "ACHIEVEMENT_GLOBAL_GAMES_PLAYED",
                                        "ACHIEVEMENT_GLOBAL_BUILDINGS_DESTROYED",
                                        "ACHIEVEMENT_GLOBAL_BABIES_HATCHED",
                                        "ACHIEVEMENT_GLOBAL_VILLAGES_DESTROYED",
                                        "ACHIEVEMENT_GLOBAL_COMPLETION"};
    if (GetGlobal(VAR(STEAM_ACTIVE)).Truth())
    {
        const double timer = GetReal(self, VAR(timer_check_achievement_global_completion));
        if (timer > 0.5)
        {
            Set(self, VAR(timer_check_achievement_global_completion), timer - 1);
            return;
        }
        Set(self, VAR(timer_check_achievement_global_completion), 1000);
        if (!CallScript(Script::scr_STEAM_ACTIVE, self, other).Truth()) return;
        for (int32_t row = 0; row <= 16; ++row)
        {
            if (GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 1).Truth())
                Call(BUILTIN(steam_set_achievement), self, other, {names[row]});
            else
                Call(BUILTIN(steam_clear_achievement), self, other, {names[row]});
        }
        for (int32_t row = 0; row < 16; ++row)
            if (!Call(BUILTIN(steam_get_achievement), self, other, {names[row]}).Truth()) return;
        CallScript(Script::scr_achievement_set, self, other, {16});
        return;
    }
    if (Call(BUILTIN(steam_initialised), self, other).Truth() && Call(BUILTIN(steam_stats_ready), self, other).Truth() &&
        Call(BUILTIN(steam_is_user_logged_on), self, other).Truth())
    {
        SetGlobal(VAR(STEAM_ACTIVE), 1);
        // The save file can be older than this run: an achievement earned since it was written stays earned
        // (it would otherwise be lost, cleared on the platform at the next sync and its notice shown again).
        bool earned[17];
        for (int32_t row = 0; row <= 16; ++row)
            earned[row] = GetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 1).Truth();
        // Likewise an option changed since the settings file was last read or written (a remap, a volume, the
        // language, left set on a page that is still open) is not in the file yet: it stays as the page shows it,
        // and the page's close writes it; the options this run has not touched take what the file holds now.
        std::vector<std::pair<const VariableSlotRecord*, Value>> changed;
        for (size_t i = 0; i < SettingsOptions().size(); ++i)
            if (SettingsChangedSinceFile(i))
                changed.emplace_back(SettingsOptions()[i].variable, GetGlobal(*SettingsOptions()[i].variable));
        // The score is the one shown now, of this stage or none: the save file's is the one shown when it was
        // written, which would stand as this run's and earn the score achievements on the spot.
        const Value score = GetGlobal(VAR(GAMEPLAY_SCORE));
        // A stage's score that the game-over screen has put in the high-score table is written to the file only
        // when the player confirms a name: the table read from the file gets back every entry of this run's
        // that it lacks, which would otherwise be lost, and its place given to the file's next entry.
        const std::vector<std::pair<std::string, double>> scores = HighScores(self, other);
        CallScript(Script::scr_config_load, self, other);
        CallScript(Script::scr_data_load, self, other);
        SetGlobal(VAR(GAMEPLAY_SCORE), score);
        std::vector<std::pair<std::string, double>> read = HighScores(self, other);
        for (const auto& entry : scores)
        {
            const auto found = std::find(read.begin(), read.end(), entry);
            if (found != read.end())
                read.erase(found);
            else
                Call(BUILTIN(highscore_add), self, other, {entry.first.c_str(), entry.second});
        }
        for (int32_t row = 0; row <= 16; ++row)
            if (earned[row]) SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), row, 1, 1);
        for (const auto& [variable, value] : changed)
            SetGlobal(*variable, value);
    }
}

GAME_EVENT(vtl_Object_obj_main_engine_Step_0)
{
    trace.Line(1);
    CallScript(Script::scr_stage_update, self, other);
    trace.Line(2);
    CallScript(Script::scr_controls_update, self, other);
    trace.Line(3);
    CallScript(Script::scr_debug_controls, self, other);
    trace.Line(4);
    PlatformWork(self, other);

    trace.Line(5);
    using Entry = void (*)(CInstance*&, CInstance*&);
    struct EntryState
    {
        const char* name;
        Entry work;
    };
    static constexpr EntryState entries[] = {
        {"STARTUP [INI]", StartUp},
        {"LOGO [INI]", Logo},
        {"TITLE [INI]", Title},
        {"MAIN MENU [INI]", MainMenu},
        {"STAGE DESTROY [INI]", StageDestroy},
        {"STAGE CREATE [INI]", StageCreate},
        {"PAUSE [INI]", Pause},
        {"PAUSE OVERLAY [INI]", PauseOverlay},
        {"BLANK PAUSE [INI]", BlankPause},
        {"UNPAUSE [INI]", Unpause},
        {"CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]", ChangeRooms},
        {"CHANGE GRAPHICS SCALE - CHANGE GRAPHICS [INI]", ChangeGraphics},
        {"CHANGE GRAPHICS SCALE - RETURN TO ROOM [INI]", ReturnToRoom},
        {"CHANGE GRAPHICS SCALE - GRAPHICS CONFIRM [INI]",
         [](CInstance*& s, CInstance*& o) { ShowGraphicsMenu(s, o, "MENU GRAPHICS CONFIRM [INI]"); }},
        {"CHANGE GRAPHICS SCALE - SHOW GRAPHICS [INI]",
         [](CInstance*& s, CInstance*& o) { ShowGraphicsMenu(s, o, "MENU GRAPHICS [INI]"); }},
    };
    const Value entryState = GetGlobal(VAR(FSM_GAME));
    for (const EntryState& e : entries)
    {
        if (!StateIs(entryState, e.name)) continue;
        e.work(self, other);
        // The walk through the states is kept on the debug console, one line per entry state run.
        const std::string line = std::string("FSM_GAME: ") + e.name + " -> " + AsText(self, other, GetGlobal(VAR(FSM_GAME)));
        Call(BUILTIN(show_debug_message), self, other, {line.c_str()});
        break;
    }

    trace.Line(6);
    const Value stepState = GetGlobal(VAR(FSM_GAME));
    if (StateIs(stepState, "STAGE GAMEPLAY [EXE]"))
        StageGameplay(self, other);
    else if (StateIs(stepState, "PAUSE [EXE]"))
        RefreezeMoving(self, other);
    else if (StateIs(stepState, "PAUSE OVERLAY [EXE]"))
        PauseOverlayStep(self, other);

    trace.Line(7);
    const double counted = GetGlobalReal(VAR(GAMEPLAY_HIGHSCORE_CURRENT));
    double shown = GetGlobalReal(VAR(GAMEPLAY_SCORE));
    shown += (counted - shown) * 0.05;
    SetGlobal(VAR(GAMEPLAY_SCORE), shown);
    const double gap = counted - shown;
    if ((gap < 0 ? -gap : gap) - 1 < -1e-10) SetGlobal(VAR(GAMEPLAY_SCORE), counted);
}
