// The baby's judgement while idle or walking: catch up with the monster when far behind, pick the nearest
// enemy of the most wanted kind around, and choose a walk, a jump, a dash or a breath against it.
#include "game/monster/Baby.h"

#include <cmath>

using namespace Game;

// Runs as a chain in which later steps may overrule earlier ones. BabyDecisions first lets CatchUp
// start a dash or jump towards the monster, then ChooseTarget stores an enemy in my_target, and
// ChooseAction turns that into a new state. ChooseAction is reached only with a target worth a
// move, on the ground and in an idle or walking state, so a dash or jump just begun by CatchUp is
// not replaced. The steps share my_target, which_action and fsm_state on the baby.
static bool Near(CInstance* self, CInstance* other, const Value& what, double x1, double y1, double x2, double y2)
{
    const Value found = CallScript(Script::scr_is_near, self, other, {what, x1, y1, x2, y2});
    return found.IsNumber() && !Equal(found.Real(), -4);
}

static double CountIn(CInstance* self, CInstance* other, int32_t object, double x1, double y1, double x2, double y2)
{
    return CallScript(Script::scr_instance_num_rectangle, self, other, {x1, y1, x2, y2, object}).Real();
}

static void CatchUp(CInstance*& self, CInstance*& other)
{
    const int32_t monster = BabyTarget(GetGlobal(VAR(ID_PLAYER)));
    if (monster < 0 || !Call(BUILTIN(instance_exists), self, other, {monster}).Truth()) return;
    if (!Greater(std::fabs(BabyReal(self, VAR(x)) - GetOn(monster, VAR(x)).Real()), GetGlobalReal(VAR(RULER_LARGE))))
        return;
    // irandom includes its upper bound, so 0 to 49 tries a dash and 50 to 100 a jump. If the drawn
    // move is not allowed, the other is not tried in its place.
    if (!Greater(Call(BUILTIN(irandom), self, other, {100}).Real(), 49))
    {
        if (BabyOn(self, VAR(can_dash))) Set(self, VAR(fsm_state), "DASH [INI]");
    }
    else if (BabyOn(self, VAR(can_jump)))
        Set(self, VAR(fsm_state), "JUMP [INI]");
}

static void ChooseTarget(CInstance*& self, CInstance*& other, double x, double y)
{
    const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
    const double large = GetGlobalReal(VAR(RULER_LARGE));
    // Cleared on each call, so a target that has gone is not kept; -4 is noone, which
    // BabyDecisions tests for.
    Set(self, VAR(my_target), -4);
    const int32_t kinds = ToIndex(Call(BUILTIN(array_length_1d), self, other, {Get(self, VAR(attack_priority))}).Real());
    // Every kind is looked for; the last one present wins.
    for (int32_t i = 0; i < kinds; ++i)
    {
        Set(self, VAR(which_target), i);
        const Value kind = GetAt(self, VAR(attack_priority), i);
        // The box reaches further down than up, as y grows downwards. With kinds 0 and 2 present
        // and 1 absent, the target is the nearest of kind 2, so the most wanted kind belongs last
        // in attack_priority.
        if (Near(self, other, kind, x - medium, y - medium, x + medium, y + large))
            Set(self, VAR(my_target), Call(BUILTIN(instance_nearest), self, other, {x, y, kind}));
    }
}

static void ChooseAction(CInstance*& self, CInstance*& other, double x, double y)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
    const double large = GetGlobalReal(VAR(RULER_LARGE));
    const Value target = Get(self, VAR(my_target));
    // The array size is deduced from the braced list, so the same lambda takes two or three
    // candidates.
    const auto choose = [&]<std::size_t N>(const Value(&values)[N]) {
        Set(self, VAR(which_action), Call(BUILTIN(choose), self, other, values));
    };
    // Actions are 0 walk, 1 jump, 2 dash and 3 breath. Each rule below may overwrite the last, so
    // their order is their priority.
    Set(self, VAR(which_action), Call(BUILTIN(irandom), self, other, {3}));
    if (Near(self, other, target, x - tiny, y - medium, x + tiny, y + large)) Set(self, VAR(which_action), 3);
    // At a quarter of full health or less the breath is ruled out by a new draw from 0 to 2: with
    // a maximum of 40, this starts at 10.
    if (!Greater(BabyReal(self, VAR(num_health)), BabyReal(self, VAR(num_health_max)) * 0.25))
        Set(self, VAR(which_action), Call(BUILTIN(irandom), self, other, {2}));
    const double knights = CountIn(self, other, Object::obj_knight_001, x - medium, y - small, x + medium, y + small);
    const double archers = CountIn(self, other, Object::obj_archer_001, x - large, y - medium, x + large, y + small);
    const double crowd = knights + archers +
                         CountIn(self, other, Object::obj_arrow_001, x - large, y - medium, x + large, y + small) +
                         CountIn(self, other, Object::obj_catapult_001, x - large, y - small, x + large, y + small) +
                         CountIn(self, other, Object::obj_turret_001, x - large, y - small, x + large, y + small);
    if (Greater(crowd, 10)) choose({1, 2});
    // A single knight, archer or nearer arrow is enough to force a jump or dash. The crowd test
    // above therefore matters by itself only for catapults, turrets and more distant arrows.
    const double danger =
        knights + archers + CountIn(self, other, Object::obj_arrow_001, x - medium, y - medium, x + medium, y + small);
    if (!Less(danger, 1)) choose({1, 2});
    // Reached with 3 only if no rule above forced a move; something hittable this close turns the
    // breath into a walk, jump or dash.
    if (Equal(BabyReal(self, VAR(which_action)), 3) &&
        Near(self, other, Object::obj_playerCanHit, x - small, y - small, x + small, y + small))
        choose({0, 1, 2});

    const double action = BabyReal(self, VAR(which_action));
    // An action whose can_ flag is off leaves the current state as it was.
    if (Equal(action, 0) && BabyOn(self, VAR(can_walk))) Set(self, VAR(fsm_state), "WALK [INI]");
    if (Equal(action, 1) && BabyOn(self, VAR(can_jump))) Set(self, VAR(fsm_state), "JUMP [INI]");
    if (Equal(action, 2) && BabyOn(self, VAR(can_dash))) Set(self, VAR(fsm_state), "DASH [INI]");
    if (Equal(action, 3) && BabyOn(self, VAR(can_attack_fire)))
    {
        // The breath runs in fsm_attack beside the main state, so the baby is put to idle while
        // BabyAttackMachine takes up the request.
        Set(self, VAR(fsm_state), "IDLE [INI]");
        Set(self, VAR(fsm_attack), "ATTACK FIRE [INI]");
    }
}

void BabyDecisions(CInstance*& self, CInstance*& other)
{
    CatchUp(self, other);
    const double x = BabyReal(self, VAR(x));
    const double y = BabyReal(self, VAR(y));
    ChooseTarget(self, other, x, y);
    Set(self, VAR(which_action), -1);
    const Value target = Get(self, VAR(my_target));
    // Must come before object_index is read, since noone has no instance to read it from.
    if (Equal(target.Real(), -4)) return;
    // Houses and building sites are targets for a ram or a breath, but not worth a move of their own.
    const double kind = GetOn(target, VAR(object_index)).Real();
    if (Equal(kind, Object::obj_construction_001) || Equal(kind, Object::obj_house_001)) return;
    if (!BabyOn(self, VAR(is_touching_ground))) return;
    if (!BabyHolds(self, VAR(fsm_state), "IDLE") && !BabyHolds(self, VAR(fsm_state), "WALK")) return;
    ChooseAction(self, other, x, y);
}
