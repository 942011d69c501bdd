// The siege engines' Step: spawn, idle, rolling, the throw with its projectile, knock-about and death; they
// retarget to a visible baby monster or egg from step to step and never fight hand to hand.
#include "game/units/Siege.h"

#include <cmath>

using namespace Game;

// Runs both siege engines, with the type choosing numbers and a few branches. SiegeEntry sets up
// "[INI]" states, SiegePerStep carries on the "[EXE]" ones, and SiegeTargeting then picks a target
// and orders a throw or a roll for the next step. A throw counts down in "ATTACK [EXE]" until
// SiegeRelease makes the projectile and gives it its speed. The field timer_attack serves twice,
// as the delay before the release and as the wait between throws; ai_active is off during a throw
// so that the two countdowns do not mix.
static constexpr unsigned kSiegeEffects =
    EffectSmoking | EffectBurning | EffectDamageIncrease | EffectDefenseIncrease | EffectDamageDefense;

// Spawning and dying must use the same row, or the count of one engine would be changed by the
// other.
static int32_t Row(SiegeType type) { return type == SiegeType::Catapult ? 5 : 10; }

// The low bound is tested first, which decides the result when the bounds cross. With low 1 and
// high 0.8, a value of 0.5 gives 1 and a value of 2 gives 0.8.
static double SiegeClamp(double value, double low, double high)
{
    return value < low ? low : value > high ? high : value;
}

static void SiegeSpawn(CInstance* self, CInstance* other, SiegeType type)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    CallScript(Script::scr_visible_init, self, other, {1});
    const bool catapult = type == SiegeType::Catapult;
    CallScript(Script::scr_speed_mod_init, self, other, {1, catapult ? 10 : 15});
    CallScript(Script::scr_move_init, self, other, {1, 0.01 * tiny, (catapult ? 0.03 : 0.1) * tiny, 1, 0, 0});
    if (catapult)
    {
        // The draw is between whole numbers. Were RULER_TINY 200, the limits would be 2 and 6, so
        // catapults roll at different speeds.
        Set(self, VAR(move_speed_x),
            UnitRandomWhole(self, other, std::trunc(GetReal(self, VAR(move_speed_x_min))),
                            std::trunc(GetReal(self, VAR(move_speed_x_max)))));
        // Drawn once for each engine and added to both ends of its range window in SiegeTargeting,
        // so engines of one type do not all stop at the same distance.
        Set(self, VAR(target_offset_x), UnitRandomWhole(self, other, std::trunc(-tiny), std::trunc(tiny)));
    }
    else
    {
        const double small = GetGlobalReal(VAR(RULER_SMALL));
        Set(self, VAR(target_offset_x), UnitRandomWhole(self, other, -small, small));
    }
    CallScript(Script::scr_face_init, self, other, {1, 2 * UnitRandom(self, other, 1) - 1});
    CallScript(Script::scr_gravity_init, self, other,
               {1, GetGlobal(VAR(GAMEPLAY_GRAVITY)), 0, 0, GetGlobal(VAR(RULER_MEDIUM)), 0});
    CallScript(Script::scr_collide_init, self, other, {1, 1, 1, 1});
    CallScript(Script::scr_shake_init, self, other, {1});
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    CallScript(Script::scr_health_init, self, other, {1, 10, 10});
    CallScript(Script::scr_combo_init, self, other, {1});
    CallScript(Script::scr_reward_init, self, other, {1, 5, 0, 0});
    // In the order used by the idle entry, the 0 is can_be_eaten, and the two ones let physical
    // blows and fire through.
    CallScript(Script::scr_weakness_init, self, other, {0, 1, 1});
    CallScript(Script::scr_attack_init, self, other, {1, 10, GetGlobal(VAR(ID_PLAYER))});
    CallScript(Script::scr_ai_init, self, other, {1});
    Set(self, VAR(timer_ai), 0);
    Set(self, VAR(timer_attack), 0);
    Set(self, VAR(can_chase), 1);
    UnitCountIn(self, other, Row(type), kSiegeEffects);
    // The result is not used here, because the engines have no angry state to start in.
    UnitFirstPlacement(self, other, Row(type));
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    // SiegeEntry runs one branch a step, so the idle setup follows in the next step.
    Set(self, VAR(fsm_state), "IDLE [INI]");
}

// Leaves the facing as it is when the target is gone.
static void SiegeFaceTarget(CInstance* self, CInstance* other)
{
    const Value target = Get(self, VAR(my_target));
    if (UnitExists(self, other, target)) UnitFaceTowards(self, other, target, true);
}

// Starts the knock-back and shakes the engine harder the more damage it took.
static void SiegeBeingHit(CInstance* self, CInstance* other, SiegeType type)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    Set(self, VAR(ai_active), 0);
    // Saved before the script runs, as the script may name another animation. The catapult puts
    // this one back afterwards.
    Set(self, VAR(fsm_anim_last), Get(self, VAR(fsm_anim)));
    CallScript(Script::scr_state_being_hit_ini, self, other);
    // The catapult has no being-hit animation: the current one stays.
    if (type == SiegeType::Catapult) Set(self, VAR(fsm_anim), Get(self, VAR(fsm_anim_last)));
    // A speed of -9999 stands for no push given. The engine is then pushed away from the player:
    // to the left if it stands left of it, otherwise to the right, which is also the choice when
    // there is no player.
    if (Equal(GetReal(self, VAR(num_hspeed)), -9999))
    {
        const Value player = GetGlobal(VAR(ID_PLAYER));
        const bool left =
            UnitExists(self, other, player) && Less(GetReal(self, VAR(x)), GetOn(player, VAR(x)).Real());
        Set(self, VAR(num_hspeed), 0.15 * tiny * (left ? -1 : 1));
    }
    if (type == SiegeType::Catapult) Set(self, VAR(num_vspeed), GetReal(self, VAR(num_vspeed)) * 0.5);
    const double taken = GetReal(self, VAR(num_damage_taken));
    const double damageMod = GetGlobalReal(VAR(GAMEPLAY_NUM_DAMAGE_MOD));
    // A damage factor of 0 would divide by zero: the factor is then taken as 1.
    const double mod = std::ceil(taken * 0.1) / (damageMod == 0 ? 1 : damageMod);
    // For 25 damage and a damage factor of 1, 2.5 is rounded up and mod is 3.
    Set(self, VAR(num_damage_taken_mod), mod);
    // Continuing with mod 3 and a RULER_TINY of 100: the shake starts at 2, three rounds of 1.75
    // make it about 10.7, and the factor below is held at 6, which gives about 64.
    double shake = 0.02 * tiny;
    for (int i = 0; i < 3; ++i)
        shake *= 1 + 0.25 * mod;
    shake *= SiegeClamp(shake, 4, 6);
    Set(self, VAR(shake_amount), shake);
    // The second value is half the damage held between 5 and 15, so 25 damage gives 12.5.
    CallScript(Script::scr_shake_exe, self, other, {shake, SiegeClamp(taken * 0.5, 5, 15)});
}

static void SiegeEntry(CInstance* self, CInstance* other, SiegeType type)
{
    if (UnitIs(self, "SPAWN [INI]"))
        SiegeSpawn(self, other, type);
    else if (UnitIs(self, "IDLE [INI]"))
    {
        Set(self, VAR(ai_active), 1);
        Set(self, VAR(can_attack), 1);
        Set(self, VAR(can_chase), 1);
        // This call and the next hand the engine's own current values back, so that returning to
        // idle keeps its weaknesses and speed limits.
        CallScript(Script::scr_weakness_init, self, other,
                   {Get(self, VAR(can_be_eaten)), Get(self, VAR(can_take_physical)), Get(self, VAR(can_take_fire))});
        CallScript(Script::scr_move_init, self, other,
                   {Get(self, VAR(can_move_x)), Get(self, VAR(move_speed_x_min)), Get(self, VAR(move_speed_x_max)),
                    Get(self, VAR(can_move_y)), Get(self, VAR(move_speed_y_min)), Get(self, VAR(move_speed_y_max))});
        // The throw animation plays out before the catapult settles.
        if (type == SiegeType::Ballista || !StateHolds(self, VAR(fsm_anim), "ATTACK"))
            CallScript(Script::scr_anim_set, self, other, {"IDLE"});
        Set(self, VAR(fsm_state), "IDLE [EXE]");
    }
    else if (UnitIs(self, "WALK [INI]"))
    {
        Set(self, VAR(ai_active), 1);
        Set(self, VAR(can_attack), 1);
        // With can_chase off, SiegeTargeting does not restart the roll. The engine keeps the
        // direction taken here until it may throw or is hit.
        Set(self, VAR(can_chase), 0);
        SiegeFaceTarget(self, other);
        CallScript(Script::scr_anim_set, self, other, {"WALK"});
        Set(self, VAR(fsm_state), "WALK [EXE]");
    }
    else if (UnitIs(self, "ATTACK [INI]"))
    {
        // Holds the target chosen for this throw, and keeps SiegeTargeting from counting
        // timer_attack down a second time in each step.
        Set(self, VAR(ai_active), 0);
        // Steps until the release. The catapult counts 28 down to 0 from this step on and throws
        // in the 29th.
        Set(self, VAR(timer_attack), type == SiegeType::Catapult ? 28 : 30);
        SiegeFaceTarget(self, other);
        Set(self, VAR(fsm_anim), "ATTACK [INI]");
        Set(self, VAR(fsm_state), "ATTACK [EXE]");
    }
    else if (UnitIs(self, "BEING HIT [INI]"))
        SiegeBeingHit(self, other, type);
    else if (UnitIs(self, "DIE [INI]"))
        UnitFadeOutEntry(self, other);
}

// Makes the projectile above the engine and sets it up from inside With, where self is the
// projectile. What is needed from the engine is therefore read into locals first.
static void SiegeRelease(CInstance*& self, CInstance*& other, SiegeType type)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const bool catapult = type == SiegeType::Catapult;
    const Value boulder = Call(BUILTIN(instance_create), self, other,
                               {GetReal(self, VAR(x)),
                                GetReal(self, VAR(y)) - (catapult ? 1.25 : 0.7) * GetReal(self, VAR(sprite_height)),
                                catapult ? Object::obj_boulder_001 : Object::obj_boltspear_001});
    Set(self, VAR(my_projectile), boulder);
    // No projectile could be made (the error is reported): -1 would stand for the engine itself.
    if (ToIndex(boulder.Real()) < 0) return;
    const Value target = Get(self, VAR(my_target));
    const double width = GetReal(self, VAR(sprite_width));
    const double facing = GetReal(self, VAR(is_facing));
    With(ToIndex(boulder.Real()), self, other,
         [&]
         {
             Set(self, VAR(my_target), target);
             // The distance used when there is no target left to aim at; it is replaced below when
             // there is one.
             Set(self, VAR(my_projectile_distance), GetGlobal(VAR(RULER_SMALL)));
             Set(self, VAR(num_hspeed), 0);
             Set(self, VAR(num_vspeed), 0);
             Set(self, VAR(num_gravity), 0);
             Set(self, VAR(num_attack), 25);
             if (catapult) Set(self, VAR(x), GetReal(self, VAR(x)) - 0.3 * width);
             Set(self, VAR(is_facing), facing);
             Set(self, VAR(image_xscale), GetReal(self, VAR(image_xscale)) * facing);
             const bool aimed = UnitExists(self, other, target);
             if (aimed)
             {
                 Set(self, VAR(my_projectile_offset_x),
                     UnitRandomWhole(self, other, std::trunc(-0.1 * tiny), std::trunc(0.1 * tiny)));
                 // Both limits are negative, so the aim point lies between a tenth of a RULER_TINY
                 // and a whole one above the target's y.
                 Set(self, VAR(my_projectile_offset_y),
                     UnitRandomWhole(self, other, std::trunc(-0.1 * tiny), std::trunc(-tiny)));
                 // The ballista's bolt is aimed by a scaled distance, the boulder by the distance itself.
                 Set(self, VAR(my_projectile_distance),
                     Call(BUILTIN(distance_to_point), self, other,
                          {GetOn(target, VAR(x)).Real() + GetReal(self, VAR(my_projectile_offset_x)),
                           GetOn(target, VAR(y)).Real() + GetReal(self, VAR(my_projectile_offset_y))})
                             .Real() *
                         (catapult ? 1 : 0.005));
                 if (catapult) Set(self, VAR(image_angle), UnitRandomWhole(self, other, 0, 360));
             }
             const double d = GetReal(self, VAR(my_projectile_distance));
             // Take RULER_TINY as 100, so the limits are 5 and 10. A bolt 400 units from its aim
             // point has d = 2 and gets 8. A boulder's d is the plain distance, so at 300 its cube
             // is far past the limit and it gets 10.
             Set(self, VAR(num_hspeed),
                 SiegeClamp(d * d * d, 0.05 * tiny, 0.1 * tiny) * GetReal(self, VAR(is_facing)));
             // Negative is upwards. In the same example the bolt's square of 4 is raised to 7.5,
             // and the boulder's is cut to 18.
             Set(self, VAR(num_vspeed), -SiegeClamp(d * d, 0.075 * tiny, (catapult ? 0.18 : 1) * tiny));
             if (aimed)
             {
                 // A target high above the ground is thrown at more steeply.
                 double height = 0;
                 // Inside, self is the target. The measured point has the target's own x, so the
                 // distance is purely its height over ROOM_GROUND.
                 With(ToIndex(target.Real()), self, other,
                      [&]
                      {
                          height = Call(BUILTIN(distance_to_point), self, other,
                                        {GetReal(self, VAR(x)), GetGlobalReal(VAR(ROOM_GROUND))})
                                       .Real();
                      });
                 // Up to a height of 100 the factor stays 1. With RULER_TINY at 100, a height of
                 // 150 gives 1.5 and anything from 200 on gives 2.
                 Set(self, VAR(num_vspeed),
                     GetReal(self, VAR(num_vspeed)) * SiegeClamp(height * 0.01, 1, 0.02 * tiny));
             }
             Set(self, VAR(num_gravity), 0.005 * tiny);
             if (!catapult)
             {
                 // Applied after the limits, so the bolt may go beyond them: 8 becomes 32 across
                 // while the rise shrinks by a quarter, giving a flatter path than the boulder's.
                 Set(self, VAR(num_hspeed), GetReal(self, VAR(num_hspeed)) * 4);
                 Set(self, VAR(num_vspeed), GetReal(self, VAR(num_vspeed)) * 0.75);
             }
         });
}

// There is no branch for "IDLE [EXE]": an idle engine waits, and SiegeTargeting moves it on.
static void SiegePerStep(CInstance*& self, CInstance*& other, SiegeType type)
{
    if (UnitIs(self, "WALK [EXE]"))
        CallScript(Script::scr_move_exe, self, other,
                   {"HORIZONTAL", GetReal(self, VAR(move_speed_x)) * GetReal(self, VAR(is_facing))});
    else if (UnitIs(self, "ATTACK [EXE]"))
    {
        const double timer = GetReal(self, VAR(timer_attack));
        if (timer > 0)
            Set(self, VAR(timer_attack), timer - 1);
        else if (Equal(timer, 0))
        {
            SiegeRelease(self, other, type);
            // A timer of -1 matches neither branch above, so one throw makes one projectile
            // however long the animation still plays.
            Set(self, VAR(timer_attack), -1);
        }
        // Waits for the throw animation to be the running one, or the end of the animation before
        // it could be taken for the end of the throw.
        if (StateIs(self, VAR(fsm_anim), "ATTACK [EXE]") &&
            CallScript(Script::scr_is_animation_done, self, other).Truth())
        {
            // The wait before the next throw: 100 for the catapult, and 50 times a whole number
            // from 2 to 10 for the ballista, so a draw of 4 gives 200.
            Set(self, VAR(timer_attack),
                type == SiegeType::Catapult ? 100 : UnitRandomWhole(self, other, 2, 10) * 50);
            Set(self, VAR(fsm_state), "IDLE [INI]");
        }
    }
    else if (UnitIs(self, "BEING HIT [EXE]"))
    {
        CallScript(Script::scr_state_being_hit_exe, self, other);
        // Touching the ground while still moving up does not count as landed, or the state would
        // end at the moment of the push.
        const bool landed =
            ToIndex(GetReal(self, VAR(is_touching_ground))) > 0 && !Less(GetReal(self, VAR(num_vspeed)), 0);
        // An engine that does not land is let go once the abort timer is no longer above 0.
        if (!landed && Greater(GetReal(self, VAR(timer_state_being_hit_abort)), 0))
        {
            if (type == SiegeType::Ballista) Set(self, VAR(shake_y_init), Get(self, VAR(y)));
            return;
        }
        Set(self, VAR(is_smoking), 0);
        CallScript(Script::TweenFire, self, other,
                   {Get(self, VAR(id)), Script::image_angle__, 0, Script::EaseOutSine, Get(self, VAR(image_angle)), 0, 5});
        // The script above may have ordered death, which must not be overwritten with idle.
        if (!UnitIs(self, "DIE [INI]")) Set(self, VAR(fsm_state), "IDLE [INI]");
        Set(self, VAR(shake_y_init), Get(self, VAR(y)));
    }
    else if (UnitIs(self, "DIE [EXE]"))
    {
        if (CallScript(Script::scr_state_die_exe, self, other).Truth()) UnitCount(Row(type), -1);
    }
}

// Chooses the target anew in each step it gets past the first test, then throws if the target is
// in range or sets off towards it.
static void SiegeTargeting(CInstance* self, CInstance* other, SiegeType type)
{
    const bool catapult = type == SiegeType::Catapult;
    if (ToIndex(GetReal(self, VAR(ai_active))) <= 0 || Equal(GetReal(self, VAR(my_target)), -4)) return;
    const Value player = GetGlobal(VAR(ID_PLAYER));
    // The player is the fallback. A baby or egg chosen below holds for one step, unless that step
    // also orders a throw.
    Set(self, VAR(my_target), player);
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    // A draw up to 4 considers the nearest baby, a draw up to 74 the nearest egg. The egg comes
    // second and so wins when both pass.
    for (const auto& [object, chance] : {std::pair<int32_t, double>{Object::obj_baby_001, 4}, {Object::obj_egg_001, 74}})
    {
        if (UnitRandom(self, other, 100) > chance || !UnitExists(self, other, object)) continue;
        const Value nearest = Call(BUILTIN(instance_nearest), self, other, {x, y, object});
        // Only a baby or egg that is shown (near the view) is aimed at.
        if (GetOn(nearest, VAR(visible)).Truth()) Set(self, VAR(my_target), nearest);
    }
    // From the next step on, the first test returns because of this -4.
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE)).Truth()) Set(self, VAR(my_target), -4);
    const double large = GetGlobalReal(VAR(RULER_LARGE));
    const double offset = GetReal(self, VAR(target_offset_x));
    // The catapult draws each side anew in every step, so a target near the edge is in range only
    // at times. The ballista's reach is fixed: at x 1000 with RULER_LARGE 400 and offset 50, its
    // window runs from 250 to 1850.
    const double x1 = x - large * (catapult ? UnitRandomRange(self, other, 1, 3) : 2) + offset;
    const double x2 = x + large * (catapult ? UnitRandomRange(self, other, 1, 3) : 2) + offset;
    const bool inRange = CallScript(Script::scr_is_near, self, other,
                                    {Get(self, VAR(my_target)), x1, GetGlobal(VAR(ROOM_TOP)), x2,
                                     y + GetGlobalReal(VAR(RULER_SMALL))})
                             .Truth();
    if (inRange)
    {
        if (!UnitOn(self, VAR(can_attack))) return;
        const double timer = GetReal(self, VAR(timer_attack));
        // The wait between throws passes only while a target is in range, and it also passes while
        // the engine rolls.
        if (timer > 0)
            Set(self, VAR(timer_attack), timer - 1);
        else
            Set(self, VAR(fsm_state), "ATTACK [INI]");
    }
    else if (UnitOn(self, VAR(can_chase)))
        Set(self, VAR(fsm_state), !catapult || UnitRandom(self, other, 1000) <= 1 ? "WALK [INI]" : "IDLE [INI]");
}

// Places the particle regions around the bounding box. They are set again in each unpaused step
// because the engine may have moved.
static void SiegeEffects(CInstance* self, CInstance* other)
{
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double w = GetReal(self, VAR(bbox_right)) - GetReal(self, VAR(bbox_left));
    const double h = GetReal(self, VAR(bbox_bottom)) - GetReal(self, VAR(bbox_top));
    if (UnitOn(self, VAR(is_smoking)))
    {
        Set(self, VAR(timer_is_smoking_init), 1);
        Set(self, VAR(timer_is_smoking_freq), 1);
        Set(self, VAR(part_fx_size_min), 0.1);
        Set(self, VAR(part_fx_size_max), 0.25);
        Set(self, VAR(part_fx_region_left), x - 0.5 * w);
        Set(self, VAR(part_fx_region_right), x + 0.5 * w);
        Set(self, VAR(part_fx_region_top), y - h);
        Set(self, VAR(part_fx_region_bottom), y + 0.25 * h);
        Set(self, VAR(part_fx_region_width), w);
        Set(self, VAR(part_fx_region_height), h);
        CallScript(Script::scr_part_smoking_exe, self, other);
    }
    UnitBurningPoint(self, other);
    CallScript(Script::scr_part_damage_increase_exe, self, other, {x - 0.5 * w, x + 0.5 * w, y - h, y});
    CallScript(Script::scr_part_defense_increase_exe, self, other, {x - 0.5 * w, x + 0.5 * w, y - h, y});
    CallScript(Script::scr_part_damage_defense_exe, self, other, {x - 0.25 * w, x + 0.25 * w, y - h, y - 0.1 * h});
}

void SiegeStep(CInstance*& self, CInstance*& other, SiegeType type)
{
    const bool catapult = type == SiegeType::Catapult;
    UnitSkeleton(self, other,
                 {Sprite::spr_temp_001_100, Sprite::spr_temp_001_50,
                  catapult ? Sprite::spr_catapult_25 : Sprite::spr_ballista_25, Sprite::spr_temp_001_15});
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        SiegeEntry(self, other, type);
        SiegePerStep(self, other, type);
        UnitAnimations(self, other,
                       {{"IDLE [INI]", "idle_001"},
                        {"WALK [INI]", "walk_001"},
                        {"ATTACK [INI]", "attack_001"},
                        {"DIE [INI]", "destroyed_001"}},
                       "ATTACK [EXE]");
        // Comes after the entry and per-step work, so a state ordered here is set up in the next
        // step. A hit or death ordered by then is taken into account through ai_active and the
        // state itself.
        SiegeTargeting(self, other, type);
        SiegeEffects(self, other);
        UnitMotion(self, other);
    }
    // From here on the work is done during a pause as well.
    CallScript(Script::scr_visible_offscreen, self, other);
    const double y = GetReal(self, VAR(y));
    const double large = GetGlobalReal(VAR(RULER_LARGE));
    // Only height counts: an engine more than one RULER_LARGE above or below the room is
    // destroyed, while distance to the side does not matter.
    if (Less(y, GetGlobalReal(VAR(ROOM_TOP)) - large) || Greater(y, GetGlobalReal(VAR(ROOM_BOTTOM)) + large))
        Call(BUILTIN(instance_destroy), self, other);
    UnitPauseEffects(self, other, kSiegeEffects);
    UnitEndingRule(self, other, catapult);
}
