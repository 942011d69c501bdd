// The two lines of a spawn warning, made by the HUD (the running instance) at the top centre of the GUI.
#pragma once

#include "game/drawing/LanguageText.h"

// Makes one line: language text `text` in the font of the use name and colour, drawn at `depth` and
// entering its warning state; the first line also counts the HUD's updates. Returns the line's id.
inline Game::Value SpawnWarningLine(CInstance*& self, CInstance*& other, const Game::Value& text, double y,
                                    const char* font, const Game::Value& colour, double depth, bool first)
{
    using namespace Game;
    const Value line = CallScript(Script::scr_create_gib_text, self, other,
                                  {GetGlobal(VAR(GUI_CENTER_X)), y, 0.9, 0.9, 0, Object::obj_gib_text, 1,
                                   LanguageText(ToIndex(text.Real())), font, 1, 1, -1, -1, colour, 0, 1});
    With(WithTarget(line.Real()), self, other, [&] {
        Set(self, VAR(depth), depth);
        Set(self, VAR(fsm_state), "SPAWN WARNING [INI]");
        if (first) Set(self, VAR(updates_timer), 1);
    });
    return line;
}

// The y of the first and of the second line.
inline double SpawnWarningFirstY()
{
    using namespace Game;
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    return GetGlobalReal(VAR(GUI_TOP)) + small + 0.4 * small;
}
inline double SpawnWarningSecondY()
{
    using namespace Game;
    const double small = GetGlobalReal(VAR(RULER_SMALL));
    return GetGlobalReal(VAR(GUI_TOP)) + 1.35 * small + 0.4 * small;
}

// Sends the line held in the HUD's slot to its idle state and empties the slot, when `ready` says the
// line may go; a slot naming a line that is gone, or no instance at all, stays as it is.
template <typename Ready>
void SpawnWarningDismiss(CInstance*& self, CInstance*& other, const VariableSlotRecord& slot, Ready ready)
{
    using namespace Game;
    With(WithTarget(GetReal(self, slot)), self, other, [&] {
        if (!ready(self)) return;
        Set(self, VAR(fsm_state), "IDLE NORMAL [EXE]");
        Set(other, slot, -4);
    });
}
