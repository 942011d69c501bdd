// The sprite gib, were a script to make one: it pops up where it is put as the block sprite at the art
// size's scale, drifts a few pixels, springs to a larger size and rests.
#include "tests/GameGibs/GibsWorld.h"

#include <cmath>

using namespace Game;

class SpriteGibTest : public GibsWorld
{
protected:
    CInstance* Piece(bool gui)
    {
        const Value id = CallScript(Script::scr_create_gib_object, m_Caller, m_Caller,
                                    {300, 200, 3, 4, 45, Object::obj_gib_object, gui ? 1 : 0, 1});
        return FindInstance(ToIndex(id.Real()));
    }
};

TEST_F(SpriteGibTest, APiecePopsUpDriftsAndRests)
{
    SetGlobal(VAR(ASSET_SCALE), 0.5);
    CInstance* piece = Piece(false);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(Real(piece, VAR(my_blend_mode)), 1);
    Frame(piece);
    EXPECT_EQ(Text(piece, VAR(fsm_state)), "NONE");
    EXPECT_EQ(Real(piece, VAR(sprite_index)), Sprite::sBlock);
    EXPECT_EQ(Real(piece, VAR(image_angle)), 0) << "the given angle does not survive";
    EXPECT_EQ(Real(piece, VAR(visible)), 1);
    Frame(piece, 40);
    EXPECT_NEAR(Real(piece, VAR(image_xscale)), 0.5 * 1.25, 1e-6);
    EXPECT_NEAR(Real(piece, VAR(image_yscale)), 0.5 * 1.25, 1e-6);
    for (const auto& [axis, from] : {std::pair{&VAR(x), 300.0}, std::pair{&VAR(y), 200.0}})
    {
        const double moved = Real(piece, *axis) - from;
        EXPECT_LE(std::fabs(moved), 10);
        EXPECT_NEAR(std::fmod(moved, 2), 0, 1e-3) << "an even number of pixels";
    }
    Frame(piece, 200);
    EXPECT_TRUE(Alive(piece)) << "it never goes by itself";
}

TEST_F(SpriteGibTest, APausedPieceShowsTheTestSpriteButStaysHidden)
{
    SetGlobal(VAR(PAUSE_GAMEPLAY), 1);
    CInstance* piece = Piece(true);
    Frame(piece, 3);
    EXPECT_EQ(Text(piece, VAR(fsm_state)), "SPAWN [INI]");
    EXPECT_EQ(Real(piece, VAR(visible)), 0);
    EXPECT_NE(Real(piece, VAR(sprite_index)), Sprite::sBlock);
    EXPECT_EQ(Real(piece, VAR(sprite_index)), Real(piece, VAR(SPR_object)));
}
