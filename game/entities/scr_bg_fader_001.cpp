// A background layer fades out and hides while the monster rampages, and fades back in after it. A layer
// caught half-way starts no new fade either way.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_bg_fader_001)
{
    trace.Line(1);
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth()) return result;
    const Value id = Get(self, VAR(id));
    if (GetGlobal(VAR(GAMEPLAY_IS_RAMPAGING)).Truth())
    {
        trace.Line(2);
        if (Equal(GetReal(self, VAR(image_alpha)), 1))
        {
            const int32_t object = ToIndex(GetReal(self, VAR(object_index)));
            const bool trees = object == Object::obj_bg_trees_draw_001 || object == Object::obj_bg_trees_draw_002;
            CallScript(Script::TweenFire, self, other,
                       {id, Script::image_alpha__, 0, Script::EaseOutSine, 1, 0, trees ? 25 : 15});
        }
        if (Equal(GetReal(self, VAR(image_alpha)), 0)) Set(self, VAR(visible), 0);
        return result;
    }
    trace.Line(3);
    if (Equal(GetReal(self, VAR(image_alpha)), 0))
    {
        CallScript(Script::TweenFire, self, other, {id, Script::image_alpha__, 0, Script::EaseOutSine, 0, 1, 50});
        Set(self, VAR(visible), 1);
    }
    return result;
}
