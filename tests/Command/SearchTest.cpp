// Placement tests, collision searches, counts, nearest and furthest, and distances in a room of box
// instances.
#include "CommandTestSupport.h"

#include <cmath>
#include <vector>

namespace CommandTest
{
namespace
{
using Searches = CommandWorld;

// The boxes are 16 pixels wide. Tested at x = 90, self covers 90 to 105 and overlaps the wall that
// starts at 100; at x = 84 it covers 84 to 99 and stays clear. The same overlap in y with the
// plain instance blocks place_empty but not place_free.
TEST_F(Searches, PlaceFreeCountsOnlySolidInstancesAndPlaceEmptyCountsEvery)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    Spawn(OBJ_WALL, 100, 0);
    Spawn(OBJ_PLAIN, 0, 100);
    EXPECT_EQ(Real("place_free", self, {0, 0}), 1) << "an instance never meets itself";
    EXPECT_EQ(Real("place_free", self, {90, 0}), 0) << "overlaps the wall";
    EXPECT_EQ(Real("place_free", self, {84, 0}), 1) << "ends one pixel left of the wall";
    EXPECT_EQ(Real("place_free", self, {0, 90}), 1) << "the plain instance is not solid";
    EXPECT_EQ(Real("place_empty", self, {0, 90}), 0);
    // The test position must not remain in the instance, since the code that asked may go on using
    // its coordinates.
    EXPECT_EQ(self->m_X, 0.0f) << "the instance is moved back after the test";
    EXPECT_EQ(self->m_Y, 0.0f);
}

// At x = 45 self covers 45 to 60 and meets the child at 50 to 65, but not the wall at 200. The
// child is found through its parent object, through its own id and as other, which must all lead
// to the same instance.
TEST_F(Searches, PlaceMeetingAndInstancePlaceResolveTargets)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* child = Spawn(OBJ_CHILD, 50, 0);
    CInstance* wall = Spawn(OBJ_WALL, 200, 0);
    EXPECT_EQ(Real("place_meeting", self, {0, 0, TARGET_SELF}), 0) << "self never meets itself";
    EXPECT_EQ(Real("place_meeting", self, {45, 0, OBJ_PARENT}), 1) << "a parent's list holds its children";
    EXPECT_EQ(Real("place_meeting", self, {45, 0, OBJ_WALL}), 0);
    EXPECT_EQ(Real("place_meeting", self, {45, 0, TARGET_OTHER}, child), 1) << "-2 becomes other's id";
    EXPECT_EQ(Real("place_meeting", self, {45, 0, double(child->m_ID)}), 1);
    EXPECT_EQ(Real("instance_place", self, {195, 0, TARGET_ALL}), wall->m_ID);
    // At x = 120 self covers 120 to 135, between the end of the child at 65 and the start of the
    // wall at 200.
    EXPECT_EQ(Real("instance_place", self, {120, 0, TARGET_ALL}), TARGET_NOONE);
    // The flag is set directly, without a queue, so the child is still in its lists. The search
    // has to look at the flag itself and cannot rely on the lists having been updated.
    child->m_Deactivated = 1;
    EXPECT_EQ(Real("place_meeting", self, {45, 0, TARGET_ALL}), 0) << "a deactivated instance is not met";
}

// The point 10,10 lies in both boxes, 0 to 15 and 8 to 23, so the answer depends on the target and
// on notme, the last argument. With notme set, self is passed over even when the target is its own
// id.
TEST_F(Searches, CollisionPointHonoursNotmeAndFindsNothingForSelfOrMissingObjects)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* other = Spawn(OBJ_PLAIN, 8, 8);
    EXPECT_EQ(Real("collision_point", self, {10, 10, TARGET_ALL, 1, 0}), self->m_ID) << "the first in list order";
    EXPECT_EQ(Real("collision_point", self, {10, 10, TARGET_ALL, 1, 1}), other->m_ID) << "notme passes over self";
    EXPECT_EQ(Real("collision_point", self, {10, 10, OBJ_PLAIN, 1, 1}), other->m_ID);
    // TARGET_SELF is not turned into self's id here, unlike in position_meeting, so it finds
    // nobody although self lies under the point.
    EXPECT_EQ(Real("collision_point", self, {10, 10, TARGET_SELF, 1, 0}), TARGET_NOONE);
    EXPECT_EQ(Real("collision_point", self, {10, 10, double(self->m_ID), 1, 1}), TARGET_NOONE);
    EXPECT_EQ(Real("collision_point", self, {10, 10, double(self->m_ID), 1, 0}), self->m_ID);
    EXPECT_EQ(Real("collision_point", self, {10, 10, 77, 1, 0}), TARGET_NOONE) << "no such object";
    EXPECT_EQ(Real("collision_point", self, {16, 10, TARGET_ALL, 1, 0}), other->m_ID)
        << "x = 16 lies beyond self's box (0 to 15) but inside other's";
}

// The target box is 100 to 115 in both directions. Self stands at 300,300, out of reach of the
// shapes, and the last argument excludes it as well.
TEST_F(Searches, CollisionShapesFindTheInstancesTheyTouch)
{
    CInstance* self = Spawn(OBJ_PLAIN, 300, 300);
    CInstance* a = Spawn(OBJ_PLAIN, 100, 100);
    struct Shape
    {
        const char* name;
        std::initializer_list<double> args;
        double expected;
    };
    // Edges count as touching: the rectangle to 100 meets the box and the one to 99 does not.
    // Corners may come in reverse order, as 120 to 110 shows. The circle of radius 10 reaches x =
    // 100 from a centre at 90, but just 90 from a centre at 80. The last line stays at x = 90 or
    // less and passes the box on the left.
    const Shape shapes[] = {
        {"collision_rectangle", {90, 90, 100, 100, TARGET_ALL, 0, 1}, double(a->m_ID)},
        {"collision_rectangle", {80, 80, 99, 99, TARGET_ALL, 0, 1}, TARGET_NOONE},
        {"collision_rectangle", {120, 120, 110, 110, TARGET_ALL, 0, 1}, double(a->m_ID)},
        {"collision_circle", {90, 108, 10, TARGET_ALL, 0, 1}, double(a->m_ID)},
        {"collision_circle", {80, 108, 10, TARGET_ALL, 0, 1}, TARGET_NOONE},
        {"collision_ellipse", {95, 95, 105, 105, TARGET_ALL, 0, 1}, double(a->m_ID)},
        {"collision_line", {0, 108, 200, 108, TARGET_ALL, 0, 1}, double(a->m_ID)},
        {"collision_line", {0, 0, 90, 200, TARGET_ALL, 0, 1}, TARGET_NOONE},
    };
    for (const Shape& s : shapes)
        EXPECT_EQ(Real(s.name, self, s.args), s.expected) << s.name;
}

// The child covers 40 to 55, so 45,45 hits it and 30,30 hits nothing, being past self's box as
// well.
TEST_F(Searches, PositionBuiltinsAndInstancePosition)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* child = Spawn(OBJ_CHILD, 40, 40);
    EXPECT_EQ(Real("instance_position", self, {45, 45, OBJ_PARENT}), child->m_ID);
    // The child is not under OBJ_PLAIN, and the plain instance that does exist is not at this
    // point.
    EXPECT_EQ(Real("instance_position", self, {45, 45, OBJ_PLAIN}), TARGET_NOONE);
    EXPECT_EQ(Real("position_empty", self, {45, 45}), 0);
    EXPECT_EQ(Real("position_empty", self, {30, 30}), 1);
    EXPECT_EQ(Real("position_meeting", self, {5, 5, TARGET_SELF}), 1) << "-1 becomes self's id";
    // Self exists but does not cover 45,45. The child that does must not be taken for it.
    EXPECT_EQ(Real("position_meeting", self, {45, 45, TARGET_SELF}), 0);
}

// Distance runs from the instance's position, not from its box. For the point 101,100 left is 11
// away and right 9, so right wins, although the point lies inside left's box. For 100,100 both are
// 10 away and the first in the list stays.
TEST_F(Searches, NearestAndFurthestKeepTheFirstOfEqualDistancesAndIgnoreIds)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* left = Spawn(OBJ_PLAIN, 90, 100);
    CInstance* right = Spawn(OBJ_PLAIN, 110, 100);
    CInstance* far = Spawn(OBJ_CHILD, 500, 100);
    EXPECT_EQ(Real("instance_nearest", self, {100, 100, OBJ_PLAIN}), left->m_ID) << "a tie keeps the first";
    EXPECT_EQ(Real("instance_nearest", self, {101, 100, OBJ_PLAIN}), right->m_ID);
    EXPECT_EQ(Real("instance_furthest", self, {100, 100, TARGET_ALL}), far->m_ID);
    // Among the plain instances self at 0,0 is about 141 from the point, against 10 for the other
    // two, so the caller itself can be the answer.
    EXPECT_EQ(Real("instance_furthest", self, {100, 100, OBJ_PLAIN}), self->m_ID);
    // A target that is an instance id, or TARGET_SELF, finds nobody, even though the instance
    // exists. These two searches take objects and TARGET_ALL.
    EXPECT_EQ(Real("instance_nearest", self, {100, 100, double(left->m_ID)}), TARGET_NOONE);
    EXPECT_EQ(Real("instance_nearest", self, {100, 100, TARGET_SELF}), TARGET_NOONE);
    // Set directly, so left is still listed and the search itself must pass over it.
    left->m_Marked = 1;
    EXPECT_EQ(Real("instance_nearest", self, {100, 100, OBJ_PLAIN}), right->m_ID) << "marked instances are skipped";
}

TEST_F(Searches, NearestAndFurthestOfAPointBeyondTheFloatRangeOfSquaredDistances)
{
    // Squared distances past the largest float (points more than about 1.8e19 away) still order the instances.
    CInstance* near = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* mid = Spawn(OBJ_PLAIN, -1e20f, 0);
    CInstance* far = Spawn(OBJ_PLAIN, -2e20f, 0);
    // From 1e20 the three are 1e20, 2e20 and 3e20 away. The squares start at 1e40, which is
    // infinite as a float: all three would tie, and a tie keeps the first.
    EXPECT_EQ(Real("instance_nearest", near, {1e20, 0, OBJ_PLAIN}), near->m_ID);
    EXPECT_EQ(Real("instance_furthest", near, {1e20, 0, OBJ_PLAIN}), far->m_ID);
    // From the other side the order is reversed, so the nearest is the last one spawned. A search
    // that fell back on list order could not pass both this and the check from 1e20.
    EXPECT_EQ(Real("instance_nearest", near, {-3e20, 0, TARGET_ALL}), far->m_ID);
    EXPECT_EQ(Real("instance_furthest", near, {-3e20, 0, TARGET_ALL}), near->m_ID);
    EXPECT_EQ(Real("instance_nearest", near, {0, 0, TARGET_ALL}), near->m_ID);
    EXPECT_EQ(Real("instance_furthest", near, {0, 0, TARGET_ALL}), far->m_ID);
    // Here mid is 5e19 away, and near and far are each about 1.1e20 away.
    EXPECT_EQ(Real("instance_nearest", near, {-1e20, 5e19, TARGET_ALL}), mid->m_ID);
}

// The number given to instance_find is a place among the live instances, not a place in the list.
// With b deactivated, a is number 0 and c number 1, and number 2 is already past the end.
TEST_F(Searches, InstanceFindCountsLiveInstancesOnly)
{
    CInstance* a = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* b = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* c = Spawn(OBJ_CHILD, 0, 0);
    b->m_Deactivated = 1;
    EXPECT_EQ(Real("instance_find", a, {TARGET_ALL, 0}), a->m_ID);
    EXPECT_EQ(Real("instance_find", a, {TARGET_ALL, 1}), c->m_ID) << "the deactivated one is not counted";
    EXPECT_EQ(Real("instance_find", a, {TARGET_ALL, 2}), TARGET_NOONE);
    EXPECT_EQ(Real("instance_find", a, {OBJ_PARENT, 0}), c->m_ID);
    // An instance id stands for a list of one: number 0 is the instance itself and number 1
    // nobody. A deactivated instance gives nobody even for 0.
    EXPECT_EQ(Real("instance_find", a, {double(a->m_ID), 0}), a->m_ID);
    EXPECT_EQ(Real("instance_find", a, {double(a->m_ID), 1}), TARGET_NOONE);
    EXPECT_EQ(Real("instance_find", a, {double(b->m_ID), 0}), TARGET_NOONE);
    EXPECT_EQ(Real("instance_find", a, {TARGET_ALL, -1}), TARGET_NOONE) << "a negative n names nobody";
    EXPECT_EQ(Real("instance_find", a, {55, 0}), TARGET_NOONE);
}

TEST_F(Searches, DistanceToPointAndToObjectMeasureFromTheBoundingBox)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0); // box 0..15
    EXPECT_EQ(Real("distance_to_point", self, {10, 10}), 0);
    // The gaps in x and y are taken from the nearest edges and combined: 18 - 15 = 3 and 19 - 15 =
    // 4, so the distance is 5. Inside the box both gaps are 0.
    EXPECT_EQ(Real("distance_to_point", self, {18, 19}), 5) << "3 right of 15, 4 below 15";
    EXPECT_EQ(Real("distance_to_point", self, {-3, 0}), 3);
    // Self is left out as a target, so with nobody else in the room even TARGET_ALL has no
    // distance to give and answers the mark.
    EXPECT_EQ(Real("distance_to_object", self, {TARGET_SELF}), COMMAND_NO_DISTANCE);
    EXPECT_EQ(Real("distance_to_object", self, {TARGET_ALL}), COMMAND_NO_DISTANCE) << "only self is there";
    CInstance* touching = Spawn(OBJ_CHILD, 16, 0);
    EXPECT_EQ(Real("distance_to_object", self, {OBJ_PARENT}), 1) << "box 16..31 is one pixel from 15";
    // Now the boxes are 0 to 15 and 15 to 30. They share the pixel column 15, so the gap is 0.
    touching->SetPosition(15, 0);
    EXPECT_EQ(Real("distance_to_object", self, {double(touching->m_ID)}), 0) << "touching boxes";
    // The wall starts at 45,55. From the edge at 15 the gaps are 30 and 40, which gives 50.
    Spawn(OBJ_WALL, 15 + 30, 15 + 40);
    EXPECT_EQ(Real("distance_to_object", self, {OBJ_WALL}), 50);
    EXPECT_EQ(Real("distance_to_object", self, {TARGET_OTHER}, touching), 0);
    EXPECT_EQ(Real("distance_to_object", self, {TARGET_NOONE}), COMMAND_NO_DISTANCE);
}

TEST_F(Searches, DistanceToObjectBetweenBoxesAtTheFarEndsOfTheirRange)
{
    // A mirrored box sent far to the left ends one pixel before the lowest edge a box takes; one sent far to the
    // right starts at the highest: their gap is more than the int32 range.
    CInstance* self = Spawn(OBJ_PLAIN, -3e9f, -3e9f);
    self->SetImageXScale(-1.0f);
    self->SetImageYScale(-1.0f);
    CInstance* far = Spawn(OBJ_WALL, 3e9f, 3e9f);
    // The assertion below reads the box fields directly, so boxes still marked dirty must be
    // computed by hand first.
    if (self->m_BBoxDirty) self->ComputeBoundingBox();
    if (far->m_BBoxDirty) far->ComputeBoundingBox();
    // Makes sure the case is the intended one. The subtraction is done in double because the gap
    // does not fit in an int32_t; an integer difference would overflow and could come out small or
    // negative.
    ASSERT_GT(double(far->m_BBoxLeft) - self->m_BBoxRight, 2147483647.0);
    // Any distance past the no-distance mark answers the mark.
    EXPECT_EQ(Real("distance_to_object", self, {OBJ_WALL}), COMMAND_NO_DISTANCE);
    // Asked from the other side as well, since the gap is then measured from the opposite edges.
    EXPECT_EQ(Real("distance_to_object", far, {OBJ_PLAIN}), COMMAND_NO_DISTANCE);
}

// Changes and activations wait in queues until ApplyQueues. The counts are therefore taken before
// and after it: the answer must already be right while the change is pending, and must not double
// once the instance is in its new list.
TEST_F(Searches, ExistsAndNumberLookIntoTheQueuesOfThisStage)
{
    CInstance* self = Spawn(OBJ_PLAIN, 0, 0);
    CInstance* child = Spawn(OBJ_CHILD, 0, 0);
    EXPECT_EQ(Real("instance_number", self, {OBJ_PARENT}), 1);
    EXPECT_EQ(Real("instance_number", self, {TARGET_ALL}), 2);
    EXPECT_EQ(Real("instance_number", self, {TARGET_SELF}), 1);
    // No other instance was passed with the call, so TARGET_OTHER stands for nobody.
    EXPECT_EQ(Real("instance_number", self, {TARGET_OTHER}), 0) << "no other";
    EXPECT_EQ(Real("instance_number", self, {99}), 0);

    // Self is still listed under OBJ_PLAIN at this point and is counted as a wall through the
    // pending change.
    Call("instance_change", self, {OBJ_WALL, 0});
    EXPECT_EQ(Real("instance_number", self, {OBJ_WALL}), 1) << "changed into the object in this stage";
    ApplyQueues();
    EXPECT_EQ(Real("instance_number", self, {OBJ_WALL}), 1) << "and counted once after the queue is applied";
    EXPECT_EQ(Real("instance_number", self, {OBJ_PLAIN}), 0);

    // The child drops out of instance_exists at once, before the queue is applied, and stays out
    // afterwards.
    Call("instance_deactivate_object", self, {OBJ_PARENT});
    EXPECT_EQ(Real("instance_exists", self, {OBJ_PARENT}), 0);
    ApplyQueues();
    EXPECT_EQ(Real("instance_exists", self, {OBJ_PARENT}), 0);
    // The id still finds the instance while it is deactivated. The search for OBJ_PARENT then has
    // to recognise a pending OBJ_CHILD instance as belonging to the parent.
    Call("instance_activate_object", self, {double(child->m_ID)});
    EXPECT_EQ(Real("instance_exists", self, {OBJ_PARENT}), 1) << "activated in this stage, a child of the object";
    EXPECT_EQ(Real("instance_exists", self, {double(child->m_ID)}), 1);
    EXPECT_EQ(Real("instance_exists", self, {TARGET_NOONE}), 0);
    EXPECT_EQ(Real("instance_exists", self, {TARGET_SELF}), 1);
    EXPECT_EQ(Real("instance_exists", self, {TARGET_OTHER}), 0);
    // Calls the function directly with a null other. The result is 1 before and after ApplyQueues,
    // so the queue entry and the list entry are not added together.
    EXPECT_EQ(Instance_Number(self, nullptr, OBJ_CHILD), 1) << "counted as instance_exists finds it, before it is listed";
    ApplyQueues();
    EXPECT_EQ(Instance_Number(self, nullptr, OBJ_CHILD), 1);
    EXPECT_TRUE(Target_Exists(self, nullptr, OBJ_PARENT));
}

TEST_F(Searches, NumberCountsAnInstanceChangedInThisStageOnceWhenItsOldListsAlreadyHoldTheObject)
{
    // Until the queue is applied the instance stays in the lists of the object it left: when those already
    // stand for the target, the queue must not count it a second time.
    struct Case
    {
        int32_t from;
        // Applied in order within one stage, so the last one decides what the instance becomes,
        // while its lists still show the object in from.
        std::initializer_list<int32_t> changes;
        int32_t counted;
        const char* why;
    } cases[] = {
        {OBJ_CHILD, {OBJ_PARENT}, OBJ_PARENT, "from a child into its parent"},
        {OBJ_PLAIN, {OBJ_WALL, OBJ_PLAIN}, OBJ_PLAIN, "away and back into the object it was listed under"},
        {OBJ_PLAIN, {OBJ_CHILD, OBJ_PARENT}, OBJ_PARENT, "into a child, then into the parent"},
    };
    for (const Case& c : cases)
    {
        // In the first case self is an OBJ_CHILD instance about to become OBJ_PARENT. The parent
        // already counts it through its child object, and the pending change names the parent too,
        // yet the answer must be 1.
        CInstance* self = Spawn(c.from, 0, 0);
        for (int32_t object : c.changes)
            Call("instance_change", self, {double(object), 0});
        EXPECT_EQ(Real("instance_number", self, {double(c.counted)}), 1) << c.why;
        ApplyQueues();
        EXPECT_EQ(Real("instance_number", self, {double(c.counted)}), 1) << c.why << ", once applied";
        // Removes the instance for good before the next case, whose count of 1 would otherwise
        // include it.
        Command_DestroyInstance(self);
        Run_DeleteMarkedInstances(&m_Room);
    }
}
} // namespace
} // namespace CommandTest

namespace CommandTest
{
namespace
{
using QueuedSearches = CommandWorld;

// An instance that joins an object's list when the stage's queues are applied (changed into the object, or
// activated) is found by every search of that object in the same stage, as instance_exists and the with
// statement find it: a loop over instance_number with instance_find, or instance_nearest after
// instance_exists, must not answer noone for it. With more than a handful of instances of the object the
// searches also take the grid's road, which must agree.
TEST_F(QueuedSearches, AnInstanceAboutToJoinAnObjectsListIsFoundByEverySearchOfIt)
{
    // Each way of joining is tried alone and among 24 others.
    struct Case
    {
        const char* why;
        bool activate; // else changed into the target
        int32_t filler;
    } cases[] = {
        {"changed into the object", false, 0},
        {"changed into the object, among many", false, 24},
        {"a child activated in this stage", true, 0},
        {"a child activated in this stage, among many", true, 24},
    };
    for (const Case& c : cases)
    {
        // Self belongs to neither target object, so it adds nothing to the counts, and its place
        // at 400,400 keeps it away from the instance being searched for.
        CInstance* self = Spawn(OBJ_EVENTS, 400, 400);
        std::vector<CInstance*> filler;
        const int32_t target = c.activate ? OBJ_PARENT : OBJ_WALL;
        // The filler stands in a column at x = 600, with y from 0 to 460, clear of the points and
        // shapes searched around 100,100. It is created before q, which is therefore the last of
        // the target's instances.
        for (int32_t i = 0; i < c.filler; ++i)
            filler.push_back(Spawn(c.activate ? OBJ_CHILD : OBJ_WALL, 600, float(i * 20)));
        CInstance* q = Spawn(c.activate ? OBJ_CHILD : OBJ_PLAIN, 100, 100);
        if (c.activate)
        {
            // The deactivation is applied so that q really leaves its lists. The activation after
            // it is left in the queue, and that pending state is what the searches below are
            // tested on.
            Call("instance_deactivate_object", self, {double(q->m_ID)});
            ApplyQueues();
            Call("instance_activate_object", self, {double(q->m_ID)});
        }
        else
        {
            // Not applied yet either, so q is still listed as a plain instance when the searches
            // ask for walls.
            Call("instance_change", q, {double(target), 0});
            q->SetSpriteIndex(m_Box); // the wall's own sprite is none
        }
        // The number of filler instances is also q's place in instance_find: with 24 of them they
        // take 0 to 23, q is 24 and 25 is past the end, while instance_number answers 25.
        const double n = c.filler;
        const double id = q->m_ID;
        EXPECT_EQ(Real("instance_exists", self, {double(target)}), 1) << c.why;
        EXPECT_EQ(Real("instance_number", self, {double(target)}), n + 1) << c.why;
        EXPECT_EQ(Real("instance_find", self, {double(target), n}), id) << c.why;
        EXPECT_EQ(Real("instance_find", self, {double(target), n + 1}), TARGET_NOONE) << c.why;
        EXPECT_EQ(Real("instance_nearest", self, {100, 100, double(target)}), id) << c.why;
        // From 600,0 the farthest filler is 460 away, and q at 100,100 is about 510 away, so q
        // wins with and without the filler.
        EXPECT_EQ(Real("instance_furthest", self, {600, 0, double(target)}), id) << c.why;
        EXPECT_EQ(Real("collision_point", self, {105, 105, double(target), 0, 0}), id) << c.why;
        EXPECT_EQ(Real("collision_rectangle", self, {90, 90, 110, 110, double(target), 0, 0}), id) << c.why;
        EXPECT_EQ(Real("instance_position", self, {105, 105, double(target)}), id) << c.why;
        // Tested at 95,95, self covers 95 to 110 and overlaps q, whose box is 100 to 115.
        EXPECT_EQ(Real("instance_place", self, {95, 95, double(target)}), id) << c.why;
        EXPECT_EQ(Real("place_meeting", self, {95, 95, double(target)}), 1) << c.why;
        // Left out when there is filler, because that is closer to self than q is. The expected
        // value comes from the boxes: from q's edge at 115 to self's at 400 is 285 in both
        // directions, so the distance is 285 times the root of 2, about 403.
        if (c.filler == 0)
        {
            EXPECT_FLOAT_EQ(Real("distance_to_object", self, {double(target)}), float(285 * std::sqrt(2.0))) << c.why;
        }
        // The same questions once q is really in the list. It must be counted once and keep its
        // last place, so that a loop over instance_find sees the same order before and after.
        ApplyQueues();
        EXPECT_EQ(Real("instance_number", self, {double(target)}), n + 1) << c.why << ", once applied";
        EXPECT_EQ(Real("instance_find", self, {double(target), n}), id) << c.why << ", once applied";
        // Destroying leaves the instances marked, and the call after the loop deletes them. The
        // next case then starts without instances of either target object, as its counts require.
        for (CInstance* i : filler)
            Command_DestroyInstance(i);
        Command_DestroyInstance(q);
        Command_DestroyInstance(self);
        Run_DeleteMarkedInstances(&m_Room);
    }
}
} // namespace
} // namespace CommandTest
