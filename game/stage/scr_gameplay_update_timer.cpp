// The wave director: after the opening, each kind of enemy arrives once enough buildings have fallen and the
// monster is not rampaging, announced by a banner whose leaving moves the clock on; then the princess, the
// queen and the king; when the king is gone everything left is sent to die and the end sequence starts.
#include "game/Game.h"
#include "game/stage/Stage.h"

#include <cmath>
#include <cstring>

using namespace Game;
using namespace Stage;

namespace
{
struct KindPhase
{
    double clock, destroyed;
    int32_t row;
    bool full;      // switched on with an at-once first attempt and the quick factor; else only switched on
    int32_t slowed; // row that gets the slow factor, -1 for none
    int32_t text1, text2;
};

const KindPhase kKindPhases[] = {
    {6, 5, 3, true, 2, TextId::wave_archers_headline, TextId::wave_archers_second},
    {8, 10, 4, false, 3, TextId::wave_turrets_headline, TextId::wave_turrets_second},
    {10, 20, 5, true, -1, TextId::wave_catapults_headline, TextId::wave_catapults_second},
    {12, 25, 12, true, 5, TextId::wave_wizards_headline, TextId::wave_wizards_second},
    {14, 30, 9, true, 12, TextId::wave_lancers_headline, TextId::wave_lancers_second},
    {16, 35, 8, false, 9, TextId::wave_floor_spikes_headline, TextId::wave_floor_spikes_second},
    {18, 45, 7, false, -1, TextId::wave_walls_headline, TextId::wave_walls_second},
    {20, 55, 10, true, -1, TextId::wave_ballistas_headline, TextId::wave_ballistas_second},
    {22, 60, 13, true, 10, TextId::wave_priestesses_headline, TextId::wave_priestesses_second},
    {24, 70, 11, true, 13, TextId::wave_riders_headline, TextId::wave_riders_second},
};

struct Colour
{
    int32_t r, g, b;
};

struct RoyalPhase
{
    double clock, destroyed;
    int32_t object;
    int32_t slowed;
    int32_t text1, text2;
    bool coloured;
    Colour banner1, banner2, backing, outline;
};

const RoyalPhase kRoyalPhases[] = {
    {26,
     80,
     Object::obj_princess_001,
     11,
     TextId::royal_princess_headline,
     TextId::royal_princess_second,
     true,
     {255, 0, 140},
     {170, 0, 90},
     {100, 0, 60},
     {255, 0, 200}},
    {28,
     90,
     Object::obj_queen_001,
     -1,
     TextId::royal_queen_headline,
     TextId::royal_queen_second,
     true,
     {0, 255, 0},
     {0, 110, 0},
     {0, 70, 0},
     {0, 255, 0}},
    {30, 100, Object::obj_king_001, -1, TextId::royal_king_headline, TextId::royal_king_second, false, {}, {}, {}, {}},
};
} // namespace

// At global scope: the slot records the helper macros name are global.
static void Introduce(int32_t row, bool full)
{
    SetKindCell(row, KIND_ON, 1);
    if (!full) return;
    SetKindCell(row, KIND_COUNTDOWN, 0);
    SetKindCell(row, KIND_FACTOR, 2);
}

static double Clock(CInstance* self)
{
    return GetReal(self, VAR(timer_gameplay));
}

static void Advance(CInstance* self)
{
    Set(self, VAR(timer_gameplay), Clock(self) + 1);
}

static double ColourOf(CInstance*& self, CInstance*& other, const Colour& c)
{
    return Call(BUILTIN(make_colour_rgb), self, other, {c.r, c.g, c.b}).Real();
}

// The warning banner with its two lines; a royal's stays up until the royal is gone and has its colours.
static void ShowBanner(CInstance*& self, CInstance*& other, int32_t text1, int32_t text2, const RoyalPhase* royal)
{
    const Value banner = Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_message_warning});
    With(TargetOf(banner), self, other, [&] {
        Set(self, VAR(my_text1), LanguageText(text1));
        Set(self, VAR(my_text2), LanguageText(text2));
        if (royal != nullptr)
        {
            Set(self, VAR(timer_display), -9999);
            if (royal->coloured)
            {
                Set(self, VAR(my_color1), ColourOf(self, other, royal->banner1));
                Set(self, VAR(my_color2), ColourOf(self, other, royal->banner2));
            }
        }
        Set(self, VAR(my_bg), Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_message_warning_bg}));
        if (royal != nullptr && royal->coloured)
            With(TargetOf(Get(self, VAR(my_bg))), self, other, [&] {
                Set(self, VAR(color_bg), ColourOf(self, other, royal->backing));
                Set(self, VAR(color_outline), ColourOf(self, other, royal->outline));
            });
    });
}

static bool Calm()
{
    return !GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth();
}

static bool Destroyed(double threshold)
{
    return !Less(GetGlobalReal(VAR(BUILDINGS_DESTROYED)), threshold);
}

// The royal comes on the far side of the monster, once it stands still on the ground and is not rampaging; its
// speed is signed, and one walking left is moving as much as one walking right.
static void RoyalPhaseTest(CInstance*& self, CInstance*& other, const RoyalPhase& phase)
{
    if (!Equal(Clock(self), phase.clock) || !Calm() || !Destroyed(phase.destroyed) ||
        Call(BUILTIN(instance_exists), self, other, {phase.object}).Truth())
        return;
    CInstance* controller = self;
    With(TargetOf(GetGlobal(VAR(ID_PLAYER))), self, other, [&] {
        if (!(std::trunc(GetReal(self, VAR(is_touching_ground))) > 0) ||
            !Less(std::fabs(GetReal(self, VAR(num_hspeed))), 0.1 * GetGlobalReal(VAR(RULER_TINY))) || !Calm())
            return;
        if (phase.slowed >= 0) SetKindCell(phase.slowed, KIND_FACTOR, Get(controller, VAR(default_timer_spawn_mod)));
        Advance(controller);
        const double x = GetReal(self, VAR(x));
        const double small = GetGlobalReal(VAR(RULER_SMALL));
        const double large = GetGlobalReal(VAR(RULER_LARGE));
        double low, high;
        if (Greater(x, GetGlobalReal(VAR(ROOM_CENTER_X))))
        {
            low = std::trunc(GetGlobalReal(VAR(ROOM_LEFT)) + small);
            high = std::trunc(x - large);
        }
        else
        {
            low = std::trunc(x + large);
            high = std::trunc(GetGlobalReal(VAR(ROOM_RIGHT)) - small);
        }
        const Value at = Call(BUILTIN(irandom_range), self, other, {low, high});
        Call(BUILTIN(instance_create), controller, self, {at, GetGlobalReal(VAR(ROOM_GROUND)), phase.object});
        CInstance* creator = controller;
        CInstance* player = self;
        ShowBanner(creator, player, phase.text1, phase.text2, &phase);
    });
}

static bool IsDying(const Value& state)
{
    const char* text = state.Text();
    return text != nullptr && std::strstr(text, "DIE") != nullptr;
}

static void PhaseTests(CInstance*& self, CInstance*& other, StackTraceScope& trace)
{
    // Once the stage's end is under way (a quit from the pause, a used-up reserve) no royal is sent any more: the
    // end's steps keep the director running, and the monster they hold stands still, but a royal would walk the
    // closing screen. A kind's banner raised then is closed by the end in the same step.
    const bool closing = Call(BUILTIN(instance_exists), self, other, {Object::obj_ENDGAME}).Truth();
    trace.Line(3);
    if (Equal(Clock(self), 4))
    {
        Set(self, VAR(timer_gameplay_pause), 1);
        Set(self, VAR(default_timer_spawn_mod), 10);
        Advance(self);
        Introduce(2, true);
        ShowBanner(self, other, 65, 66, nullptr);
    }
    trace.Line(4);
    for (const KindPhase& phase : kKindPhases)
    {
        if (!Equal(Clock(self), phase.clock) || !Calm() || !Destroyed(phase.destroyed) ||
            KindCell(phase.row, KIND_ON).Truth())
            continue;
        if (phase.slowed >= 0) SetKindCell(phase.slowed, KIND_FACTOR, Get(self, VAR(default_timer_spawn_mod)));
        Advance(self);
        Introduce(phase.row, phase.full);
        ShowBanner(self, other, phase.text1, phase.text2, nullptr);
        if (!phase.full) SetKindCell(phase.row, KIND_FIRST_SEEN, 1);
    }
    trace.Line(5);
    if (!closing)
        for (const RoyalPhase& phase : kRoyalPhases)
            RoyalPhaseTest(self, other, phase);
    trace.Line(6);
    if (Equal(Clock(self), 32) && Calm() && Destroyed(100) &&
        !Call(BUILTIN(instance_exists), self, other, {Object::obj_king_001}).Truth())
    {
        if (!CallScript(Script::scr_achievement_get, self, other, {9}).Truth())
            CallScript(Script::scr_achievement_set, self, other, {9});
        Set(self, VAR(timer_ending_chill), 50);
        Advance(self);
    }
    trace.Line(7);
    if (Equal(Clock(self), 33))
    {
        const double chill = GetReal(self, VAR(timer_ending_chill));
        if (Greater(chill, 0.5))
        {
            Call(BUILTIN(show_debug_message), self, other, {Get(self, VAR(timer_gameplay))});
            Set(self, VAR(timer_ending_chill), chill - 1);
            With(Object::obj_playerCanHit, self, other, [&] {
                if (Get(self, VAR(has_spawned)).Truth() && !IsDying(Get(self, VAR(fsm_state))))
                    Set(self, VAR(fsm_state), "DIE [INI]");
            });
        }
        else
        {
            // An end already under way keeps running the director from its own steps; it is the stage's one end.
            if (!closing)
            {
                SetGlobal(VAR(GAMEPLAY_ENDING), 1);
                Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_ENDGAME});
            }
            Advance(self);
        }
    }
    trace.Line(8);
    if (Equal(Clock(self), 34)) Advance(self);
}

GAME_SCRIPT(scr_gameplay_update_timer)
{
    trace.Line(1);
    if (Equal(Clock(self), 4))
    {
        Set(self, VAR(timer_gameplay_pause), 1);
        Set(self, VAR(default_timer_spawn_mod), 10);
    }
    trace.Line(2);
    CInstance* controller = self;
    With(Object::obj_player, self, other, [&] {
        if (!Get(self, VAR(first_rampage_end)).Truth()) return;
        CInstance* running = controller;
        CInstance* player = self;
        PhaseTests(running, player, trace);
    });
    return result;
}
