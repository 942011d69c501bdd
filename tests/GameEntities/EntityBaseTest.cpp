// The skeleton entities' shared defaults and drawing: the parent chain of Create events, the rounding of
// the position at every Draw, and the hit and rampage tints with the red flash.
#include "tests/GameEntities/EntitiesWorld.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks what entities draw by reading the arguments that reach the recorded drawing built-ins.
// Most tests create an entity, set its hit, place or scale variables, run a drawing script and
// compare tints or positions; one calls the Draw event declared here directly. The hit state lives
// in the entity's own variables and changes as it is drawn, so the order and number of frames in a
// test matter. The nine-slice tests use faked sprite sizes, which lets their boxes be worked out
// by hand.
extern void vtl_Object_obj_spine_Draw_0(CInstance*, CInstance*);

using namespace Game;

class EntityBase : public EntitiesWorld
{
protected:
    void SetUp() override
    {
        EntitiesWorld::SetUp();
        Record(BUILTIN(draw_skeleton), "draw_skeleton");
        Record(BUILTIN(draw_sprite_ext), "draw_sprite_ext");
        Record(BUILTIN(draw_set_blend_mode), "draw_set_blend_mode");
        // The two getters answer fixed names, which must turn up again as arguments 1 and 2 of
        // draw_skeleton.
        Record(BUILTIN(skeleton_animation_get), "skeleton_animation_get", "walk_001");
        Record(BUILTIN(skeleton_skin_get), "skeleton_skin_get", "default");
        // With no rampage a plain entity is drawn white, 16777215; a rampage changes the main
        // copy's tint.
        SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 0);
    }
    // The tints of this frame's draws: the main copy first, then a red flash copy when one was drawn (with
    // its additive blending around it).
    std::vector<double> Frame(CInstance* entity, int32_t script)
    {
        // The log is emptied first, so the tints belong to this one run of the script.
        ClearLog();
        Run(entity, script);
        std::vector<double> tints;
        bool additive = false;
        for (const Recorded& call : Log())
        {
            // Blend mode 1 is additive. Copies drawn while it is on get 0.5 added to their tint,
            // so a red flash reads 255.5 and cannot be mistaken for a red main copy, 255.
            if (call.name == "draw_set_blend_mode") additive = call.Real(0) == 1;
            // The colour is argument 9 of draw_skeleton but argument 7 of draw_sprite_ext, which
            // has no animation and skin arguments.
            if (call.name == "draw_skeleton") tints.push_back(call.Real(9) + (additive ? 0.5 : 0));
            if (call.name == "draw_sprite_ext") tints.push_back(call.Real(7) + (additive ? 0.5 : 0));
        }
        // A frame that ends by setting the blend mode must set it to 0, or what is drawn next
        // would be additive too.
        if (!Log().empty() && Log().back().name == "draw_set_blend_mode")
        {
            EXPECT_EQ(Log().back().Real(0), 0) << "blending is left normal";
        }
        return tints;
    }
};

TEST_F(EntityBase, CreateGivesTheDefaultsThroughTheParentChain)
{
    for (int32_t object : {Object::obj_spine, Object::obj_playerCanHit, Object::obj_building})
    {
        SCOPED_TRACE(object);
        CInstance* entity = Create(object);
        Set(entity, VAR(image_angle), 0);
        EXPECT_EQ(Real(entity, VAR(change_graphics_scale)), 1);
        EXPECT_EQ(Real(entity, VAR(draw_image_angle)), 0);
        EXPECT_EQ(Real(entity, VAR(draw_flashing)), 0);
        EXPECT_EQ(Real(entity, VAR(is_hit)), 0);
        EXPECT_EQ(Real(entity, VAR(timer_is_hit)), 5);
        EXPECT_EQ(Text(entity, VAR(pause_skeleton_animation)), "");
        EXPECT_EQ(Real(entity, VAR(pause_image_index)), 0);
        EXPECT_EQ(Real(entity, VAR(pause_image_speed)), 0);
    }
}

TEST_F(EntityBase, DrawRoundsThePositionForGood)
{
    // The rounded position is written back, so fractions do not add up. At 0.4 a step, 100.4 falls
    // back to 100 ten times and the entity stays; at 0.6, 100.6 becomes 101 and ten steps end at
    // 110.
    for (const auto& [step, moved] : {std::pair{0.4, 0.0}, {0.6, 10.0}})
    {
        CInstance* entity = Create(Object::obj_spine, 100, 50);
        Set(entity, VAR(visible), 1);
        for (int i = 0; i < 10; ++i)
        {
            Set(entity, VAR(x), Real(entity, VAR(x)) + step);
            vtl_Object_obj_spine_Draw_0(entity, entity);
        }
        EXPECT_EQ(Real(entity, VAR(x)), 100 + moved) << step << " pixels per step";
        EXPECT_EQ(Calls("draw_skeleton").back().Real(4), 100 + moved) << "drawn where it now stands";
    }
    const Recorded last = Calls("draw_skeleton").back();
    EXPECT_EQ(last.Text(1), "walk_001");
    EXPECT_EQ(last.Text(2), "default");
}

TEST_F(EntityBase, HitShowsFiveFlashFramesThenEnds)
{
    CInstance* peasant = Create(Object::obj_playerCanHit);
    Set(peasant, VAR(visible), 1);
    // Not hit: a single white copy and no flash.
    EXPECT_EQ(Frame(peasant, Script::scr_draw_spine), std::vector<double>{16777215});
    Set(peasant, VAR(is_hit), 1);
    // The timer starts at 5 and gives five frames with a red main copy and a flash. The sixth
    // frame finds it used up, draws red without a flash, clears is_hit and sets the timer back to
    // 5 for the next hit.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(Frame(peasant, Script::scr_draw_spine), (std::vector<double>{255, 255.5})) << frame;
    EXPECT_EQ(Frame(peasant, Script::scr_draw_spine), std::vector<double>{255}) << "the sixth frame ends the hit";
    EXPECT_EQ(Real(peasant, VAR(is_hit)), 0);
    EXPECT_EQ(Real(peasant, VAR(timer_is_hit)), 5);
    EXPECT_EQ(Frame(peasant, Script::scr_draw_spine), std::vector<double>{16777215});

    SetGlobal(VAR(GAMEPLAY_IS_RAMPAGING), 1);
    Set(peasant, VAR(is_hit), 1);
    EXPECT_EQ(Frame(peasant, Script::scr_draw_spine), (std::vector<double>{0, 255.5})) << "black, flash on top";

    // The rampage frame took the timer from 5 to 4. The invisible frame must draw nothing and
    // leave it at 4.
    Set(peasant, VAR(visible), 0);
    EXPECT_TRUE(Frame(peasant, Script::scr_draw_spine).empty());
    EXPECT_EQ(Real(peasant, VAR(timer_is_hit)), 4) << "an invisible entity keeps its flash state";
}

TEST_F(EntityBase, TheMonstersFlashAlternatesWhileItStaysHit)
{
    CInstance* monster = Create(Object::obj_monster_001);
    Set(monster, VAR(visible), 1);
    Set(monster, VAR(is_hit), 1);
    // With the timer at 1 an ordinary entity would flash once and end its hit on the next frame;
    // the monster goes on, with the flash copy on alternate frames.
    Set(monster, VAR(timer_is_hit), 1);
    std::vector<size_t> copies;
    for (int frame = 0; frame < 4; ++frame)
        copies.push_back(Frame(monster, Script::scr_draw_spine).size());
    EXPECT_EQ(copies, (std::vector<size_t>{2, 1, 2, 1}));
    EXPECT_EQ(Real(monster, VAR(is_hit)), 1) << "the monster's own code ends its hit";
    Set(monster, VAR(is_hit), 0);
    EXPECT_EQ(Frame(monster, Script::scr_draw_spine), std::vector<double>{16777215});
    EXPECT_EQ(Real(monster, VAR(is_hit_flash)), 0);
}

TEST_F(EntityBase, SpriteDrawingFlashesForEveryCallerAndUsesTheWholeFrame)
{
    CInstance* arrow = Create(Object::obj_spine);
    Set(arrow, VAR(visible), 1);
    Set(arrow, VAR(image_index), 0);
    Set(arrow, VAR(is_hit), 1);
    // A timer already at 0 gives the same closing frame as the sixth one of the skeleton drawing:
    // red, no flash, hit cleared.
    Set(arrow, VAR(timer_is_hit), 0);
    EXPECT_EQ(Frame(arrow, Script::scr_draw_sprite), std::vector<double>{255}) << "timer 0 ends the hit at once";
    EXPECT_EQ(Real(arrow, VAR(is_hit)), 0);
    CInstance* monster = Create(Object::obj_monster_001);
    Set(monster, VAR(visible), 1);
    Set(monster, VAR(is_hit), 1);
    Set(monster, VAR(timer_is_hit), 5);
    // The sprite drawing counts the monster's timer down from 5 to 4 like that of any other
    // entity, where the skeleton drawing alternates.
    EXPECT_EQ(Frame(monster, Script::scr_draw_sprite), (std::vector<double>{255, 255.5}))
        << "no separate rule for the monster";
    EXPECT_EQ(Real(monster, VAR(timer_is_hit)), 4);
}

TEST_F(EntityBase, NineSlicesJoinIntoTheBox)
{
    // A slice is taken to be 10 by 8. The box of 60 by 40 leaves 40 by 24 between the corners, so
    // the middle slices are scaled by 40 / 10 = 4 and 24 / 8 = 3.
    Record(BUILTIN(sprite_get_width), "sprite_get_width", 10);
    Record(BUILTIN(sprite_get_height), "sprite_get_height", 8);
    CInstance* window = Create(Object::obj_graphics_scale);
    Run(window, Script::scr_draw_resizable_ext, {3, 100.5, 50, 60, 40, -1, 2});
    const std::vector<Recorded> pieces = Calls("draw_sprite_ext");
    // Fatal, because the loop below indexes nine pieces.
    ASSERT_EQ(pieces.size(), 9u);
    // Box 60 by 40 whose top-left is one slice left and two up of (100.5, 50).
    const double px[3] = {90, 100, 140}, py[3] = {34, 42, 66}, sx[3] = {1, 4, 1}, sy[3] = {1, 3, 1};
    // Frames 0 to 8 run row by row: i % 3 is the column and i / 3 the row, so frame 5 sits at
    // (140, 42).
    for (size_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].Real(0), 3);
        EXPECT_EQ(pieces[i].Real(1), double(i));
        EXPECT_EQ(pieces[i].Real(2), px[i % 3]);
        EXPECT_EQ(pieces[i].Real(3), py[i / 3]);
        EXPECT_EQ(pieces[i].Real(4), sx[i % 3]);
        EXPECT_EQ(pieces[i].Real(5), sy[i / 3]);
        EXPECT_EQ(pieces[i].Real(6), 0);
    }

    ClearLog();
    // A 5 by 5 box is smaller than two corners, 20 by 16. The space between them is held at 0
    // instead of going negative, so the right corner starts at 10.
    Run(window, Script::scr_draw_resizable_ext, {3, 0, 0, 5, 5, 0, 0});
    const std::vector<Recorded> small = Calls("draw_sprite_ext");
    ASSERT_EQ(small.size(), 9u);
    EXPECT_EQ(small[2].Real(2), 10) << "corners edge to edge";
    EXPECT_EQ(small[1].Real(4), 0) << "edges stretched to nothing";
    EXPECT_EQ(small[4].Real(5), 0);
}

// Both drawings take the instance's sprite, frame, place, scale and alpha, the skeleton its own drawing angle
// and the sprite its image angle and whole frame; the flash copy differs from the main copy in its tint alone.
TEST_F(EntityBase, TheDrawingTakesTheInstancesPlaceScaleAngleAndAlpha)
{
    CInstance* entity = Create(Object::obj_playerCanHit);
    Set(entity, VAR(visible), 1);
    Set(entity, VAR(sprite_index), Sprite::spr_rider_25);
    Set(entity, VAR(image_index), 2.7);
    Set(entity, VAR(x), 100);
    Set(entity, VAR(y), 50);
    Set(entity, VAR(image_xscale), 2);
    Set(entity, VAR(image_yscale), 3);
    Set(entity, VAR(image_angle), 10);
    // The two angles differ so that the test can tell which one each drawing uses.
    Set(entity, VAR(draw_image_angle), 20);
    Set(entity, VAR(image_alpha), 0.4);
    // Read back from the instance, so the expected frame is what it holds; the skeleton gets the
    // fraction, the sprite the whole number.
    const double frame = Real(entity, VAR(image_index));
    const struct
    {
        int32_t script;
        const char* drawn;
        std::vector<double> arguments; // the tint's place holds -1
        size_t tint;
    } cases[] = {
        {Script::scr_draw_spine, "draw_skeleton", {Sprite::spr_rider_25, -2, -2, frame, 100, 50, 2, 3, 20, -1, 0.4}, 9},
        {Script::scr_draw_sprite,
         "draw_sprite_ext",
         {Sprite::spr_rider_25, std::trunc(frame), 100, 50, 2, 3, 10, -1, 0.4},
         7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.drawn);
        // Drawing counts the hit down, so it is set up afresh for each script; a timer above 0
        // gives the two copies asserted below.
        Set(entity, VAR(is_hit), 1);
        Set(entity, VAR(timer_is_hit), 5);
        ClearLog();
        Run(entity, c.script);
        const std::vector<Recorded> drawn = Calls(c.drawn);
        ASSERT_EQ(drawn.size(), 2u);
        for (size_t copy = 0; copy < 2; ++copy)
            for (size_t i = 0; i < c.arguments.size(); ++i)
            {
                // The value -2 marks arguments this test leaves out.
                if (c.arguments[i] == -2) continue; // the animation and skin, as their getters answer
                // Both copies are red, as the entity is hit and no rampage is on.
                const double expected = i == c.tint ? 255 : c.arguments[i];
                EXPECT_NEAR(drawn[copy].Real(i), expected, 1e-6) << "copy " << copy << " argument " << i;
            }
    }
}

// At an instance scale other than 1 the box is measured at that scale, the slices are placed by their
// unscaled size and drawn at the scale, in the instance's blend colour and alpha.
TEST_F(EntityBase, NineSlicesAtTheInstanceScaleTakeItsBlendAndAlpha)
{
    Record(BUILTIN(sprite_get_width), "sprite_get_width", 10);
    Record(BUILTIN(sprite_get_height), "sprite_get_height", 8);
    CInstance* window = Create(Object::obj_graphics_scale);
    Set(window, VAR(image_xscale), 2);
    Set(window, VAR(image_yscale), 0.5);
    Set(window, VAR(image_blend), 65280);
    Set(window, VAR(image_alpha), 0.6);
    Run(window, Script::scr_draw_resizable_ext, {3, 100.5, 50, 60, 40, 0, 0});
    const std::vector<Recorded> pieces = Calls("draw_sprite_ext");
    ASSERT_EQ(pieces.size(), 9u);
    // Box 120 by 20: the edges stretch by (120 - 20) / 10 across and (20 - 16) / 8 down.
    const double px[3] = {100, 110, 210}, py[3] = {50, 58, 62}, sx[3] = {2, 20, 2}, sy[3] = {0.5, 0.25, 0.5};
    for (size_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].Real(2), px[i % 3]);
        EXPECT_EQ(pieces[i].Real(3), py[i / 3]);
        EXPECT_EQ(pieces[i].Real(4), sx[i % 3]);
        EXPECT_EQ(pieces[i].Real(5), sy[i / 3]);
        EXPECT_EQ(pieces[i].Real(7), 65280);
        EXPECT_NEAR(pieces[i].Real(8), 0.6, 1e-6) << "alpha is kept in single precision";
    }
}
