// The game loaded with the framework's start-up done and the stage room current, where entities are made as
// the game makes them; drawing built-ins and scripts of other areas can be replaced by recorders.
#pragma once

#include "tests/GameFramework/FrameworkWorld.h"

#include <string>
#include <vector>

// One call a recorder saw: the built-in's or script's name and its arguments.
struct Recorded
{
    std::string name;
    double self = 0;
    std::vector<Game::Value> arguments;

    double Real(size_t i) const { return i < arguments.size() ? arguments[i].Real() : -12345; }
    std::string Text(size_t i) const;
};

class EntitiesWorld : public FrameworkWorld
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new instance of the object in the stage room (its Create event has run).
    CInstance* Create(int32_t object, double x = 0, double y = 0);
    // The player's monster as it stands in play: created, its spawn step run (components, attack state,
    // particles), and made ID_PLAYER. Its Step is not run.
    CInstance* SpawnedMonster(double x, double y);
    Game::Value Run(CInstance* self, int32_t script, std::initializer_list<Game::Value> arguments = {});
    int32_t Count(int32_t object);
    bool Alive(CInstance* instance);
    int32_t SpriteIndex(const char* name);

    // Every later call of the built-in is recorded instead of run; a recorded built-in answers `answer`.
    void Record(BuiltinSlotRecord& record, const char* name, Game::Value answer = Game::Value());
    // Every later call of the game's script is recorded instead of run, until the end of the test.
    void RecordScript(int32_t script, const char* name, Game::Value answer = Game::Value());
    // A test's own body for a script of the game, until the end of the test.
    void StandIn(int32_t script, PFUNC_SCRIPT body);
    // The calls seen so far of one name, or of all.
    std::vector<Recorded> Calls(const std::string& name) const;
    const std::vector<Recorded>& Log() const;
    void ClearLog();

    static double Real(CInstance* self, const VariableSlotRecord& variable) { return Game::GetReal(self, variable); }
    static std::string Text(CInstance* self, const VariableSlotRecord& variable);

private:
    struct StoodIn
    {
        int32_t script;
        PFUNC_EVENT previous;
    };
    std::vector<StoodIn> m_StoodIn;
};
