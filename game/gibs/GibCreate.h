// What both gib creators do first: create the object at (0, 0), stack it in front of the caller's earlier
// gibs, and give it its parent, position, scale, angle and layer; `more` then fills in the rest on the gib.
#pragma once

#include "game/Game.h"

// At global scope: the slot records the helper macros name are global.
template <typename More>
Game::Value CreateGib(CInstance*& self, CInstance*& other, int32_t argumentCount, RValue** arguments, More more)
{
    using namespace Game;
    const auto arg = [&](int32_t i) { return Argument(argumentCount, arguments, i); };
    Set(self, VAR(my_child), Call(BUILTIN(instance_create), self, other, {0, 0, arg(5)}));
    CallScript(Script::scr_spawn_gibs_exe, self, other);
    const Value child = Get(self, VAR(my_child));
    const Value callerId = Get(self, VAR(id));
    const Value counter = Get(self, VAR(depth_counter));
    With(ToIndex(child.Real()), self, other, [&] {
        Set(self, VAR(my_parent), callerId);
        const Value depth = Get(self, VAR(depth));
        if (depth.IsNumber() && counter.IsNumber()) Set(self, VAR(depth), depth.Real() - counter.Real());
        Set(self, VAR(x), arg(0));
        Set(self, VAR(y), arg(1));
        Set(self, VAR(image_xscale), arg(2));
        Set(self, VAR(image_yscale), arg(3));
        Set(self, VAR(image_angle), arg(4));
        Set(self, VAR(is_gui), arg(6));
        more();
    });
    return child;
}
