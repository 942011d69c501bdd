// A loaded game whose controller builds and runs stages in the gameplay room: the framework's fake platform,
// queued answers for the random built-ins where a test needs a particular roll, and plain stand-ins for the
// instance helpers while the game has none of its own.
#pragma once

#include "Files/Run/Run_Room.h"
#include "tests/GameFramework/FrameworkWorld.h"

#include <deque>
#include <string>
#include <vector>

class StageWorld : public FrameworkWorld
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The controller: the instance the stage scripts run on.
    CInstance* Controller() const { return m_pSelf; }
    CInstance* Create(int32_t object, double x = 0, double y = 0);
    std::vector<CInstance*> Instances(int32_t object);
    int32_t Count(int32_t object) { return static_cast<int32_t>(Instances(object).size()); }
    CInstance* Instance(const Game::Value& id);
    void Destroy(CInstance* instance);

public:
    // Answers for irandom, irandom_range and choose, taken in order; an empty queue draws as the runner does.
    static std::deque<double> s_Rolls;

protected:
    void QueueRolls(std::initializer_list<double> rolls) { s_Rolls.insert(s_Rolls.end(), rolls); }

    double Cell(int32_t row, int32_t column);
    void SetCell(int32_t row, int32_t column, double value);
    static std::string Text(const Game::Value& v) { return v.Text() != nullptr ? v.Text() : "<not a text>"; }
    // Gives a language text a known wording.
    void SetLanguage(int32_t n, const char* text);
    std::string Language(int32_t n);

    // The player monster, made as stage set-up makes it.
    CInstance* MakePlayer(double x, double y);
};
