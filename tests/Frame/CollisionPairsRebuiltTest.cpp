// A collision event that sets a parent has the collision pairs rebuilt under the collision stage.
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
