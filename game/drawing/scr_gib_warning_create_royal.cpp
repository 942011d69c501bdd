// Shows the royal warning in the caller's colours, in its own pair of HUD slots and without a background.
#include "game/drawing/SpawnWarning.h"

using namespace Game;

GAME_SCRIPT(scr_gib_warning_create_royal)
{
    trace.Line(1);
    With(Object::obj_gui_hud, self, other, [&] {
        Set(self, VAR(gib_text_warning3), -4);
        Set(self, VAR(gib_text_warning4), -4);
        Set(self, VAR(gib_text_warning3),
            SpawnWarningLine(self, other, arg(0), SpawnWarningFirstY(), "FONT_DEFAULT_LARGE", arg(1), -9100, true));
        Set(self, VAR(gib_text_warning4),
            SpawnWarningLine(self, other, arg(2), SpawnWarningSecondY(), "FONT_DEFAULT_MEDIUM", arg(3), -9100, false));
        Set(self, VAR(timer_announcement), 200);
    });
    return result;
}
