// The two earlier copies of the monster side by side in the stage room, stepped one at a time or together.
#pragma once

#include "tests/GameMonster/MonsterWorld.h"

#include <gtest/gtest.h>

// Swaps the single monster of the base world for two other variants at the same start point, so a
// test can drive both with the same input and compare them. The step helpers call the variants'
// Step functions directly and then clear the pressed flags, which makes a press last for one step.
void vtl_Object_obj_monster_001_CANTFLY_Step_0(CInstance*, CInstance*);
void vtl_Object_obj_monster_001_OLD_Step_0(CInstance*, CInstance*);

class MonsterVariants : public MonsterWorld
{
protected:
    void SetUp() override
    {
        MonsterWorld::SetUp();
        if (HasFatalFailure()) return;
        Game::SetGlobal(VAR(GAMEPLAY_SCORE), 0);
        Game::SetGlobal(VAR(FSM_GAME), "GAMEPLAY [EXE]");
        // From here on the base class's m_Monster no longer stands for a live monster; tests work
        // through the two pointers set below.
        Game::Call(BUILTIN(instance_destroy), m_Monster, m_Monster);
        m_Flightless = Create(Object::obj_monster_001_CANTFLY, kStartX, kGround);
        m_Old = Create(Object::obj_monster_001_OLD, kStartX, kGround);
    }
    void StepBoth(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            vtl_Object_obj_monster_001_CANTFLY_Step_0(m_Flightless, m_Flightless);
            vtl_Object_obj_monster_001_OLD_Step_0(m_Old, m_Old);
            // Cleared after both have stepped, so the second variant sees the same presses as the
            // first.
            ReleasePresses();
        }
    }
    void StepOne(CInstance* monster, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Whatever is not m_Old is stepped as the flightless variant, so pass one of the two
            // fixture pointers.
            if (monster == m_Old)
                vtl_Object_obj_monster_001_OLD_Step_0(monster, monster);
            else
                vtl_Object_obj_monster_001_CANTFLY_Step_0(monster, monster);
            ReleasePresses();
        }
    }
    void ReleasePresses()
    {
        for (const VariableSlotRecord* pressed :
             {&VAR(INPUT_UP_PRESSED), &VAR(INPUT_DOWN_PRESSED), &VAR(INPUT_LEFT_PRESSED), &VAR(INPUT_RIGHT_PRESSED),
              &VAR(INPUT_ACTION1_PRESSED), &VAR(INPUT_ACTION2_PRESSED), &VAR(INPUT_ACTION3_PRESSED)})
            Game::SetGlobal(*pressed, 0);
    }

    CInstance* m_Flightless = nullptr;
    CInstance* m_Old = nullptr;
};
