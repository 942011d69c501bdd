// The player's monster starts from the skeleton defaults with every component reset and waits for its first
// Step to spawn; the tutorial flags, hit points and the reminder to eat start here.
#include "game/Game.h"

using namespace Game;

// The inherited event runs first, so the assignments below override whatever it sets. Limits are
// written before the counters that copy them, so each such pair starts equal.
GAME_EVENT(vtl_Object_obj_monster_001_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    // A particle system outlives its instance, which is why the Destroy event looks up
    // part_fennQuill and destroys it.
    CallScript(Script::scr_part_fennQuill_init, self, other);
    trace.Line(2);
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    for (const VariableSlotRecord* first :
         {&VAR(first_eat), &VAR(first_jump), &VAR(first_attack), &VAR(first_dash), &VAR(first_dash_jump),
          &VAR(first_rampage_start), &VAR(first_rampage_end), &VAR(first_combo_reward), &VAR(first_rage)})
        Set(self, *first, 0);
    Set(self, VAR(num_times_frozen), 0);
    Set(self, VAR(first_eat_forever), 0);
    Set(self, VAR(first_eat_done), 0);
    Set(self, VAR(num_rampages), 0);
    trace.Line(3);
    Set(self, VAR(timer_warn_to_eat_init), 300);
    Set(self, VAR(timer_warn_to_eat), Get(self, VAR(timer_warn_to_eat_init)));
    // -4 is GameMaker's noone: no instance is held yet.
    for (const VariableSlotRecord* text : {&VAR(gib_text_tutorial1), &VAR(gib_text_tutorial2), &VAR(gib_text_tutorial3),
                                           &VAR(gib_text_controls), &VAR(gib_text_dashInstructions)})
        Set(self, *text, -4);
    // Being global, this would otherwise keep its value from before this monster was created.
    SetGlobal(VAR(PAUSE_QUIT), 0);
    trace.Line(4);
    Set(self, VAR(timer_is_hit_max), 1000);
    Set(self, VAR(timer_is_hit), Get(self, VAR(timer_is_hit_max)));
    Set(self, VAR(meter_is_flashing), 0);
    // The GUI draw passes 1 - num_hp / num_hp_max as the red strength: 250 of 500 gives 0.5, and a
    // full count draws none.
    Set(self, VAR(num_hp_max), 500);
    Set(self, VAR(num_hp), Get(self, VAR(num_hp_max)));
    // RULER_TINY must already be set here; a ruler of 100 gives 60.
    Set(self, VAR(y_pos_mod2), GetGlobalReal(VAR(RULER_TINY)) * 0.6);
    Set(self, VAR(can_rage), 1);
    Set(self, VAR(timer_anim_pain), 0);
    trace.Line(5);
    Set(self, VAR(num_can_eat_max), 3);
    Set(self, VAR(num_can_eat), Get(self, VAR(num_can_eat_max)));
    Set(self, VAR(has_touched_ground_since_rampage), 1);
    Set(self, VAR(dash_damage), 5);
}
