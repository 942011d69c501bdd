// The per-instance built-in variables: what a write stores and a read gives back, read-only refusal, and the
// side effects on motion, depth order, bounding box and sprite measures.
#include "BuiltinWorld.h"

#include "tests/fixtures/SpriteFixtures.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

#include <limits>

namespace
{
// Drives built-in variables by name through helpers inherited from BuiltinWorld and compares what
// comes back with exact values. A case usually spawns an instance, writes with Write, then reads
// with Real or looks straight at the instance's fields, so a setter and its getter are checked
// both together and apart. The first test walks a table of write and read pairs; the later ones
// follow side effects that one pair cannot show, such as a queue entry, a recomputed box or a
// second motion variable. Some tests set process-wide globals and put them back to 0 at the end,
// since the instance does not own them.
class InstanceVariables : public BuiltinWorld
{
protected:
    // Sprites are freed here because AddSprite makes them outside the instance; without this a
    // later test could find sprites it did not add.
    void TearDown() override
    {
        Sprite_FreeAll();
        BuiltinWorld::TearDown();
    }

    // Adds a sprite with four frames, the number image_number is later expected to read, and
    // returns its index. The index starts at -1, so a fixture that failed to fill it in would hand
    // back a value that names no sprite.
    static int32_t AddSprite(int32_t width, int32_t height, int32_t ox, int32_t oy)
    {
        int32_t index = -1;
        Fixture_NewSprite(width, height, 4, ox, oy, &index);
        return index;
    }
};

// One row of the write and read table. The two indices are separate because a write may land
// elsewhere than asked: alarm 12 written with 5 is read back at alarm 0.
struct WriteCase
{
    const char* name;
    int32_t writeIndex;
    double written;
    int32_t readIndex;
    // Compared exactly and as a double, so a fractional value kept in a float has to be listed as
    // its float rounding; plain 0.1 would not match the stored 0.1f.
    double expected;
};

constexpr int32_t NONE = ARRAY_INDEX_NONE;

const WriteCase kWriteCases[] = {
    // Single-precision storage.
    {"x", NONE, 10.1, NONE, Single(10.1)},
    {"y", NONE, -3.3, NONE, Single(-3.3)},
    {"xprevious", NONE, 0.1, NONE, Single(0.1)},
    {"ystart", NONE, 1e10, NONE, Single(1e10)},
    {"gravity", NONE, 0.1, NONE, Single(0.1)},
    {"image_index", NONE, 7.3, NONE, Single(7.3)}, // not wrapped into the frame count
    {"image_alpha", NONE, 0.3, NONE, Single(0.3)},
    {"timeline_position", NONE, 2.2, NONE, Single(2.2)},
    {"path_scale", NONE, 1.7, NONE, Single(1.7)},
    // Alarms: rounded via single precision, ties to even, the index clamped to alarm 0.
    {"alarm", 0, 2.5, 0, 2},
    {"alarm", 0, 3.5, 0, 4},
    {"alarm", 3, -2.5, 3, -2},
    {"alarm", 11, 7, 11, 7},
    {"alarm", 12, 5, 0, 5},
    {"alarm", 4, 9, -1, -1},
    {"alarm", NONE, 6, 0, 6},
    {"alarm", 1, std::numeric_limits<double>::quiet_NaN(), 1, INT32_MIN},
    {"alarm", 1, 3e9, 1, INT32_MIN},
    // Flags.
    {"visible", NONE, -1, NONE, 1},
    {"visible", NONE, 0.6, NONE, 1},
    {"visible", NONE, 0.4, NONE, 0},
    {"solid", NONE, 0.5, NONE, 0},
    {"persistent", NONE, 1.5, NONE, 1},
    {"timeline_running", NONE, 0.6, NONE, 1},
    {"timeline_running", NONE, 0.5, NONE, 0},
    {"timeline_loop", NONE, -1, NONE, 0},
    {"timeline_loop", NONE, 1.5, NONE, 1},
    // Integer fields.
    {"image_blend", NONE, -1, NONE, 4294967295.0},
    {"image_blend", NONE, 255.5, NONE, 256},
    {"mask_index", NONE, 3.5, NONE, 4},
    {"path_endaction", NONE, 2.5, NONE, 2},
    {"timeline_index", NONE, 1.5, NONE, 2},
    // Path positions clamp to 0..1.
    {"path_position", NONE, 1.5, NONE, 1},
    {"path_position", NONE, -0.5, NONE, 0},
    {"path_positionprevious", NONE, 0.25, NONE, 0.25},
    {"path_position", NONE, std::numeric_limits<double>::quiet_NaN(), NONE, 0},
    {"path_positionprevious", NONE, std::numeric_limits<double>::quiet_NaN(), NONE, 0},
    {"path_position", NONE, std::numeric_limits<double>::infinity(), NONE, 1},
    {"path_speed", NONE, 2.5, NONE, 2.5},
    // Motion setters keep direction, speed and the vector coupled.
    {"direction", NONE, 370, NONE, 10},
    {"direction", NONE, -90, NONE, 270},
    {"speed", NONE, 4, NONE, 4},
    {"hspeed", NONE, -2, NONE, -2},
};

TEST_F(InstanceVariables, WritesStoreWhatTheFieldKeepsAndReadsGiveItBack)
{
    for (const WriteCase& c : kWriteCases)
    {
        // A fresh instance for each row keeps an earlier row's value, such as a clamped alarm 0 or
        // a changed direction, from leaking into the next.
        CInstance* self = Spawn(1, 2);
        EXPECT_TRUE(Write(c.name, c.written, self, c.writeIndex)) << c.name;
        EXPECT_EQ(Real(c.name, self, c.readIndex), c.expected)
            << c.name << " written " << c.written << " at " << c.writeIndex << ", read at " << c.readIndex;
    }
}

TEST_F(InstanceVariables, ReadOnlyVariablesRefuseWritesAndLeaveTheInstanceAlone)
{
    int32_t sprite = AddSprite(8, 8, 0, 0);
    CInstance* self = Spawn(5, 6);
    // With a real sprite set, the size and box variables have something other than zero to lose,
    // so a write that slipped through would be easier to notice.
    self->SetSpriteIndex(sprite);
    const char* readOnly[] = {"object_index",   "id",           "bbox_left",    "bbox_right",    "bbox_top",
                              "bbox_bottom",    "image_number", "sprite_width", "sprite_height", "sprite_xoffset",
                              "sprite_yoffset", "path_index",   "async_load",   "iap_data",      "display_aa",
                              "delta_time",     "webgl_enabled"};
    for (const char* name : readOnly)
    {
        // The value is taken before the attempt and compared afterwards, so the list can mix
        // variables without an expected number for each.
        double before = Real(name, self);
        EXPECT_FALSE(Write(name, 12345, self)) << name;
        EXPECT_EQ(Real(name, self), before) << name;
    }
    EXPECT_EQ(self->m_ID, 100001);
    EXPECT_EQ(self->m_X, 5.0f);
}

TEST_F(InstanceVariables, AnInstanceVariableWithoutAnInstanceCannotBeServed)
{
    RValue result{};
    // The 42 is a marker: a refused read must leave the result as it was, and a getter that
    // cleared it before failing would be caught.
    result.val = 42.0;
    EXPECT_FALSE(BuiltinVariable_Get(nullptr, Id("x"), ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 42.0);
    RValue value{};
    value.val = 1.0;
    // An array variable is refused in the same way, even with a valid index.
    EXPECT_FALSE(BuiltinVariable_Set(nullptr, Id("alarm"), 0, &value));
    // The global values of the same list need no instance.
    EXPECT_TRUE(BuiltinVariable_Get(nullptr, Id("webgl_enabled"), ARRAY_INDEX_NONE, &result));
    EXPECT_EQ(result.val, 1.0);
}

TEST_F(InstanceVariables, GlobalValuesOfTheInstanceList)
{
    g_DeltaTime = 16667;
    g_AsyncLoad = -1;
    EXPECT_EQ(Real("delta_time"), 16667);
    EXPECT_EQ(Real("async_load"), -1);
    EXPECT_EQ(Real("iap_data"), -1);
    EXPECT_EQ(Real("webgl_enabled"), 1);
    // The delta time is a global that outlives the test, so it is put back to 0.
    g_DeltaTime = 0;
}

// image_single has two faces. Reading gives -1 while image_speed is not zero and image_index once
// it is. Writing a negative value sets the speed to 1 and keeps the index; writing 2 sets the
// index to 2 and the speed to 0. The last step shows that the read depends on the speed alone: the
// index is still 2, yet a speed of 0.5 brings back -1.
TEST_F(InstanceVariables, ImageSingleFreezesOrRestartsTheAnimation)
{
    CInstance* self = Spawn();
    self->m_ImageIndex = 1.5f;
    EXPECT_EQ(Real("image_single", self), -1) << "an animating instance";
    Write("image_single", -3, self);
    EXPECT_EQ(self->m_ImageSpeed, 1.0f);
    EXPECT_EQ(self->m_ImageIndex, 1.5f) << "a negative value leaves image_index";
    Write("image_single", 2, self);
    EXPECT_EQ(self->m_ImageIndex, 2.0f);
    EXPECT_EQ(self->m_ImageSpeed, 0.0f);
    EXPECT_EQ(Real("image_single", self), 2);
    Write("image_speed", 0.5, self);
    EXPECT_EQ(Real("image_single", self), -1);
}

TEST_F(InstanceVariables, ADepthChangeQueuesTheInstanceOnce)
{
    CInstance* self = Spawn();
    // The queue is emptied after the spawn, so the counts below come only from the writes that
    // follow.
    g_DepthChangeQueue.Clear();
    Write("depth", 0, self);
    EXPECT_EQ(g_DepthChangeQueue.m_Count, 0) << "the depth it already has";
    Write("depth", 10.1, self);
    // The second change must not add a second entry. The queue holds the instance and not a depth,
    // so the one entry is enough to reach the latest value, -4.
    Write("depth", -4, self);
    ASSERT_EQ(g_DepthChangeQueue.m_Count, 1);
    EXPECT_EQ(g_DepthChangeQueue.m_pItems[0], self);
    EXPECT_EQ(Real("depth", self), -4);
    Write("depth", std::numeric_limits<double>::quiet_NaN(), self);
    EXPECT_TRUE(std::isnan(self->m_Depth)) << "NaN is never equal and is stored";
}

// Width and x offset are multiplied by the x scale, height and y offset by the y scale, signs
// included: 20 * -2 = -40, 4 * -2 = -8, 10 * 0.5 = 5 and 2 * 0.5 = 1. The frame count is not
// scaled.
TEST_F(InstanceVariables, SpriteMeasuresFollowTheScaleAndVanishWithoutASprite)
{
    CInstance* self = Spawn();
    Write("sprite_index", AddSprite(20, 10, 4, 2), self);
    Write("image_xscale", -2, self);
    Write("image_yscale", 0.5, self);
    EXPECT_EQ(Real("sprite_width", self), -40);
    EXPECT_EQ(Real("sprite_height", self), 5);
    EXPECT_EQ(Real("sprite_xoffset", self), -8);
    EXPECT_EQ(Real("sprite_yoffset", self), 1);
    EXPECT_EQ(Real("image_number", self), 4);
    Write("sprite_index", -1, self);
    for (const char* name : {"sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset", "image_number"})
        EXPECT_EQ(Real(name, self), 0) << name;
    // Only one sprite was added, so 77 must be treated like -1 instead of being used to look up a
    // sprite.
    Write("sprite_index", 77, self);
    EXPECT_EQ(Real("sprite_width", self), 0) << "an index that names no sprite";
}

TEST_F(InstanceVariables, TheBoundingBoxFollowsAMoveBeforeItIsRead)
{
    CInstance* self = Spawn();
    Write("sprite_index", AddSprite(16, 8, 0, 0), self);
    // Reading once before the move matters: it gives the box a chance to be computed at 0, so a
    // stale box would show in the reads below.
    EXPECT_EQ(Real("bbox_left", self), 0);
    Write("x", 100, self);
    Write("y", 50, self);
    EXPECT_EQ(Real("bbox_left", self), 100);
    // The right and bottom edges are inclusive, the last pixel covered: 100 + 16 - 1 = 115 and 50
    // + 8 - 1 = 57. Doubling the x scale later gives 100 + 32 - 1 = 131.
    EXPECT_EQ(Real("bbox_right", self), 115);
    EXPECT_EQ(Real("bbox_top", self), 50);
    EXPECT_EQ(Real("bbox_bottom", self), 57);
    Write("image_xscale", 2, self);
    EXPECT_EQ(Real("bbox_right", self), 131);
}

TEST_F(InstanceVariables, MotionVariablesStayCoupled)
{
    CInstance* self = Spawn();
    Write("hspeed", 3, self);
    EXPECT_EQ(Real("speed", self), 3);
    EXPECT_EQ(Real("direction", self), 0);
    Write("direction", 90, self);
    // The comparison is exact. A float cosine of 90 degrees is about -4.4e-8 and not 0, so the
    // setter has to clear that remainder. Upward motion is negative, hence -3 for vspeed.
    EXPECT_EQ(Real("hspeed", self), 0);
    EXPECT_EQ(Real("vspeed", self), -3);
    Write("speed", 5, self);
    EXPECT_EQ(Real("vspeed", self), -5);
}

// A speed beyond the float range along a direction with no vertical part moves only horizontally: the axis
// the direction does not take keeps 0 and the instance keeps a place that is a number.
TEST_F(InstanceVariables, ASpeedBeyondTheFloatRangeLeavesTheAxisTheDirectionDoesNotTakeAtZero)
{
    // 1e39 is above the largest float, about 3.4e38, so it becomes infinite in the field. Infinity
    // times the zero sine of direction 0 would be NaN, and one step with a NaN vspeed would turn y
    // into NaN for good.
    for (double speed : {1e39, -1e39, std::numeric_limits<double>::infinity()})
    {
        CInstance* self = Spawn(10, 20);
        Write("direction", 0, self);
        Write("speed", speed, self);
        EXPECT_EQ(Real("hspeed", self), speed > 0 ? INFINITY : -INFINITY) << speed;
        EXPECT_EQ(Real("vspeed", self), 0) << speed;
        self->SetPosition(self->m_X + self->m_HSpeed, self->m_Y + self->m_VSpeed);
        EXPECT_EQ(Real("y", self), 20) << speed;
        // Gravity pulls the same way.
        CInstance* falling = Spawn();
        // AddMotion takes the direction first and is a separate path from the speed setter, so it
        // needs the same protection against infinity times zero.
        falling->AddMotion(0.0f, float(speed));
        EXPECT_EQ(Real("vspeed", falling), 0) << speed;
    }
}

TEST_F(InstanceVariables, NonRealValuesAreTakenAsNumbers)
{
    CInstance* self = Spawn();
    // The value is filled in by hand because the kind tells which member holds the number; the
    // setter must convert by kind and not read val directly.
    RValue v{};
    v.v32 = 7;
    v.kind = VALUE_INT32;
    EXPECT_TRUE(Variable_SetValue(self, Id("x"), ARRAY_INDEX_NONE, &v));
    EXPECT_EQ(self->m_X, 7.0f);
    // 2 to the power 40 is 1099511627776, far above INT32_MAX. An integer is held at the top of
    // the range, unlike the double 3e9 in the table, which ends as INT32_MIN in an alarm.
    v.v64 = int64_t(1) << 40;
    v.kind = VALUE_INT64;
    EXPECT_TRUE(Variable_SetValue(self, Id("score"), ARRAY_INDEX_NONE, &v));
    EXPECT_EQ(g_Score, INT32_MAX) << "past the int32 range: held at its top";
    g_Score = 0;
}
} // namespace
