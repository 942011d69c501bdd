// Builds one option of a radio group inside the caller (normally a window): the toggle's arguments, the group's
// id string in place of the switch's, then the option's value and its starting state. The group is every
// option that shares the id string.
#include "game/gui/GuiSwitch.h"

using namespace Game;

GAME_SCRIPT(scr_gui_create_radio)
{
    const GuiSwitchKind kind{Object::obj_gui_radio, false, 255, 0.5, 14, 15};
    return Return(result, GuiBuildSwitch(self, other, argumentCount, arguments, kind, trace));
}
