// The band behind a message, much fainter while the stage is paused.
#include "game/gui/GuiMessage.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_message_warning_bg_Draw_64)
{
    trace.Line(1);
    const bool paused = GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5;
    const double a = GetReal(self, VAR(image_alpha));
    MessageDrawBand(self, other, GetReal(self, VAR(y)), Get(self, VAR(color_bg)), Get(self, VAR(color_outline)),
                    a * (paused ? 0.05 : 0.5), a * (paused ? 0.05 : 0.5), a * (paused ? 0.25 : 1));
}
