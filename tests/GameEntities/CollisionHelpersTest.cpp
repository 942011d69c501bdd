// The proximity and collision questions entities ask in their steps, and the ground test.
#include "tests/GameEntities/EntitiesWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;

// Places instances with a known box at chosen positions, runs the proximity, collision and ground
// scripts on one of them and checks both the answer and the variables the script leaves behind.
// The answers have three forms: an instance id for a find, -4 for nothing there and, in the
// collision scripts, 0 when no instance could be asked. The collision tests depend on exact pixel
// edges, so their numbers come from the sprite's size.
class CollisionHelpers : public EntitiesWorld
{
protected:
    // An instance with a 48 by 40 sprite centred on its position.
    CInstance* Solid(int32_t object, double x, double y)
    {
        CInstance* instance = Create(object, x, y);
        // The box runs from 24 left of the position to 23 right of it, both pixels included: an
        // instance at x 100 covers 76 to 123.
        Set(instance, VAR(sprite_index), SpriteIndex("spr_meat_001"));
        return instance;
    }
};

TEST_F(CollisionHelpers, NearFindsAnInstanceInTheRectangleAndOutlinesItOnlyInDebugMode)
{
    Record(BUILTIN(draw_set_colour), "draw_set_colour");
    Record(BUILTIN(draw_rectangle), "draw_rectangle");
    CInstance* asker = Create(Object::obj_graphics_scale);
    CInstance* house = Solid(Object::obj_building, 300, 0);
    SetGlobal(VAR(DEBUG_MODE), 0);

    EXPECT_EQ(Run(asker, Script::scr_is_near, {Object::obj_playerCanHit, 200, -10, 280, 10}).Real(), house->m_ID)
        << "the house's box reaches 276; the parent object finds it";
    // The rectangle now ends at 270, six pixels short of the house's left edge at 276.
    EXPECT_EQ(Run(asker, Script::scr_is_near, {Object::obj_playerCanHit, 200, -10, 270, 10}).Real(), -4);
    EXPECT_TRUE(Log().empty()) << "nothing is drawn outside debug mode";
    // The script keeps its corner arguments in variables of the asker, and they stay there after
    // it returns.
    EXPECT_EQ(Real(asker, VAR(x2)), 270);

    SetGlobal(VAR(DEBUG_MODE), 1);
    // Four different numbers are passed so that swapped corners would show in the recorded call.
    // The colour has to be set before the rectangle is drawn, hence the check on the order of the
    // log.
    Run(asker, Script::scr_is_near, {Object::obj_playerCanHit, 1, 2, 3, 4});
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].name, "draw_set_colour");
    EXPECT_EQ(Log()[0].Real(0), 65535);
    EXPECT_EQ(Log()[1].name, "draw_rectangle");
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Log()[1].Real(i), double(i + 1));
    EXPECT_TRUE(Log()[1].arguments[4].Truth()) << "an outline";
}

TEST_F(CollisionHelpers, CollidingAsksOnlyTheFirstInstanceAtItsRoundedPositionPlusOffset)
{
    CInstance* asker = m_pSelf;
    const int32_t spikes = Object::obj_graphics_scale;
    EXPECT_EQ(Run(asker, Script::scr_is_colliding2, {spikes, Object::obj_building, 0, 0}).Real(), 0)
        << "no instance of the first object: 0, not noone";

    // Of two spikes, the one a with-statement visits first is asked; it stands at 0.4, the other touches the
    // wall already.
    CInstance* a = Solid(spikes, 0, 0);
    CInstance* b = Solid(spikes, 0, 0);
    CInstance* first = nullptr;
    CInstance* self = m_pSelf;
    CInstance* other = m_pSelf;
    // The visiting order is found by asking and not assumed, so the test holds whichever of the
    // two comes first.
    With(spikes, self, other, [&] {
        if (first == nullptr) first = self;
    });
    ASSERT_NE(first, nullptr);
    CInstance* second = first == a ? b : a;
    // 0.4 rounds to 0, which keeps the pixel sums below whole. At x 90 the second instance covers
    // 66 to 113 and so overlaps the wall's 76 to 123.
    Set(first, VAR(x), 0.4);
    Set(second, VAR(x), 90);
    CInstance* wall = Solid(Object::obj_building, 100, 0);
    // The first spike's box at offset 52 reaches 52 + 23 = 75, one short of the wall's 76.
    EXPECT_EQ(Run(asker, Script::scr_is_colliding2, {spikes, Object::obj_building, 52, 0}).Real(), -4)
        << "the second instance, which touches the wall, is not asked";
    // The result is also stored in whats_here on the instance that was asked. The second one has
    // no such variable, which proves it was passed over.
    EXPECT_EQ(Real(first, VAR(whats_here)), -4);
    EXPECT_FALSE(Exists(second, VAR(whats_here)));
    // One pixel further the box reaches 53 + 23 = 76, the wall's first column. The wall is found
    // through its parent object as well.
    EXPECT_EQ(Run(asker, Script::scr_is_colliding2, {spikes, Object::obj_playerCanHit, 53, 0}).Real(), wall->m_ID);
    // The offset is stored on the instance that runs the script, not on the one being asked.
    EXPECT_EQ(Real(asker, VAR(x_offset)), 53);
    EXPECT_EQ(Run(asker, Script::scr_is_colliding2, {second->m_ID, Object::obj_building, 0, 0}).Real(), wall->m_ID)
        << "an instance id asks that instance";

    // The offset of 53 is the one at which the newer script has just reported the wall.
    EXPECT_EQ(Run(asker, Script::scr_is_colliding, {spikes, Object::obj_building, 53, 0}).Real(), -4)
        << "the older form answers noone whatever is there";
    EXPECT_EQ(Run(asker, Script::scr_is_colliding, {Object::obj_egg_001, Object::obj_building, 0, 0}).Real(), 0);

    // A first object that is no integer names no instance, not the asker itself, which stands on the wall.
    CInstance* onWall = Solid(Object::obj_spine, 100, 0);
    // Not a number, infinity and 3e9, which is beyond a 32-bit integer, must all give 0. If one of
    // them were read as the asker, the answer would be the wall's id and whats_here would exist on
    // it.
    for (double object : {std::nan(""), HUGE_VAL, 3e9})
    {
        SCOPED_TRACE(object);
        EXPECT_EQ(Run(onWall, Script::scr_is_colliding2, {object, Object::obj_building, 0, 0}).Real(), 0);
        EXPECT_EQ(Run(onWall, Script::scr_is_colliding, {object, Object::obj_building, 0, 0}).Real(), 0);
        EXPECT_FALSE(Exists(onWall, VAR(whats_here)));
    }
}

TEST_F(CollisionHelpers, TouchingGroundOnlyExactlyOnTheLine)
{
    SetGlobal(VAR(ROOM_GROUND), 640);
    struct Case
    {
        double y;
        bool touching;
    };
    // 640 + 1e-11 is a different double from 640, so this case needs a comparison with a
    // tolerance. One pixel below the line, at 641, counts as not touching, just like one pixel
    // above.
    for (const Case& c : {Case{640, true}, Case{640 + 1e-11, true}, Case{639, false}, Case{641, false}})
    {
        SCOPED_TRACE(c.y);
        CInstance* entity = Create(Object::obj_graphics_scale, 0, 0);
        Set(entity, VAR(y), c.y);
        // Starting with the entity falling shows that the script clears the flag on the line and
        // leaves it set elsewhere.
        Set(entity, VAR(is_falling), 1);
        EXPECT_EQ(Run(entity, Script::scr_is_touching_ground).Truth(), c.touching);
        EXPECT_EQ(Get(entity, VAR(is_touching_ground)).Truth(), c.touching);
        EXPECT_EQ(Get(entity, VAR(is_falling)).Truth(), !c.touching) << "a fall ends only on the line";
    }
}
