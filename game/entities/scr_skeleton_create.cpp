// Creates an entity and starts its first skeleton animation; the arguments stay on the caller.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_skeleton_create)
{
    trace.Line(1);
    Set(self, VAR(skeleton_x), Argument(argumentCount, arguments, 0));
    Set(self, VAR(skeleton_y), Argument(argumentCount, arguments, 1));
    Set(self, VAR(skeleton_name), Argument(argumentCount, arguments, 2));
    Set(self, VAR(skeleton_animation), Argument(argumentCount, arguments, 3));
    trace.Line(2);
    Set(self, VAR(id_skeleton),
        Call(BUILTIN(instance_create), self, other,
             {Get(self, VAR(skeleton_x)), Get(self, VAR(skeleton_y)), Get(self, VAR(skeleton_name))}));
    trace.Line(3);
    // A failed creation gives -1, which as a with-target would mean the caller itself.
    const double created = GetReal(self, VAR(id_skeleton));
    With(created >= 0 ? WithTarget(created) : TARGET_NOONE, self, other, [&] {
        Call(BUILTIN(skeleton_animation_set), self, other, {Get(other, VAR(skeleton_animation))});
        Set(self, VAR(last_animation), Call(BUILTIN(skeleton_animation_get), self, other));
    });
    return Return(result, Get(self, VAR(id_skeleton)));
}
