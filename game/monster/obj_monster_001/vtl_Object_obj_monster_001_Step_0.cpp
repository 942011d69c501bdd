// The monster's whole behaviour, section by section: the gates first (pauses end the step early), then
// the main, jump and action machines, then the animations and the bookkeeping; the particle region last.
#include "game/monster/Monster.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_monster_001_Step_0)
{
    trace.Line(1);
    const MonsterInputKeep input(self, other);
    MonsterSkeletonSetUp(self, other);
    trace.Line(2);
    MonsterRageButton(self, other);
    MonsterQuitRequest(self, other);
    trace.Line(3);
    if (!MonsterPaused(self, other))
    {
        trace.Line(4);
        MonsterGameOverAndFreeze(self, other);
        MonsterGroundState(self, other);
        MonsterRampage(self, other);
        trace.Line(5);
        MonsterDashRequest(self, other);
        trace.Line(6);
        MonsterJumpMachine(self, other);
        trace.Line(7);
        MonsterActionMachine(self, other);
        trace.Line(8);
        MonsterDashContact(self, other);
        MonsterAnimationLayer(self, other);
        MonsterUpkeep(self, other);
        MonsterEggThreshold(self, other);
        MonsterPowerUps(self, other);
        MonsterTutorial(self, other);
    }
    trace.Line(9);
    MonsterTail(self, other);
    input.GiveBack();
}
