// A hit throws the entity into the air: harder hits higher, small entities higher than big ones. A raging
// or rampaging monster throws the common folk and soldiers about twice as high on lighter gravity; a rage
// attack also marks them (hspeed -9999) for their objects to fling.
#include "game/entities/EntityKinds.h"

#include <algorithm>
#include <cmath>

using namespace Game;

namespace
{
constexpr int32_t kThrownByRage[] = {Object::obj_peasant_001, Object::obj_knight_001,   Object::obj_archer_001,
                                     Object::obj_catapult_001, Object::obj_lancer_001,  Object::obj_ballista_001,
                                     Object::obj_rider_001,    Object::obj_wizard_001,  Object::obj_priestess_001,
                                     Object::obj_misc_001};
} // namespace

static double RandomRange(CInstance* self, CInstance* other, double low, double high)
{
    return Call(BUILTIN(random_range), self, other, {low, high}).Real();
}

GAME_SCRIPT(scr_state_being_hit_ini)
{
    trace.Line(1);
    Set(self, VAR(is_invincible), 1);
    Set(self, VAR(is_touching_ground), 0);
    if (Less(GetReal(self, VAR(num_health)), 0)) Set(self, VAR(num_health), 0);
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    trace.Line(2);
    const double side = RandomRange(self, other, -1, 1);
    Set(self, VAR(num_hspeed), side * RandomRange(self, other, 0, tiny * 0.01));
    Set(self, VAR(num_damage_taken_mod), std::ceil(GetReal(self, VAR(num_damage_taken)) * 0.1));
    trace.Line(3);
    const double height = GetReal(self, VAR(sprite_height));
    const double factor = 1 + 0.25 * GetReal(self, VAR(num_damage_taken_mod));
    double speed = 100 / height * (tiny * RandomRange(self, other, 0.012, 0.07));
    speed *= factor;
    speed *= factor;
    Set(self, VAR(fml), height * 0.025);
    const double lowest = GetReal(self, VAR(fml));
    // clamp as the language does it: the lower bound first, then the upper one.
    Set(self, VAR(num_vspeed), std::min(std::max(speed, lowest), 12.0));
    trace.Line(4);
    const int32_t kind = ToIndex(GetReal(self, VAR(object_index)));
    const bool common = std::find(std::begin(kThrownByRage), std::end(kThrownByRage), kind) != std::end(kThrownByRage);
    With(ToIndex(GetGlobalReal(VAR(ID_PLAYER))), self, other,
         [&]
         {
             const bool rage = StateHolds(self, VAR(fsm_attack), "RAGE");
             if (!(!Less(GetReal(self, VAR(is_rampaging)), 1) || rage) || !common) return;
             Set(other, VAR(num_vspeed), GetReal(other, VAR(num_vspeed)) * RandomRange(self, other, 1.8, 2));
             Set(other, VAR(num_gravity_mod), RandomRange(self, other, 0.4, 0.6));
             if (!rage) return;
             Set(other, VAR(num_hspeed), -9999);
             Set(other, VAR(num_vspeed), GetReal(other, VAR(num_vspeed)) * 0.65);
         });
    trace.Line(5);
    Set(self, VAR(num_vspeed), -GetReal(self, VAR(num_vspeed)));
    if (Get(self, VAR(is_taking_physical)).Truth()) Set(self, VAR(is_smoking), 1);
    if (Get(self, VAR(is_taking_fire)).Truth())
    {
        Set(self, VAR(is_taking_fire), 0);
        Set(self, VAR(is_smoking), 1);
        Set(self, VAR(is_burning), 1);
    }
    trace.Line(6);
    Set(self, VAR(fsm_anim), "BEING HIT [INI]");
    Set(self, VAR(fsm_state), "BEING HIT [EXE]");
    CallScript(Script::scr_combo_exe, self, other);
    Set(self, VAR(timer_state_being_hit_abort), 100);
    return result;
}
