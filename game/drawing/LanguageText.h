// Text n of the current language. The loader keeps the table in LANG_CURRENT and the current language's
// row in LANG_DATA.
#pragma once

#include "game/Game.h"

inline Game::Value LanguageText(int32_t n)
{
    using namespace Game;
    // Before the language files are read there is no table to index.
    if (GetGlobal(VAR(LANG_CURRENT)).Raw()->Kind() != VALUE_ARRAY) return Value("");
    return GetGlobalAt(VAR(LANG_CURRENT), At(ToIndex(GetGlobalReal(VAR(LANG_DATA))), n));
}
