// The catapult's Step: spawn, idle, rolling, the throw with its boulder, knock-about and death; it retargets
// to a visible baby monster or egg from step to step and never fights hand to hand.
#include "game/units/Catapult.h"

#include <cmath>

using namespace Game;

// Drives one catapult through its fsm_state strings: CatapultEntry handles an [INI] state and
// CatapultPerStep carries on the [EXE] state that follows. CatapultTargeting picks my_target and
// starts a roll or a throw by writing an [INI] state, which the next step's entry acts on. What
// lasts between steps lives in the instance's fields. One of them, timer_attack, serves both as
// the wind-up before the boulder leaves and as the wait between throws, while ai_active keeps
// targeting from overruling a throw, a hit or a death.
static constexpr int32_t kCatapultRow = 5;
// The same mask goes to UnitInitEffects at spawn and to UnitPauseEffects at each step, so an
// effect added here reaches both.
static constexpr unsigned kCatapultEffects =
    EffectSmoking | EffectBurning | EffectDamageIncrease | EffectDefenseIncrease | EffectDamageDefense;

static double CatapultClamp(double value, double low, double high)
{
    return value < low ? low : value > high ? high : value;
}

// Compares only the target's x with the left and right edges of view 0; a target above or below
// the view still counts as inside. Reads the target's fields, so the caller must have checked that
// it exists.
static bool CatapultOutsideView(CInstance* self, const Value& target)
{
    const double left = GetAt(self, VAR(view_xview), 0).Real();
    const double x = GetOn(target, VAR(x)).Real();
    return Less(x, left) || Greater(x, left + GetAt(self, VAR(view_wview), 0).Real());
}

static void CatapultSpawn(CInstance* self, CInstance* other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 10});
    CallScript(Script::scr_move_init, self, other, {1, 0.01 * tiny, 0.03 * tiny, 1, 0, 0});
    // Reads the speed limits handed to scr_move_init, so it has to follow that call. With a tiny
    // ruler of 100 the limits are 1 and 3.
    Set(self, VAR(move_speed_x),
        UnitRandomWhole(self, other, std::trunc(GetReal(self, VAR(move_speed_x_min))),
                        std::trunc(GetReal(self, VAR(move_speed_x_max)))));
    // Shifts the range window in CatapultTargeting, so catapults standing side by side do not all
    // react at the same distance.
    Set(self, VAR(target_offset_x), UnitRandomWhole(self, other, std::trunc(-tiny), std::trunc(tiny)));
    CallScript(Script::scr_face_init, self, other, {1, 2 * UnitRandom(self, other, 1) - 1});
    CallScript(Script::scr_gravity_init, self, other,
               {1, GetGlobal(VAR(GAMEPLAY_GRAVITY)), 0, 0, GetGlobal(VAR(RULER_MEDIUM)), 0});
    CallScript(Script::scr_collide_init, self, other, {1, 1, 1, 1});
    CallScript(Script::scr_shake_init, self, other, {1});
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    CallScript(Script::scr_health_init, self, other, {1, 10, 10});
    CallScript(Script::scr_combo_init, self, other, {1});
    CallScript(Script::scr_reward_init, self, other, {1, 5, 0, 0});
    // The order is can_be_eaten, can_take_physical, can_take_fire, as the idle entry passes them:
    // it cannot be eaten but takes blows and fire.
    CallScript(Script::scr_weakness_init, self, other, {0, 1, 1});
    CallScript(Script::scr_attack_init, self, other, {1, 10, GetGlobal(VAR(ID_PLAYER))});
    CallScript(Script::scr_ai_init, self, other, {1});
    Set(self, VAR(timer_ai), 0);
    // Zero lets the first targeting pass with a target in range start a throw without waiting.
    Set(self, VAR(timer_attack), 0);
    Set(self, VAR(can_chase), 1);
    UnitInitEffects(self, other, kCatapultEffects);
    UnitCount(kCatapultRow, 1);
    Set(self, VAR(gib_text_warning1), -4);
    Set(self, VAR(gib_text_warning2), -4);
    Set(self, VAR(timer_announcement), 0);
    UnitFirstPlacement(self, other, kCatapultRow);
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_state), "IDLE [INI]");
}

// A target that no longer exists leaves the facing as it was.
static void CatapultFaceTarget(CInstance* self, CInstance* other)
{
    const Value target = Get(self, VAR(my_target));
    if (UnitExists(self, other, target)) UnitFaceTowards(self, other, target, true);
}

static void CatapultBeingHit(CInstance* self, CInstance* other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    // Stops CatapultTargeting from replacing the hit state with a roll or a throw; the idle entry
    // switches it on again.
    Set(self, VAR(ai_active), 0);
    Set(self, VAR(fsm_anim_last), Get(self, VAR(fsm_anim)));
    CallScript(Script::scr_state_being_hit_ini, self, other);
    // It has no being-hit animation: the current one stays.
    Set(self, VAR(fsm_anim), Get(self, VAR(fsm_anim_last)));
    // A speed of -9999 is replaced by a push away from the player: leftwards if the catapult
    // stands left of the player, otherwise rightwards, also when there is no player. With a tiny
    // ruler of 100 the push is 15.
    if (Equal(GetReal(self, VAR(num_hspeed)), -9999))
    {
        const Value player = GetGlobal(VAR(ID_PLAYER));
        const bool left =
            UnitExists(self, other, player) && Less(GetReal(self, VAR(x)), GetOn(player, VAR(x)).Real());
        Set(self, VAR(num_hspeed), 0.15 * tiny * (left ? -1 : 1));
    }
    Set(self, VAR(num_vspeed), GetReal(self, VAR(num_vspeed)) * 0.5);
    const double taken = GetReal(self, VAR(num_damage_taken));
    const double damageMod = GetGlobalReal(VAR(GAMEPLAY_NUM_DAMAGE_MOD));
    // A damage factor of 0 would divide by zero: the factor is then taken as 1.
    const double mod = std::ceil(taken * 0.1) / (damageMod == 0 ? 1 : damageMod);
    // Damage of 25 with a damage factor of 2 gives ceil(2.5) / 2 = 1.5.
    Set(self, VAR(num_damage_taken_mod), mod);
    double shake = 0.02 * tiny;
    // Three rounds raise the factor to its cube: a mod of 2 multiplies the shake by 1.5 three
    // times, 3.375 in all.
    for (int i = 0; i < 3; ++i)
        shake *= 1 + 0.25 * mod;
    shake *= CatapultClamp(shake, 4, 6);
    Set(self, VAR(shake_amount), shake);
    CallScript(Script::scr_shake_exe, self, other, {shake, CatapultClamp(taken * 0.5, 5, 15)});
}

// Takes at most one branch per step. Where a branch sets an [EXE] state, CatapultPerStep runs that
// state within the same step.
static void CatapultEntry(CInstance* self, CInstance* other)
{
    if (UnitIs(self, "SPAWN [INI]"))
        CatapultSpawn(self, other);
    else if (UnitIs(self, "IDLE [INI]"))
    {
        Set(self, VAR(ai_active), 1);
        Set(self, VAR(can_attack), 1);
        Set(self, VAR(can_chase), 1);
        // Passes the present values back instead of the spawn constants, so changes since then
        // survive. This matters because an idle catapult with no target in range is sent through
        // this entry again and again.
        CallScript(Script::scr_weakness_init, self, other,
                   {Get(self, VAR(can_be_eaten)), Get(self, VAR(can_take_physical)), Get(self, VAR(can_take_fire))});
        CallScript(Script::scr_move_init, self, other,
                   {Get(self, VAR(can_move_x)), Get(self, VAR(move_speed_x_min)), Get(self, VAR(move_speed_x_max)),
                    Get(self, VAR(can_move_y)), Get(self, VAR(move_speed_y_min)), Get(self, VAR(move_speed_y_max))});
        // The throw animation plays out before the catapult settles.
        if (!StateHolds(Get(self, VAR(fsm_anim)), "ATTACK")) CallScript(Script::scr_anim_set, self, other, {"IDLE"});
        Set(self, VAR(fsm_state), "IDLE [EXE]");
    }
    else if (UnitIs(self, "WALK [INI]"))
    {
        Set(self, VAR(ai_active), 1);
        Set(self, VAR(can_attack), 1);
        // Keeps CatapultTargeting from drawing between rolling and idling again, so once under way
        // it rolls on until a throw or a hit changes the state.
        Set(self, VAR(can_chase), 0);
        CatapultFaceTarget(self, other);
        CallScript(Script::scr_anim_set, self, other, {"WALK"});
        Set(self, VAR(fsm_state), "WALK [EXE]");
    }
    else if (UnitIs(self, "ATTACK [INI]"))
    {
        // Freezes my_target for the length of the throw, so the boulder goes to the target the
        // catapult has turned to.
        Set(self, VAR(ai_active), 0);
        // CatapultPerStep already takes this to 27 in the same step; the boulder leaves 28 steps
        // after this one.
        Set(self, VAR(timer_attack), 28);
        CatapultFaceTarget(self, other);
        Set(self, VAR(fsm_anim), "ATTACK [INI]");
        Set(self, VAR(fsm_state), "ATTACK [EXE]");
    }
    else if (UnitIs(self, "BEING HIT [INI]"))
        CatapultBeingHit(self, other);
    else if (UnitIs(self, "DIE [INI]"))
    {
        Set(self, VAR(ai_active), 0);
        CallScript(Script::scr_state_die_ini, self, other, {1});
        Set(self, VAR(fsm_anim), "DIE [INI]");
    }
}

// Creates the boulder above the catapult and sets up its flight from inside With, where self
// stands for the boulder. That is why self and other come in by reference.
static void CatapultRelease(CInstance*& self, CInstance*& other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const Value boulder = Call(BUILTIN(instance_create), self, other,
                               {GetReal(self, VAR(x)), GetReal(self, VAR(y)) - 1.25 * GetReal(self, VAR(sprite_height)),
                                Object::obj_boulder_001});
    Set(self, VAR(my_projectile), boulder);
    // Target, width and facing are read before With, since inside it the same reads would give the
    // boulder's own fields.
    const Value target = Get(self, VAR(my_target));
    const double width = GetReal(self, VAR(sprite_width));
    const double facing = GetReal(self, VAR(is_facing));
    With(ToIndex(boulder.Real()), self, other,
         [&]
         {
             Set(self, VAR(my_target), target);
             // Stands in as the distance when there is no living target, so the speeds below can
             // still be worked out.
             Set(self, VAR(my_projectile_distance), GetGlobal(VAR(RULER_SMALL)));
             Set(self, VAR(num_hspeed), 0);
             Set(self, VAR(num_vspeed), 0);
             Set(self, VAR(num_gravity), 0);
             Set(self, VAR(num_attack), 25);
             Set(self, VAR(x), GetReal(self, VAR(x)) - 0.3 * width);
             Set(self, VAR(is_facing), facing);
             Set(self, VAR(image_xscale), GetReal(self, VAR(image_xscale)) * facing);
             const bool aimed = UnitExists(self, other, target);
             if (aimed)
             {
                 Set(self, VAR(my_projectile_offset_x),
                     UnitRandomWhole(self, other, std::trunc(-0.1 * tiny), std::trunc(0.1 * tiny)));
                 // Both bounds are negative and y grows downwards, so the aim point lies above the
                 // target's y: 10 to 100 above it for a tiny ruler of 100.
                 Set(self, VAR(my_projectile_offset_y),
                     UnitRandomWhole(self, other, std::trunc(-0.1 * tiny), std::trunc(-tiny)));
                 Set(self, VAR(my_projectile_distance),
                     Call(BUILTIN(distance_to_point), self, other,
                          {GetOn(target, VAR(x)).Real() + GetReal(self, VAR(my_projectile_offset_x)),
                           GetOn(target, VAR(y)).Real() + GetReal(self, VAR(my_projectile_offset_y))}));
                 Set(self, VAR(image_angle), UnitRandomWhole(self, other, 0, 360));
             }
             const double d = GetReal(self, VAR(my_projectile_distance));
             // The cube soon meets the upper bound: with a tiny ruler of 100 and a distance of 50,
             // 125000 is held to 10. The rise below works alike, its square of 2500 held to 18 and
             // negated to go up.
             Set(self, VAR(num_hspeed),
                 CatapultClamp(d * d * d, 0.05 * tiny, 0.1 * tiny) * GetReal(self, VAR(is_facing)));
             Set(self, VAR(num_vspeed), -CatapultClamp(d * d, 0.075 * tiny, 0.18 * tiny));
             if (aimed)
             {
                 // A target high above the ground is thrown at more steeply.
                 double height = 0;
                 // Runs as the target, so x is the target's own and the distance is measured to
                 // the ground line straight below or above it.
                 With(ToIndex(target.Real()), self, other,
                      [&]
                      {
                          height = Call(BUILTIN(distance_to_point), self, other,
                                        {GetReal(self, VAR(x)), GetGlobalReal(VAR(ROOM_GROUND))})
                                       .Real();
                      });
                 // Never weakens the throw, as long as the upper bound is at least 1. With a tiny
                 // ruler of 100, a height of 150 turns a rise of -18 into -27.
                 Set(self, VAR(num_vspeed),
                     GetReal(self, VAR(num_vspeed)) * CatapultClamp(height * 0.01, 1, 0.02 * tiny));
             }
             Set(self, VAR(num_gravity), 0.005 * tiny);
         });
}

static void CatapultPerStep(CInstance*& self, CInstance*& other)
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
            CatapultRelease(self, other);
            // A value below zero matches neither test above, so one throw releases a single
            // boulder while the animation plays on.
            Set(self, VAR(timer_attack), -1);
        }
        // The state of fsm_anim is checked first so that the end of an earlier animation does not
        // count. The attack animation must outlast the wind-up: ending sooner, it would lead back
        // to idle with no boulder thrown.
        if (StateIs(Get(self, VAR(fsm_anim)), "ATTACK [EXE]") &&
            CallScript(Script::scr_is_animation_done, self, other).Truth())
        {
            // From here on the timer is the wait before the next throw, counted down by
            // CatapultTargeting only on steps with the target in range.
            Set(self, VAR(timer_attack), 100);
            Set(self, VAR(fsm_state), "IDLE [INI]");
        }
    }
    else if (UnitIs(self, "BEING HIT [EXE]"))
    {
        CallScript(Script::scr_state_being_hit_exe, self, other);
        const bool landed =
            ToIndex(GetReal(self, VAR(is_touching_ground))) > 0 && !Less(GetReal(self, VAR(num_vspeed)), 0);
        // Waits for a landing, meaning ground contact without upward speed, but gives up waiting
        // once the abort timer has run out.
        if (!landed && Greater(GetReal(self, VAR(timer_state_being_hit_abort)), 0)) return;
        Set(self, VAR(is_smoking), 0);
        CallScript(Script::TweenFire, self, other,
                   {Get(self, VAR(id)), Script::image_angle__, 0, Script::EaseOutSine, Get(self, VAR(image_angle)), 0, 5});
        // A death asked for during the hit must stand; going idle here would cancel it.
        if (!UnitIs(self, "DIE [INI]")) Set(self, VAR(fsm_state), "IDLE [INI]");
        Set(self, VAR(shake_y_init), Get(self, VAR(y)));
    }
    else if (UnitIs(self, "DIE [EXE]"))
    {
        // Balances the count added at spawn, once the script reports that dying is over.
        if (CallScript(Script::scr_state_die_exe, self, other).Truth()) UnitCount(kCatapultRow, -1);
    }
}

static void CatapultTargeting(CInstance* self, CInstance* other)
{
    if (ToIndex(GetReal(self, VAR(ai_active))) <= 0 || Equal(GetReal(self, VAR(my_target)), -4)) return;
    const Value player = GetGlobal(VAR(ID_PLAYER));
    // Starts afresh from the player on each pass; a baby or egg chosen last step is kept only if
    // it is drawn again.
    Set(self, VAR(my_target), player);
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    // A draw up to 100 must not exceed 4 for a baby or 74 for an egg. The egg comes second, so it
    // wins when both succeed.
    for (const auto& [object, chance] : {std::pair<int32_t, double>{Object::obj_baby_001, 4}, {Object::obj_egg_001, 74}})
    {
        if (UnitRandom(self, other, 100) > chance || !UnitExists(self, other, object)) continue;
        const Value nearest = Call(BUILTIN(instance_nearest), self, other, {x, y, object});
        // Only the nearest one is considered: if it is out of view, another one further off but
        // visible is not looked for.
        if (!CatapultOutsideView(self, nearest)) Set(self, VAR(my_target), nearest);
    }
    // Later passes then return at the first check, so this function does not pick the player
    // again.
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER_IDLE)).Truth()) Set(self, VAR(my_target), -4);
    const double large = GetGlobalReal(VAR(RULER_LARGE));
    const double offset = GetReal(self, VAR(target_offset_x));
    // The reach is drawn anew each step and separately for each side. With x 1000, a large ruler
    // of 500, an offset of 40 and draws of 2 and 1.5, the window runs from 40 to 1790. A target
    // between one and three large rulers away is thus in range only on some steps, which stretches
    // the wait between throws.
    const double x1 = x - large * UnitRandomRange(self, other, 1, 3) + offset;
    const double x2 = x + large * UnitRandomRange(self, other, 1, 3) + offset;
    const bool inRange = CallScript(Script::scr_is_near, self, other,
                                    {Get(self, VAR(my_target)), x1, GetGlobal(VAR(ROOM_TOP)), x2,
                                     y + GetGlobalReal(VAR(RULER_SMALL))})
                             .Truth();
    if (inRange)
    {
        // In range, a rolling catapult keeps rolling while the timer counts down. Out of range,
        // can_chase allows a draw of at most 1 in 1000 to start a roll; any other result enters
        // idle again.
        if (!UnitOn(self, VAR(can_attack))) return;
        const double timer = GetReal(self, VAR(timer_attack));
        if (timer > 0)
            Set(self, VAR(timer_attack), timer - 1);
        else
            Set(self, VAR(fsm_state), "ATTACK [INI]");
    }
    else if (UnitOn(self, VAR(can_chase)))
        Set(self, VAR(fsm_state), UnitRandom(self, other, 1000) <= 1 ? "WALK [INI]" : "IDLE [INI]");
}

static void CatapultEffects(CInstance* self, CInstance* other)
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
        // The region is worked out again on each smoking step, because it has to follow the
        // catapult as it moves.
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

// While gameplay is paused the state machine, targeting and motion stand still, but the skeleton
// choice, the off-screen handling, the removal and the ending rule still run.
void CatapultStep(CInstance*& self, CInstance*& other)
{
    UnitSkeleton(self, other,
                 {Sprite::spr_temp_001_100, Sprite::spr_temp_001_50, Sprite::spr_catapult_25, Sprite::spr_temp_001_15});
    if (!GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth())
    {
        CatapultEntry(self, other);
        CatapultPerStep(self, other);
        // Comes after entry and per-step work, so an fsm_anim set in this step is seen at once.
        // The names here must match the strings those functions write.
        UnitAnimations(self, other,
                       {{"IDLE [INI]", "idle_001"},
                        {"WALK [INI]", "walk_001"},
                        {"ATTACK [INI]", "attack_001"},
                        {"DIE [INI]", "destroyed_001"}},
                       "ATTACK [EXE]");
        CatapultTargeting(self, other);
        CatapultEffects(self, other);
        UnitMotion(self, other);
    }
    CallScript(Script::scr_visible_offscreen, self, other);
    const double y = GetReal(self, VAR(y));
    const double large = GetGlobalReal(VAR(RULER_LARGE));
    // Checks height only, with a large ruler to spare beyond the top and bottom of the room.
    if (Less(y, GetGlobalReal(VAR(ROOM_TOP)) - large) || Greater(y, GetGlobalReal(VAR(ROOM_BOTTOM)) + large))
        Call(BUILTIN(instance_destroy), self, other);
    UnitPauseEffects(self, other, kCatapultEffects);
    UnitEndingRule(self, other, true);
}
