// The band breathes with its notice, a little in both directions.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_achievement_bg_Step_0)
{
    trace.Line(1);
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth()) return;
    const double pulse = static_cast<double>(static_cast<int64_t>(GetReal(self, VAR(pulse)) + 50) % 360);
    Set(self, VAR(pulse), pulse);
    trace.Line(2);
    // The pulse length is single-precision in the game's data.
    const double length = static_cast<double>(0.002f);
    Set(self, VAR(image_xscale),
        GetReal(self, VAR(scale_init_x)) + Call(BUILTIN(lengthdir_x), self, other, {length, pulse}).Real());
    const double yscale =
        GetReal(self, VAR(scale_init_y)) + Call(BUILTIN(lengthdir_y), self, other, {length, pulse}).Real();
    Set(self, VAR(image_yscale), yscale);
    trace.Line(3);
    Set(self, VAR(my_height), GetReal(self, VAR(my_height_init)) * GetReal(self, VAR(image_yscale)));
}
