// A language's own name for the options menu's list.
#include "game/Game.h"

#include <cmath>

using namespace Game;

// Looks the name up by language row and leaves it in my_lang as well as returning it.
GAME_SCRIPT(scr_lang_name)
{
    // Same order as the rows of scr_lang_init, so 3 must stay English.
    static constexpr const char* names[17] = {
        "简体中文", "中國傳統的", "NEDERLANDS", "ENGLISH",   "FRANÇAIS", "DEUTSCHE", "ITALIANO", "日本語",   "한국어",
        "POLSKIE",  "PORTUGUÊS",  "ROMÂNĂ",     "РУССКИЙ", "ESPAÑOL",  "SVENSK",   "TÜRK",     "УКРАЇНСЬКИЙ",
    };
    trace.Line(1);
    Set(self, VAR(my_lang), "ENGLISH?");
    // Cut before the range check: 2.7 gives row 2, while 17 keeps "ENGLISH?".
    const double index = std::trunc(Argument(argumentCount, arguments, 0).Real());
    if (index >= 0 && index <= 16) Set(self, VAR(my_lang), names[static_cast<int>(index)]);
    return Return(result, Get(self, VAR(my_lang)));
}
