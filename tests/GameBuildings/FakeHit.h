// The attack component's answer for a projectile, without its side effects: a hit once the projectile is
// close to its target, counted once as the component counts it. Tests clear the tally in SetUp.
#pragma once

#include "tests/GameBuildings/BuildingsWorld.h"

#include <cmath>

struct FakeHit
{
    static inline double damage = 0;
    static inline int calls = 0;
    static inline bool canHit = true;
    static inline double reachX = 30, reachY = 60;

    static void Reset()
    {
        damage = 0;
        calls = 0;
        canHit = true;
        reachX = 30;
        reachY = 60;
    }

    static RValue* StateAttack(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
    {
        using namespace Game;
        ++calls;
        if (!GetReal(self, VAR(is_hitting)) && canHit)
        {
            CInstance* target = FindInstance(ToIndex(GetReal(self, VAR(my_target))));
            if (target != nullptr && std::fabs(GetReal(self, VAR(x)) - GetReal(target, VAR(x))) < reachX &&
                std::fabs(GetReal(self, VAR(y)) - GetReal(target, VAR(y))) < reachY)
            {
                Set(self, VAR(is_hitting), 1);
                damage += GetReal(self, VAR(num_attack)) * GetGlobalReal(VAR(GAMEPLAY_NUM_DAMAGE_MOD));
            }
        }
        return Return(result, Get(self, VAR(is_hitting)));
    }
};
