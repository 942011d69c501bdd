// The title's foreground strip along the bottom of the stage, drawn in front of the title by its sprite.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_title_preTest_fg_Create_0)
{
    trace.Line(1);
    CallScript(Script::scr_stage_update, self, other);
    Set(self, VAR(x), GetGlobalReal(VAR(STAGE_LEFT)) - 1);
    Set(self, VAR(y), GetGlobal(VAR(STAGE_BOTTOM)));
}
