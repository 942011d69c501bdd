// An ease of the library called directly by its script index; nothing for any other index.
#include "game/tween/EaseMath.h"
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TVTS_Optimised_Ease)
{
    trace.Line(1);
    const int32_t index = ToIndex(arg(0).Real());
    if (index < Script::EaseLinear || index > Script::EaseInOutBounce) return result;
    return Return(
        result, EaseMath::kAll[index - Script::EaseLinear](arg(1).Real(), arg(2).Real(), arg(3).Real(), arg(4).Real()));
}
