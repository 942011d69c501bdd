// The stage room on the game's own rulers, with the spawn table filled, an engine instance to count the
// stage's progress, and the player's monster; buildings are raised, hit and stepped event by event.
#pragma once

#include "tests/GameEntities/EntitiesWorld.h"

#include <string>

class BuildingsWorld : public EntitiesWorld
{
protected:
    static constexpr double kGround = 507;

    void SetUp() override;

    // Runs an object event of an instance directly, as the runner would in that stage of the frame.
    void Step(CInstance* instance, int count = 1);
    void Draw(CInstance* instance);
    // A building made as its creator makes it, and stepped through its start-up.
    CInstance* Raise(int32_t object, double x, double slot = 0);
    // What an attack that lands does to a building: the damage taken and the hit state; the hit itself
    // runs in the building's next Step.
    void Strike(CInstance* building, double damage, bool fire = false);
    // A monster instance standing in for the player (its own events are not run).
    CInstance* Monster(double x, double y = kGround);

    std::string Animation(CInstance* instance);
    double Cell(int32_t row, int32_t column);
    void SetCell(int32_t row, int32_t column, double value);

    CInstance* m_Engine = nullptr;
    CInstance* m_Player = nullptr;
};
