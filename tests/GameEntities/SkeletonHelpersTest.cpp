// Choosing a skeleton sprite by art size, creating an entity with its first animation, the end-of-animation
// test and the root-motion routine.
#include "tests/GameEntities/EntitiesWorld.h"

#include <gtest/gtest.h>

#include <map>

using namespace Game;

namespace
{
// Exercises the skeleton scripts with faked skeleton builtins: this map holds the animation name
// of each instance by its id, and BoneState supplies a fixed root bone offset. Scripts write the
// map through AnimationSet and read it through AnimationGet, while tests also touch it directly to
// prepare a state or check a result. The map outlives a single test, so SetUp empties it before
// the fakes are installed.
std::map<double, std::string> s_Animation;

void AnimationSet(RValue* result, CInstance* self, CInstance*, int32_t n, RValue* a)
{
    // Anything but a string is ignored and leaves the earlier name in place.
    if (n > 0 && a[0].Kind() == VALUE_STRING) s_Animation[self->m_ID] = RValueStringPtr(&a[0]);
}
void AnimationGet(RValue* result, CInstance* self, CInstance*, int32_t, RValue*)
{
    // An id without an entry gets an empty one from operator[], so the script reads an empty
    // string.
    ZVSetString(result, s_Animation[self->m_ID].c_str());
}
} // namespace

// The root bone stands 12 right and 5 up of where the skeleton started.
static void BoneState(RValue* result, CInstance* self, CInstance* other, int32_t n, RValue* a)
{
    // The bone state is returned by filling the map whose handle is the second argument, so the
    // handle is wrapped in a Value and passed on to ds_map_add.
    Value map;
    RValueAssign(map.Raw(), &a[1]);
    Call(BUILTIN(ds_map_add), self, other, {map, "worldX", 12});
    Call(BUILTIN(ds_map_add), self, other, {map, "worldY", -5});
}

class SkeletonHelpers : public EntitiesWorld
{
protected:
    void SetUp() override
    {
        EntitiesWorld::SetUp();
        s_Animation.clear();
        Fake(BUILTIN(skeleton_animation_set), AnimationSet);
        Fake(BUILTIN(skeleton_animation_get), AnimationGet);
        Fake(BUILTIN(skeleton_bone_state_get), BoneState);
    }
};

TEST_F(SkeletonHelpers, InitChoosesTheSpriteOfTheArtSizeAndSetsTheScale)
{
    CInstance* entity = Create(Object::obj_graphics_scale);
    for (const auto& [size, sprite] : {std::pair{100.0, 11.0}, {50, 12}, {25, 13}, {15, 14}})
    {
        SetGlobal(VAR(ASSET_TYPE), size);
        // Raised again each round, so the 0 found afterwards shows that this very call cleared it.
        Set(entity, VAR(change_graphics_scale), 1);
        EXPECT_EQ(Run(entity, Script::scr_skeleton_init, {11, 12, 13, 14, 0.5}).Real(), sprite) << size;
        EXPECT_EQ(Real(entity, VAR(image_xscale)), 0.5);
        EXPECT_EQ(Real(entity, VAR(image_yscale)), 0.5);
        EXPECT_EQ(Real(entity, VAR(change_graphics_scale)), 0);
        // spr_name still holds the old handle after the call; the 1 asks ds_exists about a map.
        EXPECT_FALSE(Builtin("ds_exists", {Get(entity, VAR(spr_name)), 1}).Truth()) << "the lookup map is gone";
    }
    SetGlobal(VAR(ASSET_TYPE), 30);
    // 30 matches none of the four sizes, and the result is undefined rather than the nearest
    // sprite.
    EXPECT_EQ(Run(entity, Script::scr_skeleton_init, {11, 12, 13, 14, 1}).Raw()->Kind(), uint32_t(VALUE_UNDEFINED));
}

// A new art size is a size only: an entity turned to the left (a villager walking left when the graphics scale
// changes) goes on showing its left side, where it was turned to the right until its next turn.
TEST_F(SkeletonHelpers, InitAgainKeepsTheSideTheEntityShows)
{
    CInstance* entity = Create(Object::obj_graphics_scale);
    SetGlobal(VAR(ASSET_TYPE), 50);
    Run(entity, Script::scr_skeleton_init, {11, 12, 13, 14, 0.5});
    // A negative x scale shows the left side. The second init takes the size 0.25 and keeps the
    // sign, giving -0.25, while the y scale is simply 0.25.
    Set(entity, VAR(image_xscale), -0.5);
    Run(entity, Script::scr_skeleton_init, {11, 12, 13, 14, 0.25});
    EXPECT_EQ(Real(entity, VAR(image_xscale)), -0.25);
    EXPECT_EQ(Real(entity, VAR(image_yscale)), 0.25);
}

TEST_F(SkeletonHelpers, CreatePlacesTheEntityAndStartsItsAnimation)
{
    CInstance* stage = Create(Object::obj_graphics_scale);
    const Value id = Run(stage, Script::scr_skeleton_create, {120, 340, Object::obj_spine, "idle_001"});
    CInstance* house = FindInstance(ToIndex(id.Real()));
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->m_ObjectIndex, Object::obj_spine);
    EXPECT_EQ(Real(house, VAR(x)), 120);
    EXPECT_EQ(Real(house, VAR(y)), 340);
    EXPECT_EQ(s_Animation[house->m_ID], "idle_001");
    EXPECT_EQ(Text(house, VAR(last_animation)), "idle_001");
    EXPECT_EQ(Real(house, VAR(timer_is_hit)), 5) << "its Create event ran inside the call";
    // The script leaves its arguments and the new id in variables of the caller, so stage is read
    // here and not house.
    EXPECT_EQ(Real(stage, VAR(skeleton_x)), 120);
    EXPECT_EQ(Real(stage, VAR(skeleton_y)), 340);
    EXPECT_EQ(Real(stage, VAR(skeleton_name)), Object::obj_spine);
    EXPECT_EQ(Text(stage, VAR(skeleton_animation)), "idle_001");
    EXPECT_EQ(Real(stage, VAR(id_skeleton)), house->m_ID);
}

TEST_F(SkeletonHelpers, AnimationIsDoneWhenTheNextAdvancePassesTheLastFrame)
{
    struct Case
    {
        const char* sprite;
        double index, speed, done;
    };
    // spr_gui_box_bg_25 has 9 frames, spr_meat_001 one.
    const Case cases[] = {{"spr_gui_box_bg_25", 7, 0.5, 0}, {"spr_gui_box_bg_25", 7.5, 0.5, 0},
                          {"spr_gui_box_bg_25", 7.6, 0.5, 1}, {"spr_gui_box_bg_25", 8, 0, 0},
                          {"spr_gui_box_bg_25", 8.1, 0, 1},   {"spr_meat_001", 0, 1, 1},
                          {"spr_meat_001", 0, 0, 0}};
    CInstance* entity = Create(Object::obj_graphics_scale);
    for (const Case& c : cases)
    {
        Set(entity, VAR(sprite_index), SpriteIndex(c.sprite));
        Set(entity, VAR(image_index), c.index);
        Set(entity, VAR(image_speed), c.speed);
        // Done means index + speed lies strictly above the last frame. With nine frames that is 8:
        // 7.5 + 0.5 = 8 is not done, 7.6 + 0.5 = 8.1 is. A single frame ends at 0, so speed 1
        // finishes it at once and speed 0 does not.
        EXPECT_EQ(Run(entity, Script::scr_is_animation_done).Real(), c.done) << c.sprite << " " << c.index << " + " << c.speed;
    }
}

TEST_F(SkeletonHelpers, CompareAndRootMotion)
{
    CInstance* entity = Create(Object::obj_graphics_scale, 100, 200);
    EXPECT_EQ(Run(entity, Script::scr_skeleton_compare, {"walk", "walk"}).Real(), 0);
    EXPECT_EQ(Run(entity, Script::scr_skeleton_compare, {"walk", "idle"}).Real(), 1);
    // The second name is kept on the entity even though only the comparison result is returned.
    EXPECT_EQ(Text(entity, VAR(animation_to)), "idle");

    Set(entity, VAR(sprite_index), SpriteIndex("spr_gui_box_bg_25"));
    // Index 0 with speed 0 stays short of frame 8, so the animation is not done; last_animation
    // must still move on to walk.
    Set(entity, VAR(image_index), 0);
    Set(entity, VAR(image_speed), 0);
    s_Animation[entity->m_ID] = "walk";
    Set(entity, VAR(last_animation), "idle");
    Run(entity, Script::scr_skeleton_update);
    EXPECT_EQ(Real(entity, VAR(x)), 100) << "the animation changed but the old one had not ended";
    EXPECT_EQ(Text(entity, VAR(last_animation)), "walk");

    // 8 + 1 = 9 passes the last frame, so now the end test holds and only the unchanged name stops
    // the motion.
    Set(entity, VAR(image_index), 8);
    Set(entity, VAR(image_speed), 1);
    Run(entity, Script::scr_skeleton_update);
    EXPECT_EQ(Real(entity, VAR(x)), 100) << "the same animation: no root motion";

    // Both conditions hold at last: the name differs from walk and the old animation is done. The
    // bone offset is added to the position, 100 + 12 = 112 and 200 - 5 = 195.
    s_Animation[entity->m_ID] = "run";
    Run(entity, Script::scr_skeleton_update);
    EXPECT_EQ(Real(entity, VAR(x)), 112);
    EXPECT_EQ(Real(entity, VAR(y)), 195);
}

// An object that cannot be created gives -1, which a with-statement takes for the caller itself: the start
// animation must not land on the caller.
TEST_F(SkeletonHelpers, CreateOfAMissingObjectLeavesTheCallerAlone)
{
    CInstance* stage = Create(Object::obj_graphics_scale);
    // The caller gets a name of its own, so a start animation landing on it would show as walk_001
    // in the map or in last_animation.
    s_Animation[stage->m_ID] = "idle";
    Set(stage, VAR(last_animation), "idle");
    EXPECT_EQ(Run(stage, Script::scr_skeleton_create, {120, 340, 100000, "walk_001"}).Real(), -1);
    EXPECT_EQ(s_Animation[stage->m_ID], "idle");
    EXPECT_EQ(Text(stage, VAR(last_animation)), "idle");
    EXPECT_EQ(Real(stage, VAR(id_skeleton)), -1);
}
