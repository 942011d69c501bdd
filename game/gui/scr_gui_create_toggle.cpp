// Builds an on/off switch inside the caller (normally a window): grid column and row, focus number and its four
// neighbours, caption, font key, caption width and height (-1 measures the caption), id string, callback,
// style and the starting state.
#include "game/gui/GuiSwitch.h"

using namespace Game;

GAME_SCRIPT(scr_gui_create_toggle)
{
    const GuiSwitchKind kind{Object::obj_gui_toggle, true, 65535, 0.5, -1, 14};
    return Return(result, GuiBuildSwitch(self, other, argumentCount, arguments, kind, trace));
}
