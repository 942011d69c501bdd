// An arrow that pages an ad panel: it points right and pages forward until its owner turns it round.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_online_ads_button_Create_0)
{
    trace.Line(1);
    Set(self, VAR(FSM_State), "CREATE [INIT]");
    Set(self, VAR(color_outline), 0x00FFFF);
    Set(self, VAR(my_parent), Get(self, VAR(id)));
    Set(self, VAR(is_facing), 1);
    // Only the first frame is ever shown, also when the owner clicks the arrow before its first Step.
    Set(self, VAR(image_index), 0);
    Set(self, VAR(image_speed), 0);
}
