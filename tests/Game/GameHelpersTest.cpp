// The game header's own helpers: what a script's body is given, and the conversions of game values to targets
// and indices, which must never turn a number that names nothing into an instance or an index.
#include "game/Game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
std::string s_TraceName;
Game::Value s_Second;
} // namespace

GAME_SCRIPT(helpers_probe)
{
    s_TraceName = g_pStackTrace != nullptr ? g_pStackTrace->pName : "";
    s_Second = arg(1);
    trace.Line(7);
    return result;
}

GAME_EVENT(vtl_Object_helpers_probe_Step_0)
{
    s_TraceName = g_pStackTrace != nullptr ? g_pStackTrace->pName : "";
}

TEST(GameHelpers, ScriptsAndEventsRunInATraceScopeNamedAsTheirEntry)
{
    RValue first, second;
    first.kind = second.kind = VALUE_REAL;
    first.val = 1;
    second.val = 2;
    RValue* arguments[] = {&first, &second};
    RValue result;
    result.kind = VALUE_UNDEFINED;
    vtl_Script_helpers_probe(nullptr, nullptr, &result, 2, arguments);
    EXPECT_EQ(s_TraceName, "vtl_Script_helpers_probe");
    EXPECT_EQ(s_Second.Real(), 2);
    EXPECT_EQ(g_pStackTrace, nullptr) << "the scope ends with the script";
    vtl_Script_helpers_probe(nullptr, nullptr, &result, 1, arguments);
    EXPECT_EQ(s_Second.Raw()->Kind(), VALUE_UNDEFINED) << "an argument past the last is undefined";
    vtl_Object_helpers_probe_Step_0(nullptr, nullptr);
    EXPECT_EQ(s_TraceName, "vtl_Object_helpers_probe_Step_0");
}

TEST(GameHelpers, TargetsAndIndicesRefuseWhatNamesNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double value;
        int32_t target, index;
    } cases[] = {{100005.75, 100005, 100005},
                 {-1, -1, -1},
                 {-3, -3, -3},
                 {nan, TARGET_NOONE, -1},
                 {inf, TARGET_NOONE, -1},
                 {-inf, TARGET_NOONE, -1},
                 {1e20, TARGET_NOONE, -1},
                 {2147483647.5, 2147483647, 2147483647},
                 {-2147483649.0, TARGET_NOONE, -1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(Game::WithTarget(c.value), c.target) << c.value;
        EXPECT_EQ(Game::ToIndex(c.value), c.index) << c.value;
    }
}

// The game's comparisons of reals and the equality of values agree: within the epsilon, and an infinity equal to
// itself alone.
TEST(GameHelpers, RealComparisonsAgreeWithTheEqualityOfValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double a, b;
        bool equal, less;
    } cases[] = {{0.1 + 0.2, 0.3, true, false}, {1.0, 1.0 + 1e-9, false, true}, {inf, inf, true, false},
                 {-inf, -inf, true, false},     {-inf, inf, false, true},       {inf, 1e308, false, false},
                 {nan, nan, false, false},      {nan, inf, false, false}};
    for (const auto& c : cases)
    {
        RValue a, b;
        a.kind = b.kind = VALUE_REAL;
        a.flags = b.flags = 0;
        a.val = c.a;
        b.val = c.b;
        EXPECT_EQ(Game::Equal(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(RValue_Equal(&a, &b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(Game::Less(c.a, c.b), c.less) << c.a << " " << c.b;
        EXPECT_FALSE(Game::Greater(c.a, c.b) && Game::Less(c.a, c.b)) << c.a << " " << c.b;
    }
}
