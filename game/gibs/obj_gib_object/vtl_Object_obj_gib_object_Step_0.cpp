// A sprite gib pops up where it was put, drifts a few pixels and springs to a larger size, then rests.
#include "game/gibs/Gib.h"

using namespace Game;

// Sets a sprite gib in motion with four one-shot tweens and leaves the rest to them. The Step
// event calls Spawn on the state "SPAWN [INI]", and Spawn ends by setting "NONE", which keeps it
// from running again.
static void Spawn(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(sprite_index), Sprite::sBlock);
    CallScript(Script::scr_move_init, self, other, {1, 1, 1, 1, 1, 1});
    CallScript(Script::scr_rotate_init, self, other, {1, 0, 0});
    CallScript(Script::scr_scale_init, self, other,
               {1, 1, Get(self, VAR(image_xscale)), Get(self, VAR(image_yscale)), 1, 1});
    CallScript(Script::scr_alpha_init, self, other, {1, 1});
    CallScript(Script::scr_speed_mod_init, self, other, {1, 0});
    CallScript(Script::scr_visible_init, self, other, {1});
    GibDriftAxis(self, other, VAR(tween_move_x), VAR(x), Script::x__);
    GibDriftAxis(self, other, VAR(tween_move_y), VAR(y), Script::y__);
    const double xs = GetReal(self, VAR(image_xscale));
    const double ys = GetReal(self, VAR(image_yscale));
    // The tween ends at the larger size and nothing here brings it back: a scale of 0.8 settles at
    // 1.
    Set(self, VAR(tween_xscale),
        GibFire(self, other, Script::image_xscale__, Script::EaseOutElastic, xs, xs * 1.25, 35));
    Set(self, VAR(tween_yscale),
        GibFire(self, other, Script::image_yscale__, Script::EaseOutElastic, ys, ys * 1.25, 35));
    Set(self, VAR(fsm_state), "NONE");
}

GAME_EVENT(vtl_Object_obj_gib_object_Step_0)
{
    trace.Line(1);
    // Stands before the pause test, so a change of graphics scale replaces the sprite even while
    // gameplay is paused.
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        Set(self, VAR(SPR_object),
            CallScript(Script::scr_skeleton_init, self, other,
                       {Sprite::spr_spineTest_001_100, Sprite::spr_spineTest_001_50, Sprite::spr_spineTest_001_25,
                        Sprite::spr_spineTest_001_15, GetGlobal(VAR(ASSET_SCALE))}));
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_object)));
    }
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth()) return;
    trace.Line(2);
    if (StateIs(self, VAR(fsm_state), "SPAWN [INI]")) Spawn(self, other);
}
