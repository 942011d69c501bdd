// Every component-based object starts here: hidden, all components off except the stage-edge stop and
// animation changes, facing right, and all state machines at "NONE". Calling it again resets all of it.
#include "game/Game.h"

using namespace Game;

// Writes plain starting values into the calling instance, which the other component scripts then
// share as their state. The init scripts for movement, gravity, facing, levels and the rest write
// the same switches, so they have to run after this one; run before it, their components would end
// up switched off. It returns no value of its own.
GAME_SCRIPT(scr_components_init)
{
    trace.Line(1);
    Set(self, VAR(has_spawned), 0);
    Set(self, VAR(change_graphics_scale), 1);
    Set(self, VAR(visible), 0);
    Set(self, VAR(draw_image_angle), Get(self, VAR(image_angle)));
    Set(self, VAR(is_hit), 0);
    Set(self, VAR(timer_is_hit), 5);

    trace.Line(2);
    // These switches gate the step scripts: with can_move at 0, scr_move_exe clears its moving
    // flags and returns, and with has_level at 0, scr_move_init takes the minimum speeds.
    for (const VariableSlotRecord* off :
         {&VAR(can_move), &VAR(can_rotate), &VAR(can_shake), &VAR(can_speed_mod), &VAR(can_scale), &VAR(can_alpha),
          &VAR(can_spawn_gibs), &VAR(can_flash), &VAR(can_face), &VAR(has_gravity), &VAR(can_jump), &VAR(has_level),
          &VAR(can_collide), &VAR(can_collide_horizontal), &VAR(can_collide_vertical), &VAR(can_attack),
          &VAR(has_health), &VAR(can_reward_points), &VAR(can_reward_health), &VAR(can_reward_score),
          &VAR(ai_active), &VAR(can_combo)})
        Set(self, *off, 0);
    Set(self, VAR(can_bump_wall), 1);

    trace.Line(3);
    // Also a factor in scr_move_exe's edge margin: sprite_width * 0.15 * 1, so a width of 100
    // gives 15.
    Set(self, VAR(is_facing), 1);
    Set(self, VAR(num_gravity_mod), 1);
    Set(self, VAR(num_vspeed), 0);
    Set(self, VAR(num_hspeed), 0);
    Set(self, VAR(pause_speed), 0);

    trace.Line(4);
    Set(self, VAR(is_in_magic_shield), 0);
    Set(self, VAR(is_invincible), 0);
    Set(self, VAR(timer_invincible), 0);
    Set(self, VAR(can_take_physical), 0);
    Set(self, VAR(can_take_fire), 0);
    Set(self, VAR(timer_is_frozen), 0);
    Set(self, VAR(frozen_alpha), 1);
    Set(self, VAR(timer_being_hit), 0);
    Set(self, VAR(is_smoking), 0);
    Set(self, VAR(is_burning), 0);
    Set(self, VAR(num_damage_taken), 0);
    Set(self, VAR(is_deactivated), 0);

    trace.Line(5);
    Set(self, VAR(fsm_state), "NONE");
    // Must be a text, since scr_anim_set searches it for the requested name; "NONE" lets a first
    // request for another animation through.
    Set(self, VAR(fsm_anim), "NONE");
    Set(self, VAR(fsm_action), "NONE");
    Set(self, VAR(fsm_attack), "NONE");
    Set(self, VAR(anim_lock), 0);
    Set(self, VAR(can_anim_change), 1);
    Set(self, VAR(timer_announcement), 0);
    Set(self, VAR(pause_skeleton_animation), 0);
    Set(self, VAR(pause_image_speed), 0);
    Set(self, VAR(pause_image_index), 0);
    return result;
}
