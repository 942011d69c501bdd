// The pieces the monsters' hints are built from: language entries, which hints may overwrite, and the
// names of the key and the gamepad button bound to an action.
#pragma once

#include "game/drawing/LanguageText.h"
#include "game/monster/Monster.h"

#include <string>

inline std::string TutorialPlain(const Game::Value& v)
{
    return v.Text() != nullptr ? v.Text() : "";
}

inline std::string TutorialEntry(int32_t n)
{
    return TutorialPlain(LanguageText(n));
}

inline void TutorialWriteEntry(int32_t n, const std::string& text)
{
    using namespace Game;
    SetGlobalAt(VAR(LANG_CURRENT), At(ToIndex(GetGlobalReal(VAR(LANG_DATA))), n), text.c_str());
}

// Action k is 1 to 4.
inline std::string TutorialKey(CInstance* self, CInstance* other, int k)
{
    using namespace Game;
    const VariableSlotRecord* binds[] = {&VAR(INPUT_ACTION1_BIND), &VAR(INPUT_ACTION2_BIND), &VAR(INPUT_ACTION3_BIND),
                                         &VAR(INPUT_ACTION4_BIND)};
    return TutorialPlain(CallScript(Script::scr_input_convert, self, other, {GetGlobal(*binds[k - 1]), "KEYBOARD"}));
}

inline std::string TutorialPad(CInstance* self, CInstance* other, int k)
{
    using namespace Game;
    const VariableSlotRecord* binds[] = {&VAR(INPUT_ACTION1_BIND_GP), &VAR(INPUT_ACTION2_BIND_GP),
                                         &VAR(INPUT_ACTION3_BIND_GP), &VAR(INPUT_ACTION4_BIND_GP)};
    return TutorialPlain(CallScript(Script::scr_input_convert, self, other, {GetGlobal(*binds[k - 1]), "GAMEPAD"}));
}
