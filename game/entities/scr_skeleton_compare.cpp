// 1 when two animation names differ.
#include "game/Game.h"

#include <cstring>

using namespace Game;

// Two texts are compared byte by byte and two numbers with Equal. A text against a number, or a
// value that is neither, counts as different and gives 1.
GAME_SCRIPT(scr_skeleton_compare)
{
    trace.Line(1);
    Set(self, VAR(animation_from), Argument(argumentCount, arguments, 0));
    Set(self, VAR(animation_to), Argument(argumentCount, arguments, 1));
    const Value from = Get(self, VAR(animation_from));
    const Value to = Get(self, VAR(animation_to));
    bool same = false;
    if (from.Text() != nullptr && to.Text() != nullptr)
        same = std::strcmp(from.Text(), to.Text()) == 0;
    else if (from.IsNumber() && to.IsNumber())
        same = Equal(from.Real(), to.Real());
    return Return(result, same ? 0 : 1);
}
