// The save data's defaults: three lives, no score, an empty high-score table and every achievement locked,
// and the values of a stage that the file does not keep.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_data_init)
{
    trace.Line(1);
    SetGlobal(VAR(GAMEPLAY_LIVES), 3);
    SetGlobal(VAR(GAMEPLAY_SCORE), 0);
    SetGlobal(VAR(GAMEPLAY_MONSTER_001_LEVEL), 0);
    Call(BUILTIN(highscore_clear), self, other);
    trace.Line(2);
    for (int32_t row = 0; row <= ToIndex(GetGlobalReal(VAR(NUM_ACHIEVEMENTS))); ++row)
    {
        SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, 0), 0);
        SetGlobalAt(VAR(ACHIEVEMENT_ARRAY), At(row, 1), 0);
    }
    trace.Line(3);
    SetGlobal(VAR(LASTNAME), "");
    SetGlobal(VAR(GAMEPLAY_STAGE), "DEFAULT");
    SetGlobal(VAR(GAMEPLAY_NUM_PEASANTS), 0);
    SetGlobal(VAR(GAMEPLAY_NUM_PEASANTS_MAX), 0);
    SetGlobal(VAR(GAMEPLAY_NUM_KNIGHTS), 0);
    SetGlobal(VAR(GAMEPLAY_NUM_KNIGHTS_MAX), 0);
    SetGlobal(VAR(GAMEPLAY_NUM_ARCHERS), 0);
    SetGlobal(VAR(GAMEPLAY_NUM_ARCHERS_MAX), 0);
    return result;
}
