// A dying entity adds one to the combo and refills its timer; every hundredth count raises the multiplier.
#include "game/Game.h"

#include <cmath>
#include <cstring>

using namespace Game;

GAME_SCRIPT(scr_combo_exe)
{
    trace.Line(1);
    if (!Get(self, VAR(can_combo)).Truth() || Greater(GetReal(self, VAR(num_health)), 0)) return result;
    trace.Line(2);
    // Once the number the HUD shows is leaving, its combo is over and being paid out, even when the HUD has not
    // cleared the count yet: this kill starts a new combo rather than adding the old one's kills again.
    bool over = false;
    With(Object::obj_gui_hud, self, other, [&] {
        // Once restarted, the count is the new combo's: a further kill of the same step adds to it.
        if (!Greater(GetReal(self, VAR(last_gameplay_num_combo)), 0)) return;
        const Value shown = Get(self, VAR(my_gib_combo));
        const int32_t target = shown.IsNumber() ? ToIndex(shown.Real()) : TARGET_NOONE;
        if (target < TARGET_INSTANCE_ID_BASE) return;
        With(target, self, other, [&] {
            const char* state = Get(self, VAR(fsm_state)).Text();
            if (state != nullptr && std::strstr(state, "DIE") != nullptr) over = true;
        });
        // As the HUD would have seen the cleared count: a new combo of one kill still shows its number.
        if (over) Set(self, VAR(last_gameplay_num_combo), 0);
    });
    if (over)
    {
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO), 0);
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO_MOD), 1);
    }
    const double count = GetGlobalReal(VAR(GAMEPLAY_NUM_COMBO)) + 1;
    SetGlobal(VAR(GAMEPLAY_NUM_COMBO), count);
    trace.Line(3);
    if (Equal(std::fmod(count, 100), 0))
        SetGlobal(VAR(GAMEPLAY_NUM_COMBO_MOD), GetGlobalReal(VAR(GAMEPLAY_NUM_COMBO_MOD)) + 1);
    trace.Line(4);
    SetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO), GetGlobal(VAR(TIMER_GAMEPLAY_NUM_COMBO_INIT)));
    return result;
}
