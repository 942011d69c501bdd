// The two word lists that stand for an achievement's state in the save file: any word of the first means
// unlocked, any of the second locked. Capital letters only; the lists share no word.
#pragma once

#include <cstring>

namespace Game
{

constexpr const char* kUnlockedWords[10] = {
    "EMBERCROWN",         "THUNDERHEARTHSTONE", "GOLDENWINGSOFTHEOLDMOUNTAIN", "VICTORYBELLS",
    "BRIGHTBANNERSRISE",  "SKYFIREANDSTARLIGHT", "THEWALLSHAVEFALLENATLAST", "TRIUMPHANTROAR",
    "CROWNEDINASHES",     "LEGENDOFTHEVALLEYTHATSANGATDAWN",
};
constexpr const char* kLockedWords[10] = {
    "PEBBLE", "QUIETMOSS", "SLEEPINGHILL", "GREYSTONE", "STILLWATER",
    "FOGBANK", "COLDHEARTH", "DUSTYROAD", "SHUTTERED", "MISTYFIELD",
};

// 1 for an unlocked word, 0 for a locked one, -1 for any other text.
inline int WordState(const char* text)
{
    for (const char* word : kUnlockedWords)
        if (std::strcmp(text, word) == 0) return 1;
    for (const char* word : kLockedWords)
        if (std::strcmp(text, word) == 0) return 0;
    return -1;
}

} // namespace Game
