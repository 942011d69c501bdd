// Extended tween setter: the instance placed along a path at an amount of its length, with the offsets of
// a relative path tween. Closed paths wrap, open paths run on straight past their ends, and with the
// repeat flag each run carries on from where the last one ended.
#include "game/tween/TweenLib.h"

#include <cmath>

using namespace Game;
using TL = TweenLib;

GAME_SCRIPT(ext_path__)
{
    trace.Line(1);
    const double a = arg(0).Real();
    const Value d = arg(1);
    const Value path = TL::Cell(d, 0);
    const double ox = TL::Real(d, 4);
    const double oy = TL::Real(d, 5);
    // A path that is gone (deleted while its tween runs) answers -1 for its length and for every point: the
    // instance stays where the path last put it instead of being moved to those answers.
    if (Call(BUILTIN(path_get_length), self, other, {path}).Real() < 0) return result;
    const auto px = [&](double t) { return Call(BUILTIN(path_get_x), self, other, {path, t}).Real(); };
    const auto py = [&](double t) { return Call(BUILTIN(path_get_y), self, other, {path, t}).Real(); };
    double amount = a;
    if (Greater(TL::Real(d, 6), 0.5))
    {
        const double dx = px(1) - px(0);
        const double dy = py(1) - py(0);
        double k = 0;
        if (Greater(amount, 0))
        {
            k = std::floor(amount);
            amount = std::fmod(amount, 1);
        }
        else if (Less(amount, 0))
        {
            k = std::ceil(amount - 1);
            amount = std::fmod(amount, 1) + 1;
        }
        Set(self, VAR(x), px(amount) + (ox + dx * k));
        Set(self, VAR(y), py(amount) + (oy + dy * k));
        return result;
    }
    const auto length = [&] { return Call(BUILTIN(path_get_length), self, other, {path}).Real(); };
    const auto direction = [&](double x1, double y1, double x2, double y2) {
        return Call(BUILTIN(point_direction), self, other, {x1, y1, x2, y2}).Real();
    };
    const auto lengthdirX = [&](double len, double dir) {
        return Call(BUILTIN(lengthdir_x), self, other, {len, dir}).Real();
    };
    const auto lengthdirY = [&](double len, double dir) {
        return Call(BUILTIN(lengthdir_y), self, other, {len, dir}).Real();
    };
    const bool closed = Call(BUILTIN(path_get_closed), self, other, {path}).Truth();
    if (Greater(amount, 0))
    {
        if (closed || Less(amount, 1))
        {
            const double t = std::fmod(amount, 1);
            Set(self, VAR(x), px(t) + ox);
            Set(self, VAR(y), py(t) + oy);
            return result;
        }
        const double len = length() * (std::fabs(amount) - 1);
        const double dir = direction(px(0.999), py(0.999), px(1), py(1));
        Set(self, VAR(x), (px(1) + ox) + lengthdirX(len, dir));
        Set(self, VAR(y), (py(1) + oy) + lengthdirY(len, dir));
        return result;
    }
    if (Less(amount, 0))
    {
        if (closed)
        {
            Set(self, VAR(x), px(amount + 1) + ox);
            Set(self, VAR(y), py(amount + 1) + oy);
            return result;
        }
        const double len = length() * std::fabs(amount);
        const double dir = direction(px(0), py(0), px(0.001), py(0.001));
        Set(self, VAR(x), (px(0) + ox) - lengthdirX(len, dir));
        Set(self, VAR(y), (py(0) + oy) - lengthdirY(len, dir));
        return result;
    }
    Set(self, VAR(x), px(0) + ox);
    Set(self, VAR(y), py(0) + oy);
    return result;
}
