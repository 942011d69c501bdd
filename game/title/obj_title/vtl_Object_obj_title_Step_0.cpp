// The note stays until any key, any mouse button or one of the first three action inputs, then the main
// menu starts. The title has no picture.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_title_Step_0)
{
    trace.Line(1);
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        CallScript(Script::scr_skeleton_init, self, other,
                   {Sprite::spr_logo_qlm_001_100, Sprite::spr_logo_qlm_001_50, Sprite::spr_logo_qlm_001_25,
                    Sprite::spr_logo_qlm_001_15, GetGlobal(VAR(ASSET_SCALE))});
        Set(self, VAR(SPR_logo_qlm), -4);
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_logo_qlm)));
    }

    trace.Line(2);
    if (StateIs(self, VAR(fsm_state), "SPAWN [INI]"))
    {
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_logo_qlm)));
        Set(self, VAR(x), GetGlobal(VAR(STAGE_CENTER_X)));
        Set(self, VAR(y), GetGlobal(VAR(STAGE_CENTER_Y)));
        Set(self, VAR(fsm_state), "IDLE [EXE]");
    }

    trace.Line(3);
    if (StateIs(self, VAR(fsm_state), "IDLE [EXE]") &&
        (Call(BUILTIN(keyboard_check_pressed), self, other, {1}).Truth() ||
         Call(BUILTIN(mouse_check_button_pressed), self, other, {-1}).Truth() ||
         GetGlobal(VAR(INPUT_ACTION1_PRESSED)).Truth() || GetGlobal(VAR(INPUT_ACTION2_PRESSED)).Truth() ||
         GetGlobal(VAR(INPUT_ACTION3_PRESSED)).Truth()))
    {
        SetGlobal(VAR(FSM_GAME), "MAIN MENU [INI]");
        Call(BUILTIN(instance_destroy), self, other);
    }
}
