// The debug view's box of an entity: filled at half alpha and outlined, added over the scene.
#pragma once

#include "game/Game.h"

inline void DrawDebugBox(CInstance*& self, CInstance*& other, const Game::Value& x1, const Game::Value& y1,
                         const Game::Value& x2, const Game::Value& y2, double colour)
{
    using namespace Game;
    Call(BUILTIN(draw_set_blend_mode), self, other, {1});
    Call(BUILTIN(draw_set_alpha), self, other, {0.5});
    Call(BUILTIN(draw_set_colour), self, other, {colour});
    Call(BUILTIN(draw_rectangle), self, other, {x1, y1, x2, y2, 0});
    Call(BUILTIN(draw_set_alpha), self, other, {1});
    Call(BUILTIN(draw_set_colour), self, other, {colour});
    Call(BUILTIN(draw_rectangle), self, other, {x1, y1, x2, y2, 1});
    Call(BUILTIN(draw_set_blend_mode), self, other, {0});
}
