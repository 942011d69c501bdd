// The high-score table drawn at the ends of the 32-bit range: the right-aligned scores are placed without
// overflowing (the sanitized build traps an overflow).
#include "Files/Function/Function_Interaction.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

using Fixture::Arg;
using Fixture::CallBuiltin;

TEST(HighScoreDraw, EdgesOfTheIntegerRangeAreDrawnWithoutOverflow)
{
    int32_t id = -1;
    if (!Code_Function_Find("draw_highscore", &id)) Function_Interaction_Init();
    CallBuiltin("draw_highscore", {Arg(0), Arg(0), Arg(-3e9), Arg(0)});
    CallBuiltin("draw_highscore", {Arg(-3e9), Arg(-3e9), Arg(3e9), Arg(3e9)});
}
