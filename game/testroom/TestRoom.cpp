// The test room's shared keys and the prototypes' wander cycle.
#include "game/testroom/TestRoom.h"

using namespace Game;

// These functions serve the test room: one shows a random warning, one changes the global asset
// size, and two give the prototypes their movement states and sprites. The size change writes the
// globals first and then raises user event 0 on all instances, so sprite picking sees the new
// size. Movement is kept per instance in `FSM_Movement` and its timers.
void TestRoomWarning(CInstance*& self, CInstance*& other)
{
    const Value warning = Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_hud_warning});
    // The Create event has already run by now, so the colour and text chosen here replace its
    // defaults. A result that is no number becomes -4, which names no instance.
    With(warning.IsNumber() ? ToIndex(warning.Real()) : -4, self, other,
         [&]
         {
             Set(self, VAR(my_color), Call(BUILTIN(choose), self, other, {16711680, 32768, 16776960}));
             Set(self, VAR(my_text),
                 Call(BUILTIN(choose), self, other,
                      {"String One: This is a test.", "STRING TWO: THIS IS A TEST!",
                       "string three: this is a test..."}));
         });
}

void TestRoomAssetShuffle(CInstance*& self, CInstance*& other)
{
    // Each row pairs a size class with its scale; the scales make RULER_TINY 128, 64, 32 or 16.
    static const double kTypes[4][2] = {{100, 4}, {50, 2}, {25, 1}, {15, 0.5}};
    const int32_t row = ToIndex(Call(BUILTIN(irandom), self, other, {3}).Real());
    // The generator answers 0 to 3; anything else keeps the nearest row.
    const double* type = kTypes[row < 0 ? 0 : row > 3 ? 3 : row];
    SetGlobal(VAR(ASSET_TYPE), type[0]);
    SetGlobal(VAR(ASSET_SCALE), type[1]);
    SetGlobal(VAR(RULER_TINY), 32 * GetGlobalReal(VAR(ASSET_SCALE)));
    constexpr int32_t kAll = -3, kOther = 7, kUser0 = 10;
    With(kAll, self, other, [&] { Call(BUILTIN(event_perform), self, other, {kOther, kUser0}); });
}

// An entry state sets its timer and moves straight to its running state, so on a turn the same
// call already counts: a fresh idle timer of 15 leaves as 14. Nothing here leaves "WALK [EXE]";
// its timer simply stops at 0.
void TestRoomWander(CInstance* self, CInstance* other, bool turn)
{
    if (StateIs(self, VAR(FSM_Movement), "IDLE [INI]"))
    {
        Set(self, VAR(timer_idle), 15);
        Set(self, VAR(FSM_Movement), "IDLE [EXE]");
    }
    else if (StateIs(self, VAR(FSM_Movement), "WALK [INI]"))
    {
        Set(self, VAR(timer_walk), 50);
        // The speed is taken at entry, so a later size change does not alter a walk in progress.
        Set(self, VAR(walk_speed), GetGlobalReal(VAR(RULER_TINY)) * 0.1);
        Set(self, VAR(FSM_Movement), "WALK [EXE]");
    }
    if (!turn) return;
    if (StateIs(self, VAR(FSM_Movement), "IDLE [EXE]"))
    {
        const double idle = GetReal(self, VAR(timer_idle));
        // Reaching 0 does not end the idle state; the next turn does, and the walk's entry case
        // runs in the call after that.
        if (Greater(idle, 0))
            Set(self, VAR(timer_idle), idle - 1);
        else
            Set(self, VAR(FSM_Movement), "WALK [INI]");
    }
    else if (StateIs(self, VAR(FSM_Movement), "WALK [EXE]"))
    {
        // The modifiers are drawn many times over; only the last draw stands.
        for (int pass = 0; pass < 27; ++pass)
            for (const VariableSlotRecord* modifier :
                 {&VAR(image_xscale_mod), &VAR(image_yscale_mod), &VAR(image_angle_mod)})
                Set(self, *modifier, Call(BUILTIN(choose), self, other, {-1, 1}).Real() * 0.1);
        const double walk = GetReal(self, VAR(timer_walk));
        if (Greater(walk, 0)) Set(self, VAR(timer_walk), walk - 1);
    }
}

void TestRoomPickSprite(CInstance* self, CInstance* other)
{
    Set(self, VAR(SPR_default),
        CallScript(Script::scr_gfx_init, self, other,
                   {Sprite::spr_rovoro_001_100, Sprite::spr_rovoro_001_50, Sprite::spr_rovoro_001_25,
                    Sprite::spr_rovoro_001_15, 1}));
    Set(self, VAR(SPR_alternate),
        CallScript(Script::scr_gfx_init, self, other,
                   {Sprite::spr_peasant_001_100, Sprite::spr_peasant_001_50, Sprite::spr_peasant_001_25,
                    Sprite::spr_peasant_001_15, 1}));
    // Both variants must be stored first, as the draw picks between the two stored values.
    Set(self, VAR(sprite_index),
        Call(BUILTIN(choose), self, other, {Get(self, VAR(SPR_default)), Get(self, VAR(SPR_alternate))}));
}
