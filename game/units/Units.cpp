// The shared blocks of the villager and soldier Steps; each unit's Step calls them in its own order.
#include "game/units/Units.h"

using namespace Game;

// Gives units their components, counts them by row, moves them between states, runs their effects
// and draws their debug marks, through free functions that keep no state of their own. What lasts
// from step to step sits in variables on self, and in the global ENTITIES_ARRAY, whose rows hold
// figures shared by several units. The entry functions write a request such as "DIE [INI]" into
// fsm_anim, and UnitAnimations later turns it into a skeleton animation. Countdowns such as
// timer_ai and timer_attack drop by one per call, so their blocks belong in a step that runs them
// once. UnitCull can destroy self, and its result tells the caller so.
bool UnitExists(CInstance* self, CInstance* other, const Value& target)
{
    return Call(BUILTIN(instance_exists), self, other, {target.Real()}).Truth();
}

double UnitRandom(CInstance* self, CInstance* other, double n) { return Call(BUILTIN(irandom), self, other, {n}).Real(); }

double UnitRandomRange(CInstance* self, CInstance* other, double low, double high)
{
    return Call(BUILTIN(random_range), self, other, {low, high}).Real();
}

double UnitRandomWhole(CInstance* self, CInstance* other, double low, double high)
{
    return Call(BUILTIN(irandom_range), self, other, {low, high}).Real();
}

// irandom(1) gives 0 or 1, so the result is -1 or 1 and never 0, which would be no facing at all.
double UnitRandomFacing(CInstance* self, CInstance* other) { return UnitRandom(self, other, 1) * 2 - 1; }

// The columns used here are 3 for the row's running count, 4 for the limit that UnitCull holds it
// to, and 9 for the mark that UnitFirstPlacement leaves.
double UnitCell(int32_t row, int32_t column) { return GetGlobalAt(VAR(ENTITIES_ARRAY), row, column).Real(); }

// Reads the cell, applies the change and writes it back. Every unit counted in with 1 needs one
// matching -1 when it goes, or UnitCull works from a wrong total.
void UnitCount(int32_t row, double change)
{
    SetGlobalAt(VAR(ENTITIES_ARRAY), row, 3, CountedBy(GetGlobalAt(VAR(ENTITIES_ARRAY), row, 3), change));
}

// Runs the init scripts that give a fighter its variables. Speeds scale with RULER_TINY: at 100
// the two speed bounds passed to scr_move_init are 0.75 and 2.
void UnitFighterComponents(CInstance* self, CInstance* other, double imageSpeed, double health, double attack)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, imageSpeed});
    CallScript(Script::scr_move_init, self, other, {1, 0.0075 * tiny, 0.02 * tiny, 0, 0, 0});
    // This has to follow scr_move_init, since the minimum and maximum it draws between are read
    // back from self. Each unit gets its own speed, so a group does not walk in step.
    Set(self, VAR(move_speed_x),
        UnitRandomRange(self, other, GetReal(self, VAR(move_speed_x_min)), GetReal(self, VAR(move_speed_x_max))));
    CallScript(Script::scr_face_init, self, other, {1, UnitRandomFacing(self, other)});
    CallScript(Script::scr_gravity_init, self, other,
               {1, GetGlobal(VAR(GAMEPLAY_GRAVITY)), 0, 0, GetGlobal(VAR(RULER_MEDIUM)), 0});
    CallScript(Script::scr_collide_init, self, other, {1, 1, 1, 1});
    CallScript(Script::scr_shake_init, self, other, {1});
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    CallScript(Script::scr_health_init, self, other, {1, health, health});
    CallScript(Script::scr_reward_init, self, other, {1, 1, 1, 50});
    CallScript(Script::scr_weakness_init, self, other, {1, 1, 1});
    CallScript(Script::scr_combo_init, self, other, {1});
    CallScript(Script::scr_attack_init, self, other, {1, attack, GetGlobal(VAR(ID_PLAYER))});
    CallScript(Script::scr_ai_init, self, other, {1});
}

// Starts the chosen effects and adds the unit to its row's count. Call it once per unit, as a
// second call would count the same unit twice.
void UnitCountIn(CInstance* self, CInstance* other, int32_t row, unsigned effects)
{
    UnitInitEffects(self, other, effects);
    UnitCount(row, 1);
    Set(self, VAR(gib_text_warning1), -4);
    Set(self, VAR(gib_text_warning2), -4);
    Set(self, VAR(timer_announcement), 0);
}

// Runs two init scripts again with the values the unit already holds, so the speed bounds and
// weaknesses it was given are handed back rather than replaced by fixed ones.
void UnitRefresh(CInstance* self, CInstance* other)
{
    CallScript(Script::scr_weakness_init, self, other,
               {Get(self, VAR(can_be_eaten)), Get(self, VAR(can_take_physical)), Get(self, VAR(can_take_fire))});
    CallScript(Script::scr_move_init, self, other,
               {1, Get(self, VAR(move_speed_x_min)), Get(self, VAR(move_speed_x_max)), 0,
                Get(self, VAR(move_speed_y_min)), Get(self, VAR(move_speed_y_max))});
}

// The state changes on the call that finds the timer already at zero or below: a timer of 2 goes
// to 1, then to 0, and the third call asks for "WALK [INI]".
void UnitIdleCountdown(CInstance* self)
{
    const double timer = GetReal(self, VAR(timer_ai));
    if (timer > 0)
        Set(self, VAR(timer_ai), timer - 1);
    else
        Set(self, VAR(fsm_state), "WALK [INI]");
}

void UnitDieEntry(CInstance* self, CInstance* other)
{
    Set(self, VAR(ai_active), 0);
    CallScript(Script::scr_state_die_ini, self, other, {1});
    Set(self, VAR(fsm_anim), "DIE [INI]");
}

// The same entry as an ordinary death, with is_invincible set after it so that the death script
// has already run.
void UnitFadeOutEntry(CInstance* self, CInstance* other)
{
    UnitDieEntry(self, other);
    Set(self, VAR(is_invincible), 1);
}

void UnitEatenEntry(CInstance* self, CInstance* other)
{
    CallScript(Script::scr_state_eat_ini, self, other);
    // The test reads the state as scr_state_eat_ini left it, so it must stay after that call. Only
    // a unit which the script sent to its death becomes invincible.
    if (UnitIs(self, "DIE [INI]")) Set(self, VAR(is_invincible), 1);
}

// Reports Release on exactly one call, the one that finds the timer at zero, and then parks the
// timer at -1 so that later calls report Released. From 2 the results are Counting, Counting,
// Release, Released. The timer should start as a whole number, because 0.5 would step to -0.5 and
// pass zero without a Release.
UnitWindUp UnitWindUpStep(CInstance* self)
{
    const double timer = GetReal(self, VAR(timer_attack));
    if (timer > 0)
    {
        Set(self, VAR(timer_attack), timer - 1);
        return UnitWindUp::Counting;
    }
    if (!Equal(timer, 0)) return UnitWindUp::Released;
    Set(self, VAR(timer_attack), -1);
    return UnitWindUp::Release;
}

// Swaps the skeleton sprite when change_graphics_scale is on and does nothing otherwise. The list
// must hold at least four sprites, as the first four are read without a check on its length.
void UnitSkeleton(CInstance* self, CInstance* other, std::initializer_list<int32_t> sprites)
{
    if (!UnitOn(self, VAR(change_graphics_scale))) return;
    // A new sprite starts its skeleton on its first animation. A unit asks for an animation only when its state
    // changes (a prop never again), so the one it shows is kept, at the frame it had reached.
    const Value playing = Call(BUILTIN(skeleton_animation_get), self, other);
    // The frame and the animation name are both read before scr_skeleton_init and the new
    // sprite_index, which would otherwise replace them.
    const Value frame = Get(self, VAR(image_index));
    const int32_t* s = sprites.begin();
    const Value chosen =
        CallScript(Script::scr_skeleton_init, self, other, {s[0], s[1], s[2], s[3], GetGlobal(VAR(ASSET_SCALE))});
    Set(self, VAR(SPR_default), chosen);
    Set(self, VAR(sprite_index), chosen);
    // With no animation playing there is nothing to carry over, and the new sprite keeps its own
    // start.
    if (playing.Text() == nullptr || *playing.Text() == '\0') return;
    Call(BUILTIN(skeleton_animation_set), self, other, {playing});
    Set(self, VAR(image_index), frame);
}

// Removes a surplus unit that has strayed far from the stage. On true the instance is already
// destroyed and its row's count lowered, so the caller must end its step there and not count it
// out again.
bool UnitCull(CInstance* self, CInstance* other, int32_t row, bool spareBuilders)
{
    if (!UnitOn(self, VAR(has_spawned)) || UnitDying(self)) return false;
    if (spareBuilders && StateHolds(self, VAR(fsm_state), "BUILD")) return false;
    // The count must be above the limit, not equal to it: with a limit of 10, ten units all stay
    // and an eleventh makes removal possible. Each removal lowers the count, so culling stops once
    // the limit is reached.
    if (!Greater(UnitCell(row, 3), UnitCell(row, 4))) return false;
    const double x = GetReal(self, VAR(x));
    const double margin = 3 * GetGlobalReal(VAR(RULER_LARGE));
    // With the stage from 0 to 1000 and RULER_LARGE at 100, units from -300 to 1300 stay, both
    // ends included.
    if (!Less(x, GetGlobalReal(VAR(STAGE_LEFT)) - margin) && !Greater(x, GetGlobalReal(VAR(STAGE_RIGHT)) + margin))
        return false;
    UnitCount(row, -1);
    Call(BUILTIN(instance_destroy), self, other);
    return true;
}

// Moves the first unit of a row to just outside the view, on the side the player faces. Later
// units find column 9 set and get false, keeping their own position. The result is true even when
// no player exists, though x is then left alone.
bool UnitFirstPlacement(CInstance* self, CInstance* other, int32_t row)
{
    if (GetGlobalAt(VAR(ENTITIES_ARRAY), row, 9).Truth()) return false;
    const Value player = GetGlobal(VAR(ID_PLAYER));
    if (UnitExists(self, other, player))
    {
        const double left = GetAt(self, VAR(view_xview), 0).Real();
        const double width = GetReal(self, VAR(sprite_width));
        // With the view starting at 500, 800 wide, and a sprite 60 wide, the unit goes to 1360 on
        // the right or 440 on the left. The extra sprite width keeps it from showing at the edge.
        if (GetOn(player, VAR(is_facing)).Truth())
            Set(self, VAR(x), left + GetAt(self, VAR(view_wview), 0).Real() + width);
        else
            Set(self, VAR(x), left - width);
    }
    SetGlobalAt(VAR(ENTITIES_ARRAY), row, 9, 1);
    return true;
}

// Plays the animation that matches the request in fsm_anim, then clears the text so that the same
// animation is not started again next step. The text named by keep survives the clearing; it is
// compared after the rename, so it should be the "[EXE]" form. A request that matches no row is
// cleared too, unless it equals keep.
void UnitAnimations(CInstance* self, CInstance* other, std::initializer_list<UnitAnimation> table, const char* keep)
{
    const Value request = Get(self, VAR(fsm_anim));
    for (const UnitAnimation& row : table)
        if (StateIs(request, row.request))
        {
            Call(BUILTIN(skeleton_animation_set), self, other, {row.animation});
            // The request's name with its per-step half: "ATTACK [INI]" becomes "ATTACK [EXE]".
            std::string playing(row.request);
            // Cuts the last five characters, so each request in the table must end in a
            // five-character tag such as "[INI]".
            playing.replace(playing.size() - 5, 5, "[EXE]");
            Set(self, VAR(fsm_anim), playing.c_str());
            break;
        }
    // Most steps find it "NONE" already: the text is written only when it changes.
    if ((keep == nullptr || !StateIs(self, VAR(fsm_anim), keep)) && !StateIs(self, VAR(fsm_anim), "NONE"))
        Set(self, VAR(fsm_anim), "NONE");
}

namespace
{
// Ties one bit of an effects mask to the scripts that start, delete and pause that effect. The
// three functions below walk the same table, so a new effect needs only a new row. An init of -1
// marks an effect that is not started here, as with debris.
struct EffectScripts
{
    UnitEffect effect;
    int32_t init, del, pause;
};
const EffectScripts kEffects[] = {
    {EffectSmoking, Script::scr_part_smoking_init, Script::scr_part_smoking_del, Script::scr_part_smoking_pause},
    {EffectBurning, Script::scr_part_burning_init, Script::scr_part_burning_del, Script::scr_part_burning_pause},
    {EffectDamageIncrease, Script::scr_part_damage_increase_init, Script::scr_part_damage_increase_del,
     Script::scr_part_damage_increase_pause},
    {EffectDefenseIncrease, Script::scr_part_defense_increase_init, Script::scr_part_defense_increase_del,
     Script::scr_part_defense_increase_pause},
    {EffectDamageDefense, Script::scr_part_damage_defense_init, Script::scr_part_damage_defense_del,
     Script::scr_part_damage_defense_pause},
    {EffectDebris, -1, Script::scr_part_debris_del, Script::scr_part_debris_pause},
};
} // namespace

void UnitInitEffects(CInstance* self, CInstance* other, unsigned effects)
{
    for (const EffectScripts& e : kEffects)
        if ((effects & e.effect) != 0 && e.init >= 0) CallScript(e.init, self, other, {0, 0, 0});
}

void UnitDeleteEffects(CInstance* self, CInstance* other, unsigned effects)
{
    for (const EffectScripts& e : kEffects)
        if ((effects & e.effect) != 0) CallScript(e.del, self, other);
}

void UnitPauseEffects(CInstance* self, CInstance* other, unsigned effects)
{
    for (const EffectScripts& e : kEffects)
        if ((effects & e.effect) != 0) CallScript(e.pause, self, other);
}

// Feeds the burning effect from a single point, halfway up the bounding box from y: with y at 400
// and a box 80 high, that is 360. The settings are written again on each call, so the point
// follows the unit.
void UnitBurningPoint(CInstance* self, CInstance* other)
{
    if (!UnitOn(self, VAR(is_burning))) return;
    Set(self, VAR(timer_is_burning_init), 100);
    Set(self, VAR(timer_is_burning_freq), 1);
    Set(self, VAR(part_fx_size_min), 0.5);
    Set(self, VAR(part_fx_size_max), 0.75);
    Set(self, VAR(part_fx_size_min_glow), 1.5);
    // Twice the 0.75 set above is 1.5, equal to the glow minimum, so the glow has one fixed size.
    Set(self, VAR(part_fx_size_max_glow), 2 * GetReal(self, VAR(part_fx_size_max)));
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y)) - (GetReal(self, VAR(bbox_bottom)) - GetReal(self, VAR(bbox_top))) * 0.5;
    Set(self, VAR(part_fx_region_left), x);
    Set(self, VAR(part_fx_region_right), x);
    Set(self, VAR(part_fx_region_top), y);
    Set(self, VAR(part_fx_region_bottom), y);
    Set(self, VAR(part_fx_region_width), 0);
    Set(self, VAR(part_fx_region_height), 0);
    CallScript(Script::scr_part_burning_exe, self, other);
}

void UnitAuras(CInstance* self, CInstance* other, double left, double right, double top, double bottom)
{
    CallScript(Script::scr_part_damage_increase_exe, self, other, {left, right, top, bottom});
    CallScript(Script::scr_part_defense_increase_exe, self, other, {left, right, top, bottom});
    CallScript(Script::scr_part_damage_defense_exe, self, other, {left, right, top, bottom});
}

// Places the auras over the middle half of the body's width, and from a tenth of its height up to
// its full height above y. For x 100, y 400 and a box 40 by 80, that is 90 to 110 across and 320
// to 392 down.
void UnitBodyEffects(CInstance* self, CInstance* other)
{
    UnitBurningPoint(self, other);
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double w = GetReal(self, VAR(bbox_right)) - GetReal(self, VAR(bbox_left));
    const double h = GetReal(self, VAR(bbox_bottom)) - GetReal(self, VAR(bbox_top));
    UnitAuras(self, other, x - 0.25 * w, x + 0.25 * w, y - h, y - 0.1 * h);
}

void UnitMotion(CInstance* self, CInstance* other)
{
    CallScript(Script::scr_shake_update, self, other);
    CallScript(Script::scr_gravity_exe, self, other, {Get(self, VAR(num_gravity_mod))});
    CallScript(Script::scr_speed_mod_exe, self, other);
}

void UnitEndingRule(CInstance* self, CInstance* other, bool truncate)
{
    (void)other;
    // One that has not had its start-up (its first Step came while paused) has nothing to die with yet, nor a
    // place in its row's count; it dies in the step after its start-up.
    if (!UnitOn(self, VAR(has_spawned))) return;
    const double ending = GetGlobalReal(VAR(GAMEPLAY_ENDING));
    // The two forms differ between whole numbers: 0.7 truncates to 0 and leaves the ending off,
    // but is above 0.5 and turns it on in the other form.
    const bool on = truncate ? ToIndex(ending) > 0 : ending > 0.5;
    // A unit already dying is passed over, or its death would start again on every step of the
    // ending.
    if (on && !UnitDying(self)) Set(self, VAR(fsm_state), "DIE [INI]");
}

// The ending rule is part of this tail so that units out of sight die with the rest.
void UnitOffscreenTail(CInstance* self, CInstance* other, unsigned effects, bool truncate)
{
    CallScript(Script::scr_visible_offscreen, self, other);
    CallScript(Script::scr_cleanup_offscreen, self, other);
    UnitPauseEffects(self, other, effects);
    UnitEndingRule(self, other, truncate);
}

// The flag orEqual only settles a tie: with both at x 300 the unit faces left when it is set and
// right when it is not.
void UnitFaceTowards(CInstance* self, CInstance* other, const Value& target, bool orEqual)
{
    const double x = GetReal(self, VAR(x));
    const double tx = GetOn(target, VAR(x)).Real();
    const bool left = orEqual ? !Less(x, tx) : Greater(x, tx);
    CallScript(Script::scr_face_exe, self, other, {left ? -1 : 1});
}

// Compares x alone, so height plays no part. Both edges count as inside: for a view from 500 to
// 1300, a target at 1300 is in view.
bool UnitOutsideView(CInstance* self, const Value& target)
{
    const double left = GetAt(self, VAR(view_xview), 0).Real();
    const double x = GetOn(target, VAR(x)).Real();
    return Less(x, left) || Greater(x, left + GetAt(self, VAR(view_wview), 0).Real());
}

// Falls back to the player when the nearest instance is out of view. An instance of object should
// exist before the call, as the result is read for its x without a test.
Value UnitNearestInView(CInstance* self, CInstance* other, int32_t object, const Value& player)
{
    const Value nearest = Call(BUILTIN(instance_nearest), self, other,
                               {GetReal(self, VAR(x)), GetReal(self, VAR(y)), object});
    return UnitOutsideView(self, nearest) ? player : nearest;
}

void UnitBeingHitEntry(CInstance* self, CInstance* other)
{
    Set(self, VAR(ai_active), 0);
    Set(self, VAR(is_pissed), 1);
    CallScript(Script::scr_state_being_hit_ini, self, other);
    const Value player = GetGlobal(VAR(ID_PLAYER));
    const bool monster = UnitExists(self, other, player);
    // Here -9999 is a marker and not a speed. It is replaced at once by a real one, 15 to either
    // side when RULER_TINY is 100. With no player present the throw goes right.
    if (Equal(GetReal(self, VAR(num_hspeed)), -9999))
    {
        // A raging monster's blow throws the unit away from it.
        const bool left = monster && Less(GetReal(self, VAR(x)), GetOn(player, VAR(x)).Real());
        Set(self, VAR(num_hspeed), 0.15 * GetGlobalReal(VAR(RULER_TINY)) * (left ? -1 : 1));
    }
    else
        Set(self, VAR(num_hspeed), Get(self, VAR(move_speed_x)));
    if (monster)
    {
        const double turn = UnitRandomWhole(self, other, 1, 6);
        // The tilt speed is -1 to -6, or -5 to -30 while the player is rampaging.
        // UnitBeingHitRecovered subtracts it, so the drawn angle grows.
        Set(self, VAR(image_angle_mod), GetOn(player, VAR(is_rampaging)).Truth() ? -5 * turn : -turn);
    }
}

// Runs one step of the hit state and returns true when it is over. The caller should leave the
// state on true, since another call could start the closing tween again.
bool UnitBeingHitRecovered(CInstance* self, CInstance* other)
{
    CallScript(Script::scr_state_being_hit_exe, self, other);
    // A unit hit while the monster was gone has no tilt speed; the tilt then stays as it is.
    if (Exists(self, VAR(image_angle_mod)) && Exists(self, VAR(draw_image_angle)))
    {
        const Value mod = Get(self, VAR(image_angle_mod));
        const Value angle = Get(self, VAR(draw_image_angle));
        if (mod.Raw()->Kind() == VALUE_REAL && angle.Raw()->Kind() == VALUE_REAL)
        {
            Set(self, VAR(draw_image_angle), angle.Real() - mod.Real());
            // The tilt slows by a twentieth each step: a speed of -6 adds 6, then 5.7, then about
            // 5.4.
            Set(self, VAR(image_angle_mod), mod.Real() * 0.95);
        }
    }
    // A unit still moving up has a negative num_vspeed and has not landed, even if it touches the
    // ground as the throw begins. The abort timer ends the state for one that never lands.
    const bool landed = ToIndex(GetReal(self, VAR(is_touching_ground))) > 0 && !Less(GetReal(self, VAR(num_vspeed)), 0);
    if (!landed && Greater(GetReal(self, VAR(timer_state_being_hit_abort)), 0)) return false;
    Set(self, VAR(is_burning), 0);
    CallScript(Script::TweenFire, self, other,
               {Get(self, VAR(id)), Script::draw_image_angle__, 0, Script::EaseOutSine, Get(self, VAR(image_angle)), 0, 5});
    return true;
}

// Spreads out chargers of the same object that overlap, by giving some a new speed at intervals.
// Each interval is a product of two draws, so between 12 and 25 steps.
void UnitChargeSpacing(CInstance* self, CInstance* other)
{
    const double timer = GetReal(self, VAR(timer_ai));
    if (timer > 0)
    {
        Set(self, VAR(timer_ai), timer - 1);
        return;
    }
    const double next = UnitRandomWhole(self, other, 3, 5) * UnitRandomWhole(self, other, 4, 5);
    Set(self, VAR(timer_ai), next);
    const bool crowded = Call(BUILTIN(place_meeting), self, other,
                              {GetReal(self, VAR(x)), GetReal(self, VAR(y)), Get(self, VAR(object_index))})
                             .Truth();
    // irandom(100) can give 101 values, 0 to 100, and 50 of them pass, so just under half of the
    // crowded units change pace. The rest return to minimum speed, as do those with room.
    if (crowded && UnitRandom(self, other, 100) <= 49)
    {
        const double low = GetReal(self, VAR(move_speed_x_min));
        // The tween lasts as long as the new timer, so the speed settles about when the next
        // choice is due. With a minimum of 0.75 the target lies between 0.1875 and 1.5.
        CallScript(Script::TweenFire, self, other,
                   {Get(self, VAR(id)), Script::move_speed_x__, 0, Script::EaseInOutSine, Get(self, VAR(move_speed_x)),
                    low * UnitRandomRange(self, other, 0.25, 2), next});
    }
    else
        Set(self, VAR(move_speed_x), Get(self, VAR(move_speed_x_min)));
}

void UnitHoverLabel(CInstance* self, CInstance* other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double mx = Call(BUILTIN(device_mouse_x), self, other, {0}).Real();
    const double my = Call(BUILTIN(device_mouse_y), self, other, {0}).Real();
    // The hover area is small and sits at the unit's base: with RULER_TINY at 100 it reaches 10 to
    // each side of x and 20 up from y.
    if (mx < x - 0.1 * tiny || mx > x + 0.1 * tiny || my < y - 0.2 * tiny || my > y) return;
    Call(BUILTIN(draw_set_colour), self, other, {65280});
    Call(BUILTIN(draw_set_font), self, other,
         {Call(BUILTIN(asset_get_index), self, other, {"fnt_default_small_25"})});
    Call(BUILTIN(draw_text), self, other, {x, y - 2.25 * tiny, Get(self, VAR(id))});
    Call(BUILTIN(draw_text), self, other,
         {x, y - 2 * tiny, Call(BUILTIN(object_get_name), self, other, {Get(self, VAR(object_index))})});
    Call(BUILTIN(draw_text), self, other, {x, y - 1.75 * tiny, Get(self, VAR(fsm_state))});
    Call(BUILTIN(draw_text), self, other, {x, y - 1.5 * tiny, Get(self, VAR(fsm_anim))});
}

// Marks where the current speed would take the unit in one step: from x 100, facing -1 at speed 2,
// the circle is centred on 98.
void UnitMoveMarker(CInstance* self, CInstance* other)
{
    if (!UnitOn(self, VAR(has_spawned))) return;
    Call(BUILTIN(draw_set_colour), self, other, {16777215});
    Call(BUILTIN(draw_circle), self, other,
         {GetReal(self, VAR(x)) + GetReal(self, VAR(is_facing)) * GetReal(self, VAR(move_speed_x)),
          GetReal(self, VAR(y)) - GetGlobalReal(VAR(RULER_COLLISION)), 0.1 * GetGlobalReal(VAR(RULER_TINY)), 1});
}

void UnitAttackBox(CInstance* self, CInstance* other)
{
    if (!GetGlobal(VAR(DEBUG_MODE)).Truth() || !UnitOn(self, VAR(has_spawned)) || !UnitOn(self, VAR(draw_attack_box)))
        return;
    const Value x1 = Get(self, VAR(num_attack_x1)), y1 = Get(self, VAR(num_attack_y1));
    const Value x2 = Get(self, VAR(num_attack_x2)), y2 = Get(self, VAR(num_attack_y2));
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_alpha), self, other, {0.25});
    Call(BUILTIN(draw_set_colour), self, other, {255});
    Call(BUILTIN(draw_rectangle), self, other, {x1, y1, x2, y2, 0});
    // Full alpha returns before the outline, so only the filled box is faint. Alpha and blend mode
    // are global drawing state, and leaving them changed would affect whatever is drawn next.
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    Call(BUILTIN(draw_set_colour), self, other, {255});
    Call(BUILTIN(draw_rectangle), self, other, {x1, y1, x2, y2, 1});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}

// The inherited drawing comes first so that the marks lie over the unit. UnitAttackBox tests
// DEBUG_MODE itself, while UnitMoveMarker relies on the test made here.
void UnitDebugDraw(CInstance*& self, CInstance*& other)
{
    Call(BUILTIN(event_inherited), self, other);
    UnitHoverLabel(self, other);
    if (GetGlobal(VAR(DEBUG_MODE)).Truth()) UnitMoveMarker(self, other);
    UnitAttackBox(self, other);
}
