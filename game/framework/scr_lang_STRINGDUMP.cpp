// An earlier form of the language loading that nothing calls any more; it does nothing.
#include "game/Game.h"

GAME_SCRIPT(scr_lang_STRINGDUMP)
{
    return result;
}
