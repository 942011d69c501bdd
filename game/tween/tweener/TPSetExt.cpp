// An extended property value: a setter with the data it is called with, [setter, [value 1, ..., value n]].
#include "game/tween/TweenLib.h"

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(TPSetExt)
{
    trace.Line(1);
    const int32_t n = argumentCount > 1 ? argumentCount - 1 : 0;
    const Value data = TL::NewArrayOfLength(n);
    for (int32_t i = 0; i < n; ++i)
        TL::SetCell(data, i, arg(i + 1));
    return Return(result, TL::NewArray({arg(0), data}));
}
