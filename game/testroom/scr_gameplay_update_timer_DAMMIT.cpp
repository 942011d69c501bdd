// An earlier clock script of the stage: after the first rampage, each kind of defender arrives once the
// player has destroyed enough buildings, then three royals visit, then meat rains, everything left dies at
// one hit and the stage ends when the village is gone.
#include "game/testroom/StageLoops.h"

#include "game/drawing/LanguageText.h"

#include <cmath>
#include <string>

using namespace Game;

namespace
{
// Drives the stage by comparing the counter timer_gameplay with fixed values. Once the player's
// first_rampage_end is set, Timeline runs as the stage: kKinds covers the even values from 4 to
// 24, the royals 26 to 30, and the ending 32 to 36. A step whose conditions hold calls Tick, which
// keeps it from running again; one whose conditions fail leaves the clock alone and is tried again
// on the next pass. The odd values from 5 to 31 match no step, so nothing here moves the clock on
// from them.
constexpr double Rgb(int r, int g, int b)
{
    // Red sits in the lowest byte, then green, then blue: Rgb(0, 110, 0) is 110 * 256 = 28160, and
    // the plain 65280 used for the queen is 255 * 256, full green.
    return r + g * 256.0 + b * 65536.0;
}

// One arrival. The entry {6, 5, 3, 2} means that at clock 6, with at least 5 buildings destroyed,
// row 3 is switched on and row 2 goes back to the default interval.
struct Kind
{
    double clock;
    double destroyed; // negative: no condition
    int32_t row;
    // Row whose short interval ends now. It is -1 for the first entry and after a built kind,
    // because built kinds are not given that interval.
    int32_t previous; // -1: none
    // Built kinds skip cells 5 and 8 and get cell 9 set to 1 instead.
    bool built;
    int32_t text1, text2;
};
// Clock values must stay at least two apart: Introduce advances the clock while Timeline is still
// looping, so an entry at the very next value would start in the same pass.
constexpr Kind kKinds[] = {
    {4, -1, 2, -1, false, TextId::wave_knights_headline, TextId::wave_knights_second},
    {6, 5, 3, 2, false, TextId::wave_archers_headline, TextId::wave_archers_second},
    {8, 10, 4, 3, true, TextId::wave_turrets_headline, TextId::wave_turrets_second},
    {10, 20, 5, -1, false, TextId::wave_catapults_headline, TextId::wave_catapults_second},
    {12, 25, 12, 5, false, TextId::wave_wizards_headline, TextId::wave_wizards_second},
    {14, 30, 9, 12, false, TextId::wave_lancers_headline, TextId::wave_lancers_second},
    {16, 35, 8, 9, true, TextId::wave_floor_spikes_headline, TextId::wave_floor_spikes_second},
    {18, 45, 7, -1, true, TextId::wave_walls_headline, TextId::wave_walls_second},
    {20, 55, 10, -1, false, TextId::wave_ballistas_headline, TextId::wave_ballistas_second},
    {22, 60, 13, 10, false, TextId::wave_priestesses_headline, TextId::wave_priestesses_second},
    {24, 70, 11, 13, false, TextId::wave_riders_headline, TextId::wave_riders_second},
};

// When coloured is false, as for the king, the four colours are ignored and the banner keeps the
// ones it was created with.
struct RoyalBanner
{
    double clock;
    double destroyed;
    int32_t text1, text2;
    bool coloured;
    double colour1, colour2, background, outline;
};
} // namespace

static bool Rampaging()
{
    return GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth();
}

// The limit itself counts: with 5 buildings destroyed, Destroyed(5) is true.
static bool Destroyed(double atLeast)
{
    return !Less(GetGlobalReal(VAR(BUILDINGS_DESTROYED)), atLeast);
}

static bool Clock(CInstance* self, double value)
{
    return Equal(GetReal(self, VAR(timer_gameplay)), value);
}

static void Tick(CInstance* self)
{
    StageCountUp(self, VAR(timer_gameplay));
}

static bool Exists(CInstance* self, CInstance* other, int32_t object)
{
    return Call(BUILTIN(instance_exists), self, other, {object}).Truth();
}

// Matches DIE anywhere in the state, so every stage of dying counts, not just DIE [INI]. A state
// that is not text counts as not dying.
static bool Dying(CInstance* instance)
{
    const char* state = Get(instance, VAR(fsm_state)).Text();
    return state != nullptr && std::string(state).find("DIE") != std::string::npos;
}

// A warning banner with its two lines; the banner's id.
static int32_t Banner(CInstance*& self, CInstance*& other, int32_t text1, int32_t text2)
{
    const int32_t banner =
        StageInstance(Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_message_warning}));
    With(banner, self, other,
         [&]
         {
             Set(self, VAR(my_text1), LanguageText(text1));
             Set(self, VAR(my_text2), LanguageText(text2));
         });
    return banner;
}

static void Introduce(CInstance*& self, CInstance*& other, const Kind& kind)
{
    // Cell 8 of the earlier row was set to 2 on its arrival and now gets the default, 10 once
    // clock 4 has been handled.
    if (kind.previous >= 0) StageKindCell(kind.previous, 8, Get(self, VAR(default_timer_spawn_mod)));
    Tick(self);
    // Timeline tests this same cell before it introduces a kind, so a row that is already on is
    // not introduced again.
    StageKindCell(kind.row, 2, 1);
    if (!kind.built)
    {
        StageKindCell(kind.row, 5, 0);
        StageKindCell(kind.row, 8, 2);
    }
    With(Banner(self, other, kind.text1, kind.text2), self, other,
         [&] {
             Set(self, VAR(my_bg),
                 Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_message_warning_bg}));
         });
    if (kind.built) StageKindCell(kind.row, 9, 1);
}

// The royal comes only to a player standing still on the ground outside a rampage, away from it.
static void Visit(CInstance*& self, CInstance*& other, const RoyalBanner& royal, int32_t object)
{
    // Inside With, self is the player, so the stage is kept here for the clock and the default
    // interval.
    CInstance* stage = self;
    With(StageInstance(GetGlobal(VAR(ID_PLAYER))), self, other,
         [&]
         {
             // Returning before Tick leaves the clock where it is, so the visit is tried again
             // until the player stands still.
             if (!(std::trunc(GetReal(self, VAR(is_touching_ground))) > 0) ||
                 !Less(GetReal(self, VAR(num_hspeed)), GetGlobalReal(VAR(RULER_TINY)) * 0.1) || Rampaging())
                 return;
             // Row 11 is the last kind in the table, so no later entry would end its short
             // interval; the princess's arrival does.
             if (object == Object::obj_princess_001) StageKindCell(11, 8, Get(stage, VAR(default_timer_spawn_mod)));
             Tick(stage);
             const double large = GetGlobalReal(VAR(RULER_LARGE));
             const double x = GetReal(self, VAR(x));
             // The royal appears on the player's longer side, at least two RULER_LARGE away. In a
             // room from 0 to 4000 with RULER_LARGE 200, a player at 3000 gives 200 to 2600, and
             // one at 1000 gives 1400 to 3800.
             const bool rightHalf = Greater(x, GetGlobalReal(VAR(ROOM_WIDTH)) * 0.5);
             const double low = std::trunc(rightHalf ? GetGlobalReal(VAR(ROOM_LEFT)) + large : x + 2 * large);
             const double high = std::trunc(rightHalf ? x - 2 * large : GetGlobalReal(VAR(ROOM_RIGHT)) - large);
             Call(BUILTIN(instance_create), self, other,
                  {Call(BUILTIN(irandom_range), self, other, {low, high}), GetGlobal(VAR(ROOM_GROUND)), object});
             With(Banner(self, other, royal.text1, royal.text2), self, other,
                  [&]
                  {
                      Set(self, VAR(timer_display), -9999);
                      if (royal.coloured)
                      {
                          Set(self, VAR(my_color1), royal.colour1);
                          Set(self, VAR(my_color2), royal.colour2);
                      }
                      const Value background =
                          Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_message_warning_bg});
                      Set(self, VAR(my_bg), background);
                      // Leaves just the banner's lambda, after my_bg is set, so the uncoloured
                      // banner still has its background.
                      if (!royal.coloured) return;
                      With(StageInstance(background), self, other,
                           [&]
                           {
                               Set(self, VAR(color_bg), royal.background);
                               Set(self, VAR(color_outline), royal.outline);
                           });
                  });
         });
}

// LastStand repeats every pass and passes skipDying as true; otherwise instances already dying
// would be thrown back to DIE [INI] each time and not get past it.
static void DieAll(CInstance*& self, CInstance*& other, int32_t object, bool skipDying)
{
    With(object, self, other,
         [&]
         {
             if (!skipDying || !Dying(self)) Set(self, VAR(fsm_state), "DIE [INI]");
         });
}

static void OneHitLeft(CInstance* instance)
{
    Set(instance, VAR(is_invincible), 0);
    Set(instance, VAR(is_in_magic_shield), 0);
    Set(instance, VAR(num_health), 1);
}

// Counts the clock on to 35, so the rain falls once and LastStand takes over in the same pass.
static void MeatRain(CInstance*& self, CInstance*& other)
{
    Call(BUILTIN(show_debug_message), self, other, {"did I make it"});
    Tick(self);
    const double left = std::trunc(GetGlobalReal(VAR(ROOM_LEFT)));
    const double right = std::trunc(GetGlobalReal(VAR(ROOM_RIGHT)));
    // The limit is included, 0 to 10, so eleven pieces fall.
    for (Set(self, VAR(num_meat), 0); !Greater(GetReal(self, VAR(num_meat)), 10);
         Set(self, VAR(num_meat), GetReal(self, VAR(num_meat)) + 1))
        Call(BUILTIN(instance_create), self, other,
             {Call(BUILTIN(irandom_range), self, other, {left, right}),
              GetGlobalReal(VAR(ROOM_GROUND)) - GetGlobalReal(VAR(RULER_MEDIUM)), Object::obj_meat_001});
    // Switches all fifteen rows off, so that the defenders still standing are the last ones.
    for (int32_t row = 1; row <= 15; ++row)
        StageKindCell(row, 2, 0);
    With(Object::obj_playerCanHit, self, other, [&] { OneHitLeft(self); });
    DieAll(self, other, Object::obj_construction_001, false);
}

// Moves the clock to 36, which stops LastStand and lets ClearUp start in the same pass.
static void EndOfVillage(CInstance*& self, CInstance*& other)
{
    Tick(self);
    DieAll(self, other, Object::obj_egg_001, false);
    DieAll(self, other, Object::obj_baby_001, false);
    SetGlobal(VAR(GAMEPLAY_ENDING), 1);
    SetGlobal(VAR(GAMEPLAY_GAMEOVER), 1);
}

// Runs on every pass at clock 35 until nothing that counts is alive and no rampage is on. It first
// weakens what is left, then takes the village as destroyed and lets any survivor take that back.
static void LastStand(CInstance*& self, CInstance*& other)
{
    DieAll(self, other, Object::obj_floorspike_001, true);
    DieAll(self, other, Object::obj_wall_001, true);
    With(Object::obj_playerCanHit, self, other,
         [&]
         {
             const char* state = Get(self, VAR(fsm_state)).Text();
             // An instance being hit keeps its health, since writing 1 could undo a blow that has
             // just brought it to 0.
             if (Get(self, VAR(has_spawned)).Truth() && !Dying(self) &&
                 (state == nullptr || std::string(state).find("BEING HIT") == std::string::npos))
                 OneHitLeft(self);
         });
    DieAll(self, other, Object::obj_construction_001, true);
    DieAll(self, other, Object::obj_magic_shield_001, true);
    With(Object::obj_fg_001, self, other,
         [&]
         {
             Set(self, VAR(can_build), 0);
             Set(self, VAR(timer_can_build), 100000);
         });
    // Has to be set before the loop below, which can just clear it. There other is the stage, so a
    // survivor writes to the stage's variable and not to its own.
    Set(self, VAR(village_destroyed), 1);
    With(Object::obj_playerCanHit, self, other,
         [&]
         {
             // Instances that have not spawned yet and obj_misc_001 do not hold up the end.
             if (!Get(self, VAR(has_spawned)).Truth() || Equal(GetReal(self, VAR(object_index)), Object::obj_misc_001))
                 return;
             if (Greater(GetReal(self, VAR(num_health)), 0))
                 Set(other, VAR(village_destroyed), 0);
             else if (!Dying(self))
                 Set(self, VAR(fsm_state), "DIE [INI]");
         });
    if (!Rampaging() && Get(self, VAR(village_destroyed)).Truth()) EndOfVillage(self, other);
}

// Repeats at clock 36 until the game over menu exists; the clock then moves to 37, which no step
// matches.
static void ClearUp(CInstance*& self, CInstance*& other)
{
    With(Object::obj_playerCanHit, self, other, [&] { Call(BUILTIN(instance_destroy), self, other); });
    DieAll(self, other, Object::obj_egg_001, false);
    DieAll(self, other, Object::obj_baby_001, false);
    if (Exists(self, other, Object::obj_gui_menu_game_over)) Tick(self);
}

static void Timeline(CInstance*& self, CInstance*& other)
{
    for (const Kind& kind : kKinds)
    {
        if (!Clock(self, kind.clock)) continue;
        if (kind.destroyed < 0)
        {
            Set(self, VAR(timer_gameplay_pause), 1);
            // Any failed condition skips the entry without touching the clock, so a rampage just
            // delays the arrival until it is over.
            Set(self, VAR(default_timer_spawn_mod), 10);
        }
        else if (Rampaging() || !Destroyed(kind.destroyed) || GetGlobalAt(VAR(ENTITIES_ARRAY), kind.row, 2).Truth())
            continue;
        Introduce(self, other, kind);
    }
    static const RoyalBanner royals[] = {
        {26, 80, TextId::royal_princess_headline, TextId::royal_princess_second, true, Rgb(255, 0, 140),
         Rgb(170, 0, 90), Rgb(100, 0, 60), Rgb(255, 0, 200)},
        {28, 90, TextId::royal_queen_headline, TextId::royal_queen_second, true, 65280, Rgb(0, 110, 0), Rgb(0, 70, 0),
         65280},
        {30, 100, TextId::royal_king_headline, TextId::royal_king_second, false, 0, 0, 0, 0},
    };
    const int32_t objects[] = {Object::obj_princess_001, Object::obj_queen_001, Object::obj_king_001};
    // The same index picks the banner and the object, so both arrays must keep the same order. The
    // Exists test prevents a second royal of a kind while one is present.
    for (int i = 0; i < 3; ++i)
        if (Clock(self, royals[i].clock) && !Rampaging() && Destroyed(royals[i].destroyed) &&
            !Exists(self, other, objects[i]))
            Visit(self, other, royals[i], objects[i]);
    const bool kingGone = !Exists(self, other, Object::obj_king_001);
    // These tests are separate ifs that read the clock afresh, so one pass can run from 32 through
    // 33 and 34 to 35, and on to 36 if the village is already gone.
    if (Clock(self, 32) && !Rampaging() && Destroyed(100) && kingGone) Tick(self);
    if (Clock(self, 33) && Destroyed(100) && !Exists(self, other, Object::obj_king_001))
        Set(self, VAR(timer_gameplay), 34);
    if (Clock(self, 34)) MeatRain(self, other);
    if (Clock(self, 35)) LastStand(self, other);
    if (Clock(self, 36)) ClearUp(self, other);
}

GAME_SCRIPT(scr_gameplay_update_timer_DAMMIT)
{
    trace.Line(1);
    // Stands outside the player's With, so the clock is held at 4 even before first_rampage_end is
    // set.
    if (Clock(self, 4))
    {
        Set(self, VAR(timer_gameplay_pause), 1);
        Set(self, VAR(default_timer_spawn_mod), 10);
    }
    trace.Line(2);
    CInstance* controller = self;
    With(Object::obj_player, self, other,
         [&]
         {
             if (!Get(self, VAR(first_rampage_end)).Truth()) return;
             CInstance* player = self;
             // The timeline runs as the stage controller, with the player as other.
             CInstance* stage = controller;
             // Timeline takes its instances by reference, so it needs named variables, and
             // swapping them makes its timers and Tick work on the stage and not on the player.
             Timeline(stage, player);
         });
    trace.Line(3);
    if (Greater(GetReal(self, VAR(timer_gameplay)), 30))
    {
        // Text() can be null, and building a std::string from null is undefined, hence the empty
        // fallback.
        const Value text = Call(BUILTIN(string), self, other, {Get(self, VAR(timer_gameplay))});
        Call(BUILTIN(show_debug_message), self, other,
             {(std::string("timer_gameplay: ") + (text.Text() != nullptr ? text.Text() : "")).c_str()});
    }
    return result;
}
