// Tile built-ins over the current room: ids, getters and setters, layers by depth, and their messages.
#include "tests/GraphicsFunctions/GraphicsCall.h"

#include "Files/Background/Background_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "tests/fixtures/ValueOfObject.h"

#include <string>
#include <vector>

using GraphicsCall::Call;
using GraphicsCall::R;

namespace
{
class GraphicsTiles : public GraphicsCall::ErrorLog
{
protected:
    void SetUp() override
    {
        ErrorLog::SetUp();
        background = Background_AddEmpty();
        Run_SetCurrentRoom(&room);
    }
    void TearDown() override
    {
        Run_SetCurrentRoom(nullptr);
        Background_FreeAll();
    }

    double Add(double depth, double x = 0, double y = 0, double w = 16, double h = 16)
    {
        return Call("tile_add", {R(background), R(0), R(0), R(w), R(h), R(x), R(y), R(depth)}).Real();
    }

    CRoom room;
    int32_t background = -1;
};
} // namespace

TEST_F(GraphicsTiles, AddingGivesConsecutiveIdsAndTheDefaults)
{
    const double a = Add(10, 3, 4), b = Add(10);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Call("tile_get_count", {}).Real(), 2);
    struct Case
    {
        const char* getter;
        double expected;
    } cases[] = {{"tile_get_x", 3},         {"tile_get_y", 4},        {"tile_get_width", 16},
                 {"tile_get_depth", 10},    {"tile_get_xscale", 1},   {"tile_get_yscale", 1},
                 {"tile_get_blend", 16777215}, {"tile_get_alpha", 1}, {"tile_get_visible", 1},
                 {"tile_get_background", double(background)}};
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.getter, {R(a)}).Real(), c.expected) << c.getter;
    EXPECT_TRUE(Reported(""));
}

TEST_F(GraphicsTiles, AMissingBackgroundOrTileIsReported)
{
    EXPECT_EQ(Call("tile_add", {R(99), R(0), R(0), R(8), R(8), R(0), R(0), R(0)}).Real(), -1);
    EXPECT_TRUE(Reported("Background does not exist."));
    EXPECT_EQ(room.m_TileCount, 0);
    Clear();
    EXPECT_EQ(Call("tile_get_depth", {R(12345)}).Real(), 0);
    EXPECT_TRUE(Reported("Tile does not exist."));
    Clear();
    Call("tile_set_alpha", {R(12345), R(0.5)});
    EXPECT_TRUE(Reported("Tile does not exist."));
    Clear();
    // These are silent.
    EXPECT_EQ(Call("tile_exists", {R(12345)}).Real(), 0);
    EXPECT_EQ(Call("tile_get_id", {R(-1)}).Real(), -1);
    EXPECT_EQ(Call("tile_get_id", {R(0)}).Real(), -1);
    Call("tile_layer_shift", {R(5), R(1), R(1)});
    EXPECT_TRUE(Reported(""));
}

TEST_F(GraphicsTiles, SettersChangeOnlyTheirTile)
{
    const double a = Add(0), b = Add(0);
    Call("tile_set_position", {R(a), R(7), R(8)});
    Call("tile_set_region", {R(a), R(1), R(2), R(3), R(4)});
    Call("tile_set_scale", {R(a), R(2), R(3)});
    Call("tile_set_blend", {R(a), R(255)});
    Call("tile_set_visible", {R(a), R(0)});
    Call("tile_set_depth", {R(a), R(-5)});
    EXPECT_EQ(Call("tile_get_x", {R(a)}).Real(), 7);
    EXPECT_EQ(Call("tile_get_top", {R(a)}).Real(), 2);
    EXPECT_EQ(Call("tile_get_height", {R(a)}).Real(), 4);
    EXPECT_EQ(Call("tile_get_yscale", {R(a)}).Real(), 3);
    EXPECT_EQ(Call("tile_get_blend", {R(a)}).Real(), 255);
    EXPECT_EQ(Call("tile_get_visible", {R(a)}).Real(), 0);
    EXPECT_EQ(Call("tile_get_depth", {R(a)}).Real(), -5);
    EXPECT_EQ(Call("tile_get_x", {R(b)}).Real(), 0);
    Call("tile_delete", {R(a)});
    EXPECT_EQ(Call("tile_exists", {R(a)}).Real(), 0);
    EXPECT_EQ(Call("tile_get_id", {R(0)}).Real(), b);
}

TEST_F(GraphicsTiles, IdArraysAnswerZeroForADepthNoTileHas)
{
    EXPECT_TRUE(Call("tile_get_ids", {}).Undefined()) << "no tiles, no array";
    EXPECT_TRUE(Call("tile_get_ids_at_depth", {R(5)}).Undefined());
    const double a = Add(5), b = Add(6), c = Add(5);
    EXPECT_EQ(Call("tile_get_ids", {}).Reals(), (std::vector<double>{a, b, c}));
    EXPECT_EQ(Call("tile_get_ids_at_depth", {R(5)}).Reals(), (std::vector<double>{a, c}));
    EXPECT_EQ(Call("tile_get_ids_at_depth", {R(7)}).Reals(), (std::vector<double>{0}));
    EXPECT_TRUE(Call("tile_get_ids", {R(1)}).Undefined());
    EXPECT_TRUE(Reported("Incorrect argument count"));
}

TEST_F(GraphicsTiles, LayersMatchTheirDepthExactly)
{
    const double a = Add(100, 0, 0), b = Add(100.5f, 0, 0);
    Call("tile_layer_shift", {R(100), R(10), R(20)});
    EXPECT_EQ(Call("tile_get_x", {R(a)}).Real(), 10);
    EXPECT_EQ(Call("tile_get_y", {R(a)}).Real(), 20);
    EXPECT_EQ(Call("tile_get_x", {R(b)}).Real(), 0);
    Call("tile_layer_hide", {R(100)});
    EXPECT_EQ(Call("tile_get_visible", {R(a)}).Real(), 0);
    EXPECT_EQ(Call("tile_get_visible", {R(b)}).Real(), 1);
    Call("tile_layer_show", {R(100)});
    EXPECT_EQ(Call("tile_get_visible", {R(a)}).Real(), 1);
    Call("tile_layer_depth", {R(100.5), R(3)});
    EXPECT_EQ(Call("tile_get_depth", {R(b)}).Real(), 3);
    Call("tile_layer_delete", {R(3)});
    EXPECT_EQ(Call("tile_exists", {R(b)}).Real(), 0);
    EXPECT_EQ(Call("tile_exists", {R(a)}).Real(), 1);
}

TEST_F(GraphicsTiles, FindingAPointPicksTheNearerCentreAndDeletingTakesEveryTileThere)
{
    const double far = Add(1, 0, 0, 32, 32), near = Add(1, 20, 20, 8, 8), other = Add(2, 0, 0, 32, 32);
    EXPECT_EQ(Call("tile_layer_find", {R(1), R(22), R(22)}).Real(), near);
    EXPECT_EQ(Call("tile_layer_find", {R(1), R(2), R(2)}).Real(), far);
    EXPECT_EQ(Call("tile_layer_find", {R(1), R(40), R(40)}).Real(), -1);
    Call("tile_layer_delete_at", {R(1), R(22), R(22)});
    EXPECT_EQ(Call("tile_exists", {R(far)}).Real(), 0);
    EXPECT_EQ(Call("tile_exists", {R(near)}).Real(), 0);
    EXPECT_EQ(Call("tile_exists", {R(other)}).Real(), 1);
}

// A setter given a script object whose valueOf deletes the tile, or adds one and so moves the tile table,
// changes no other tile and writes nowhere outside the table.
TEST_F(GraphicsTiles, ASetterWhoseArgumentDeletesOrAddsTilesChangesNoOtherTile)
{
    double doomed = -1;
    bool adding = false;
    Fixture::ValueOfObject doom(
        [&]
        {
            if (adding)
                for (int32_t i = 0; i < 64; ++i)
                    Add(5);
            else
                Call("tile_delete", {R(doomed)});
        },
        3);
    const std::vector<std::pair<const char*, std::vector<RValue>>> cases = {
        {"tile_set_background", {doom}},
        {"tile_set_region", {R(1), doom, R(1), R(1)}},
        {"tile_set_blend", {doom}},
    };
    for (const bool add : {false, true})
        for (const auto& [call, rest] : cases)
        {
            SCOPED_TRACE(std::string(call) + (add ? " adding" : " deleting"));
            adding = add;
            doomed = Add(10);
            const double other = Add(20);
            std::vector<RValue> args = rest;
            args.insert(args.begin(), R(doomed));
            Call(call, args);
            EXPECT_EQ(Call("tile_get_background", {R(other)}).Real(), double(background));
            EXPECT_EQ(Call("tile_get_left", {R(other)}).Real(), 0.0);
            EXPECT_EQ(Call("tile_get_blend", {R(other)}).Real(), 16777215.0);
            if (add)
            {
                EXPECT_EQ(Call("tile_get_blend", {R(doomed)}).Real(),
                          std::string(call) == "tile_set_blend" ? 3 : 16777215);
                EXPECT_EQ(Call("tile_get_background", {R(doomed)}).Real(),
                          std::string(call) == "tile_set_background" ? 3 : double(background));
            }
            else
                EXPECT_EQ(Call("tile_exists", {R(doomed)}).Real(), 0.0);
            Call("tile_layer_delete", {R(5)});
            Call("tile_delete", {R(doomed)});
            Call("tile_delete", {R(other)});
        }
}

// A tile id, array index or depth given as no number of its kind (NaN, an infinity, a 64-bit integer past 32
// bits) names no tile and no layer: it is not taken for the 0 or the low bits the getters make of it.
TEST_F(GraphicsTiles, AnIdIndexOrDepthThatIsNoNumberNamesNoTile)
{
    const struct
    {
        const char* call;
        std::vector<RValue> rest;
    } layerCalls[] = {
        {"tile_layer_hide", {}},           {"tile_layer_shift", {R(5), R(5)}}, {"tile_layer_depth", {R(7)}},
        {"tile_layer_delete_at", {R(1), R(1)}}, {"tile_layer_delete", {}},
    };
    for (const double bad : {double(NAN), double(INFINITY), -double(INFINITY)})
        for (const auto& c : layerCalls)
        {
            SCOPED_TRACE(std::string(c.call) + " " + std::to_string(bad));
            const double a = Add(0);
            std::vector<RValue> args = c.rest;
            args.insert(args.begin(), R(bad));
            Call(c.call, args);
            EXPECT_EQ(Call("tile_get_count", {}).Real(), 1);
            EXPECT_EQ(Call("tile_get_visible", {R(a)}).Real(), 1);
            EXPECT_EQ(Call("tile_get_x", {R(a)}).Real(), 0);
            EXPECT_EQ(Call("tile_get_depth", {R(a)}).Real(), 0);
            EXPECT_EQ(Call("tile_layer_find", {R(bad), R(1), R(1)}).Real(), -1);
            EXPECT_EQ(Call("tile_get_ids_at_depth", {R(bad)}).Reals(), (std::vector<double>{0}));
            EXPECT_EQ(Call("tile_get_id", {R(bad)}).Real(), -1);
            Call("tile_delete", {R(a)});
        }
    const double a = Add(0);
    const RValue past32 = Fixture::Kind(VALUE_INT64, (int64_t(1) << 32) + int64_t(a));
    Clear();
    EXPECT_EQ(Call("tile_exists", {past32}).Real(), 0);
    Call("tile_delete", {past32});
    EXPECT_TRUE(Reported("Tile does not exist."));
    EXPECT_EQ(Call("tile_exists", {R(a)}).Real(), 1);
    // Whole numbers of 32 bits in any kind still name their tile, a script object's after one conversion.
    EXPECT_EQ(Call("tile_exists", {Fixture::Kind(VALUE_INT64, int64_t(a))}).Real(), 1);
    Fixture::ValueOfObject id([] {}, a);
    EXPECT_EQ(Call("tile_exists", {id}).Real(), 1);
    EXPECT_EQ(Fixture::ValueOfObject::Conversions(), 1);
}

// A blend colour that carries alpha bits above its 24 colour bits (as the pixel reads answer) keeps its colour.
TEST_F(GraphicsTiles, ABlendWithAlphaBitsKeepsItsColour)
{
    const double a = Add(0);
    for (const double colour : {double(0xFF00FF00u), double(0x8000FF00u), double(0x0000FF00u)})
    {
        Call("tile_set_blend", {R(a), R(colour)});
        EXPECT_EQ(uint32_t(int64_t(Call("tile_get_blend", {R(a)}).Real())) & 0xFFFFFFu, 0x00FF00u) << colour;
    }
}

// A background index that is no whole number of 32 bits names no background: tile_add reports it and adds
// nothing, where NaN, an infinity or a text that is no number read as background 0.
TEST_F(GraphicsTiles, ATileOfABackgroundThatIsNoNumberIsNotAdded)
{
    ASSERT_EQ(background, 0);
    for (const RValue bad : {R(NAN), R(INFINITY), Fixture::Kind(VALUE_INT64, int64_t(1) << 32)})
    {
        Clear();
        EXPECT_EQ(Call("tile_add", {bad, R(0), R(0), R(8), R(8), R(0), R(0), R(0)}).Real(), -1);
        EXPECT_TRUE(Reported("Background does not exist."));
        EXPECT_EQ(room.m_TileCount, 0);
    }
}

// A background that a script object's valueOf deletes while the region's numbers are converted is missing by the
// time the tile would be added: tile_add reports it and adds nothing.
TEST_F(GraphicsTiles, ATileOfABackgroundDeletedByAConversionIsNotAdded)
{
    Fixture::ValueOfObject deleting([&] { Background_Delete(background); }, 8);
    EXPECT_EQ(Call("tile_add", {R(background), R(0), R(0), deleting, R(8), R(0), R(0), R(0)}).Real(), -1);
    EXPECT_TRUE(Reported("Background does not exist."));
    EXPECT_EQ(room.m_TileCount, 0);
}

// tile_set_background stores the index it is given without testing it, but one that is no whole number of 32
// bits (NaN, an infinity, a 64-bit integer past 32 bits) names no background, where it was stored as background 0
// or the background of its low bits and the tile drew that background.
TEST_F(GraphicsTiles, ABackgroundSetThatIsNoNumberNamesNone)
{
    ASSERT_EQ(background, 0);
    const double a = Add(0);
    for (const RValue bad : {R(NAN), R(INFINITY), R(-INFINITY), Fixture::Kind(VALUE_INT64, int64_t(1) << 32)})
    {
        Call("tile_set_background", {R(a), bad});
        EXPECT_EQ(Call("tile_get_background", {R(a)}).Real(), -1);
        Call("tile_set_background", {R(a), R(background)});
    }
    Call("tile_set_background", {R(a), R(7.9)});
    EXPECT_EQ(Call("tile_get_background", {R(a)}).Real(), 7) << "an index not tested against the backgrounds";
    EXPECT_TRUE(Reported(""));
}

// Far from the origin the squares of the distances pass the range of a float; the nearer centre still wins.
TEST_F(GraphicsTiles, FindingAPointFarFromTheCentresPicksTheNearerOne)
{
    // Both cover the origin; their centres lie 2e19 and 1.9e19 to the right of it. Either may come first.
    for (const bool narrowFirst : {false, true})
    {
        const double first = Add(1, 0, 0, 1e9, 16), second = Add(1, 0, 0, 1e9, 16);
        const double narrow = narrowFirst ? first : second, wide = narrowFirst ? second : first;
        Call("tile_set_scale", {R(wide), R(4e10), R(1)});
        Call("tile_set_scale", {R(narrow), R(3.8e10), R(1)});
        EXPECT_EQ(Call("tile_layer_find", {R(1), R(0), R(0)}).Real(), narrow) << narrowFirst;
        Call("tile_layer_delete", {R(1)});
    }
    // As far from the point as each other: the earlier in the table.
    const double first = Add(1, 0, 0, 1e9, 16), second = Add(1, 0, 0, 1e9, 16);
    for (const double id : {first, second})
        Call("tile_set_scale", {R(id), R(4e10), R(1)});
    EXPECT_EQ(Call("tile_layer_find", {R(1), R(0), R(0)}).Real(), first);
}
