// Whether a text state holds a word ("RAGE" in the monster's attack state), as the language's string_pos
// answers it: a value that is not a text holds nothing.
#pragma once

#include "game/Game.h"

#include <cstring>

inline bool StateHolds(const Game::Value& state, const char* word)
{
    const char* text = state.Text();
    return text != nullptr && std::strstr(text, word) != nullptr;
}
inline bool StateHolds(CInstance* instance, const VariableSlotRecord& variable, const char* word)
{
    return Game::TestText(instance, variable,
                          [word](const char* text) { return text != nullptr && std::strstr(text, word) != nullptr; });
}
