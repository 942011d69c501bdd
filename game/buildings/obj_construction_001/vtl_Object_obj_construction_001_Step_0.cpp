// A building site: up to five peasants hammer on it until it stands as one of the five buildings; the
// monster can knock it about and wreck it first, which sends the builders home and frees the ground.
#include "game/buildings/Building.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace Game;

namespace
{
// Turns the builders' presence into health: each fit builder adds a little every step, and full
// health replaces the site with its building. The site's own builders_array holds the peasants'
// ids and which_peasant the place being worked on; the tile keeps a matching array, and the main
// engine's buildings_array holds what stands on each ground slot. Completion and wrecking both end
// in Release, which clears the arrays, and then destroy the site, so the step event must stop
// after either. A hit interrupts the building in its own state and Recover leads back to it.
struct SiteKind
{
    const char* type;
    int32_t sprite;
    int32_t row;
    int32_t building;
    // The wall counts itself in its row when it starts, so its site gives its own place back on completion.
    bool countsItself;
};
// The type text must match exactly, as Kind compares whole strings. The row is the one EntitiesAdd
// counts the site in, and the sprite serves all four art sizes.
const SiteKind kSites[] = {
    {"SPR_CONSTRUCTION_HOUSE_001", Sprite::spr_house_001_25, 0, Object::obj_house_001, false},
    {"SPR_CONSTRUCTION_BARRACKS_001", Sprite::spr_barracks_25, 6, Object::obj_barracks_001, false},
    {"SPR_CONSTRUCTION_TOWER_001", Sprite::spr_tower_25, 14, Object::obj_tower_001, false},
    {"SPR_CONSTRUCTION_TURRET_001", Sprite::spr_turret_25, 4, Object::obj_turret_001, false},
    {"SPR_CONSTRUCTION_WALL_001", Sprite::spr_wall_25, 7, Object::obj_wall_001, true},
};
constexpr int32_t kPlaces = 5;
// GameMaker's own value for no instance; it marks an empty place in the builders' arrays.
constexpr double kNoone = -4;
// What the site shares with the buildings: its smoke factor and the frame's tail (visibility, five effects).
const BuildingKind kSite = {{-1, -1, -1, -1}, -1, {1, 0, 50}, 15, true, 0, Sprite::spr_debris_woodHay_25, false, 10,
                            BuildingKind::HitAnimation::None, false, false, false};
} // namespace

// The site's kind by its type; none for a type the tile never gives, which then builds nothing.
static const SiteKind* Kind(CInstance* self)
{
    const char* type = Get(self, VAR(my_type)).Text();
    if (type == nullptr) return nullptr;
    for (const SiteKind& kind : kSites)
        if (std::strcmp(kind.type, type) == 0) return &kind;
    return nullptr;
}

// Both bounds can come up, so 2 to 4 gives 2, 3 or 4.
static double Irandom(CInstance*& self, CInstance*& other, double low, double high)
{
    return Call(BUILTIN(irandom_range), self, other, {low, high}).Real();
}

// Call it with self as the site and which_peasant set. Inside a With on a peasant, self is the
// peasant, so the id has to be fetched before entering.
static Value Builder(CInstance* self)
{
    return GetAt(self, VAR(builders_array), ToIndex(GetReal(self, VAR(which_peasant))));
}

// A peasant gathered for the site whose health is gone (caught in the monster's jaws, knocked down) before the
// work starts is no builder: it is not put to work, placed, counted or sent home, and dies where it is.
// (The work's count reads the same health through the builder's id.)
static bool Fit(CInstance* peasant)
{
    return Greater(GetReal(peasant, VAR(num_health)), 0);
}

// A builder that is dying or in the monster's jaws is lost to the site: neither called back to work nor sent home.
static bool Lost(CInstance* peasant)
{
    const char* state = Get(peasant, VAR(fsm_state)).Text();
    return state != nullptr && (std::strstr(state, "DIE") != nullptr || std::strcmp(state, "EAT [INI]") == 0);
}

// Runs body on each builder in place, with which_peasant naming its place.
template <typename Body> static void EachBuilder(CInstance*& self, CInstance*& other, Body body)
{
    for (int32_t i = 0; i < kPlaces; ++i)
    {
        // Kept on the site and not passed to the body, because Builder reads it from self and
        // Release reads it through other from within the tile. It stays at 4 after the loop.
        Set(self, VAR(which_peasant), i);
        body();
    }
}

static void Debug(CInstance*& self, CInstance*& other, const char* what)
{
    const Value id = Call(BUILTIN(string), self, other, {Get(self, VAR(id))});
    const Value builders = Call(BUILTIN(string), self, other, {Get(self, VAR(builders_array))});
    Call(BUILTIN(show_debug_message), self, other,
         {(std::string(what) + " - " + (id.Text() ? id.Text() : "") + ": " + (builders.Text() ? builders.Text() : ""))
              .c_str()});
}

// Empties every place on the site and on its tile, and sends home the builders still able to go.
// With wrecked set it also clears the ground slot; otherwise the slot is left alone, as it then
// holds the new building.
static void Release(CInstance*& self, CInstance*& other, bool wrecked)
{
    EachBuilder(self, other, [&] {
        With(ToIndex(Builder(self).Real()), self, other, [&] {
            // This leaves only the builder's own block: a lost or dead peasant is not sent home,
            // but its place is still cleared below.
            if (!Fit(self) || Lost(self)) return;
            const Value id = Call(BUILTIN(string), self, other, {Get(self, VAR(id))});
            Call(BUILTIN(show_debug_message), self, other,
                 {(std::string(id.Text() ? id.Text() : "") + " is FREE!!").c_str()});
            Set(self, VAR(ai_active), 1);
            Set(self, VAR(has_gravity), 1);
            // Build scatters the peasants above the ground, tilted and without gravity; height,
            // angle, gravity and depth must all be put back before they walk off.
            Set(self, VAR(y), GetGlobal(VAR(ROOM_GROUND)));
            Set(self, VAR(image_angle), 0);
            Set(self, VAR(depth), Get(self, VAR(depth_init)));
            Set(self, VAR(timer_invincible), Irandom(self, other, 15, 25));
            Set(self, VAR(fsm_state), "IDLE [INI]");
        });
        // Cleared only after the builder has been dealt with, since Builder finds him through this
        // entry.
        SetAt(self, VAR(builders_array), ToIndex(GetReal(self, VAR(which_peasant))), kNoone);
        // Here self is the tile and other the site, so which_peasant comes from other. This runs
        // for empty places too, so the tile's array is cleared completely.
        With(ToIndex(GetReal(self, VAR(my_tile))), self, other, [&] {
            Set(self, VAR(timer_can_build), Get(self, VAR(timer_can_build_init)));
            SetAt(self, VAR(builders_array), ToIndex(GetReal(other, VAR(which_peasant))), kNoone);
            if (!wrecked) return;
            // Taken into a local because inside the next With self is the engine, which would be
            // asked for its own my_slot.
            const int32_t slot = ToIndex(GetReal(self, VAR(my_slot)));
            With(Object::obj_main_engine, self, other, [&] { SetAt(self, VAR(buildings_array), slot, 0); });
        });
    });
}

static void StartUp(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_visible_init, self, other, {1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 15});
    // irandom(1) gives 0 or 1; doubled and less 1, that is -1 or 1, so the site faces either way
    // with equal chance.
    CallScript(Script::scr_face_init, self, other, {1, Call(BUILTIN(irandom), self, other, {1}).Real() * 2 - 1});
    CallScript(Script::scr_shake_init, self, other, {1});
    CallScript(Script::scr_spawn_gibs_init, self, other, {1});
    CallScript(Script::scr_gravity_init, self, other,
               {1, GetGlobal(VAR(GAMEPLAY_GRAVITY)), 0, 0, GetGlobal(VAR(RULER_SMALL)), 0});
    CallScript(Script::scr_collide_init, self, other, {1, 1, 1, 1});
    if (const SiteKind* kind = Kind(self))
    {
        CallScript(Script::scr_health_init, self, other, {1, 0, 50});
        // This count is taken back by Wreck, or by Complete if no building could be made. On
        // normal completion it stays and passes to the building, except for the wall.
        EntitiesAdd(kind->row, 3, 1);
    }
    CallScript(Script::scr_weakness_init, self, other, {0, 1, 1});
    CallScript(Script::scr_reward_init, self, other, {0, 0, 0, 0});
    CallScript(Script::scr_part_smoking_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_burning_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_defense_increase_init, self, other, {0, 0, 0});
    CallScript(Script::scr_part_damage_defense_init, self, other, {0, 0, 0});
    Set(self, VAR(image_index), 0);
    Set(self, VAR(timer_invincible), 20);
    Set(self, VAR(is_invincible), 1);
    CallScript(Script::scr_part_debris_init, self, other);
    const Value type = Get(self, VAR(part_debris_particle1));
    Call(BUILTIN(part_type_sprite), self, other, {type, Sprite::spr_debris_woodHay_25, 0, 0, 1});
    Call(BUILTIN(part_type_size), self, other, {type, 0.2, 0.4, 0, 0});
    Set(self, VAR(has_spawned), 1);
    Set(self, VAR(fsm_anim), "BUILDING 1 [INI]");
    // The step event takes this up on the next step, because it has already read the entry state.
    // The animation request above is served in this one.
    Set(self, VAR(fsm_state), "BUILDING 1 [INI]");
}

static void Hammer(CInstance*& self, CInstance*& other)
{
    // A draw of 10 counts down over ten calls and the next one sounds, so blows come 11 to 46
    // steps apart.
    if (Greater(GetReal(self, VAR(timer_sfx_build)), 0.5))
        Set(self, VAR(timer_sfx_build), GetReal(self, VAR(timer_sfx_build)) - 1);
    else
    {
        Set(self, VAR(timer_sfx_build), Irandom(self, other, 10, 45));
        const Value sound = Call(BUILTIN(choose), self, other,
                                 {Sound::sfx_build1, Sound::sfx_build2, Sound::sfx_build3, Sound::sfx_build4});
        Set(self, VAR(id_sfx_build), CallScript(Script::scr_audio_play, self, other, {sound}));
        Call(BUILTIN(audio_sound_pitch), self, other,
             {Get(self, VAR(id_sfx_build)), Call(BUILTIN(random_range), self, other, {0.95, 1})});
    }
    // Runs on every call, with the id of the latest blow. The id is set by then, because the timer
    // starts at 0 and the first call therefore plays a sound.
    CallScript(Script::scr_audio_distance, self, other, {Get(self, VAR(id_sfx_build))});
}

static double Third(CInstance* self)
{
    // Rounded to a whole number: a maximum of 50 gives 16.65, so 17.
    return std::nearbyint(GetReal(self, VAR(num_health_max)) * 0.333);
}

static double TwoThirds(CInstance* self)
{
    // For a maximum of 50 this is 33.3, so 33.
    return std::nearbyint(GetReal(self, VAR(num_health_max)) * 0.666);
}

// Makes the building first, hands it the ground slot, and only then releases the builders and
// destroys the site. That order lets Release know whether the slot already belongs to a building.
static void Complete(CInstance*& self, CInstance*& other)
{
    Call(BUILTIN(show_debug_message), self, other, {"Job's done!"});
    Set(self, VAR(num_health), Get(self, VAR(num_health_max)));
    const SiteKind* kind = Kind(self);
    bool raised = true;
    if (kind != nullptr)
    {
        Set(self, VAR(my_building),
            Call(BUILTIN(instance_create), self, other, {Get(self, VAR(x)), Get(self, VAR(y)), kind->building}));
        // A building that cannot be made (the error is reported) stands for nothing: the site goes as a wrecked
        // one does, off its row and off the ground slot, where -1 would name the site and leave its id there.
        raised = ToIndex(GetReal(self, VAR(my_building))) >= 0;
        if (!raised)
            EntitiesAdd(kind->row, 3, -1);
        else
        {
            // Copied first because inside the With self is the new building. The slot then changes
            // in one step from the site's id to the building's.
            const Value slot = Get(self, VAR(my_slot));
            With(ToIndex(GetReal(self, VAR(my_building))), self, other, [&] {
                Set(self, VAR(my_slot), slot);
                const int32_t at = ToIndex(GetReal(self, VAR(my_slot)));
                const Value building = Get(self, VAR(id));
                With(Object::obj_main_engine, self, other, [&] { SetAt(self, VAR(buildings_array), at, building); });
            });
            // For a wall, the site's 1 and the wall's own 1 make 2; taking one off leaves the
            // single wall.
            if (kind->countsItself) EntitiesAdd(kind->row, 3, -1);
        }
    }
    Debug(self, other, "Release em!");
    // If the building could not be made, Release is told the site was wrecked and so frees the
    // slot.
    Release(self, other, !raised);
    Debug(self, other, "Job's done!");
    Call(BUILTIN(instance_destroy), self, other);
}

static void Build(CInstance*& self, CInstance*& other)
{
    Hammer(self, other);
    EachBuilder(self, other, [&] {
        if (Equal(Builder(self).Real(), kNoone)) return;
        With(ToIndex(Builder(self).Real()), self, other, [&] {
            const char* state = Get(self, VAR(fsm_state)).Text();
            // A peasant already in a BUILD state must be passed over: his depth is 99 by now, and
            // storing that as depth_init would lose the depth Release has to give back.
            if (!Fit(self) || (state != nullptr && std::strstr(state, "BUILD") != nullptr) || Lost(self)) return;
            Set(self, VAR(depth_init), Get(self, VAR(depth)));
            Set(self, VAR(depth), 99);
            Set(self, VAR(fsm_state), "BUILD [INI]");
        });
    });
    if (Greater(GetReal(self, VAR(timer_builders)), 0))
        Set(self, VAR(timer_builders), GetReal(self, VAR(timer_builders)) - 1);
    else
    {
        // Builders change places every 20, 30 or 40 steps or so.
        Set(self, VAR(timer_builders), 10 * Irandom(self, other, 2, 4));
        // Read before the With, where x and y would be the peasant's own.
        const double x = GetReal(self, VAR(x));
        const double y = GetReal(self, VAR(y));
        const double halfWidth = std::trunc(0.5 * GetReal(self, VAR(sprite_width)));
        // Negative because up is towards smaller y: a site 300 high gives -150, the highest point
        // above its base where a builder is put.
        const double halfHeight = std::trunc(-0.5 * GetReal(self, VAR(sprite_height)));
        EachBuilder(self, other, [&] {
            With(ToIndex(Builder(self).Real()), self, other, [&] {
                if (!Fit(self)) return;
                Set(self, VAR(is_invincible), 1);
                Set(self, VAR(has_gravity), 0);
                Set(self, VAR(image_angle), Irandom(self, other, -30, 30));
                Set(self, VAR(x), x + Irandom(self, other, -halfWidth, halfWidth));
                Set(self, VAR(y), y + Irandom(self, other, 0, halfHeight));
            });
        });
    }
    EachBuilder(self, other, [&] {
        const Value builder = Builder(self);
        // The order matters: the health is read through the id, so the peasant must be known to
        // exist. Each one adds 0.02, so a maximum of 50 takes five builders about 500 steps and a
        // single one about 2500.
        if (!Equal(builder.Real(), kNoone) && Call(BUILTIN(instance_exists), self, other, {builder}).Truth() &&
            Greater(GetOn(builder, VAR(num_health)).Real(), 0))
            Set(self, VAR(num_health), GetReal(self, VAR(num_health)) + 0.02);
    });
    const double health = GetReal(self, VAR(num_health));
    // With a maximum of 50, the damaged look comes at 17 and the finished one at 33. Below 17
    // nothing is requested, so the start-up's animation stays.
    if (!Less(health, Third(self)) && Less(health, TwoThirds(self))) Set(self, VAR(fsm_anim), "BUILDING 2 [INI]");
    if (!Less(health, TwoThirds(self))) Set(self, VAR(fsm_anim), "BUILT [INI]");
    // Must stay last, as Complete destroys the site.
    if (!Less(health, GetReal(self, VAR(num_health_max)))) Complete(self, other);
}

static void Recover(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_state_being_hit_exe, self, other);
    BuildingLean(self);
    // Until the hit's timer has run out the site stays in this state, so no building work is done.
    if (!Greater(GetReal(self, VAR(timer_state_being_hit_abort)), 0))
    {
        BuildingFireOut(self, other);
        const double health = GetReal(self, VAR(num_health));
        // The look follows the health left: with a maximum of 50, less than 17 is the first stage,
        // less than 33 the second, and from there up to 50 the next call replaces it with the
        // finished one.
        CallScript(Script::scr_anim_set, self, other, {Less(health, Third(self)) ? "BUILDING 1" : "BUILDING 2"});
        if (!Less(health, TwoThirds(self)) && !Greater(health, GetReal(self, VAR(num_health_max))))
            CallScript(Script::scr_anim_set, self, other, {"BUILT"});
        // A death asked for during the hit must not be overwritten, or the site would go on being
        // built.
        if (!StateIs(self, VAR(fsm_state), "DIE [INI]")) Set(self, VAR(fsm_state), "BUILDING 1 [INI]");
    }
    Set(self, VAR(shake_y_init), Get(self, VAR(y)));
}

// The counterpart of Complete for a site that is destroyed: the dying script runs while the site
// still has its builders, then they are freed, the slot is emptied and the row count drops by one.
static void Wreck(CInstance*& self, CInstance*& other)
{
    CallScript(Script::scr_state_die_ini, self, other, {1});
    Debug(self, other, "Release em!");
    Release(self, other, true);
    if (const SiteKind* kind = Kind(self)) EntitiesAdd(kind->row, 3, -1);
    Debug(self, other, "Job's done!");
    Call(BUILTIN(instance_destroy), self, other);
}

static void Animations(CInstance*& self, CInstance*& other)
{
    // A request is served once and then cleared. The building's damage animations are used in
    // reverse, from destroyed through damaged to idle, so it seems to rise out of its ruin.
    const Value request = Get(self, VAR(fsm_anim));
    if (StateIs(request, "BUILDING 1 [INI]"))
        Call(BUILTIN(skeleton_animation_set), self, other, {"destroyed_001"});
    else if (StateIs(request, "BUILDING 2 [INI]"))
        Call(BUILTIN(skeleton_animation_set), self, other, {"damaged_001"});
    else if (StateIs(request, "BUILT [INI]"))
        Call(BUILTIN(skeleton_animation_set), self, other, {"idle_001"});
    Set(self, VAR(fsm_anim), "NONE");
}

GAME_EVENT(vtl_Object_obj_construction_001_Step_0)
{
    trace.Line(1);
    if (Get(self, VAR(change_graphics_scale)).Truth())
        if (const SiteKind* kind = Kind(self))
        {
            const int32_t s = kind->sprite;
            BuildingRebuild(self, other, {s, s, s, s});
        }
    if (!GameplayPaused())
    {
        trace.Line(2);
        const Value entry = Get(self, VAR(fsm_state));
        if (StateIs(entry, "SPAWN [INI]"))
            StartUp(self, other);
        else if (StateIs(entry, "BUILDING 1 [INI]"))
        {
            Set(self, VAR(timer_builders), 10 * Irandom(self, other, 2, 4));
            Set(self, VAR(fsm_state), "BUILDING 1 [EXE]");
        }
        else if (StateIs(entry, "BEING HIT [INI]"))
        {
            BuildingHitShake(self, other);
            BuildingHitSoundAndDebris(self, other);
        }
        else if (StateIs(entry, "DIE [INI]"))
        {
            Wreck(self, other);
            // The site is gone after Wreck, so neither the effects nor the tail may run on it.
            return;
        }
        trace.Line(3);
        // Read again so that a state entered above is carried out in the same step.
        const Value state = Get(self, VAR(fsm_state));
        if (StateIs(state, "BUILDING 1 [EXE]"))
        {
            Build(self, other);
            // Build may have completed and destroyed the site, which only this check reveals.
            if (!Call(BUILTIN(instance_exists), self, other, {Get(self, VAR(id))}).Truth()) return;
        }
        else if (StateIs(state, "BEING HIT [EXE]"))
            Recover(self, other);
        trace.Line(4);
        Animations(self, other);
        BuildingInvincibility(self);
        BuildingEffects(self, other, kSite.smokeFactor);
        BuildingAurasAndMotion(self, other, false);
    }
    trace.Line(5);
    // Outside the pause check, so it also runs while gameplay is paused.
    BuildingTail(self, other, kSite);
}
