// The switch tests of the component init scripts take a flag's integer part, so 0.9 counts as off there
// although it is true everywhere else.
#pragma once

#include "game/Game.h"

#include <cmath>

inline bool IntegerPartOn(const Game::Value& flag)
{
    return std::trunc(flag.Real()) > 0;
}
