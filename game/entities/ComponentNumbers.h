// A component's number that holds a text goes through the language's operators, so that `+=` reports
// "unable to add a number to string" and `*=` its operator type error, as the scripts' own statements would.
#pragma once

#include "game/Game.h"

// `value += right` for a value that holds a text: the operator's report, and its result (the text unchanged,
// or two texts joined) stored back. False, with nothing done, for every other kind.
inline bool TextAddAssign(CInstance* self, const VariableSlotRecord& variable, const Game::Value& right)
{
    Game::Value value = Game::Get(self, variable);
    if (value.Text() == nullptr) return false;
    RValue_AddAssign(value.Raw(), right.Raw());
    Game::Set(self, variable, value);
    return true;
}

// `value *= right` (or value * right) for a value that holds a text: the operator's type error, the value left
// as it was. False for every other kind.
inline bool TextMulAssign(const Game::Value& value, const Game::Value& right)
{
    if (value.Text() == nullptr) return false;
    Game::Value copy = value;
    RValue_MulAssign(copy.Raw(), right.Raw());
    return true;
}
