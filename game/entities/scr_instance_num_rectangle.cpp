// Counts the instances of an object strictly inside a rectangle: one lying on an edge is outside.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_instance_num_rectangle)
{
    trace.Line(1);
    const double x1 = arg(0).Real(), y1 = arg(1).Real(), x2 = arg(2).Real(), y2 = arg(3).Real();
    const Value object = arg(4);
    int32_t count = 0;
    const double number = Call(BUILTIN(instance_number), self, other, {object}).Real();
    trace.Line(2);
    for (int32_t i = 0; Less(i, number); ++i)
    {
        const Value instance = Call(BUILTIN(instance_find), self, other, {object, i});
        const double x = GetOn(instance, VAR(x)).Real();
        const double y = GetOn(instance, VAR(y)).Real();
        if (Greater(x, x1) && Less(x, x2) && Greater(y, y1) && Less(y, y2)) ++count;
    }
    return Return(result, count);
}
