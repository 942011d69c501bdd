// The HUD's text rows: every text outlined by the font shadow, unwrapped.
#pragma once

#include "game/Game.h"

inline void HudText(CInstance* self, CInstance* other, double x, double y, int32_t h, int32_t v, const Game::Value& text,
                    const Game::Value& colour, const Game::Value& outline, const char* font, double scale = 1,
                    double angle = 0, double alpha = 1)
{
    using namespace Game;
    CallScript(Script::scr_draw_text_exe, self, other,
               {x, y, h, v, text, colour, alpha, GetGlobal(VAR(GUI_RULER_FONT_SHADOW)), outline, font, scale, scale,
                angle, -1});
}
