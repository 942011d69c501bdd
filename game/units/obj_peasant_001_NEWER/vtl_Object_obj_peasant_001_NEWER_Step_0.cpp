// A reduced villager: spawns as the full one, idles, then stands in a walk that never moves; it only falls
// and shakes. The V key clears the stage of full villagers.
#include "game/units/Units.h"

using namespace Game;

// Runs one step of the reduced villager as a string state machine held in fsm_state. The first
// unpaused step sets the components up, counts the villager in and picks the opening state; later
// steps turn an entry state into its running one, count the idle timer down and hand over to the
// walk. The Destroy event relies on has_spawned, set here, to know whether there is a count to
// take back. The sprite change and the V key stand outside the pause test.
GAME_EVENT(vtl_Object_obj_peasant_001_NEWER_Step_0)
{
    trace.Line(1);
    // Ahead of the pause test, so a change of graphics scale reaches the sprite even while the
    // game stands still.
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        const Value sprite = CallScript(Script::scr_skeleton_init, self, other,
                                        {Sprite::spr_peasant_001_100, Sprite::spr_peasant_001_50,
                                         Sprite::spr_peasant_001_25, Sprite::spr_peasant_001_15, GetGlobal(VAR(ASSET_SCALE))});
        Set(self, VAR(SPR_default), sprite);
        Set(self, VAR(sprite_index), sprite);
    }
    trace.Line(2);
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        const double tiny = GetGlobalReal(VAR(RULER_TINY));
        const Value entry = Get(self, VAR(fsm_state));
        if (StateIs(entry, "SPAWN [INI]"))
        {
            CallScript(Script::scr_visible_init, self, other, {1});
            CallScript(Script::scr_speed_mod_init, self, other, {1, 10});
            CallScript(Script::scr_move_init, self, other, {1, 0.01 * tiny, 0.02 * tiny, 0, 0, 0});
            Set(self, VAR(move_speed_x), Call(BUILTIN(random_range), self, other,
                                              {Get(self, VAR(move_speed_x_min)), Get(self, VAR(move_speed_x_max))}));
            // irandom(1) gives 0 or 1, so the facing comes out as -1 or 1 and never as 0.
            CallScript(Script::scr_face_init, self, other,
                       {1, Call(BUILTIN(irandom), self, other, {1}).Real() * 2 - 1});
            CallScript(Script::scr_gravity_init, self, other,
                       {1, GetGlobal(VAR(GAMEPLAY_GRAVITY)), 0, 0, GetGlobal(VAR(RULER_MEDIUM)), 0});
            CallScript(Script::scr_collide_init, self, other, {1, 1, 1, 1});
            CallScript(Script::scr_shake_init, self, other, {1});
            CallScript(Script::scr_spawn_gibs_init, self, other, {1});
            CallScript(Script::scr_health_init, self, other, {1, 1, 1});
            CallScript(Script::scr_reward_init, self, other, {1, 1, 1, 50});
            CallScript(Script::scr_weakness_init, self, other, {1, 1, 1});
            CallScript(Script::scr_combo_init, self, other, {1});
            CallScript(Script::scr_attack_init, self, other, {1, 1, GetGlobal(VAR(ID_PLAYER))});
            CallScript(Script::scr_ai_init, self, other, {1});
            Set(self, VAR(timer_ai), 0);
            Set(self, VAR(has_bumped_wall), 0);
            Set(self, VAR(can_flee), 1);
            Set(self, VAR(is_fleeing), 0);
            Set(self, VAR(has_spawned), 1);
            Set(self, VAR(fsm_anim), "IDLE [INI]");
            Set(self, VAR(fsm_state), "IDLE [INI]");
            // Create puts this timer at 0, so it is above 0 only if something raised it before
            // this step. The test has to follow the idle state set above, which it overrides.
            if (GetReal(self, VAR(timer_invincible)) > 0)
            {
                Set(self, VAR(ai_active), 0);
                Set(self, VAR(is_invincible), 1);
                Set(self, VAR(fsm_state), "SCARED [INI]");
            }
            UnitCount(1, 1);
        }
        else if (StateIs(entry, "IDLE [INI]") || StateIs(entry, "WALK [INI]"))
        {
            const bool walk = StateIs(entry, "WALK [INI]");
            Set(self, VAR(ai_active), 1);
            // A whole draw from 1 to 3 makes 100, 200 or 300 steps.
            Set(self, VAR(timer_ai), 100 * Call(BUILTIN(irandom_range), self, other, {1, 3}).Real());
            Set(self, VAR(fsm_state), walk ? "WALK [EXE]" : "IDLE [EXE]");
        }
        trace.Line(3);
        // The state is read again, not taken from entry, so an idle entered just now already loses
        // its first tick: 100 becomes 99 in this step.
        if (StateIs(self, VAR(fsm_state), "IDLE [EXE]"))
        {
            const double timer = GetReal(self, VAR(timer_ai));
            if (timer > 0)
                Set(self, VAR(timer_ai), timer - 1);
            else
                Set(self, VAR(fsm_state), "WALK [INI]");
        }
        trace.Line(4);
        CallScript(Script::scr_shake_update, self, other);
        CallScript(Script::scr_gravity_exe, self, other, {Get(self, VAR(num_gravity_mod))});
    }
    trace.Line(5);
    if (Call(BUILTIN(keyboard_check_pressed), self, other, {86}).Truth())
        With(Object::obj_peasant_001, self, other, [&] { Call(BUILTIN(instance_destroy), self, other); });
}
