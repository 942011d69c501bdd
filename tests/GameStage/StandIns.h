// Plain forms of game helpers that other parts of the game provide, put in place only while the game has
// none of its own: creation with a first animation and destruction by object or id.
#pragma once

#include "game/Game.h"

// At global scope: the slot records the helper macros name are global.
inline RValue* StandInSkeletonCreate(CInstance* self, CInstance* other, RValue* result, int32_t n, RValue** a)
{
    using namespace Game;
    return Return(result, Call(BUILTIN(instance_create), self, other,
                               {Argument(n, a, 0), Argument(n, a, 1), Argument(n, a, 2)}));
}

inline RValue* StandInInstanceDestroy(CInstance* self, CInstance* other, RValue* result, int32_t n, RValue** a)
{
    using namespace Game;
    const Value target = Argument(n, a, 0);
    if (target.IsNumber())
        With(ToIndex(target.Real()), self, other, [&] { Call(BUILTIN(instance_destroy), self, other); });
    return result;
}
