// A parent set, taken away or deleted has the collision pairs rebuilt, also under the collision stage.
#include "Files/Base/Code_Function.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Object/Event_Class.h"
#include "tests/Frame/FrameWorld.h"
#include "tests/fixtures/Values.h"

#include <map>

using namespace FrameScene;

// The stage goes on with the pairs after the one whose event ran: no pair runs twice in a frame, and a pair
// that an earlier object gained runs from the next frame.
TEST_F(FrameWorld, ACollisionEventThatSetsAParentRunsEveryLaterPairOnce)
{
    Start({Object("obj_p", {{EVENT_COLLISION, 3, TEST_CODE_HOOK}}), Object("obj_q", {}),
           Object("obj_r", {{EVENT_COLLISION, 3, TEST_CODE_HOOK}}), Object("obj_t", {})},
          {Room("rm", {Place(0, 100001), Place(1, 100002), Place(2, 100003), Place(3, 100004)})});
    const int32_t sprite = SolidSprite(8, 1);
    for (int32_t id = 100001; id <= 100004; ++id)
        Instance(id)->SetSpriteIndex(sprite);
    int32_t setParent = -1;
    if (!Code_Function_Find("object_set_parent", &setParent)) Function_Resource_Init();
    ASSERT_TRUE(Code_Function_Find("object_set_parent", &setParent));
    std::map<int32_t, int32_t> hits;
    g_TestLinkHook = [&](CInstance* self, CInstance*)
    {
        ++hits[self->m_ObjectIndex];
        if (self->m_ObjectIndex != 2 || hits[2] != 1) return;
        RValue args[2] = {Fixture::Real(1), Fixture::Real(0)};
        RValue result;
        RValue_SetUndefined(&result);
        g_pFunctions[setParent].m_pFunction(&result, self, self, 2, args);
    };
    Frames(1);
    EXPECT_EQ(hits, (std::map<int32_t, int32_t>{{0, 1}, {2, 1}}));
    hits.clear();
    Frames(1);
    g_TestLinkHook = nullptr;
    EXPECT_EQ(hits, (std::map<int32_t, int32_t>{{0, 1}, {1, 1}, {2, 1}}));
}

// obj_a meets obj_c only through obj_c's parent obj_p. Once obj_c has no parent, the two have no collision event
// between them: as solid instances that never had one, they pass through each other instead of stopping each
// other.
TEST_F(FrameWorld, SolidInstancesStopEachOtherNoMoreOnceTheParentTheyMetThroughIsTakenAway)
{
    Pack::Object a = Object("obj_a", {{EVENT_COLLISION, 1, TEST_CODE_LOG}});
    Pack::Object c = Object("obj_c", {});
    c.parent = 1;
    a.solid = c.solid = true;
    Start({a, Object("obj_p", {}), c}, {Room("rm", {Place(0, 100001, 0, 0), Place(2, 100002, 10, 0)})});
    const int32_t sprite = SolidSprite(8, 1);
    Instance(100001)->SetSpriteIndex(sprite);
    Instance(100002)->SetSpriteIndex(sprite);
    int32_t setParent = -1;
    if (!Code_Function_Find("object_set_parent", &setParent)) Function_Resource_Init();
    ASSERT_TRUE(Code_Function_Find("object_set_parent", &setParent));
    const auto parentOfC = [&](double parent)
    {
        RValue args[2] = {Fixture::Real(2), Fixture::Real(parent)};
        RValue result;
        RValue_SetUndefined(&result);
        g_pFunctions[setParent].m_pFunction(&result, nullptr, nullptr, 2, args);
    };
    Instance(100001)->SetHSpeed(6.0f);
    EXPECT_EQ(Joined(Frames(1)), "event Collision2 obj_a 100001\n");
    EXPECT_FLOAT_EQ(Instance(100001)->m_X, 0.0f) << "stopped by obj_c while they meet through obj_p";

    parentOfC(-1);
    EXPECT_EQ(Joined(Frames(1)), "");
    EXPECT_FLOAT_EQ(Instance(100001)->m_X, 6.0f) << "nothing stops it once they have no collision event";

    parentOfC(1);
    Instance(100001)->SetPosition(0.0f, 0.0f);
    EXPECT_EQ(Joined(Frames(1)), "event Collision2 obj_a 100001\n");
    EXPECT_FLOAT_EQ(Instance(100001)->m_X, 0.0f) << "the parent given back brings the pair back";
}

// The same two objects, obj_c's parent deleted: once obj_p is gone they have no collision event between them, and
// the pair made through it goes with it.
TEST_F(FrameWorld, SolidInstancesStopEachOtherNoMoreOnceTheParentTheyMetThroughIsDeleted)
{
    Pack::Object a = Object("obj_a", {{EVENT_COLLISION, 1, TEST_CODE_LOG}});
    Pack::Object c = Object("obj_c", {});
    c.parent = 1;
    a.solid = c.solid = true;
    Start({a, Object("obj_p", {}), c}, {Room("rm", {Place(0, 100001, 0, 0), Place(2, 100002, 10, 0)})});
    const int32_t sprite = SolidSprite(8, 1);
    Instance(100001)->SetSpriteIndex(sprite);
    Instance(100002)->SetSpriteIndex(sprite);
    int32_t deleteObject = -1;
    if (!Code_Function_Find("object_delete", &deleteObject)) Function_Resource_Init();
    ASSERT_TRUE(Code_Function_Find("object_delete", &deleteObject));
    Instance(100001)->SetHSpeed(6.0f);
    EXPECT_EQ(Joined(Frames(1)), "event Collision2 obj_a 100001\n");
    EXPECT_FLOAT_EQ(Instance(100001)->m_X, 0.0f) << "stopped by obj_c while they meet through obj_p";

    RValue args[1] = {Fixture::Real(1)};
    RValue result;
    RValue_SetUndefined(&result);
    g_pFunctions[deleteObject].m_pFunction(&result, nullptr, nullptr, 1, args);
    EXPECT_EQ(result.val, 1.0);
    EXPECT_EQ(Joined(Frames(1)), "");
    EXPECT_FLOAT_EQ(Instance(100001)->m_X, 6.0f) << "nothing stops it once the parent is deleted";
}
