// The coin shows itself on its first unpaused step and then only waits to leave the room.
#include "game/Game.h"

using namespace Game;

// Builds the plain and the glow sprite whenever change_graphics_scale is set, then stops there if
// gameplay is paused. The first unpaused step sets up visibility and speed and moves the state to
// IDLE; from then on an unpaused step only runs the speed and off-screen scripts.
GAME_EVENT(vtl_Object_OBJ_BLANK_Step_0)
{
    trace.Line(1);
    if (Get(self, VAR(change_graphics_scale)).Truth())
    {
        const Value scale = GetGlobal(VAR(ASSET_SCALE));
        const int32_t coin = Sprite::spr_coin_001_25, glow = Sprite::spr_coin_001_glow_25;
        Set(self, VAR(SPR_default),
            CallScript(Script::scr_skeleton_init, self, other, {coin, coin, coin, coin, scale}));
        Set(self, VAR(SPR_default_glow),
            CallScript(Script::scr_skeleton_init, self, other, {glow, glow, glow, glow, scale}));
        Set(self, VAR(sprite_index), Get(self, VAR(SPR_default)));
    }
    trace.Line(2);
    // The sprites are built above this return, so a change of scale shows even during a pause.
    if (GetGlobal(VAR(PAUSE_GAMEPLAY)).Truth()) return;
    if (StateIs(self, VAR(fsm_state), "SPAWN [INI]"))
    {
        CallScript(Script::scr_visible_init, self, other, {1});
        CallScript(Script::scr_speed_mod_init, self, other, {1, 0.25});
        Set(self, VAR(has_spawned), 1);
        Set(self, VAR(fsm_state), "IDLE [EXE]");
    }
    trace.Line(3);
    CallScript(Script::scr_speed_mod_exe, self, other);
    CallScript(Script::scr_cleanup_offscreen, self, other);
}
