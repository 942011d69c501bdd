// Destroying instances at once or after a delay, asking for an animation once, and the off-screen rules.
#include "Files/Run/Run_Room.h"
#include "tests/GameEntities/EntitiesWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;

// Checks the instance scripts in a world built by EntitiesWorld: which instances a destroy call
// removes, how a delayed destroy hands its work to a tween, when an animation request rewrites the
// state text, and where the cleanup and visibility edges lie. Each test creates its own instances,
// sets the variables a script reads, runs the script through Run and reads the outcome back from
// instances and variables. The delay is covered twice, once with the tween scripts recorded and
// once with the shared tweener stepped by hand.
class InstanceHelpers : public EntitiesWorld
{
};

TEST_F(InstanceHelpers, DestroyTakesAnObjectWithItsChildrenOrOneInstance)
{
    CInstance* spine = Create(Object::obj_spine);
    CInstance* building = Create(Object::obj_building);
    CInstance* loose = Create(Object::obj_graphics_scale);
    CInstance* second = Create(Object::obj_graphics_scale);
    Run(loose, Script::scr_instance_destroy, {-4});
    // The two are the spine and the building, since Count takes in descendants of the object asked
    // for.
    EXPECT_EQ(Count(Object::obj_spine), 2) << "noone destroys nothing";

    Run(loose, Script::scr_instance_destroy, {Object::obj_spine});
    EXPECT_FALSE(Alive(spine));
    EXPECT_FALSE(Alive(building)) << "a descendant goes with its parent object";
    EXPECT_EQ(Real(loose, VAR(which_object)), Object::obj_spine);

    // second and loose share one object, so loose surviving shows that an id picks a single
    // instance.
    Run(loose, Script::scr_instance_destroy, {second->m_ID});
    EXPECT_FALSE(Alive(second));
    EXPECT_TRUE(Alive(loose));
}

TEST_F(InstanceHelpers, DelayedDestroyIsATweenThatChangesNothingAndDestroysOnFinish)
{
    // 77 is the handle the recorded TweenFire hands back; it must turn up again in timer_blah and
    // in the finish call.
    RecordScript(Script::TweenFire, "TweenFire", 77);
    RecordScript(Script::TweenOnFinishAdd, "TweenOnFinishAdd");
    CInstance* gib = Create(Object::obj_graphics_scale);
    Set(gib, VAR(image_alpha), 0.5);
    Run(gib, Script::scr_instance_destroy_delay, {30});

    ASSERT_EQ(Calls("TweenFire").size(), 1u);
    const Recorded fire = Calls("TweenFire")[0];
    EXPECT_EQ(fire.Real(0), gib->m_ID);
    EXPECT_EQ(fire.Real(1), Script::image_alpha__);
    EXPECT_EQ(fire.Real(2), 0) << "counted in steps";
    EXPECT_EQ(fire.Real(3), Script::EaseLinear);
    // Start and end are both the current alpha, so the tween is only a timer of 30 steps.
    EXPECT_EQ(fire.Real(4), 0.5);
    EXPECT_EQ(fire.Real(5), 0.5);
    EXPECT_EQ(fire.Real(6), 30);
    EXPECT_EQ(Real(gib, VAR(timer_blah)), 77);

    ASSERT_EQ(Calls("TweenOnFinishAdd").size(), 1u);
    const Recorded finish = Calls("TweenOnFinishAdd")[0];
    EXPECT_EQ(finish.Real(0), 77);
    // The id comes twice: here as the instance the callback runs on, and after the script as the
    // argument naming what to destroy.
    EXPECT_EQ(finish.Real(1), gib->m_ID);
    EXPECT_EQ(finish.Real(2), Script::scr_instance_destroy);
    EXPECT_EQ(finish.Real(3), gib->m_ID);
    EXPECT_TRUE(Alive(gib)) << "nothing is destroyed before the tween ends";
}

// Two delays on one instance: the shorter one destroys it, and the longer one, left without its target, ends
// quietly once the instance is gone.
TEST_F(InstanceHelpers, OfTwoDelayedDestroysTheFirstToFinishDestroysAndTheOtherFindsNoTarget)
{
    CInstance* gib = Create(Object::obj_graphics_scale);
    // Kept by value, because the checks go on after the instance is destroyed and its pointer
    // should no longer be read.
    const int32_t id = gib->m_ID;
    const auto exists = [&] { return Call(BUILTIN(instance_exists), m_pSelf, m_pSelf, {id}).Truth(); };
    Run(gib, Script::scr_instance_destroy_delay, {10});
    Run(gib, Script::scr_instance_destroy_delay, {5});
    CInstance* tweener = FindInstance(ToIndex(Run(m_pSelf, Script::SharedTweener).Real()));
    ASSERT_NE(tweener, nullptr);
    for (int32_t i = 0; i < 4; ++i)
        CallScript(Script::TVTS_Tweener_Step, tweener, tweener);
    EXPECT_TRUE(exists());
    CallScript(Script::TVTS_Tweener_Step, tweener, tweener);
    EXPECT_FALSE(exists()) << "the five-step delay ends first";
    Run_ClearQueues();
    // Five steps have passed, so ten more carry the longer delay past its end at step ten, with
    // its target gone.
    for (int32_t i = 0; i < 10; ++i)
        CallScript(Script::TVTS_Tweener_Step, tweener, tweener);
    EXPECT_FALSE(exists());
}

TEST_F(InstanceHelpers, AnimationIsRequestedOnlyWhenTheCurrentStateDoesNotNameIt)
{
    struct Case
    {
        const char *current, *name, *expected;
    };
    // The state stays when its text contains the name, so RUN AWAY [EXE] already answers RUN;
    // otherwise the name plus " [INI]" replaces it. An empty name does not count as contained.
    const Case cases[] = {
        {"IDLE [EXE]", "IDLE", "IDLE [EXE]"},
        {"IDLE [INI]", "IDLE", "IDLE [INI]"},
        {"WALK [EXE]", "IDLE", "IDLE [INI]"},
        {"RUN AWAY [EXE]", "RUN", "RUN AWAY [EXE]"},
        {"NONE", "", " [INI]"},
        {"IDLE [EXE]", "", " [INI]"},
    };
    CInstance* entity = Create(Object::obj_graphics_scale);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.current) + " / " + c.name);
        Set(entity, VAR(fsm_anim), c.current);
        Run(entity, Script::scr_anim_set, {c.name});
        EXPECT_EQ(Text(entity, VAR(fsm_anim)), c.expected);
        EXPECT_EQ(Text(entity, VAR(which_animation)), c.name);
    }
}

TEST_F(InstanceHelpers, OffscreenCleanupOnlyPastALargeRulerOutside)
{
    SetGlobal(VAR(ROOM_LEFT), -1000);
    SetGlobal(VAR(ROOM_RIGHT), 1000);
    SetGlobal(VAR(ROOM_TOP), -500);
    SetGlobal(VAR(ROOM_BOTTOM), 500);
    struct Case
    {
        double x, y;
        bool survives;
    };
    // The margin is 512: 1000 + 512 = 1512 survives and 1513 does not, and vertically 500 + 512 =
    // 1012. NaN fails every ordered comparison, so its rows need a rule that keeps what is inside,
    // not one that destroys what compares as outside.
    const Case cases[] = {{0, 0, true},      {-1512, 0, true},  {-1513, 0, false}, {1512, 0, true},
                          {1513, 0, false},  {0, -1012, true},  {0, -1013, false}, {0, 1012, true},
                          {0, 1013, false}, {-1512, 1012, true}, {std::nan(""), 0, false},
                          {0, std::nan(""), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        CInstance* entity = Create(Object::obj_graphics_scale);
        Set(entity, VAR(x), c.x);
        Set(entity, VAR(y), c.y);
        Run(entity, Script::scr_cleanup_offscreen);
        EXPECT_EQ(Alive(entity), c.survives);
    }
}

TEST_F(InstanceHelpers, VisibleOffscreenUsesStrictEdgesOfTheView)
{
    CInstance* entity = Create(Object::obj_graphics_scale);
    SetAt(entity, VAR(view_xview), 0, 1000);
    SetAt(entity, VAR(view_wview), 0, 960);
    // RULER_SMALL 128, RULER_MEDIUM 256 from the start-up defaults.
    struct Case
    {
        double x;
        bool visible, wellInside;
    };
    // The view spans 1000 to 1960. Visible means strictly between 1000 - 128 = 872 and 1960 + 128
    // = 2088; well inside means strictly between 1256 and 1704.
    const Case cases[] = {{872, false, false},  {873, true, false},  {1256, true, false}, {1257, true, true},
                          {1703, true, true},   {1704, true, false}, {2087, true, false}, {2088, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        Set(entity, VAR(x), c.x);
        // A y this far away must not matter: both scripts judge x alone.
        Set(entity, VAR(y), -99999);
        Run(entity, Script::scr_visible_offscreen);
        EXPECT_EQ(Get(entity, VAR(visible)).Truth(), c.visible);
        EXPECT_EQ(Run(entity, Script::scr_visible_offscreen2).Truth(), c.wellInside);
    }
}

// A target that is no integer names no instance: it is not taken for the caller (self is -1).
TEST_F(InstanceHelpers, DestroyOfATargetThatIsNoIntegerDestroysNothing)
{
    CInstance* spine = Create(Object::obj_spine);
    // 3e9 and -3e9 are whole numbers but do not fit in 32 bits, so they count as no integer here.
    for (double target : {std::nan(""), HUGE_VAL, -HUGE_VAL, 3e9, -3e9})
    {
        SCOPED_TRACE(target);
        CInstance* caller = Create(Object::obj_graphics_scale);
        Run(caller, Script::scr_instance_destroy, {target});
        EXPECT_TRUE(Alive(caller));
        EXPECT_TRUE(Alive(spine));
    }
}
