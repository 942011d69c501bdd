// A standing wall pushes the player's monster back out the way it came, unless it comes over the top; while
// it reels from a hit or once it is down, the monster passes.
#include "game/buildings/Building.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace Game;

namespace
{
constexpr int32_t kWalls = 7;
} // namespace

static void Block(CInstance*& self, CInstance*& other)
{
    const double tiny = GetGlobalReal(VAR(RULER_TINY));
    const auto apart = [&] { return std::fabs(std::nearbyint(GetReal(self, VAR(x))) - std::nearbyint(GetReal(other, VAR(x)))); };
    With(ToIndex(GetGlobalReal(VAR(ID_PLAYER))), self, other, [&] {
        if (!Less(apart(), tiny) || !Greater(GetReal(self, VAR(y)), GetReal(other, VAR(bbox_top)))) return;
        SetGlobal(VAR(DO_EXIT), GetGlobal(VAR(DO_EXIT_DEFAULT)));
        do
        {
            SetGlobal(VAR(DO_EXIT), GetGlobalReal(VAR(DO_EXIT)) - 1);
            const double speed = GetReal(self, VAR(num_hspeed));
            const double sign = speed > 0 ? -1 : speed < 0 ? 1 : 0;
            Set(self, VAR(x), GetReal(self, VAR(x)) + std::max(0.01 * tiny, std::fabs(speed)) * sign);
            if (Greater(apart(), tiny)) break;
        } while (Greater(GetGlobalReal(VAR(DO_EXIT)), 0));
        if (!Greater(GetGlobalReal(VAR(DO_EXIT)), 0) && GetGlobal(VAR(DEBUG_MODE)).Truth())
        {
            const Value name = Call(BUILTIN(object_get_name), self, other, {Get(other, VAR(object_index))});
            Call(BUILTIN(show_debug_message), self, other,
                 {(std::string("Had to bail on: Is ") + (name.Text() ? name.Text() : "") + "in ground?").c_str()});
        }
        Set(self, VAR(num_hspeed), 0);
        Set(self, VAR(num_hspeed_target), 0);
    });
}

GAME_EVENT(vtl_Object_obj_wall_001_Step_0)
{
    trace.Line(1);
    BuildingSkeleton(self, other, kWall);
    if (!GameplayPaused())
    {
        trace.Line(2);
        const Value entry = Get(self, VAR(fsm_state));
        if (StateIs(entry, "SPAWN [INI]"))
        {
            BuildingStartComponents(self, other, kWall);
            BuildingArm(self, other);
            // The wall's site counted it on its row, and the wall stands for the site: a count of its own
            // would leave every wall counted twice and each fallen one still counted, so that after a few the
            // village would build no wall again.
            BuildingStartEffects(self, other, kWall);
            BuildingStartDone(self);
        }
        else if (StateIs(entry, "IDLE [INI]"))
            BuildingIdleReady(self, other, 10);
        else if (StateIs(entry, "BEING HIT [INI]"))
        {
            Set(self, VAR(ai_active), 0);
            BuildingHit(self, other, kWall);
        }
        else if (StateIs(entry, "DIE [INI]"))
            BuildingFade(self, other, kWalls);
        trace.Line(3);
        const Value state = Get(self, VAR(fsm_state));
        if (StateIs(state, "IDLE [EXE]"))
            Block(self, other);
        else if (StateIs(state, "BEING HIT [EXE]"))
            BuildingReeling(self, other, kWall);
        trace.Line(4);
        BuildingAnimations(self, other, kWall);
        BuildingEffects(self, other, kWall.smokeFactor);
        BuildingAurasAndMotion(self, other, kWall.damageAura);
    }
    trace.Line(5);
    BuildingTail(self, other, kWall);
}
