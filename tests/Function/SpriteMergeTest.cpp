// Merging a sprite into itself appends its own frames once.
#include "Files/Sprite/Sprite_Main.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/Function/SpriteStripFixture.h"

#include <string>
#include <vector>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

namespace
{
class SpriteMerge : public SpriteStripFixture
{
protected:
    // Width 12 divides evenly by the 3 frames the test asks for, 4 pixels each.
    void SetUp() override { SetUpStrip("sprite-merge", 12); }
};
} // namespace

TEST_F(SpriteMerge, IntoItselfAppendsItsOwnFramesOnce)
{
    Str strip("strip.png");
    const double added = Call("sprite_add", {strip, R(3), R(0), R(0), R(0), R(0)}).Real();
    ASSERT_GE(added, 0.0);
    const double copy = Call("sprite_duplicate", {R(added)}).Real();
    ASSERT_GE(copy, 0.0);
    ASSERT_EQ(Call("sprite_get_number", {R(copy)}).Real(), 3.0);
    // Destination and source are one sprite here, so each appended frame also lengthens the
    // source: a loop that reread the count would never reach its end. Counted once, 3 + 3 gives 6.
    Call("sprite_merge", {R(copy), R(copy)});
    EXPECT_EQ(Call("sprite_get_number", {R(copy)}).Real(), 6.0);
}
