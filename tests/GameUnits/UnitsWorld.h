// The stage room with a monster standing on the ground line, villagers and soldiers made as the spawner makes
// them and stepped event by event, and queued answers for the random built-ins where a test needs a roll.
#pragma once

#include "tests/GameEntities/EntitiesWorld.h"

#include <deque>
#include <utility>
#include <vector>

class UnitsWorld : public EntitiesWorld
{
protected:
    static constexpr double kGround = 1000;

    void SetUp() override;
    void TearDown() override;

    // One Step event of each instance given, count times, in order.
    void Step(std::initializer_list<CInstance*> instances, int count = 1);
    void Step(CInstance* instance, int count = 1) { Step({instance}, count); }
    void Draw(CInstance* instance);
    void Destroy(CInstance* instance);
    // A unit on the ground line, stepped once so that its spawn block has run.
    CInstance* Spawned(int32_t object, double x);

    // Answers for irandom, irandom_range and random_range, each taken in order from its own queue, and for
    // choose the position of the argument it picks; an empty queue draws as the runner does.
    enum Roll
    {
        kIrandom,
        kIrandomRange,
        kRandomRange,
        kChoose,
    };
    void Rolls(Roll draw, std::initializer_list<double> rolls);
    // The bounds of every irandom_range or random_range call since the last ClearRanges, in order, whether
    // answered from a queue or drawn.
    static const std::vector<std::pair<double, double>>& Ranges(Roll draw) { return s_Ranges[draw]; }
    static void ClearRanges()
    {
        for (std::vector<std::pair<double, double>>& log : s_Ranges)
            log.clear();
    }

public:
    static std::deque<double> s_Rolls[4];
    static std::vector<std::pair<double, double>> s_Ranges[4];

protected:

    double Cell(int32_t row, int32_t column);
    void SetCell(int32_t row, int32_t column, double value);
    static std::string State(CInstance* instance) { return Text(instance, VAR(fsm_state)); }
    // Every instance of the object, in the runner's order.
    std::vector<CInstance*> All(int32_t object);
    // Sounds played through the audio scripts, by sound index.
    std::vector<double> Played();

    CInstance* m_Monster = nullptr;
};
