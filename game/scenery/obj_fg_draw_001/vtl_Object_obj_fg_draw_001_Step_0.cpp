// The strip takes the sprite of the current art size and shows itself; its sparks follow the pause.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_fg_draw_001_Step_0)
{
    trace.Line(1);
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        Set(self, VAR(SPR_default),
            CallScript(Script::scr_skeleton_init, self, other,
                       {Sprite::spr_fg_001_100, Sprite::spr_fg_001_50, Sprite::spr_fg_001_25, Sprite::spr_fg_001_15,
                        GetGlobal(VAR(ASSET_SCALE))}));
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_default)));
        Set(self, VAR(visible), 1);
        Set(self, VAR(has_spawned), 1);
    }
    trace.Line(2);
    CallScript(Script::scr_part_sparks_pause, self, other);
}
