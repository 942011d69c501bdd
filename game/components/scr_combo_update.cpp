// The combo's per-step driver, called by the HUD.
#include "game/components/Combo.h"

GAME_SCRIPT(scr_combo_update)
{
    ComboUpdate(self, other, trace, false);
    return result;
}
