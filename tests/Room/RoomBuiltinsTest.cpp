// The room built-ins through the built-in table on rooms made at run time: the slot setters and their
// ranges, placed instances and tiles with their ids and blends, and the misuses that answer -1 or report.
#include "Files/Background/Background_Main.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Room/Room_Main.h"
#include "Files/Instance/Instance.h"
#include "tests/Code/VariableErrorCapture.h"
#include "tests/Function/BuiltinCall.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using BuiltinCall::Call;
using BuiltinCall::R;
using BuiltinCall::Str;

namespace
{
class RoomBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            Function_Resource_Init();
            return true;
        }();
        (void)registered;
        room = Call("room_add", {}).Real();
        background = Background_AddEmpty();
    }
    void TearDown() override
    {
        Room_Shutdown();
        Background_FreeAll();
    }

    double room = -1;
    int32_t background = -1;
};
} // namespace

TEST_F(RoomBuiltins, BackgroundAndViewSlotsOutsideZeroToSevenAreLeftAlone)
{
    CRoom* r = Room_Data(int32_t(room));
    ASSERT_NE(r, nullptr);
    // A slot that is no whole number of 32 bits (NaN, a 64-bit integer past 32 bits) is none of the eight either,
    // where it was read as slot 0 or by its low bits.
    RValue wide = R(0);
    wide.kind = VALUE_INT64;
    wide.v64 = (int64_t(1) << 32) + 5;
    const int32_t unset = r->m_pBackgrounds[0]->index;
    for (const RValue& slot : {R(-1.0), R(8.0), R(std::nan("")), wide, R(3.0)})
    {
        std::vector<RValue> args{R(room), slot, R(1), R(1), R(42), R(10.5), R(-4), R(1), R(0), R(2), R(3), R(0.25)};
        Call("room_set_background", args);
    }
    for (int32_t slot = 0; slot < ROOM_BACKGROUND_COUNT; ++slot)
    {
        const RoomBackground& b = *r->m_pBackgrounds[slot];
        if (slot != 3)
        {
            EXPECT_EQ(b.index, unset) << slot;
            continue;
        }
        EXPECT_EQ(b.visible, 1);
        EXPECT_EQ(b.foreground, 1);
        EXPECT_EQ(b.index, 42) << "stored without a check";
        EXPECT_FLOAT_EQ(b.x, 10.5f);
        EXPECT_FLOAT_EQ(b.y, -4.0f);
        EXPECT_EQ(b.tileH, 1);
        EXPECT_EQ(b.tileV, 0);
        EXPECT_FLOAT_EQ(b.speedH, 2.0f);
        EXPECT_FLOAT_EQ(b.speedV, 3.0f);
        EXPECT_FLOAT_EQ(b.alpha, 0.25f);
        EXPECT_FLOAT_EQ(b.scaleX, 1.0f);
        EXPECT_FLOAT_EQ(b.scaleY, 1.0f);
    }

    r->m_pViews[2]->angle = 30.0f;
    const int32_t unfollowed = r->m_pViews[0]->follow;
    for (const RValue& slot : {R(-1.0), R(8.0), R(std::nan("")), wide, R(2.0)})
    {
        std::vector<RValue> args{R(room), slot,   R(1),   R(64), R(32), R(320), R(240), R(1),
                                 R(2),    R(640), R(480), R(16), R(8),  R(4),   R(-1),  R(7)};
        Call("room_set_view", args);
    }
    EXPECT_EQ(r->m_pViews[0]->follow, unfollowed) << "NaN is not slot 0";
    EXPECT_EQ(r->m_pViews[5]->follow, unfollowed) << "2^32 + 5 is not slot 5";
    const RoomView& v = *r->m_pViews[2];
    EXPECT_EQ(v.enabled, 1);
    EXPECT_FLOAT_EQ(v.viewX, 64.0f);
    EXPECT_FLOAT_EQ(v.viewH, 240.0f);
    EXPECT_EQ(v.portX, 1);
    EXPECT_EQ(v.portH, 480);
    EXPECT_EQ(v.borderH, 16);
    EXPECT_EQ(v.borderV, 8);
    EXPECT_EQ(v.speedH, 4);
    EXPECT_EQ(v.speedV, -1);
    EXPECT_EQ(v.follow, 7);
    EXPECT_FLOAT_EQ(v.angle, 30.0f) << "the angle is left as it was";
    EXPECT_EQ(r->m_pViews[7]->follow, r->m_pViews[0]->follow) << "slot 8 is outside the eight";

    // A followed target that is no whole number follows nothing, where it followed object 0.
    std::vector<RValue> args{R(room), R(2), R(1), R(64), R(32), R(320), R(240), R(1),
                             R(2),    R(640), R(480), R(16), R(8), R(4), R(-1), R(-INFINITY)};
    Call("room_set_view", args);
    EXPECT_EQ(v.follow, -4);
}

TEST_F(RoomBuiltins, PlacedInstancesAndTilesTakeTheNextIdsAndTheirBlends)
{
    CRoom* r = Room_Data(int32_t(room));
    const double first = Call("room_instance_add", {R(room), R(12.9), R(-3.7), R(5)}).Real();
    const double second = Call("room_instance_add", {R(room), R(0), R(0), R(5)}).Real();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Instance_NewId(), second + 1) << "play goes on from the placed ids";
    ASSERT_EQ(r->m_InstanceDefinitions.count, 2);
    const RoomInstanceRecord placed = r->InstanceDefinition(0);
    EXPECT_EQ(placed.x, 12);
    EXPECT_EQ(placed.y, -3);
    EXPECT_EQ(placed.colour, 0xFFFFFFFFu);
    EXPECT_EQ(Call("room_instance_add", {R(room + 7), R(0), R(0), R(5)}).Real(), -1.0);
    // Positions no integer holds get the checked conversion's answers, never an undefined one.
    Call("room_instance_add", {R(room), R(1e20), R(std::nan("")), R(5)});
    ASSERT_EQ(r->m_InstanceDefinitions.count, 3);
    EXPECT_EQ(r->InstanceDefinition(2).x, INT32_MIN);
    EXPECT_EQ(r->InstanceDefinition(2).y, 0);
    // An object that is no whole number names none, and the room places nothing for it, where it placed object 0.
    Call("room_instance_add", {R(room), R(0), R(0), R(std::nan(""))});
    ASSERT_EQ(r->m_InstanceDefinitions.count, 4);
    EXPECT_LT(r->InstanceDefinition(3).object, 0);

    struct Case
    {
        double alpha; // below -10: the plain form
        uint32_t colour;
    };
    const Case cases[] = {{-100, 0xFFFFFFFFu}, {2, 0xFFFFFFFFu},         {0.5, 0x7FFFFFFFu},
                          {-1, 0x00FFFFFFu},   {std::nan(""), 0x00FFFFFFu}, {1, 0xFFFFFFFFu}};
    double previous = -1;
    for (const Case& c : cases)
    {
        std::vector<RValue> args{R(room), R(background), R(1), R(2), R(16), R(8), R(40), R(50), R(7)};
        const bool plain = c.alpha < -10;
        if (!plain) args.insert(args.end(), {R(2), R(0.5), R(c.alpha)});
        const double id = Call(plain ? "room_tile_add" : "room_tile_add_ext", args).Real();
        if (previous >= 0)
        {
            EXPECT_EQ(id, previous + 1) << c.alpha;
        }
        previous = id;
        const RoomTileRecord tile = r->TileDefinition(r->m_TileDefinitions.count - 1);
        EXPECT_EQ(tile.id, id);
        EXPECT_EQ(tile.colour, c.colour) << c.alpha;
        EXPECT_EQ(tile.left, 1);
        EXPECT_EQ(tile.height, 8);
        EXPECT_EQ(tile.x, 40);
        EXPECT_EQ(tile.depth, 7);
        EXPECT_FLOAT_EQ(tile.scaleX, plain ? 1.0f : 2.0f);
        EXPECT_FLOAT_EQ(tile.scaleY, plain ? 1.0f : 0.5f);
    }
    Call("room_tile_clear", {R(room)});
    EXPECT_EQ(r->m_TileDefinitions.count, 0);
}

TEST_F(RoomBuiltins, MisusesAnswerMinusOneOrReport)
{
    Background_Delete(background);
    struct Case
    {
        const char* name;
        std::vector<double> args;
        double result;       // -2: none expected
        const char* message; // null: nothing reported
    };
    const std::vector<Case> cases = {
        {"room_tile_add", {room, double(background), 0, 0, 8, 8, 0, 0, 0}, -1, "Background does not exist."},
        {"room_tile_add_ext", {room, 99, 0, 0, 8, 8, 0, 0, 0, 1, 1, 1}, -1, "Background does not exist."},
        {"room_tile_add", {room + 9, double(background), 0, 0, 8, 8, 0, 0, 0}, -1, nullptr},
        {"room_duplicate", {room + 9}, -1, nullptr},
        {"room_assign", {room, room + 9}, -2, "Error assigning a room."},
        {"room_assign", {room + 9, room}, -2, "Error assigning a room."},
        {"room_set_width", {room + 9, 50}, -2, nullptr},
        // A missing room takes nothing, so a text of the wrong kind is not read either.
        {"room_set_code", {room + 9, 5}, -2, nullptr},
        {"room_set_caption", {room + 9, 5}, -2, nullptr},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args;
        for (double a : c.args)
            args.push_back(R(a));
        ErrorCapture errors;
        const BuiltinCall::Result r = Call(c.name, args);
        if (c.result != -2)
        {
            EXPECT_EQ(r.Real(), c.result) << c.name;
        }
        if (c.message != nullptr)
        {
            EXPECT_TRUE(errors.Reported(c.message)) << c.name;
        }
        else
        {
            EXPECT_FALSE(errors.Raised()) << c.name;
        }
    }
    EXPECT_EQ(Room_Data(int32_t(room))->m_TileDefinitions.count, 0);

    const double copy = Call("room_duplicate", {R(room)}).Real();
    EXPECT_EQ(copy, room + 1);
    EXPECT_EQ(Call("room_get_name", {R(copy)}).Text(), "__newroom" + std::to_string(int(copy)));
    EXPECT_EQ(Call("room_get_name", {R(room + 9)}).Text(), "<undefined>");

    Call("room_set_width", {R(room), R(333.9)});
    Str caption("Village");
    Call("room_set_caption", {R(room), caption});
    EXPECT_EQ(Room_Data(int32_t(room))->m_Width, 333);
    EXPECT_STREQ(Room_Data(int32_t(room))->m_pCaption, "Village");
    Call("room_set_caption", {R(room), Fixture::Undefined()});
    EXPECT_EQ(Room_Data(int32_t(room))->m_pCaption, nullptr) << "an undefined caption stores none";
}

TEST_F(RoomBuiltins, AnAssignedRoomKeepsItsPlacedInstancesWhateverBecomesOfItsSource)
{
    // A room given placed instances at run time owns them; a room assigned from it must not read them from
    // the source, which frees and grows them with every later addition, or from a room it replaces.
    const double assigned = Call("room_add", {}).Real();
    Call("room_instance_add", {R(room), R(12), R(34), R(-1)});
    Call("room_assign", {R(assigned), R(room)});
    for (int32_t i = 0; i < 8; ++i)
        Call("room_instance_add", {R(room), R(100 + i), R(200 + i), R(-1)});
    CRoom* copy = Room_Data(int32_t(assigned));
    ASSERT_EQ(copy->m_InstanceDefinitions.count, 1);
    EXPECT_EQ(copy->InstanceDefinition(0).x, 12);
    EXPECT_EQ(copy->InstanceDefinition(0).y, 34);

    Call("room_assign", {R(room), R(room)});
    CRoom* self = Room_Data(int32_t(room));
    for (int32_t i = 0; i < 8; ++i)
        Call("room_instance_add", {R(assigned), R(i), R(i), R(-1)}); // memory freed by the assignment is reused
    ASSERT_EQ(self->m_InstanceDefinitions.count, 9);
    EXPECT_EQ(self->InstanceDefinition(0).x, 12);
    EXPECT_EQ(self->InstanceDefinition(8).y, 207);
}

// The game's variables reach a built-in as bare copies: a caption or creation code whose variable the room
// index's valueOf frees is the text the call was given.
TEST_F(RoomBuiltins, ATextThatAConversionFreesIsTheTextGiven)
{
    Fixture::HeldText held;
    Fixture::ValueOfObject freeing([&] { held.Free(); }, room);
    Call("room_set_caption", {freeing, held.Hold("Village")});
    EXPECT_STREQ(Room_Data(int32_t(room))->m_pCaption, "Village");
    Call("room_set_code", {freeing, held.Hold("x = 1;")});
    EXPECT_STREQ(Room_Data(int32_t(room))->m_pCode, "x = 1;");
}

// A room that a conversion replaces with room_assign takes the change, where it went to the room replaced.
TEST_F(RoomBuiltins, ARoomReplacedByAConversionTakesTheChange)
{
    const double source = Call("room_add", {}).Real();
    Fixture::ValueOfObject assign([&] { Call("room_assign", {R(room), R(source)}); }, 3);
    const RValue a = assign;
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        std::function<int32_t(const CRoom*)> changed;
    };
    const std::vector<Case> cases = {
        {"room_set_width", {R(room), a}, [](const CRoom* r) { return r->m_Width; }},
        {"room_set_background", {R(room), R(1), R(1), R(0), a, R(5), R(6), R(0), R(0), R(0), R(0), R(1)},
         [](const CRoom* r) { return r->m_pBackgrounds[1]->index; }},
        {"room_set_view",
         {R(room), R(2), R(1), R(0), R(0), R(64), R(48), R(0), R(0), a, R(48), R(0), R(0), R(0), R(0), R(-1)},
         [](const CRoom* r) { return r->m_pViews[2]->portW; }},
        {"room_instance_add", {R(room), R(10), R(20), a},
         [](const CRoom* r) { return r->m_InstanceDefinitions.count == 1 ? r->InstanceDefinition(0).object : -1; }},
    };
    for (const Case& c : cases)
    {
        Call(c.name, c.args);
        EXPECT_EQ(c.changed(Room_Data(int32_t(room))), 3) << c.name;
    }
    EXPECT_EQ(Room_Data(int32_t(source))->m_InstanceDefinitions.count, 0) << "the source is as it was";

    // A background that a conversion deletes takes no tile.
    Fixture::ValueOfObject deleting([&] { Background_Delete(background); }, 8);
    EXPECT_EQ(Call("room_tile_add", {R(room), R(background), R(0), R(0), deleting, R(8), R(0), R(0), R(0)}).Real(),
              -1.0);
    EXPECT_EQ(Room_Data(int32_t(room))->m_TileDefinitions.count, 0);
}

// A room or background index that is no whole number of 32 bits (NaN, an infinity, a 64-bit integer past 32
// bits) names none, where it was read as 0 or by its low bits (a background slot then showed background 0).
TEST_F(RoomBuiltins, AnIndexThatIsNoWholeNumberOf32BitsNamesNone)
{
    ASSERT_EQ(room, 0.0);
    ASSERT_EQ(background, 0);
    const int32_t width = Room_Data(0)->m_Width;
    RValue wide = R(0);
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t(1) << 32;
    for (const RValue& none : {R(std::nan("")), R(HUGE_VAL), wide})
    {
        ErrorCapture errors;
        EXPECT_EQ(Call("room_exists", {none}).Real(), 0.0);
        EXPECT_EQ(Call("room_get_name", {none}).Text(), "<undefined>");
        Call("room_set_width", {none, R(width + 5)});
        EXPECT_EQ(Call("room_instance_add", {none, R(0), R(0), R(-1)}).Real(), -1.0);
        EXPECT_EQ(Call("room_duplicate", {none}).Real(), -1.0);
        EXPECT_EQ(Call("room_tile_add", {R(room), none, R(0), R(0), R(8), R(8), R(0), R(0), R(0)}).Real(), -1.0);
        EXPECT_TRUE(errors.Reported("Background does not exist."));
        // A background slot given such a background shows none, as a tile given one does.
        std::vector<RValue> slot{R(room), R(2), R(1), R(0), R(background), R(0), R(0), R(0), R(0), R(0), R(0), R(1)};
        Call("room_set_background", slot);
        slot[4] = none;
        Call("room_set_background", slot);
        EXPECT_EQ(Room_Data(0)->m_pBackgrounds[2]->index, -1);
    }
    EXPECT_EQ(Room_Data(0)->m_Width, width);
    EXPECT_EQ(Room_Data(0)->m_InstanceDefinitions.count, 0);
    EXPECT_EQ(Room_Data(0)->m_TileDefinitions.count, 0);
}

// A background or view slot, or a background, that is no whole number of 32 bits (NaN, an infinity, a 64-bit
// integer past 32 bits) names none: the room's slots are left as they were and the background set is none,
// where the slot was read as 0 or by its low bits and room_set_background(r, NaN, ...) overwrote slot 0.
TEST_F(RoomBuiltins, ASlotOrBackgroundThatIsNoWholeNumberOf32BitsNamesNone)
{
    CRoom* r = Room_Data(int32_t(room));
    RValue wide = R(0);
    wide.kind = VALUE_INT64;
    wide.v64 = (int64_t(1) << 32) + 1;
    for (const RValue& none : {R(std::nan("")), R(HUGE_VAL), R(-HUGE_VAL), wide})
    {
        Call("room_set_background",
             {R(room), none, R(1), R(1), R(42), R(10.5), R(-4), R(1), R(0), R(2), R(3), R(0.25)});
        Call("room_set_view", {R(room), none, R(1), R(64), R(32), R(320), R(240), R(1), R(2), R(640), R(480), R(16),
                               R(8), R(4), R(-1), R(7)});
        for (int32_t slot = 0; slot < ROOM_BACKGROUND_COUNT; ++slot)
        {
            EXPECT_EQ(r->m_pBackgrounds[slot]->visible, 0) << slot;
            EXPECT_EQ(r->m_pViews[slot]->enabled, 0) << slot;
            EXPECT_EQ(r->m_pViews[slot]->follow, -1) << slot;
        }
        Call("room_set_background", {R(room), R(2), R(1), R(1), none, R(0), R(0), R(1), R(1), R(0), R(0), R(1)});
        EXPECT_EQ(r->m_pBackgrounds[2]->visible, 1);
        EXPECT_EQ(r->m_pBackgrounds[2]->index, -1) << "no background, where background 0 or 1 was shown";
        r->m_pBackgrounds[2]->visible = 0;
    }
}

// A tile's depth beyond the 32-bit range, as a real or a 64-bit integer, is held at the end of the range on its own
// side, as a live tile's depth keeps its value, where a real was read as the lowest integer and a 64-bit integer
// by its low word: a tile given a depth of 1e10, far behind everything, was drawn in front of everything.
TEST_F(RoomBuiltins, ATileDepthBeyond32BitsIsHeldAtTheEndOfTheRange)
{
    RValue wide = R(0);
    wide.kind = VALUE_INT64;
    wide.v64 = (int64_t(1) << 32) + 5;
    const struct
    {
        RValue given;
        int32_t depth;
    } cases[] = {{R(1e10), INT32_MAX}, {R(-1e10), INT32_MIN}, {wide, INT32_MAX}, {R(-7.9), -7}};
    for (const auto& c : cases)
    {
        for (const char* name : {"room_tile_add", "room_tile_add_ext"})
        {
            std::vector<RValue> args{R(room), R(background), R(0), R(0), R(8), R(8), R(0), R(0), c.given};
            if (std::string(name) == "room_tile_add_ext") args.insert(args.end(), {R(1), R(1), R(1)});
            Call(name, args);
            const CRoom* r = Room_Data(int32_t(room));
            ASSERT_GT(r->m_TileDefinitions.count, 0);
            EXPECT_EQ(r->TileDefinition(r->m_TileDefinitions.count - 1).depth, c.depth)
                << name << " " << c.given.Kind() << ", " << c.given.val;
        }
    }
}
