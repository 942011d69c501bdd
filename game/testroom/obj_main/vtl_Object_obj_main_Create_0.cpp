// The test room's controller: the sizes the prototypes read, the shared tweener, and the state machine
// starting at the title.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_main_Create_0)
{
    trace.Line(1);
    Call(BUILTIN(show_debug_overlay), self, other, {1});
    CallScript(Script::scr_gui_update_rulers, self, other);
    SetGlobal(VAR(ID_MONSTER), -4);
    SetGlobal(VAR(RULER_TINY), 32);
    SetGlobal(VAR(ASSET_TYPE), 25);
    SetGlobal(VAR(ASSET_SCALE), 1);
    SetGlobal(VAR(OBJ_MAIN_STATE), "TITLE [INI]");
    trace.Line(2);
    Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_SharedTweener});
    CallScript(Script::scr_debug_init, self, other);
    constexpr int32_t kRight = 2;
    Call(BUILTIN(draw_set_halign), self, other, {kRight});
}
