// The turret aims at the nearest of the monster, a baby monster and an egg, and when its target is within
// reach winds up and lobs one arrow at it on a ballistic path.
#include "game/buildings/Building.h"

#include <algorithm>
#include <cmath>

using namespace Game;

namespace
{
// Each unpaused step acts on the state it finds, runs the resulting state, then picks a target.
// The helpers pass data through variables on the turret: Target writes my_target and requests an
// attack in fsm_state, the event starts timer_attack on the next step, and Attack counts it down
// before Launch copies my_target to the arrow. While ai_active is 0, Target neither retargets nor
// changes the state, which protects an attack or a hit in progress.
constexpr int32_t kTurrets = 4;
// Stands for a kind with no instance, so that it loses the minimum to any real distance in the
// room.
constexpr double kNowhere = 999999999;
constexpr double kNoone = -4;
// GameMaker numbers instances from 100000, so smaller values are object indexes.
constexpr double kFirstInstanceId = 100000;
} // namespace

// The nearest instance of a kind; an instance id is its own nearest (the runner's search takes objects only).
static Value Nearest(CInstance*& self, CInstance*& other, const Value& kind)
{
    if (kind.Real() >= kFirstInstanceId) return kind;
    return Call(BUILTIN(instance_nearest), self, other, {Get(self, VAR(x)), Get(self, VAR(y)), kind});
}

// The existence check comes first, so Nearest is asked only about a kind that has an instance.
static double DistanceTo(CInstance*& self, CInstance*& other, const Value& kind)
{
    if (!Call(BUILTIN(instance_exists), self, other, {kind}).Truth()) return kNowhere;
    return Call(BUILTIN(distance_to_object), self, other, {Nearest(self, other, kind)}).Real();
}

// Refreshes the three distances and my_target on every call, but requests an attack only once
// timer_ai has run out. A my_target of noone stops it at the first line, so the noone set at game
// over also ends targeting on later steps.
static void Target(CInstance*& self, CInstance*& other)
{
    if (ToIndex(GetReal(self, VAR(ai_active))) <= 0 || Equal(GetReal(self, VAR(my_target)), kNoone)) return;
    const Value player = GetGlobal(VAR(ID_PLAYER));
    Set(self, VAR(my_target), player);
    Set(self, VAR(my_distance_player), DistanceTo(self, other, player));
    Set(self, VAR(my_distance_baby), DistanceTo(self, other, Object::obj_baby_001));
    Set(self, VAR(my_distance_egg), DistanceTo(self, other, Object::obj_egg_001));
    const double closest = std::min({GetReal(self, VAR(my_distance_player)), GetReal(self, VAR(my_distance_baby)),
                                     GetReal(self, VAR(my_distance_egg))});
    Set(self, VAR(my_distance_closest), closest);
    const auto nearest = [&](int32_t kind) { return Nearest(self, other, kind); };
    // Ties go to the player, then the baby, then the egg. With the player at 120, a baby at 80 and
    // no egg, closest is 80 and the nearest baby becomes the target.
    if (Equal(closest, GetReal(self, VAR(my_distance_player))))
        Set(self, VAR(my_target), player);
    else if (Equal(closest, GetReal(self, VAR(my_distance_baby))))
        Set(self, VAR(my_target), nearest(Object::obj_baby_001));
    else if (Equal(closest, GetReal(self, VAR(my_distance_egg))))
        Set(self, VAR(my_target), nearest(Object::obj_egg_001));
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE)).Truth()) Set(self, VAR(my_target), kNoone);
    if (Greater(GetReal(self, VAR(timer_ai)), 0))
    {
        Set(self, VAR(timer_ai), GetReal(self, VAR(timer_ai)) - 1);
        return;
    }
    const double x = GetReal(self, VAR(x));
    const double large = GetGlobalReal(VAR(RULER_LARGE));
    // The box reaches RULER_LARGE to each side and from the room's top to RULER_SMALL below the
    // turret, so a target high overhead still counts.
    if (CallScript(Script::scr_is_near, self, other,
                   {Get(self, VAR(my_target)), x - large, GetGlobal(VAR(ROOM_TOP)), x + large,
                    GetReal(self, VAR(y)) + GetGlobalReal(VAR(RULER_SMALL))})
            .Truth())
        Set(self, VAR(fsm_state), "ATTACK [INI]");
}

// Gives a whole-number aiming error; truncation goes toward zero, so a tiny of 64 yields -6 to 6.
static double Scatter(CInstance*& self, CInstance*& other, double tiny)
{
    return Call(BUILTIN(irandom_range), self, other, {std::trunc(-0.1 * tiny), std::trunc(0.1 * tiny)}).Real();
}

static void Launch(CInstance*& self, CInstance*& other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    Set(self, VAR(my_projectile),
        Call(BUILTIN(instance_create), self, other,
             {Get(self, VAR(x)), GetReal(self, VAR(y)) - 0.9 * GetReal(self, VAR(sprite_height)),
              Object::obj_arrow_001}));
    // No arrow could be made (the error is reported): -1 would stand for the turret itself.
    if (ToIndex(GetReal(self, VAR(my_projectile))) < 0) return;
    With(ToIndex(GetReal(self, VAR(my_projectile))), self, other, [&] {
        Set(self, VAR(my_target), Get(other, VAR(my_target)));
        // This value remains if the target no longer exists and the nested With has no instance to
        // run on.
        Set(self, VAR(my_projectile_distance), GetGlobal(VAR(RULER_SMALL)));
        Set(self, VAR(image_xscale), GetReal(self, VAR(image_xscale)) * 1.25);
        Set(self, VAR(image_yscale), GetReal(self, VAR(image_yscale)) * 1.25);
        Set(self, VAR(num_hspeed), 0);
        Set(self, VAR(num_vspeed), 0);
        Set(self, VAR(num_gravity), 0);
        Set(self, VAR(num_attack), 5);
        const int32_t arrow = ToIndex(GetReal(self, VAR(id)));
        // Entering the target and then the arrow again makes the arrow self and the target other;
        // in the outer block, other is still the turret.
        With(ToIndex(GetReal(self, VAR(my_target))), self, other, [&] {
            With(arrow, self, other, [&] {
                const double tx = GetReal(other, VAR(x));
                const double ty = GetReal(other, VAR(y));
                Set(self, VAR(is_facing), Greater(GetReal(self, VAR(x)), tx) ? -1 : 1);
                Set(self, VAR(image_xscale), GetReal(self, VAR(image_xscale)) * GetReal(self, VAR(is_facing)));
                Set(self, VAR(my_projectile_offset_x), Scatter(self, other, tiny));
                Set(self, VAR(my_projectile_offset_y), Scatter(self, other, tiny));
                const double ax = tx + GetReal(self, VAR(my_projectile_offset_x));
                const double ay = ty + GetReal(self, VAR(my_projectile_offset_y));
                Set(self, VAR(my_projectile_distance),
                    Call(BUILTIN(distance_to_point), self, other, {ax, ay}).Real() * 0.005);
                Set(self, VAR(image_angle),
                    Call(BUILTIN(point_direction), self, other, {Get(self, VAR(x)), Get(self, VAR(y)), ax, ay}));
            });
        });
        const double d = GetReal(self, VAR(my_projectile_distance));
        // The cube and the square are held to the same limits. At distance 400 with a tiny of 64,
        // d is 2: the horizontal speed is 8, while the vertical 4 is raised to 5.76 and negated to
        // point up.
        Set(self, VAR(num_hspeed), std::clamp(d * d * d, 0.09 * tiny, 0.15 * tiny) * GetReal(self, VAR(is_facing)));
        Set(self, VAR(num_vspeed), -std::clamp(d * d, 0.09 * tiny, 0.15 * tiny));
        With(ToIndex(GetReal(self, VAR(my_target))), self, other, [&] {
            const double height =
                Call(BUILTIN(distance_to_point), self, other, {Get(self, VAR(x)), GetGlobal(VAR(ROOM_GROUND))}).Real();
            // Here other is the arrow. A target 250 above the ground multiplies the upward speed
            // by 2.5, within a limit of 3.2 for a tiny of 64; std::clamp needs that limit to be at
            // least 1, so RULER_TINY must be 20 or more.
            Set(other, VAR(num_vspeed), GetReal(other, VAR(num_vspeed)) * std::clamp(height * 0.01, 1.0, 0.05 * tiny));
        });
        Set(self, VAR(num_gravity), 0.005 * tiny);
    });
}

static void Attack(CInstance*& self, CInstance*& other)
{
    const double timer = GetReal(self, VAR(timer_attack));
    if (Greater(timer, 0))
    {
        Set(self, VAR(timer_attack), timer - 1);
        return;
    }
    if (Equal(timer, 0))
    {
        // Moving to -1 before launching spends the shot even if no arrow is created; later calls
        // only wait for the animation to finish.
        Set(self, VAR(timer_attack), timer - 1);
        Launch(self, other);
    }
    if (CallScript(Script::scr_is_animation_done, self, other).Truth())
    {
        Set(self, VAR(fsm_anim), "IDLE [INI]");
        Set(self, VAR(fsm_state), "IDLE [INI]");
    }
}

GAME_EVENT(vtl_Object_obj_turret_001_Step_0)
{
    trace.Line(1);
    BuildingSkeleton(self, other, kTurret);
    if (!GameplayPaused())
    {
        trace.Line(2);
        const Value entry = Get(self, VAR(fsm_state));
        if (StateIs(entry, "SPAWN [INI]"))
        {
            BuildingStartComponents(self, other, kTurret);
            BuildingArm(self, other);
            BuildingStartEffects(self, other, kTurret);
            BuildingStartDone(self);
        }
        else if (StateIs(entry, "IDLE [INI]"))
            BuildingIdleReady(self, other, 5);
        else if (StateIs(entry, "ATTACK [INI]"))
        {
            // Without this, Target could request the attack again at the end of the step, and the
            // timer would restart at 14 before reaching zero.
            Set(self, VAR(ai_active), 0);
            // The countdown starts in this same step: fourteen calls of Attack bring it to 0 and
            // the fifteenth launches.
            Set(self, VAR(timer_attack), 14);
            Set(self, VAR(fsm_anim), "ATTACK [INI]");
            Set(self, VAR(fsm_state), "ATTACK [EXE]");
        }
        else if (StateIs(entry, "BEING HIT [INI]"))
        {
            Set(self, VAR(ai_active), 0);
            BuildingHit(self, other, kTurret);
        }
        else if (StateIs(entry, "DIE [INI]"))
        {
            BuildingFade(self, other, kTurrets);
            // A dying turret stops aiming: an attack entered now would leave "DIE" and be swept back into
            // it by the ending rule, counting the turret dead and restarting its slot's rebuild once more.
            Set(self, VAR(ai_active), 0);
        }
        trace.Line(3);
        // Read again because the branches above may have changed it; using entry would delay the
        // new state by a step.
        const Value state = Get(self, VAR(fsm_state));
        if (StateIs(state, "ATTACK [EXE]"))
            Attack(self, other);
        else if (StateIs(state, "BEING HIT [EXE]"))
            BuildingReeling(self, other, kTurret);
        trace.Line(4);
        BuildingAnimations(self, other, kTurret);
        // Runs after the state handling, so an attack requested here starts on the next unpaused
        // step.
        Target(self, other);
        BuildingEffects(self, other, kTurret.smokeFactor);
        BuildingAurasAndMotion(self, other, kTurret.damageAura);
    }
    trace.Line(5);
    BuildingTail(self, other, kTurret);
}
