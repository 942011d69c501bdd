// The earlier combo driver: a plain count-down, fixed bonus words, wider tilts and no best combo kept.
#include "game/components/Combo.h"

GAME_SCRIPT(scr_combo_update_OLD)
{
    ComboUpdate(self, other, trace, true);
    return result;
}
