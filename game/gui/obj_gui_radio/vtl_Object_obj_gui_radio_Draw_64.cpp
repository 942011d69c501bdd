// The option's switch (a yellow dot inside when chosen) with its plain caption to the left; focused, it lifts
// over a dark red band with a ring around the switch. Everything fades with the window.
#include "game/gui/GuiSwitch.h"

GAME_EVENT(vtl_Object_obj_gui_radio_Draw_64)
{
    GuiDrawSwitch(self, other, 0.1, false, trace);
}
