// The start of dying. An entity the monster is eating feeds it first: the reserve refills, and the health,
// the rampage timer and the level grow by a quarter of the entity's reward (during a rampage the health
// update takes the whole reward instead). A vanishing entity fades out over 10 steps.
#include "game/Game.h"

#include <algorithm>
#include <cmath>

using namespace Game;

static void Feed(CInstance*& self, CInstance*& other)
{
    Set(self, VAR(num_hp), Get(self, VAR(num_hp_max)));
    const Value reward = Get(other, VAR(num_reward_health));
    if (Greater(GetReal(self, VAR(is_rampaging)), 0.5))
    {
        CallScript(Script::scr_health_update, self, other, {reward});
        return;
    }
    if (!Get(self, VAR(has_health)).Truth()) return;
    if (Less(GetReal(self, VAR(num_health_max)), 1000))
        Set(self, VAR(num_health_max),
            std::min(std::floor(GetGlobalReal(VAR(GAMEPLAY_SCORE)) * 4 / 100) * 100 + 500, 1000.0));
    const double share = std::nearbyint(reward.Real() * 0.25);
    Set(self, VAR(num_health_mod), share);
    Set(self, VAR(num_health_mod2), share);
    Set(self, VAR(num_health), GetReal(self, VAR(num_health)) + GetReal(self, VAR(num_health_mod)));
    Set(self, VAR(timer_max), GetReal(self, VAR(timer_max)) + GetReal(self, VAR(num_health_mod2)));
    const double max = GetReal(self, VAR(num_health_max));
    const double timerInit = GetReal(self, VAR(timer_max_init));
    if (!Less(GetReal(self, VAR(num_health)), max)) Set(self, VAR(num_health), max - 1);
    if (!Less(GetReal(self, VAR(timer_max)), timerInit)) Set(self, VAR(timer_max), timerInit - 1);
    if (!Greater(GetReal(self, VAR(num_health)), 0)) Set(self, VAR(num_health), 0);
    if (!Less(GetReal(self, VAR(num_health)), max - 1))
    {
        Set(self, VAR(num_health), max - 1);
        Set(self, VAR(timer_max), timerInit - 1);
    }
    const double levelled =
        CallScript(Script::scr_level_exe, self, other, {0, Get(self, VAR(num_health_max)), Get(self, VAR(num_health))})
            .Real();
    Set(self, VAR(num_level), std::ceil(0.0001 * levelled));
}

GAME_SCRIPT(scr_state_die_ini)
{
    trace.Line(1);
    Set(self, VAR(does_vanish), Argument(argumentCount, arguments, 0));
    trace.Line(2);
    if (Get(self, VAR(can_reward_health)).Truth() && StateIs(self, VAR(fsm_state), "EAT [INI]"))
        With(ToIndex(GetGlobalReal(VAR(ID_PLAYER))), self, other, [&] { Feed(self, other); });
    trace.Line(3);
    if (Get(self, VAR(does_vanish)).Truth())
        CallScript(Script::TweenFire, self, other,
                   {Get(self, VAR(id)), Script::image_alpha__, 0, Script::EaseOutSine, Get(self, VAR(image_alpha)), 0, 10});
    Set(self, VAR(fsm_state), "DIE [EXE]");
    return result;
}
