// The banner's states: layout, hover and click on the preview, paging; then, while it is shown and the game
// window has the focus, its display time runs down and the arrow, dismiss and confirm inputs are read.
#include "game/online/AdPanel.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_online_ads_dropDown_Step_0)
{
    auto focused = [&] { return Call(BUILTIN(window_has_focus), self, other).Truth(); };
    trace.Line(1);
    RunStateMachine(
        self, [&](const std::string& state) { AdEnterState(self, other, state, false); },
        [&](const std::string& state)
        {
            if (state != "CLICK [STEP]")
            {
                AdPointerState(self, other, state);
                return;
            }
            // The browser has the focus after a click: wait for it to come back, at most 100 Steps.
            const double wait = GetReal(self, VAR(timer_click));
            if (wait > 0.5 && !focused())
            {
                Set(self, VAR(timer_click), wait - 1);
                return;
            }
            if (focused())
                Set(self, VAR(timer_visible), AdCell(self, other, ToIndex(GetReal(self, VAR(ad_current))), AD_TIME));
            Set(self, VAR(FSM_State), "NORMAL [INIT]");
        });

    trace.Line(2);
    if (!Get(self, VAR(visible)).Truth() || AdStateHas(self, "CLICK") || !focused()) return;
    const double shown = GetReal(self, VAR(timer_visible));
    if (!(shown > 0.5))
    {
        trace.Line(3);
        AdClose(self, other);
        return;
    }
    trace.Line(4);
    Set(self, VAR(timer_visible), shown - 1);
    AdArrowInputs(self, other);
    if (AdDismissPressed(self, other)) AdClose(self, other);
    trace.Line(5);
    AdConfirmInputs(self, other);
}
