// One step of a soldier's or projectile's attack on its target until it hits once. Hitting the monster
// (outside a rampage) slows it and shakes, reddens and zooms the camera in; hitting an egg or the baby
// monster shakes and reddens it lightly.
#include "game/Game.h"

using namespace Game;

// Inside each With block self is the monster or the camera and other is the attacker, so
// num_attack is read from the attacker.
static void HitTheMonster(CInstance*& self, CInstance*& other)
{
    With(ToIndex(GetGlobalReal(VAR(ID_PLAYER))), self, other, [&] {
        Set(self, VAR(num_hspeed), GetReal(self, VAR(num_hspeed)) * 0.75);
        // The timer grows only when the monster has no health left.
        if (!Greater(GetReal(self, VAR(num_health)), 0))
            Set(self, VAR(timer_is_being_hit), GetReal(self, VAR(timer_is_being_hit)) + GetReal(other, VAR(num_attack)));
    });
    With(ToIndex(GetGlobalReal(VAR(ID_CAMERA))), self, other, [&] {
        const double tiny = GetGlobalReal(VAR(RULER_TINY));
        // Dividing by the zoom target makes the push larger as that value falls: with a ruler of
        // 100, a target of 1 gives 5 and 0.8 gives 6.25.
        CallScript(Script::scr_shake_exe, self, other, {1 / GetReal(self, VAR(zoom_target)) * tiny * 0.05, 40});
        CallScript(Script::scr_flash_exe, self, other, {"DAMAGE", 0.2, -4, -4, -4});
        Set(self, VAR(zoom_target), GetReal(self, VAR(zoom_target)) * 0.98);
        // Leaves only this block. From a target of 1 with nothing else changing it, 25 hits leave
        // about 0.603 and the 26th falls below 0.6; from then on each hit is put back to 0.6 and
        // adds a second, stronger shake of 30 to 60 steps.
        if (Greater(GetReal(self, VAR(zoom_target)), 0.6)) return;
        Set(self, VAR(zoom_target), 0.6);
        const double size = Call(BUILTIN(random_range), self, other, {0.5, 0.9}).Real();
        const double steps = Call(BUILTIN(irandom_range), self, other, {3, 6}).Real() * 10;
        CallScript(Script::scr_shake_exe, self, other, {1 / GetReal(self, VAR(zoom_target)) * tiny * size, steps});
    });
}

// Uses half the shake factor and half the flash value of a hit on the monster, and leaves the zoom
// alone.
static void HitTheYoung(CInstance*& self, CInstance*& other)
{
    With(ToIndex(GetGlobalReal(VAR(ID_CAMERA))), self, other, [&] {
        const double tiny = GetGlobalReal(VAR(RULER_TINY));
        CallScript(Script::scr_shake_exe, self, other, {1 / GetReal(self, VAR(zoom_target)) * tiny * 0.025, 40});
        CallScript(Script::scr_flash_exe, self, other, {"DAMAGE", 0.1, -4, -4, -4});
    });
}

GAME_SCRIPT(scr_state_attack_exe)
{
    trace.Line(1);
    // A hit that was kept ends the attack: later calls return it without striking again.
    if (Get(self, VAR(is_hitting)).Truth()) return Return(result, Get(self, VAR(is_hitting)));
    trace.Line(2);
    Set(self, VAR(my_which_state), "NONE");
    const Value target = Get(self, VAR(my_target));
    // The target may be an object index or an instance, so both forms are tested; the existence
    // check comes first so that object_index is read only from something that exists.
    if (Call(BUILTIN(instance_exists), self, other, {target}).Truth() &&
        (Equal(target.Real(), Object::obj_egg_001) ||
         Equal(GetOn(target, VAR(object_index)).Real(), Object::obj_egg_001)))
        Set(self, VAR(my_which_state), "BEING HIT");
    trace.Line(3);
    CallScript(Script::scr_attack_exe, self, other,
               {Get(self, VAR(bbox_left)), Get(self, VAR(bbox_top)), Get(self, VAR(bbox_right)),
                Get(self, VAR(bbox_bottom)), target,
                GetReal(self, VAR(num_attack)) * GetGlobalReal(VAR(GAMEPLAY_NUM_DAMAGE_MOD)),
                Get(self, VAR(my_which_state)), "PHYSICAL"});
    trace.Line(4);
    // is_hitting was false on entry, so a true value here comes from this call's attack.
    if (Get(self, VAR(is_hitting)).Truth())
    {
        const double hit = target.Real();
        if (Equal(hit, GetGlobalReal(VAR(ID_PLAYER))))
        {
            // Clearing the hit skips the effects, returns 0 and lets the next call attack again.
            if (GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth())
                Set(self, VAR(is_hitting), 0);
            else
                HitTheMonster(self, other);
        }
        else if (Equal(hit, Object::obj_egg_001) || Equal(hit, Object::obj_baby_001))
            HitTheYoung(self, other);
    }
    return Return(result, Get(self, VAR(is_hitting)));
}
