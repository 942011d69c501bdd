// The slate's states as the banner's, but it stays until it is closed, and after opening a link it is back
// under the pointer at once; its inputs are read in every Step that is not a click, focus or not.
#include "game/online/AdPanel.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_online_ads_endSlate_Step_0)
{
    trace.Line(1);
    RunStateMachine(
        self, [&](const std::string& state) { AdEnterState(self, other, state, true); },
        [&](const std::string& state) { AdPointerState(self, other, state); });
    trace.Line(2);
    if (AdStateHas(self, "CLICK")) return;
    AdArrowInputs(self, other);
    if (AdDismissPressed(self, other)) AdClose(self, other);
    trace.Line(3);
    AdConfirmInputs(self, other);
}
