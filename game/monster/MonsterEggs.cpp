// The egg threshold: each time the stage score passes it the coin sound plays, the threshold grows by a
// factor that shrinks with every egg, and a monster on the ground asks for the pause in which it lays one.
#include "game/monster/Monster.h"

#include "Files/Code/Code_Operators.h"

#include <cmath>

using namespace Game;

// The language's *= on a variable: two reals multiply; other kinds are its runtime error.
static void Multiply(CInstance* self, const VariableSlotRecord& variable, const Value& factor)
{
    const Value value = Get(self, variable);
    Value product;
    RValueMul(product.Raw(), value.Raw(), factor.Raw());
    Set(self, variable, product);
}

// The score has reached the next threshold; a score or a threshold that is no number reaches nothing.
static bool ThresholdReached(CInstance* self)
{
    const double score = GetGlobalReal(VAR(GAMEPLAY_SCORE));
    const double next = MonsterReal(self, VAR(GAMEPLAY_SCORE_next_egg));
    return Greater(score, next) || Equal(score, next);
}

void MonsterEggThreshold(CInstance*& self, CInstance*& other)
{
    if (!ThresholdReached(self)) return;
    // A pause the controller took in this step (the pause key, the platform's overlay) goes first: its entry
    // would be replaced by the egg's and the player's pause lost. The score is looked at again once play goes
    // on, and the egg comes then.
    const Value state = GetGlobal(VAR(FSM_GAME));
    if (StateIs(state, "PAUSE [INI]") || StateIs(state, "PAUSE OVERLAY [INI]")) return;
    if (MonsterEggPassed(self, other)) MonsterEggRequest(self, other);
}

bool MonsterEggPassed(CInstance* self, CInstance* other)
{
    if (!ThresholdReached(self)) return false;
    CallScript(Script::scr_audio_play, self, other, {Sound::sfx_coin_collect_001});
    Set(self, VAR(GAMEPLAY_SCORE_last_egg), Get(self, VAR(GAMEPLAY_SCORE_next_egg)));
    Multiply(self, VAR(GAMEPLAY_SCORE_next_egg), Get(self, VAR(GAMEPLAY_SCORE_next_egg_mod)));
    Set(self, VAR(GAMEPLAY_SCORE_next_egg),
        std::ceil(MonsterReal(self, VAR(GAMEPLAY_SCORE_next_egg)) / 100) * 100);
    Multiply(self, VAR(GAMEPLAY_SCORE_next_egg_mod), 0.99);
    if (!Greater(MonsterReal(self, VAR(GAMEPLAY_SCORE_next_egg_mod)) - 1.1, 0))
        Set(self, VAR(GAMEPLAY_SCORE_next_egg_mod), 1.1);
    return true;
}

void MonsterEggRequest(CInstance*& self, CInstance*& other)
{
    // The egg is laid in a pause, and only with the monster on the ground. Once the stage is over no egg is laid
    // (the egg-laying gate does nothing then), and a pause asked for would never end: it would take the
    // game-over screen down with the other menus and leave the game stopped.
    if (MonsterGlobalOn(VAR(GAMEPLAY_GAMEOVER))) return;
    With(MonsterInstanceOf(GetGlobal(VAR(ID_PLAYER))), self, other, [&] {
        if (!Get(self, VAR(is_touching_ground)).Truth()) return;
        if (StateHolds(GetGlobal(VAR(FSM_GAME)), "PAUSE [EXE]"))
        {
            SetGlobal(VAR(FSM_GAME), "UNPAUSE [INI]");
            SetGlobal(VAR(PAUSE_CONTROLS), 0);
            SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
        }
        else if (!MonsterGlobalOn(VAR(PAUSE_GAMEPLAY_AND_ROVORO)))
        {
            SetGlobal(VAR(FSM_GAME), "BLANK PAUSE [INI]");
            SetGlobal(VAR(PAUSE_CONTROLS), 1);
            SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
        }
    });
}
