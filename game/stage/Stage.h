// What the stage scripts share: the spawn table's cells, the language texts they show and rewrite, and the
// ids that scripts hand back, which are only followed when they are numbers.
#pragma once

#include "game/Game.h"
#include "game/drawing/LanguageText.h"

namespace Stage
{

// ENTITIES_ARRAY[row, column]: one row per kind of villager, soldier, siege weapon, building and prop.
enum Column : int32_t
{
    KIND_OBJECT = 0,
    KIND_NAME = 1,
    KIND_ON = 2,
    KIND_COUNT = 3,
    KIND_LIMIT = 4,
    KIND_COUNTDOWN = 5,
    KIND_LOW = 6,
    KIND_HIGH = 7,
    KIND_FACTOR = 8,
    KIND_FIRST_SEEN = 9,
};

} // namespace Stage

// At global scope: the slot records the helper macros name are global.
inline Game::Value KindCell(int32_t row, int32_t column)
{
    return Game::GetGlobalAt(VAR(ENTITIES_ARRAY), Game::At(row, column));
}
inline void SetKindCell(int32_t row, int32_t column, const Game::Value& value)
{
    Game::SetGlobalAt(VAR(ENTITIES_ARRAY), Game::At(row, column), value);
}

// Rewrites text n of the current language in memory (the tutorial lines name the player's bindings).
inline void SetLanguageText(int32_t n, const Game::Value& text)
{
    if (Game::GetGlobal(VAR(LANG_CURRENT)).Raw()->Kind() != VALUE_ARRAY) return;
    Game::SetGlobalAt(VAR(LANG_CURRENT), Game::At(Game::ToIndex(Game::GetGlobalReal(VAR(LANG_DATA))), n), text);
}

// The with-target of an id a script returned: a script that is not there yet hands back undefined, which
// must not be taken for object 0, and a failed creation -1, which must not be taken for self.
inline int32_t TargetOf(const Game::Value& id)
{
    const int32_t target = id.IsNumber() ? Game::ToIndex(id.Real()) : TARGET_NOONE;
    return target >= 0 ? target : TARGET_NOONE;
}
