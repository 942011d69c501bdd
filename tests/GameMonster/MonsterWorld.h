// The stage room with one spawned monster on the ground line, driven through the input flags that the
// framework fills each step, and stepped event by event.
#pragma once

#include "tests/GameEntities/EntitiesWorld.h"

void vtl_Object_obj_monster_001_Step_0(CInstance*, CInstance*);

class MonsterWorld : public EntitiesWorld
{
protected:
    static constexpr double kGround = 1000;
    static constexpr double kStartX = 2000;

    void SetUp() override;

    // One Step of the monster; the pressed flags last one step, as the framework's input mapping has them.
    void Step(int count = 1);
    // Presses (pressed and held this step) or holds a button: "LEFT", "RIGHT", "ACTION1" ...
    void Press(const char* input);
    void Hold(const char* input, bool held = true);
    void ReleaseAll();

    std::string Animation(int track = 0);

    // A spawned, edible entity with a 24-pixel box standing at (x, y).
    CInstance* Victim(int32_t object, double x, double y, bool edible = true);
    // A priestess's bubble of 20 health at the start point under the given monster, which is landing from a jump
    // with a stomp of 20.
    CInstance* ShieldUnderALanding(CInstance* monster);

    CInstance* m_Monster = nullptr;
    // Attacks are recorded unless a suite wants to see what they do to the entities.
    bool m_RecordAttacks = true;
};
