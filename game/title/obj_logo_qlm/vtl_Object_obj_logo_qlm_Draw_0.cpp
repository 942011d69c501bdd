// The logo's skeleton on whole pixels, tinted yellow.
#include "game/Game.h"

#include <cmath>

using namespace Game;

// Rounds the instance's position first and then draws the skeleton there with its current
// animation, skin, frame, scale, angle and alpha.
GAME_EVENT(vtl_Object_obj_logo_qlm_Draw_0)
{
    trace.Line(1);
    // The rounded position is written back to the instance, so later reads see whole numbers too;
    // a half goes to the even neighbour, 100.5 to 100.
    Set(self, VAR(x), std::nearbyint(GetReal(self, VAR(x))));
    Set(self, VAR(y), std::nearbyint(GetReal(self, VAR(y))));
    trace.Line(2);
    Call(BUILTIN(draw_skeleton), self, other,
         {Get(self, VAR(sprite_index)), Call(BUILTIN(skeleton_animation_get), self, other),
          Call(BUILTIN(skeleton_skin_get), self, other), Get(self, VAR(image_index)), Get(self, VAR(x)),
          Get(self, VAR(y)), Get(self, VAR(image_xscale)), Get(self, VAR(image_yscale)),
          Get(self, VAR(draw_image_angle)), 65535, Get(self, VAR(image_alpha))});
}
