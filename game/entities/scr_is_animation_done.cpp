// 1 when the next advance of the animation passes its last frame.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_is_animation_done)
{
    trace.Line(1);
    const Value index = Get(self, VAR(image_index));
    const Value speed = Get(self, VAR(image_speed));
    if (!index.IsNumber() || !speed.IsNumber()) return Return(result, 0);
    const double last = GetReal(self, VAR(image_number)) - 1;
    return Return(result, Greater(index.Real() + speed.Real(), last) ? 1 : 0);
}
