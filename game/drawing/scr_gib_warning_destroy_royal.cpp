// Dismisses the lines of the royal warning that have spawned; there is no countdown for it.
#include "game/drawing/SpawnWarning.h"

using namespace Game;

GAME_SCRIPT(scr_gib_warning_destroy_royal)
{
    trace.Line(1);
    With(Object::obj_gui_hud, self, other, [&] {
        const auto ready = [](CInstance* line) { return Get(line, VAR(has_spawned)).Truth(); };
        SpawnWarningDismiss(self, other, VAR(gib_text_warning3), ready);
        SpawnWarningDismiss(self, other, VAR(gib_text_warning4), ready);
    });
    return result;
}
