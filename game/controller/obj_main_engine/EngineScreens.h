// Which screen the master controller's state names: the draws behind and over the front-end screens ask.
#pragma once

#include "game/Game.h"

inline bool ScreenShows(CInstance* self, CInstance* other, const char* screen)
{
    using namespace Game;
    return Call(BUILTIN(string_pos), self, other, {screen, GetGlobal(VAR(FSM_GAME))}).Real() > 0.5;
}
