// Barracks send soldiers and casters, faster the worse they are damaged; their ruin calls off the HUD's
// unit warnings.
#include "game/buildings/Building.h"

using namespace Game;

static void QuietWarnings(CInstance*& self, CInstance*& other)
{
    With(Object::obj_gui_hud, self, other, [&] {
        for (const VariableSlotRecord* warning : {&VAR(gib_text_warning1), &VAR(gib_text_warning2)})
            With(ToIndex(GetReal(self, *warning)), self, other,
                 [&]
                 {
                     if (!StateIs(self, VAR(fsm_state), "NONE")) Set(self, VAR(fsm_state), "IDLE NORMAL [EXE]");
                 });
    });
}

GAME_EVENT(vtl_Object_obj_barracks_001_Step_0)
{
    trace.Line(1);
    BuildingStep(self, other, kBarracks, BuildingFirstSendSoon, BuildingSendUnits, QuietWarnings);
}
