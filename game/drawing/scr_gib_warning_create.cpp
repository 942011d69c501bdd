// Shows the plain spawn warning: two blue lines over a banner background, dismissed by the HUD after 200
// steps. A warning made while one shows takes over the HUD's slots.
#include "game/drawing/SpawnWarning.h"

using namespace Game;

GAME_SCRIPT(scr_gib_warning_create)
{
    trace.Line(1);
    Set(self, VAR(blah), arg(1));
    Set(self, VAR(blah), arg(3));
    Set(self, VAR(gib_text_warning1_color), Call(BUILTIN(make_colour_rgb), self, other, {80, 200, 255}));
    Set(self, VAR(gib_text_warning2_color), Call(BUILTIN(make_colour_rgb), self, other, {40, 140, 255}));
    trace.Line(2);
    With(Object::obj_gui_hud, self, other, [&] {
        Set(self, VAR(gib_text_warning1), -4);
        Set(self, VAR(gib_text_warning2), -4);
        Call(BUILTIN(instance_create), self, other, {0, 0, Object::obj_gui_message_bg});
        Set(self, VAR(gib_text_warning1),
            SpawnWarningLine(self, other, arg(0), SpawnWarningFirstY(), "FONT_DEFAULT_LARGE",
                             Get(other, VAR(gib_text_warning1_color)), -10100, true));
        Set(self, VAR(gib_text_warning2),
            SpawnWarningLine(self, other, arg(2), SpawnWarningSecondY(), "FONT_DEFAULT_MEDIUM",
                             Get(other, VAR(gib_text_warning2_color)), -10100, false));
        Set(self, VAR(timer_announcement), 200);
    });
    return result;
}
