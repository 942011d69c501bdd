// Creation of the monster copies: the skeleton defaults, every component off, the particle system, and the
// tutorial flags and text handles clear; the flightless copy also starts its hit meter and hit points.
#include "game/variants/Variant.h"

using namespace Game;

// Runs once the inherited creation and the component setup are done, so the values set here are
// the ones that stand when the first step begins.
void VariantCreate(CInstance*& self, CInstance*& other, const MonsterVariant& variant)
{
    Call(BUILTIN(event_inherited), self, other);
    CallScript(Script::scr_components_init, self, other);
    CallScript(Script::scr_part_fennQuill_init, self, other);
    // VariantStep answers this state with Spawn, which sets the movement, cost and rampage values
    // and then moves the state on to walking.
    Set(self, VAR(fsm_state), "SPAWN [INI]");
    for (const VariableSlotRecord* flag :
         {&VAR(first_eat), &VAR(first_jump), &VAR(first_attack), &VAR(first_dash), &VAR(first_dash_jump),
          &VAR(first_building_attack), &VAR(first_building_destroy), &VAR(first_rampage_start), &VAR(first_rampage_end),
          &VAR(first_combo_reward), &VAR(num_times_frozen), &VAR(first_eat_forever), &VAR(first_eat_done),
          &VAR(num_rampages)})
        Set(self, *flag, 0);
    Set(self, VAR(timer_warn_to_eat_init), 300);
    Set(self, VAR(timer_warn_to_eat), Get(self, VAR(timer_warn_to_eat_init)));
    Set(self, VAR(timer_announcement), 0);
    // The value -4 is the runner's "no instance", so these handles point at no text yet.
    for (const VariableSlotRecord* text :
         {&VAR(gib_text_tutorial1), &VAR(gib_text_tutorial2), &VAR(gib_text_tutorial3), &VAR(gib_text_tutorial4)})
        Set(self, *text, -4);
    if (!variant.old)
    {
        Set(self, VAR(gib_text_controls), -4);
        Set(self, VAR(gib_text_dashInstructions), -4);
    }
    Set(self, VAR(frozen_warning), -4);
    if (!variant.old)
    {
        // Spawn copies this maximum into timer_is_hit again for the flightless copy, so it has to
        // exist before the first step.
        Set(self, VAR(timer_is_hit_max), 1000);
        Set(self, VAR(timer_is_hit), Get(self, VAR(timer_is_hit_max)));
    }
    Set(self, VAR(meter_is_flashing), 0);
    if (variant.old) return;
    Set(self, VAR(num_hp_max), 500);
    // VariantDrawGui compares the two: 500 of 500 draws no red screen, 250 of 500 draws one at
    // strength 0.5.
    Set(self, VAR(num_hp), Get(self, VAR(num_hp_max)));
    Set(self, VAR(y_pos_mod2), GetGlobalReal(VAR(RULER_TINY)) * 0.6);
}
