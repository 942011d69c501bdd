// Records the four size variants of a sprite and its drawing scale on the caller, and answers the variant
// of the current asset type.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_gfx_init)
{
    trace.Line(1);
    const VariableSlotRecord* kept[] = {&VAR(SPR_gfx_init_100), &VAR(SPR_gfx_init_50), &VAR(SPR_gfx_init_25),
                                        &VAR(SPR_gfx_init_15), &VAR(SPR_gfx_init_scale)};
    for (int32_t i = 0; i < 5; ++i)
        Set(self, *kept[i], Argument(argumentCount, arguments, i));
    trace.Line(2);
    return Return(result, CallScript(Script::scr_skeleton_init, self, other,
                                     {Get(self, VAR(SPR_gfx_init_100)), Get(self, VAR(SPR_gfx_init_50)),
                                      Get(self, VAR(SPR_gfx_init_25)), Get(self, VAR(SPR_gfx_init_15)),
                                      Get(self, VAR(SPR_gfx_init_scale))}));
}
