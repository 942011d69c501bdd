// The library's easing curves as plain functions of (time, start, change, duration). Each ease script gives
// one of them; the direct-call path calls them without the script table. The constants are the library's
// own 15-digit decimals, not the full doubles, and comparisons keep the runtime's epsilon.
#pragma once

#include "game/Game.h"
#include "game/tween/TweenLib.h"

#include <algorithm>
#include <cmath>

namespace EaseMath
{

// Computes the value at time t on a path from b towards b + c over the duration d. In forms shape
// the fraction t / d, Out forms run the shape back from the end, and InOut forms join a half-size
// In to a half-size Out at the middle. The functions keep no state and do not clamp t, and d must
// not be zero because they divide by it. kAll makes them reachable by index.
constexpr double kHalfPi = 1.5707963267949;
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717959;
// Sets how far the Back curves swing past their ends: with b 0 and c 100, InBack dips to about -10
// near 0.42 of the duration.
constexpr double kBack = 1.70158;

// sqrt as the built-in has it: a negative number is reported and gives 0.
inline double Sqrt(double x)
{
    // This comparison is exact, unlike the tolerant ones in the curves, so even a tiny negative
    // left by rounding takes the reporting path.
    return x >= 0 ? std::sqrt(x) : TweenLib::NegativeSqrt(x);
}

inline double Linear(double t, double b, double c, double d)
{
    return c * t / d + b;
}

inline double InQuad(double t, double b, double c, double d)
{
    const double u = t / d;
    return c * u * u + b;
}
inline double OutQuad(double t, double b, double c, double d)
{
    const double u = t / d;
    return (-c) * u * (u - 2) + b;
}
inline double InOutQuad(double t, double b, double c, double d)
{
    // h counts half-durations, so it runs from 0 to 2 with the middle at 1. With d 10, t 2.5 gives
    // h 0.5 and c / 8, and t 7.5 gives h 1.5 and 0.875 c; both halves meet at c / 2.
    const double h = t / (d * 0.5);
    if (Game::Less(h, 1)) return c * 0.5 * h * h + b;
    const double v = h - 1;
    return ((v - 2) * v - 1) * (c * -0.5) + b;
}

inline double InCubic(double t, double b, double c, double d)
{
    return c * std::pow(t / d, 3) + b;
}
inline double OutCubic(double t, double b, double c, double d)
{
    return c * (std::pow(t / d - 1, 3) + 1) + b;
}
inline double InOutCubic(double t, double b, double c, double d)
{
    const double h = t / (d * 0.5);
    if (Game::Less(h, 1)) return c * 0.5 * std::pow(h, 3) + b;
    // h - 2 runs from -1 to 0 and an odd power keeps its sign, so the sum goes from 1 to 2 and the
    // result from c / 2 to c.
    return (std::pow(h - 2, 3) + 2) * (c * 0.5) + b;
}

inline double InQuart(double t, double b, double c, double d)
{
    return c * std::pow(t / d, 4) + b;
}
inline double OutQuart(double t, double b, double c, double d)
{
    return b - c * (std::pow(t / d - 1, 4) - 1);
}
inline double InOutQuart(double t, double b, double c, double d)
{
    const double h = t / (d * 0.5);
    if (Game::Less(h, 1)) return c * 0.5 * std::pow(h, 4) + b;
    // An even power loses the sign of h - 2, so this half subtracts 2 and multiplies by a negative
    // half, where the cubic and quintic forms add 2.
    return (std::pow(h - 2, 4) - 2) * (c * -0.5) + b;
}

inline double InQuint(double t, double b, double c, double d)
{
    return c * std::pow(t / d, 5) + b;
}
inline double OutQuint(double t, double b, double c, double d)
{
    return c * (std::pow(t / d - 1, 5) + 1) + b;
}
inline double InOutQuint(double t, double b, double c, double d)
{
    const double h = t / (d * 0.5);
    if (Game::Less(h, 1)) return c * 0.5 * std::pow(h, 5) + b;
    return (std::pow(h - 2, 5) + 2) * (c * 0.5) + b;
}

inline double InSine(double t, double b, double c, double d)
{
    return c * (1 - std::cos((t / d) * kHalfPi)) + b;
}
inline double OutSine(double t, double b, double c, double d)
{
    return c * std::sin((t / d) * kHalfPi) + b;
}
inline double InOutSine(double t, double b, double c, double d)
{
    // Half a cosine wave covers both halves without a branch: at the middle the cosine is about 0,
    // which leaves c / 2.
    return (1 - std::cos(t * kPi / d)) * (c * 0.5) + b;
}

inline double InCirc(double t, double b, double c, double d)
{
    const double u = t / d;
    // Past the end the root's argument turns negative and Sqrt gives 0, so the value holds at b +
    // c.
    return c * (1 - Sqrt(1 - u * u)) + b;
}
inline double OutCirc(double t, double b, double c, double d)
{
    const double v = t / d - 1;
    return c * Sqrt(1 - v * v) + b;
}
inline double InOutCirc(double t, double b, double c, double d)
{
    const double h = t / (d * 0.5);
    if (Game::Less(h, 1)) return (1 - Sqrt(1 - h * h)) * (c * 0.5) + b;
    // A time a hair before the middle takes this half by the comparison's tolerance: it counts as the middle,
    // where the square root would otherwise be of a negative number.
    const double v = std::max(h, 1.0) - 2;
    return (Sqrt(1 - v * v) + 1) * (c * 0.5) + b;
}

// The Expo family has no end-point cases: it starts at b + c/1024 and stops short of b + c.
inline double InExpo(double t, double b, double c, double d)
{
    // The power is 1/1024 at t = 0 and 1 at t = d, so this form does reach b + c.
    return c * std::pow(2, 10 * (t / d - 1)) + b;
}
inline double OutExpo(double t, double b, double c, double d)
{
    // The reverse of InExpo: it starts at b itself and ends c / 1024 short of b + c.
    return c * (1 - std::pow(2, (t * -10) / d)) + b;
}
inline double InOutExpo(double t, double b, double c, double d)
{
    const double v = t / (d * 0.5) - 1;
    // Each half is scaled by c / 2, so the gap at either end is c / 2048.
    if (Game::Less(v, 0)) return c * 0.5 * std::pow(2, v * 10) + b;
    return (2 - std::pow(2, v * -10)) * (c * 0.5) + b;
}

// The amplitude comes from the change and the period from the duration.
enum class ElasticForm
{
    In,
    Out,
    InOut,
};
template <ElasticForm Form> double Elastic(double t, double b, double c, double d)
{
    double a = c;
    // Besides giving the start value unchanged, this keeps a zero change away from the division c
    // / a below.
    if (Game::Equal(t, 0) || Game::Equal(a, 0)) return b;
    double u = Form == ElasticForm::InOut ? t / (d * 0.5) : t / d;
    if (Game::Equal(u, Form == ElasticForm::InOut ? 2 : 1)) return b + c;
    const double p = d * (Form == ElasticForm::InOut ? 0.45 : 0.3);
    double s;
    // True for a negative change. Both branches come to a quarter period, since c / a is 1 in the
    // other one and asin(1) is half of pi: with d 10 the In and Out forms have p = 3 and s = 0.75.
    if (Game::Less(a, std::fabs(c)))
    {
        a = c;
        s = p * 0.25;
    }
    else
        s = p / kTwoPi * std::asin(c / a);
    if (Form == ElasticForm::In)
    {
        // u now runs from -1 to 0, so the power swells from 1/1024 to 1 and the swings grow
        // towards the end.
        u = u - 1;
        return -(a * std::pow(2, 10 * u) * std::sin((u * d - s) * kTwoPi / p)) + b;
    }
    if (Form == ElasticForm::Out) return a * std::pow(2, u * -10) * std::sin((u * d - s) * kTwoPi / p) + c + b;
    if (Game::Less(u, 1))
    {
        u = u - 1;
        return a * std::pow(2, u * 10) * std::sin((u * d - s) * kTwoPi / p) * -0.5 + b;
    }
    // The same shift serves both halves, but here u is positive and the power decays. At the
    // middle the sine is -1, so this half gives c - c / 2 and meets the first.
    u = u - 1;
    return a * std::pow(2, u * -10) * std::sin((u * d - s) * kTwoPi / p) * 0.5 + c + b;
}

inline double InBack(double t, double b, double c, double d)
{
    const double u = t / d;
    return c * u * u * ((1 + kBack) * u - kBack) + b;
}
inline double OutBack(double t, double b, double c, double d)
{
    const double v = t / d - 1;
    return c * (v * v * ((1 + kBack) * v + kBack) + 1) + b;
}
inline double InOutBack(double t, double b, double c, double d)
{
    // The halves are scaled by c / 2, which would shrink the swing; the larger factor, about
    // 2.595, brings it back to about a tenth of c.
    const double s = kBack * 1.525;
    const double g = (t / d) * 2;
    if (Game::Less(g, 1)) return (c * 0.5) * (g * g * ((1 + s) * g - s)) + b;
    const double v = g - 2;
    return (c * 0.5) * (v * v * ((1 + s) * v + s) + 2) + b;
}

inline double OutBounce(double t, double b, double c, double d)
{
    const double u = t / d;
    // The limits are 4/11, 8/11 and 10/11 of the duration, and 7.5625 is (11/4) squared, so each
    // arc reaches the full c at its limits. In the second arc v is 2/11 there, giving 0.25 + 0.75
    // = 1.
    if (Game::Less(u, 0.363636363636364)) return c * 7.5625 * u * u + b;
    if (Game::Less(u, 0.727272727272727))
    {
        const double v = u - 0.545454545454545;
        return (7.5625 * v * v + 0.75) * c + b;
    }
    if (Game::Less(u, 0.909090909090909))
    {
        const double v = u - 0.818181818181818;
        return (7.5625 * v * v + 0.9375) * c + b;
    }
    const double v = u - 0.954545454545455;
    return (7.5625 * v * v + 0.984375) * c + b;
}
inline double InBounce(double t, double b, double c, double d)
{
    // The bounce is played backwards from a start of 0, so b is added just once, at the end.
    return c - OutBounce(d - t, 0, c, d) + b;
}
inline double InOutBounce(double t, double b, double c, double d)
{
    // Each half gets its own full run from 0 to d. The start is passed as 0 because halving the
    // result would halve b as well.
    if (Game::Less(-0.5 * d + t, 0)) return InBounce(t * 2, 0, c, d) * 0.5 + b;
    return 0.5 * c + OutBounce(t * 2 - d, 0, c, d) * 0.5 + b;
}

// The eases in the order of the script table, from EaseLinear on.
using Function = double (*)(double, double, double, double);
// An entry's position is its identity, so the order has to change together with the script table.
// Too few entries would still compile and leave null pointers at the end.
inline constexpr Function kAll[31] = {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InCirc,
    OutCirc,
    InOutCirc,
    InExpo,
    OutExpo,
    InOutExpo,
    Elastic<ElasticForm::In>,
    Elastic<ElasticForm::Out>,
    Elastic<ElasticForm::InOut>,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

} // namespace EaseMath
