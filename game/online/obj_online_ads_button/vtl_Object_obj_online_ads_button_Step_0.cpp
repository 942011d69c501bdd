// The arrow drops in, grows under the pointer, and a click (or its owner's left or right input) tells the
// owner to page once; it takes no further click until its grow tween has ended.
#include "game/online/AdPanel.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_online_ads_button_Step_0)
{
    auto go = [&](const char* state) { Set(self, VAR(FSM_State), state); };
    RunStateMachine(
        self,
        [&](const std::string& state)
        {
            if (state == "CREATE [INIT]")
            {
                trace.Line(1);
                const double y = GetReal(self, VAR(y));
                CallScript(Script::TweenFire, self, other,
                           {Get(self, VAR(id)), Script::y__, 0, Script::EaseOutBack,
                            y - GetGlobalReal(VAR(RULER_TINY)), y, 15});
                Set(self, VAR(image_index), 0);
                Set(self, VAR(image_speed), 0);
                go("NORMAL [INIT]");
            }
            else if (state == "NORMAL [INIT]")
            {
                trace.Line(2);
                TweenScales(self, other, Script::EaseOutBack, 1, 15);
                go("NORMAL [STEP]");
            }
            else if (state == "HOVER [INIT]")
            {
                trace.Line(3);
                TweenScales(self, other, Script::EaseOutElastic, 1.15, 25);
                go("HOVER [STEP]");
            }
            else if (state == "CLICK [INIT]")
            {
                trace.Line(4);
                Set(self, VAR(tween_click), TweenScales(self, other, Script::EaseOutElastic, 1.15, 25));
                const Value owner = Get(self, VAR(my_parent));
                if (InstanceAlive(self, other, owner))
                    SetOn(owner, VAR(FSM_State),
                          GetReal(self, VAR(is_facing)) > 0.5 ? "INCREASE [INIT]" : "DECREASE [INIT]");
                go("CLICK [STEP]");
            }
        },
        [&](const std::string& state)
        {
            trace.Line(5);
            if (state != "CLICK [STEP]")
                AdPointerState(self, other, state);
            else
            {
                // The elastic grow passes 1.15 on its way; it rests there once the tween has ended.
                const Value tween = Get(self, VAR(tween_click));
                if (!CallScript(Script::TweenExists, self, other, {tween}).Truth() ||
                    !CallScript(Script::TweenIsPlaying, self, other, {tween}).Truth())
                    go("HOVER [STEP]");
            }
        });
}
