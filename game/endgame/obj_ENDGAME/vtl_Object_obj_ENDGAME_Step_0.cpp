// The closing line, then (once the screen has settled) the game over with the score to keep, the ending
// banner after a destroyed kingdom, and the game-over screen. Several phases may pass in one step.
#include "game/Game.h"
#include "game/drawing/LanguageText.h"

#include <cmath>
#include <string>

using namespace Game;

static bool Exists(CInstance* self, CInstance* other, double target)
{
    return Call(BUILTIN(instance_exists), self, other, {target}).Truth();
}

// The closing line is an instance; an id that is no instance id (no line was made) would name an object.
static bool LineExists(CInstance* self, CInstance* other, double line)
{
    return line >= TARGET_INSTANCE_ID_BASE && Exists(self, other, line);
}

static bool Contains(CInstance* self, CInstance* other, const Value& state, const char* part)
{
    if (state.Text() == nullptr) return false;
    return Call(BUILTIN(string_pos), self, other, {part, state}).Real() > 0.5;
}

static void ShowClosingLine(CInstance*& self, CInstance*& other)
{
    if (GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth())
        With(WithTarget(GetGlobalReal(VAR(ID_PLAYER))), self, other, [&] { Set(self, VAR(timer_max), 1); });
    int32_t line = TextId::game_over;
    if (GetGlobal(VAR(GAMEPLAY_ENDING)).Truth())
    {
        CallScript(Script::scr_audio_stop, self, other, {Sound::bgm_default});
        CallScript(Script::scr_audio_stop, self, other, {Sound::bgm_rampage});
        CallScript(Script::scr_audio_play, self, other, {Sound::bgm_ending_001});
        line = TextId::stage_won;
    }
    const Value shown = LanguageText(line);
    const std::string text = shown.Text() != nullptr ? shown.Text() : "";
    const Value angle = Call(BUILTIN(irandom_range), self, other, {-20, 20});
    Set(self, VAR(gib_game_over),
        CallScript(Script::scr_create_gib_text, self, other,
                   {GetGlobalReal(VAR(GUI_CENTER_X)), GetGlobalReal(VAR(GUI_CENTER_Y)), 0.5, 0.5, angle.Real(),
                    Object::obj_gib_text, 1, text.c_str(), "FONT_COMBO_HUGE", 1, 1, -1, -1, 255, 0, 0}));

    // A line wider than the screen shrinks by steps of 5 % until it fits.
    With(WithTarget(GetReal(self, VAR(gib_game_over))), self, other,
         [&]
         {
             Call(BUILTIN(draw_set_font), self, other,
                  {CallScript(Script::scr_font_scale, self, other, {Get(self, VAR(my_font))})});
             const double width = Call(BUILTIN(string_width), self, other, {Get(self, VAR(my_text))}).Real();
             Set(self, VAR(my_gameover_width), width);
             const double screen = GetGlobalReal(VAR(GUI_WIDTH));
             if (width * GetReal(self, VAR(image_xscale)) - screen > 1e-10)
             {
                 SetGlobal(VAR(DO_EXIT), GetGlobal(VAR(DO_EXIT_DEFAULT)));
                 for (int32_t round = 0; round < 1000; ++round)
                 {
                     SetGlobal(VAR(DO_EXIT), GetGlobalReal(VAR(DO_EXIT)) - 0.1);
                     Set(self, VAR(image_xscale), GetReal(self, VAR(image_xscale)) * 0.95);
                     Set(self, VAR(image_yscale), GetReal(self, VAR(image_yscale)) * 0.95);
                     if (width * GetReal(self, VAR(image_xscale)) - screen < -1e-10) break;
                     if (!(GetGlobalReal(VAR(DO_EXIT)) > 1e-10))
                     {
                         if (GetGlobal(VAR(DEBUG_MODE)).Truth())
                             Call(BUILTIN(show_debug_message), self, other, {"Had to bail on: GAMEOVER??"});
                         break;
                     }
                 }
             }
             Set(self, VAR(depth), -10001);
         });
}

// Royals, soldiers and turrets that have spawned stop fighting, unless they are already walking (idling),
// dying, being hit or in the monster's jaws, where they are eaten all the same.
static void CalmTheStage(CInstance*& self, CInstance*& other)
{
    static constexpr int32_t walkers[] = {Object::obj_princess_001, Object::obj_king_001,    Object::obj_queen_001,
                                          Object::obj_knight_001,   Object::obj_archer_001,  Object::obj_catapult_001,
                                          Object::obj_lancer_001,   Object::obj_ballista_001, Object::obj_rider_001,
                                          Object::obj_wizard_001,   Object::obj_priestess_001};
    auto calm = [&](int32_t object, const char* rest, const char* entry)
    {
        With(object, self, other,
             [&]
             {
                 if (!(std::trunc(GetReal(self, VAR(has_spawned))) > 0)) return;
                 const Value state = Get(self, VAR(fsm_state));
                 if (Contains(self, other, state, rest) || Contains(self, other, state, "DIE") ||
                     Contains(self, other, state, "BEING HIT") || Contains(self, other, state, "EAT"))
                     return;
                 Set(self, VAR(fsm_state), entry);
                 Set(self, VAR(is_pissed), 0);
             });
    };
    for (int32_t object : walkers)
        calm(object, "WALK", "WALK [INI]");
    calm(Object::obj_turret_001, "IDLE", "IDLE [INI]");
}

GAME_EVENT(vtl_Object_obj_ENDGAME_Step_0)
{
    trace.Line(1);
    With(Object::obj_main_engine, self, other, [&] { CallScript(Script::scr_gameplay_update_timer, self, other); });
    trace.Line(2);
    With(Object::obj_gui_message_warning, self, other, [&] { Set(self, VAR(timer_display), 0); });

    trace.Line(3);
    if (Equal(GetReal(self, VAR(timer_endgame)), 0))
    {
        Set(self, VAR(timer_endgame), 1);
        ShowClosingLine(self, other);
    }
    trace.Line(4);
    if (Equal(GetReal(self, VAR(timer_endgame)), 1))
    {
        const double wait = GetReal(self, VAR(timer_endgame_fml));
        if (wait > 0.5)
            Set(self, VAR(timer_endgame_fml), wait - 1);
        // An egg the monster is laying holds the game over back as a laid one does: its pause is still on
        // before the egg is out, and the game over would leave that pause without an end.
        else if (!LineExists(self, other, GetReal(self, VAR(gib_game_over))) &&
                 !Exists(self, other, Object::obj_gib_combo) && !Exists(self, other, Object::obj_gui_achievement_bg) &&
                 !Exists(self, other, Object::obj_egg_001) && !GetGlobal(VAR(PAUSE_GAMEPLAY_AND_ROVORO)).Truth() &&
                 !GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
        {
            Set(self, VAR(timer_endgame), 2);
            SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
            // The counted score is kept: the displayed one still trails it by a twentieth of the gap a step.
            SetGlobal(VAR(GAMEPLAY_HIGHSCORE_TO_SAVE), GetGlobal(VAR(GAMEPLAY_HIGHSCORE_CURRENT)));
            if (GetGlobal(VAR(GAMEPLAY_ENDING)).Truth())
                Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_ending});
        }
    }
    trace.Line(5);
    if (Equal(GetReal(self, VAR(timer_endgame)), 2) && !Exists(self, other, Object::obj_gui_ending))
    {
        Set(self, VAR(timer_endgame), 3);
        Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_menu_game_over});
    }
    trace.Line(6);
    CalmTheStage(self, other);
}
