// The life of a finished building, from its start-up through hits, smoke and fire to its ruin; each
// building's Step calls these pieces in its own order.
#include "game/buildings/Building.h"

#include "game/effects/Effects.h"
#include "game/entities/EntityKinds.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace Game;

namespace
{
// Colours are packed with red in the lowest byte: 65535 is 0x00FFFF, full red and full green with
// no blue.
constexpr int32_t kYellow = 65535;
constexpr int32_t kGreen = 65280;
// This and the next constant are achievement rows, passed to scr_achievement_get and
// scr_achievement_set.
constexpr int32_t kMassiveImpact = 7;
constexpr int32_t kGlobalBuildingsDestroyed = 13;
} // namespace

// The values are matched to the fields of BuildingKind by position, so each of these tables must
// follow any change in the order of those fields.
const BuildingKind kHouse = {
    {Sprite::spr_house_001_100, Sprite::spr_house_001_50, Sprite::spr_house_001_25, Sprite::spr_house_001_15},
    0, {1, 20, 20}, 15, true, 100, Sprite::spr_debris_woodHay_25, true, 20,
    BuildingKind::HitAnimation::Idle, true, true, false};
// Three of the four looks are borrowed from the house; only the third sprite is the barracks' own.
const BuildingKind kBarracks = {
    {Sprite::spr_house_001_100, Sprite::spr_house_001_50, Sprite::spr_barracks_25, Sprite::spr_house_001_15},
    6, {1, 20, 20}, 15, true, 100, Sprite::spr_debris_woodMetal_25, false, 20,
    BuildingKind::HitAnimation::Idle, false, true, false};
// The one kind here with Replay: a blow restarts whatever animation is playing instead of going
// back to idle.
const BuildingKind kTower = {
    {Sprite::spr_house_001_100, Sprite::spr_house_001_50, Sprite::spr_tower_25, Sprite::spr_house_001_15},
    14, {1, 20, 20}, 15, true, 100, Sprite::spr_debris_woodHay_25, false, 20,
    BuildingKind::HitAnimation::Replay, false, true, false};
// With None, a blow leaves the running animation alone; the wall does the same.
const BuildingKind kTurret = {
    {Sprite::spr_temp_001_100, Sprite::spr_temp_001_50, Sprite::spr_turret_25, Sprite::spr_temp_001_15},
    4, {1, 10, 10}, 10, false, 5, Sprite::spr_debris_woodHay_25, false, 10,
    BuildingKind::HitAnimation::None, false, false, true};
const BuildingKind kWall = {
    {Sprite::spr_temp_001_100, Sprite::spr_temp_001_50, Sprite::spr_wall_25, Sprite::spr_temp_001_15},
    7, {1, 25, 25}, 10, true, 5, Sprite::spr_debris_woodHay_25, false, 10,
    BuildingKind::HitAnimation::None, false, false, false};

// As used here, column 0 holds the object to create, column 2 must exceed 0.5 for a row to be
// picked, column 3 is the count lowered by a death, and column 4 is the limit that count is held
// against.
double EntitiesCell(int32_t row, int32_t column)
{
    return GetGlobalAt(VAR(ENTITIES_ARRAY), row, column).Real();
}

void EntitiesAdd(int32_t row, int32_t column, double amount)
{
    SetGlobalAt(VAR(ENTITIES_ARRAY), row, column, CountedBy(GetGlobalAt(VAR(ENTITIES_ARRAY), row, column), amount));
}

// Taken from the bounding box, which follows the current sprite and scale, so regions built from
// it must be measured after the look is set.
static double Width(CInstance* self)
{
    return GetReal(self, VAR(bbox_right)) - GetReal(self, VAR(bbox_left));
}

static double Height(CInstance* self)
{
    return GetReal(self, VAR(bbox_bottom)) - GetReal(self, VAR(bbox_top));
}

// Both ends are included: 1 and 3 can give 1, 2 or 3.
static double IRandomRange(CInstance*& self, CInstance*& other, double low, double high)
{
    return Call(BUILTIN(irandom_range), self, other, {low, high}).Real();
}

// BuildingStep calls this ahead of its pause test, so a change of graphics scale made during a
// pause is taken up at once.
void BuildingSkeleton(CInstance*& self, CInstance*& other, const BuildingKind& kind)
{
    if (Get(self, VAR(change_graphics_scale)).Truth()) BuildingRebuild(self, other, kind.sprites);
}

void BuildingRebuild(CInstance*& self, CInstance*& other, const int32_t (&sprites)[4])
{
    // A new sprite starts its skeleton on its first animation. A building asks for its look only when it
    // changes (a ruin never again, a scaffold not in its first third nor while it reels), so the look it has
    // is kept: a ruin or a scaffold would otherwise stand whole.
    const Value playing = Call(BUILTIN(skeleton_animation_get), self, other);
    // Animation and frame are both read before sprite_index changes, as the new sprite would
    // replace them.
    const Value frame = Get(self, VAR(image_index));
    Set(self, VAR(SPR_default),
        CallScript(Script::scr_skeleton_init, self, other,
                   {sprites[0], sprites[1], sprites[2], sprites[3], GetGlobal(VAR(ASSET_SCALE))}));
    Set(self, VAR(sprite_index), Get(self, VAR(SPR_default)));
    // With no animation name there is nothing to restore, and the new skeleton stays at its start.
    if (playing.Text() == nullptr || *playing.Text() == '\0') return;
    Call(BUILTIN(skeleton_animation_set), self, other, {playing});
    // The frame is put back last, so that setting the animation cannot undo it.
    Set(self, VAR(image_index), frame);
}

bool GameplayPaused()
{
    return GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth();
}

// First half of the start-up. BuildingStep runs a building's additions after this and before
// BuildingStartEffects, so they find these components ready and may override their values.
void BuildingStartComponents(CInstance*& self, CInstance*& other, const BuildingKind& kind)
{
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, kind.imageSpeed});
    // irandom(1) gives 0 or 1, which becomes -1 or 1; a kind without random facing gets 1.
    const double facing = kind.randomFacing ? Call(BUILTIN(irandom), self, other, {1}).Real() * 2 - 1 : 1;
    CallScript(Script::scr_face_init, self, other, {1, facing});
    CallScript(Script::scr_gravity_init, self, other,
               {1, GetGlobal(VAR(GAMEPLAY_GRAVITY)), 0, 0, GetGlobal(VAR(RULER_SMALL)), 0});
    CallScript(Script::scr_collide_init, self, other, {1, 1, 1, 1});
    CallScript(Script::scr_shake_init, self, other, {1});
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    CallScript(Script::scr_health_init, self, other, {kind.health[0], kind.health[1], kind.health[2]});
    CallScript(Script::scr_combo_init, self, other, {1});
    CallScript(Script::scr_reward_init, self, other, {1, kind.rewardScore, 0, 0});
    // The order is the one BuildingIdleReady uses: cannot be eaten, can take physical damage, can
    // take fire.
    CallScript(Script::scr_weakness_init, self, other, {0, 1, 1});
}

// The effects made here are updated, paused and deleted by other functions that test the same
// damage aura setting. The setting must be the same in all of them, or an aura would be handled
// that was never made.
void BuildingStartEffects(CInstance*& self, CInstance*& other, const BuildingKind& kind)
{
    CallScript(Script::scr_part_smoking_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_burning_init, self, other, {0, 0, 0});
    if (kind.damageAura) CallScript(Script::scr_part_damage_increase_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_defense_increase_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_damage_defense_init, self, other, {0, 0, 0});
    if (kind.counts) Set(self, VAR(timer_invincible), 0);
    BuildingDebris(self, other, kind);
}

// has_spawned tells BuildingEndingRule that the building is ready to die. The animation request is
// served later in the same step, while the state waits for the next unpaused one, because
// BuildingStep has already taken its entry branch.
void BuildingStartDone(CInstance*& self)
{
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_anim), "IDLE [INI]");
    Set(self, VAR(fsm_state), "IDLE [INI]");
}

void BuildingDebris(CInstance*& self, CInstance*& other, const BuildingKind& kind)
{
    using namespace Effects;
    CallScript(Script::scr_part_debris_init, self, other);
    const Value type = Get(self, VAR(part_debris_particle1));
    Call(BUILTIN(part_type_sprite), self, other, {type, kind.debrisSprite, 0, 0, 1});
    Call(BUILTIN(part_type_size), self, other, {type, 0.2, 0.4, 0, 0});
    // House debris is thrown within 20 degrees of straight up, loses 0.05 of its speed each step
    // and is pulled down, as 270 points downwards.
    if (kind.houseDebris)
    {
        Call(BUILTIN(part_type_direction), self, other, {type, 70, 110, 0, 0});
        Call(BUILTIN(part_type_speed), self, other, {type, 10, 15, -0.05, 0});
        Call(BUILTIN(part_type_gravity), self, other, {type, 0.75, 270});
        Call(BUILTIN(part_type_life), self, other, {type, 40, 80});
    }
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double w = Width(self);
    const double h = Height(self);
    // Debris starts in the middle half of the width. For a height of 100 the region reaches from
    // 100 above y down to y itself for a house, and to 10 above y for the rest.
    Call(BUILTIN(part_emitter_region), self, other,
         {Get(self, VAR(part_debris)), Get(self, VAR(part_debris_emitter1)), x - 0.25 * w, x + 0.25 * w, y - h,
          kind.houseDebris ? y : y - 0.1 * h, kind.houseDebris ? PS_SHAPE_ELLIPSE : PS_SHAPE_RECTANGLE,
          kind.houseDebris ? PS_DISTR_GAUSSIAN : PS_DISTR_LINEAR});
}

// The shake is worked out from num_damage_taken, so that must hold the current blow before the
// call. Strength and duration are scaled separately and then handed to scr_shake_exe.
void BuildingHitShake(CInstance*& self, CInstance*& other, bool lean)
{
    CallScript(Script::scr_state_being_hit_ini, self, other);
    if (lean)
    {
        // Without a player the impulse keeps its last value; a building hit for the first time has none.
        if (!Exists(self, VAR(image_angle_mod))) Set(self, VAR(image_angle_mod), 0);
        // Inside the block the player is self and the building is other, which is why the impulse
        // is written through other.
        With(ToIndex(GetGlobalReal(VAR(ID_PLAYER))), self, other, [&] {
            const double f = Greater(GetReal(self, VAR(is_rampaging)), 0.5) ? 0.5 : 0.25;
            // A whole number from 1 to 6 is scaled and given a random sign: at most 3 degrees
            // either way from a rampaging player, 1.5 otherwise.
            const double impulse =
                IRandomRange(self, other, 1, 6) * f * Call(BUILTIN(choose), self, other, {-1, 1}).Real();
            Set(other, VAR(image_angle_mod), impulse);
        });
    }
    // The damage modifier is 1 or 2 while the game runs; an unset one must not stop the game with a division
    // by zero.
    double damageMod = GetGlobalReal(VAR(GAMEPLAY_NUM_DAMAGE_MOD));
    if (Equal(damageMod, 0)) damageMod = 1;
    // Damage of 25 gives 2.5, rounded up to 3; a damage modifier of 2 then makes it 1.5. Rounding
    // before dividing gives even the smallest blow some weight.
    Set(self, VAR(num_damage_taken_mod), std::ceil(GetReal(self, VAR(num_damage_taken)) * 0.1) / damageMod);
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    Set(self, VAR(shake_amount_min), tiny * 0.1);
    Set(self, VAR(shake_amount_max), tiny * 2);
    Set(self, VAR(shake_duration_min), 5);
    Set(self, VAR(shake_duration_max), 25);
    // The start value grows by the same factor three times: a modifier of 2 gives 1.5 each time,
    // 3.375 in all.
    double amount = tiny * 0.02;
    const double mod = GetReal(self, VAR(num_damage_taken_mod));
    for (int i = 0; i < 3; ++i)
        amount *= mod * 0.25 + 1;
    // The amount is then multiplied by itself held between 4 and 6, so a weak shake is still
    // quadrupled and a strong one grows no more than sixfold.
    amount *= std::clamp(amount, 4.0, 6.0);
    Set(self, VAR(shake_amount), amount);
    // Half the damage, within limits: 4 gives 5, 20 gives 10 and 40 gives 15.
    const double duration = std::clamp(GetReal(self, VAR(num_damage_taken)) * 0.5, 5.0, 15.0);
    CallScript(Script::scr_shake_exe, self, other, {Get(self, VAR(shake_amount)), duration});
}

void BuildingHitSoundAndDebris(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_sfx_building_hit, self, other);
    const double some = IRandomRange(self, other, 0, 10);
    const double many = IRandomRange(self, other, 15, 30);
    // Both random counts are drawn before the level is chosen, so the random sequence advances
    // equally at each effects level.
    const double n = EffectsLevel(self, other, 0, some, many);
    Burst(self, other, VAR(part_debris), VAR(part_debris_emitter1), VAR(part_debris_particle1), n);
}

// `counter += 1` on a global: one that holds a text goes through the language's operator, which reports
// "unable to add a number to string" and leaves the text. True when the counter is a number.
static bool CountUpGlobal(const VariableSlotRecord& counter)
{
    Value value = GetGlobal(counter);
    if (value.Text() == nullptr)
    {
        SetGlobal(counter, value.Real() + 1);
        return true;
    }
    const Value one = 1;
    RValue_AddAssign(value.Raw(), one.Raw());
    SetGlobal(counter, value);
    return false;
}

// The shake comes first because it also runs the being-hit start-up; the kill is counted next, and
// sound and debris follow whether or not the blow was fatal.
void BuildingHit(CInstance*& self, CInstance*& other, const BuildingKind& kind)
{
    BuildingHitShake(self, other);
    // The order of the tests matters, as the last one raises the counter: it must be reached only
    // for a counting kind with no health left. A counter holding text yields false, so it is never
    // compared with 6.
    if (kind.counts && !Greater(GetReal(self, VAR(num_health)), 0) &&
        CountUpGlobal(VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS)))
    {
        // The fifth building is not enough and the sixth is. Later ones pass this test too, so the
        // achievement is first checked for being already held.
        if (!Less(GetGlobalReal(VAR(ACHIEVEMENT_MULTIPLE_BUILDINGS)), 6) &&
            !CallScript(Script::scr_achievement_get, self, other, {kMassiveImpact}).Truth())
            CallScript(Script::scr_achievement_set, self, other, {kMassiveImpact});
    }
    BuildingHitSoundAndDebris(self, other);
}

// Each call adds the impulse and then cuts it to three quarters: 3 adds 3, 2.25, 1.69 and so on,
// approaching 12 degrees in all.
void BuildingLean(CInstance*& self)
{
    const double lean = GetReal(self, VAR(draw_image_angle));
    // Once the lean reaches 30 degrees on either side it stays there, and the impulse no longer
    // fades.
    if (!(Greater(lean, -30) && Less(lean, 30))) return;
    Set(self, VAR(draw_image_angle), lean + GetReal(self, VAR(image_angle_mod)));
    Set(self, VAR(image_angle_mod), GetReal(self, VAR(image_angle_mod)) * 0.75);
}

// Touching the ground is not enough: a negative vertical speed means the building is on its way
// up, as just after being knocked off the ground.
static bool Landed(CInstance* self)
{
    return !Less(GetReal(self, VAR(is_touching_ground)), 1) && !Less(GetReal(self, VAR(num_vspeed)), 0);
}

// Runs on each step of "BEING HIT [EXE]" until the abort timer runs out or, for kinds that allow
// it, the building lands. Both ways lead back through "IDLE [INI]".
void BuildingReeling(CInstance*& self, CInstance*& other, const BuildingKind& kind)
{
    CallScript(Script::scr_state_being_hit_exe, self, other);
    BuildingLean(self);
    if (!Greater(GetReal(self, VAR(num_health)), GetReal(self, VAR(num_health_max)) * 0.5))
        CallScript(Script::scr_anim_set, self, other, {"DAMAGED"});
    const bool timeUp = !Greater(GetReal(self, VAR(timer_state_being_hit_abort)), 0);
    // A death requested in the meantime must survive this line; replaced by idle, it would never
    // be carried out.
    if ((timeUp || (kind.backOnLanding && Landed(self))) && !StateIs(self, VAR(fsm_state), "DIE [INI]"))
        Set(self, VAR(fsm_state), "IDLE [INI]");
    // The shake's base height follows y while the building reels, since gravity may be moving it.
    Set(self, VAR(shake_y_init), Get(self, VAR(y)));
}

// fsm_anim is a request that is served once and then cleared. Were it left standing, the animation
// would be set again on each step and never get past its start. A request with no match here is
// cleared as well.
void BuildingAnimations(CInstance*& self, CInstance*& other, const BuildingKind& kind)
{
    const Value request = Get(self, VAR(fsm_anim));
    const char* name = nullptr;
    if (StateIs(request, "IDLE [INI]"))
        name = "idle_001";
    else if (StateIs(request, "DAMAGED [INI]"))
        name = "damaged_001";
    else if (StateIs(request, "DIE [INI]"))
        name = "destroyed_001";
    else if (StateIs(request, "BEING HIT [INI]"))
    {
        if (kind.hitAnimation == BuildingKind::HitAnimation::Idle) name = "idle_001";
        if (kind.hitAnimation == BuildingKind::HitAnimation::Replay)
            Call(BUILTIN(skeleton_animation_set), self, other, {Call(BUILTIN(skeleton_animation_get), self, other)});
    }
    if (name != nullptr) Call(BUILTIN(skeleton_animation_set), self, other, {name});
    Set(self, VAR(fsm_anim), "NONE");
}

// The protection is lifted when the timer comes down to 1, so a timer set to 20 lasts 19 steps. At
// 0 the function does nothing, and is_invincible set without a timer stays set.
void BuildingInvincibility(CInstance*& self)
{
    if (!Greater(GetReal(self, VAR(timer_invincible)), 0)) return;
    Set(self, VAR(timer_invincible), GetReal(self, VAR(timer_invincible)) - 1);
    if (Equal(GetReal(self, VAR(timer_invincible)), 1)) Set(self, VAR(is_invincible), 0);
}

// The region is as wide as the building and reaches below its base: at a height of 80 it spans
// from 80 above y to 20 below it.
static void EffectRegion(CInstance* self)
{
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double w = Width(self);
    const double h = Height(self);
    Set(self, VAR(part_fx_region_left), x - 0.5 * w);
    Set(self, VAR(part_fx_region_right), x + 0.5 * w);
    Set(self, VAR(part_fx_region_top), y - h);
    Set(self, VAR(part_fx_region_bottom), y + 0.25 * h);
    Set(self, VAR(part_fx_region_width), w);
    Set(self, VAR(part_fx_region_height), h);
}

// Smoke and fire both thicken as health falls. They share the size and region fields, so each
// block must fill them and call its own script before the other block starts.
void BuildingEffects(CInstance*& self, CInstance*& other, double smokeFactor)
{
    const auto share = [&] {
        const double max = GetReal(self, VAR(num_health_max));
        // A maximum of 0 counts as no health left, which avoids a division by zero.
        return Equal(max, 0) ? 0.0 : GetReal(self, VAR(num_health)) / max;
    };
    const bool ruined = !Greater(GetReal(self, VAR(num_health)), 0);
    if (Get(self, VAR(is_smoking)).Truth())
    {
        // Full health gives 11 with a frequency of 1, half health 6 and 6, a tenth 2 and 10: the
        // two always add up to 12 at this point.
        double init = std::ceil(share() * 10) + 1;
        double freq = std::ceil(12 - init);
        // Applied after freq is derived, so the kind's smoke factor changes only the initial timer
        // value.
        init *= smokeFactor;
        Set(self, VAR(part_fx_size_min), (freq * 0.02 + 1) * 0.5);
        Set(self, VAR(part_fx_size_max), (freq * 0.01 + 1) * 1.5);
        EffectRegion(self);
        // A ruin gets fixed values in place of the 1 and 11 that the formula gives for no health.
        if (ruined)
        {
            init = 60;
            freq = 1;
        }
        // Smoke without fire has five times the initial value and half the frequency, so a ruin
        // that no longer burns ends up at 300 and 0.5.
        if (!Get(self, VAR(is_burning)).Truth())
        {
            init *= 5;
            freq *= 0.5;
        }
        Set(self, VAR(timer_is_smoking_init), init);
        Set(self, VAR(timer_is_smoking_freq), freq);
        CallScript(Script::scr_part_smoking_exe, self, other);
    }
    if (Get(self, VAR(is_burning)).Truth())
    {
        // Worked out afresh, because the smoke's pair has been altered by its factor, the ruin
        // values and the no-fire case.
        const double init = std::ceil(share() * 10) + 1;
        const double freq = std::ceil(12 - init);
        double sizeMax = (freq * 0.02 + 1) * 0.5;
        Set(self, VAR(timer_is_burning_init), init);
        Set(self, VAR(timer_is_burning_freq), freq);
        Set(self, VAR(part_fx_size_min), (freq * 0.5 + 1) * 0.05);
        Set(self, VAR(part_fx_size_max), sizeMax);
        Set(self, VAR(part_fx_size_min_glow), sizeMax * 2);
        Set(self, VAR(part_fx_size_max_glow), sizeMax * 2.5);
        EffectRegion(self);
        // Fixed fire for a ruin; this must come after the general values, which it overwrites, and
        // before the script reads them.
        if (ruined)
        {
            sizeMax = 0.5;
            Set(self, VAR(timer_is_burning_init), 30);
            Set(self, VAR(timer_is_burning_freq), 1);
            Set(self, VAR(part_fx_size_min), 0.2);
            Set(self, VAR(part_fx_size_max), sizeMax);
            Set(self, VAR(part_fx_size_min_glow), 1);
            Set(self, VAR(part_fx_size_max_glow), sizeMax * 2.5);
        }
        CallScript(Script::scr_part_burning_exe, self, other);
    }
}

void BuildingAurasAndMotion(CInstance*& self, CInstance*& other, bool damageAura)
{
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double w = Width(self);
    const double h = Height(self);
    // The auras share one box: the middle half of the width, from the top down to a tenth of the
    // height above y. It is measured before shake and gravity run, so it belongs to the position
    // at the start of this call.
    const Value box[] = {x - 0.25 * w, x + 0.25 * w, y - h, y - 0.1 * h};
    if (damageAura) CallScript(Script::scr_part_damage_increase_exe, self, other, box);
    CallScript(Script::scr_part_defense_increase_exe, self, other, box);
    CallScript(Script::scr_part_damage_defense_exe, self, other, box);
    CallScript(Script::scr_shake_update, self, other);
    CallScript(Script::scr_gravity_exe, self, other, {Get(self, VAR(num_gravity_mod))});
    CallScript(Script::scr_speed_mod_exe, self, other);
    CallScript(Script::scr_burning_sfx, self, other);
}

// Only the height is tested: a building may be up to one RULER_LARGE above or below the room
// before it is removed.
void BuildingLeavingRule(CInstance*& self, CInstance*& other)
{
    const double y = GetReal(self, VAR(y));
    const double large = GetGlobalReal(VAR(RULER_LARGE));
    if (Less(y, GetGlobalReal(VAR(ROOM_TOP)) - large) || Greater(y, GetGlobalReal(VAR(ROOM_BOTTOM)) + large))
        Call(BUILTIN(instance_destroy), self, other);
}

void BuildingEndingRule(CInstance*& self)
{
    // One that has not had its start-up (its first Step came while paused) has nothing to die with yet; it
    // dies in the step after its start-up.
    if (!Get(self, VAR(has_spawned)).Truth()) return;
    // Any state containing "DIE" is left alone, so neither a waiting death nor a running one is
    // started over on each step of the ending.
    if (ToIndex(GetGlobalReal(VAR(GAMEPLAY_ENDING))) > 0 && !StateHolds(self, VAR(fsm_state), "DIE"))
        Set(self, VAR(fsm_state), "DIE [INI]");
}

// BuildingStep calls this on paused steps too, and the pause scripts are here for that reason. The
// ending rule comes last, so its "DIE [INI]" is not overwritten in this step and is acted on in
// the next unpaused one.
void BuildingTail(CInstance*& self, CInstance*& other, const BuildingKind& kind)
{
    if (kind.counts)
    {
        const double x = GetReal(self, VAR(x));
        const double medium = GetGlobalReal(VAR(RULER_MEDIUM));
        const double left = GetAt(self, VAR(view_xview), 0).Real();
        const double right = left + GetAt(self, VAR(view_wview), 0).Real();
        // The view is widened by one RULER_MEDIUM on each side. With a view from 0 to 1000 and a
        // margin of 50, a building shows at x -49 and is hidden at -50.
        Set(self, VAR(visible), Greater(x + medium, left) && Less(x - medium, right) ? 1 : 0);
    }
    else
        CallScript(Script::scr_visible_offscreen, self, other);
    BuildingLeavingRule(self, other);
    CallScript(Script::scr_part_smoking_pause, self, other);
    CallScript(Script::scr_part_burning_pause, self, other);
    if (kind.damageAura) CallScript(Script::scr_part_damage_increase_pause, self, other);
    CallScript(Script::scr_part_defense_increase_pause, self, other);
    CallScript(Script::scr_part_damage_defense_pause, self, other);
    CallScript(Script::scr_part_debris_pause, self, other);
    BuildingEndingRule(self);
}

// Inside the block self is the foreground instance and other the building. Each one with the same
// slot restarts its build timer, so the wait before building there begins anew.
void BuildingFreeSlot(CInstance*& self, CInstance*& other)
{
    With(Object::obj_fg_001, self, other, [&] {
        if (Equal(GetReal(self, VAR(my_slot)), GetReal(other, VAR(my_slot))))
            Set(self, VAR(timer_can_build), Get(self, VAR(timer_can_build_init)));
    });
}

void BuildingReleasePeasants(CInstance*& self, CInstance*& other)
{
    // The id is taken before the blocks change self. In the inner block the building is self again
    // and the main engine is other, whose timer_gameplay is read there.
    const int32_t building = ToIndex(GetReal(self, VAR(id)));
    With(Object::obj_main_engine, self, other, [&] {
        With(building, self, other, [&] {
            // Peasants come out only while timer_gameplay is below 34.
            if (!Less(GetReal(other, VAR(timer_gameplay)), 34)) return;
            const double tiny = GetGlobalReal(VAR(RULER_TINY));
            Set(self, VAR(num_peasants), 0);
            // The limit is drawn again at each test. With 10 counted the loop still goes on, and
            // with 21 it must stop, so it makes between 11 and 21 passes.
            while (!Greater(GetReal(self, VAR(num_peasants)), IRandomRange(self, other, 10, 20)))
            {
                const Value peasant = Call(BUILTIN(instance_create), self, other,
                                           {Get(self, VAR(x)), GetGlobalReal(VAR(ROOM_GROUND)) - 0.01 * tiny,
                                            Object::obj_peasant_001});
                // A peasant that cannot be made (the error is reported): -1 would stand for the building, and
                // the ruin would take the protection of a peasant let out, whose end leaves it open to blows.
                if (ToIndex(peasant.Real()) < 0)
                {
                    // A failed attempt is counted too; otherwise the loop might never end while
                    // creation keeps failing.
                    Set(self, VAR(num_peasants), GetReal(self, VAR(num_peasants)) + 1);
                    continue;
                }
                With(ToIndex(peasant.Real()), self, other, [&] {
                    const double x = GetReal(self, VAR(x));
                    // Each peasant slides to a random spot within one RULER_TINY on either side,
                    // so they do not stand on top of each other.
                    const double to = x + RandomRange(self, other, -tiny, tiny);
                    CallScript(Script::TweenFire, self, other,
                               {Get(self, VAR(id)), Script::x__, 0, Script::EaseOutSine, x, to, 10});
                    Set(self, VAR(timer_invincible), IRandomRange(self, other, 15, 25));
                });
                Set(self, VAR(num_peasants), GetReal(self, VAR(num_peasants)) + 1);
            }
        });
    });
}

void BuildingBeyondHarm(CInstance* self)
{
    // A fatal hit has left the building invincible already, but the stage's end brings it down standing;
    // hit again, its ruin would die once more and be counted and taken off its row a second time.
    Set(self, VAR(is_invincible), 1);
}

static void CountStat(CInstance*& self, CInstance*& other, const char* name)
{
    const double now = Call(BUILTIN(steam_get_stat_int), self, other, {name}).Real();
    Call(BUILTIN(steam_set_stat_int), self, other, {name, now + 1});
}

// Ending in "DIE [EXE]" makes this run once for a building, which matters because the entity
// count, the global counter and both statistics change here.
void BuildingDeath(CInstance*& self, CInstance*& other, const BuildingKind& kind)
{
    CallScript(Script::scr_state_die_ini, self, other, {0});
    // The ruin is passed over by every attack, also one brought down by the stage's end rather than by a hit,
    // which would otherwise be knocked out of its death and counted again.
    Set(self, VAR(is_invincible), 1);
    BuildingReleasePeasants(self, other);
    EntitiesAdd(kind.row, 3, -1);
    BuildingFreeSlot(self, other);
    CountUpGlobal(VAR(BUILDINGS_DESTROYED));
    CountStat(self, other, "STAT_BUILDINGS_DESTROYED");
    CountStat(self, other, "GLOBAL_STAT_BUILDINGS_DESTROYED");
    // Steam is asked after both statistics were raised, and the game's own achievement is set only
    // if Steam reports its one as reached.
    if (Call(BUILTIN(steam_get_achievement), self, other, {"ACHIEVEMENT_GLOBAL_BUILDINGS_DESTROYED"}).Truth())
        CallScript(Script::scr_achievement_set, self, other, {kGlobalBuildingsDestroyed});
    const Value done = Call(BUILTIN(string), self, other, {GetGlobal(VAR(BUILDINGS_DESTROYED))});
    const Value goal = Call(BUILTIN(string), self, other, {GetGlobal(VAR(BUILDINGS_DESTROYED_GOAL))});
    // A missing text becomes an empty piece, since a std::string must not be built from a null
    // pointer. With 7 of 20 destroyed the result reads "7/20".
    const std::string count = std::string(done.Text() ? done.Text() : "") + "/" + (goal.Text() ? goal.Text() : "");
    const Value text = CallScript(Script::scr_create_gib_text, self, other,
                                  {Get(self, VAR(x)), GetReal(self, VAR(y)) - GetGlobalReal(VAR(RULER_SMALL)), 1, 1,
                                   0, Object::obj_gib_text, 0, count.c_str(), "FONT_DEFAULT_MEDIUM", 1, 1, -1, -1,
                                   kYellow, 0, 0});
    With(ToIndex(text.Real()), self, other, [&] {
        Set(self, VAR(egg_warning_first), 1);
        Set(self, VAR(fsm_state), "BUILDING COUNT [INIT]");
    });
    // BuildingStep reads the state again after this and serves animations later, so the ruin's
    // work and its animation both begin in the same step.
    Set(self, VAR(fsm_anim), "DIE [INI]");
    Set(self, VAR(fsm_state), "DIE [EXE]");
}

// Counterpart of BuildingStartEffects: damageAura must match the value used there, so that only
// effects that were made are deleted.
void BuildingDestroy(CInstance*& self, CInstance*& other, bool damageAura)
{
    CallScript(Script::scr_part_smoking_del, self, other);
    CallScript(Script::scr_part_burning_del, self, other);
    if (damageAura) CallScript(Script::scr_part_damage_increase_del, self, other);
    CallScript(Script::scr_part_defense_increase_del, self, other);
    CallScript(Script::scr_part_damage_defense_del, self, other);
    CallScript(Script::scr_part_debris_del, self, other);
    // A building removed before its first Step has never had a burning sound, not even noone.
    if (!Exists(self, VAR(sfx_is_burning))) return;
    const Value burning = Get(self, VAR(sfx_is_burning));
    // The field may hold something other than a number, or a sound that no longer exists, so both
    // are tested before stopping.
    if (burning.IsNumber() && Call(BUILTIN(audio_exists), self, other, {burning}).Truth())
        CallScript(Script::scr_audio_stop, self, other, {Sound::sfx_burning});
}

void HoverLabel(CInstance*& self, CInstance*& other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const double x = GetReal(self, VAR(x));
    const double y = GetReal(self, VAR(y));
    const double mx = Call(BUILTIN(device_mouse_x), self, other, {0}).Real();
    const double my = Call(BUILTIN(device_mouse_y), self, other, {0}).Real();
    // The pointer must be close to the base: for a RULER_TINY of 100, within 10 of x and no more
    // than 20 above y.
    if (Greater(std::fabs(mx - x), 0.1 * tiny) || Less(my, y - 0.2 * tiny) || Greater(my, y)) return;
    Call(BUILTIN(draw_set_colour), self, other, {kGreen});
    Call(BUILTIN(draw_set_font), self, other, {Font::fnt_default_small_25});
    Call(BUILTIN(draw_text), self, other, {x, y - 2.25 * tiny, Get(self, VAR(id))});
    Call(BUILTIN(draw_text), self, other,
         {x, y - 2 * tiny, Call(BUILTIN(object_get_name), self, other, {Get(self, VAR(object_index))})});
    Call(BUILTIN(draw_text), self, other, {x, y - 1.75 * tiny, Get(self, VAR(fsm_state))});
    Call(BUILTIN(draw_text), self, other, {x, y - 1.5 * tiny, Get(self, VAR(fsm_anim))});
}

void BuildingDebugDraw(CInstance*& self, CInstance*& other)
{
    // The inherited drawing comes first, so the labels lie on top of it.
    Call(BUILTIN(event_inherited), self, other);
    if (GetGlobal(VAR(DEBUG_MODE)).Truth())
    {
        const double x = GetReal(self, VAR(x));
        const double y = GetReal(self, VAR(y));
        const double small = GetGlobalReal(VAR(RULER_SMALL));
        Call(BUILTIN(draw_set_colour), self, other, {kYellow});
        Call(BUILTIN(draw_set_font), self, other, {Font::fnt_default_small_15});
        Call(BUILTIN(draw_text), self, other, {x, y - 1.5 * small, Get(self, VAR(id))});
        Call(BUILTIN(draw_text), self, other,
             {x, y - 2 * small, Call(BUILTIN(object_get_name), self, other, {Get(self, VAR(object_index))})});
    }
    HoverLabel(self, other);
}

// A countdown that ends in at most one new unit. It runs faster the more the building is damaged,
// and starts over whether or not a unit can be made.
void BuildingSendUnits(CInstance*& self, CInstance*& other)
{
    if (GetGlobal(VAR(GAMEPLAY_GAMEOVER)).Truth()) return;
    const double health = GetReal(self, VAR(num_health));
    const double max = GetReal(self, VAR(num_health_max));
    const auto lower = [&] { Set(self, VAR(timer_spawn_unit), GetReal(self, VAR(timer_spawn_unit)) - 1); };
    // Damage adds to the ordinary drop of one a step: below half health the timer loses two, below
    // a tenth three, so 100 lasts about 100, 50 or 34 steps.
    if (Less(health, 0.5 * max)) lower();
    if (Less(health, 0.1 * max)) lower();
    if (Greater(GetReal(self, VAR(timer_spawn_unit)), 0))
    {
        lower();
        return;
    }
    // Restarted before the choice, so a try that finds no unit also waits 100 to 500 steps.
    Set(self, VAR(timer_spawn_unit), IRandomRange(self, other, 1, 5) * 100);
    // The number of draws is limited, because all the rows drawn may be closed and the loop would
    // then not end.
    SetGlobal(VAR(DO_EXIT), GetGlobal(VAR(DO_EXIT_DEFAULT)));
    do
    {
        SetGlobal(VAR(DO_EXIT), GetGlobalReal(VAR(DO_EXIT)) - 1);
        // Repeats act as weights: of 15 entries, row 2 has four and row 3 five, while 5, 9, 10,
        // 11, 12 and 13 have one each.
        Set(self, VAR(which_unit),
            Call(BUILTIN(choose), self, other, {2, 2, 2, 2, 3, 3, 3, 3, 3, 5, 9, 10, 11, 12, 13}));
        if (Greater(EntitiesCell(ToIndex(GetReal(self, VAR(which_unit))), 2), 0.5)) break;
    } while (Greater(GetGlobalReal(VAR(DO_EXIT)), 0));
    if (!Greater(GetGlobalReal(VAR(DO_EXIT)), 0))
    {
        Set(self, VAR(which_unit), -1);
        if (GetGlobal(VAR(DEBUG_MODE)).Truth())
        {
            const Value name = Call(BUILTIN(object_get_name), self, other, {Get(self, VAR(object_index))});
            Call(BUILTIN(show_debug_message), self, other,
                 {(std::string("Had to bail on: Barracks can't spawn ") + (name.Text() ? name.Text() : "") + " unit!")
                      .c_str()});
        }
    }
    const int32_t row = ToIndex(GetReal(self, VAR(which_unit)));
    // The -1 is tested first because it is no row of the table. A row already at its limit sends
    // nothing this time.
    if (row == -1 || !Less(EntitiesCell(row, 3), EntitiesCell(row, 4))) return;
    const Value unit =
        Call(BUILTIN(instance_create), self, other, {Get(self, VAR(x)), Get(self, VAR(y)), EntitiesCell(row, 0)});
    With(ToIndex(unit.Real()), self, other, [&] { Set(self, VAR(is_from_barracks), 1); });
}

// Work goes from state to looks: the entry state is handled once, then the running state, then
// animations, protection and effects that depend on what those left behind. The skeleton and the
// tail stand outside the pause test and run on each step.
void BuildingStep(CInstance*& self, CInstance*& other, const BuildingKind& kind, BuildingWork additions,
                  BuildingWork idleWork, BuildingWork ruinWork)
{
    BuildingSkeleton(self, other, kind);
    if (!GameplayPaused())
    {
        const Value entry = Get(self, VAR(fsm_state));
        if (StateIs(entry, "SPAWN [INI]"))
        {
            BuildingStartComponents(self, other, kind);
            if (additions != nullptr) additions(self, other);
            BuildingStartEffects(self, other, kind);
            BuildingStartDone(self);
        }
        else if (StateIs(entry, "IDLE [INI]"))
            Set(self, VAR(fsm_state), "IDLE [EXE]");
        else if (StateIs(entry, "BEING HIT [INI]"))
            BuildingHit(self, other, kind);
        else if (StateIs(entry, "DIE [INI]"))
            BuildingDeath(self, other, kind);
        // Read again because the entry work may have moved the state on: "IDLE [INI]" has become
        // "IDLE [EXE]" by now, and its idle work runs without losing a step.
        const Value state = Get(self, VAR(fsm_state));
        if (StateIs(state, "IDLE [EXE]"))
        {
            if (idleWork != nullptr) idleWork(self, other);
        }
        else if (StateIs(state, "BEING HIT [EXE]"))
            BuildingReeling(self, other, kind);
        else if (StateIs(state, "DIE [EXE]") && ruinWork != nullptr)
            ruinWork(self, other);
        BuildingAnimations(self, other, kind);
        BuildingInvincibility(self);
        BuildingEffects(self, other, kind.smokeFactor);
        BuildingAurasAndMotion(self, other, kind.damageAura);
    }
    BuildingTail(self, other, kind);
}

// Gives BuildingSendUnits a first countdown of 10 instead of the 100 to 500 it draws for itself
// later.
void BuildingFirstSendSoon(CInstance*& self, CInstance*&)
{
    Set(self, VAR(timer_spawn_unit), 10);
}

// The first wait is 10, 20 or 30, so buildings armed in the same step need not act together.
void BuildingArm(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_attack_init, self, other, {1, 10, GetGlobal(VAR(ID_PLAYER))});
    CallScript(Script::scr_ai_init, self, other, {1});
    Set(self, VAR(timer_ai), IRandomRange(self, other, 1, 3) * 10);
}

void BuildingIdleReady(CInstance*& self, CInstance*& other, double timerStep)
{
    Set(self, VAR(ai_active), 1);
    Set(self, VAR(can_attack), 1);
    // The current values are passed back in, so running the start-up script again keeps what this
    // building can be hurt by.
    CallScript(Script::scr_weakness_init, self, other,
               {Get(self, VAR(can_be_eaten)), Get(self, VAR(can_take_physical)), Get(self, VAR(can_take_fire))});
    // The caller sets the scale of the wait: a timerStep of 10 gives 10, 20 or 30.
    Set(self, VAR(timer_ai), IRandomRange(self, other, 1, 3) * timerStep);
    CallScript(Script::scr_anim_set, self, other, {"IDLE"});
    Set(self, VAR(fsm_state), "IDLE [EXE]");
}

// The flag is cleared before the sound is looked at, so BuildingEffects stops drawing fire even
// when the building never had a burning sound.
void BuildingFireOut(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(is_burning), 0);
    // The crackle loops until stopped; nothing keeps it going once the fire is out.
    if (!Exists(self, VAR(sfx_is_burning))) return;
    const Value crackle = Get(self, VAR(sfx_is_burning));
    if (crackle.IsNumber() && Call(BUILTIN(audio_exists), self, other, {crackle}).Truth())
        CallScript(Script::scr_audio_stop, self, other, {crackle});
}

// A quieter end than BuildingDeath: the row's count is lowered and the slot freed in the same way,
// but no peasants come out and neither counters nor statistics change. The caller gives the row,
// as no BuildingKind is at hand.
void BuildingFade(CInstance*& self, CInstance*& other, int32_t row)
{
    CallScript(Script::scr_state_die_ini, self, other, {1});
    // As a standing ruin is, the fading one is passed over by every attack.
    Set(self, VAR(is_invincible), 1);
    EntitiesAdd(row, 3, -1);
    BuildingFreeSlot(self, other);
    // Smoke and fire are switched off here because BuildingEffects would otherwise give a building
    // without health the heavy smoke and flames of a ruin.
    Set(self, VAR(is_smoking), 0);
    BuildingFireOut(self, other);
    Set(self, VAR(fsm_anim), "DIE [INI]");
    Set(self, VAR(fsm_state), "DIE [EXE]");
}
