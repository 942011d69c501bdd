// Icons in a window: the sprite of the current asset size, the size taken from it, one callback per press,
// display-only icons, and the scale tweens of the focus.
#include "tests/GameGui/GuiWorld.h"

#include <gtest/gtest.h>

using namespace Game;

GAME_EVENT_DECLARATION(vtl_Object_obj_gui_icon_Draw_64);

class Icons : public GuiWorld
{
protected:
    // Type 50 and scale 0.5 make the 50 sprite the expected choice and 0.5 the rest scale from
    // which the tween targets below are worked out.
    void SetUp() override
    {
        GuiWorld::SetUp();
        SetGlobal(VAR(ASSET_TYPE), 50);
        SetGlobal(VAR(ASSET_SCALE), 0.5);
        RecordCallbacks();
        RecordScript(Script::TweenFire, "tween");
    }
    // The default -1 for width and height makes the icon take its size from the chosen sprite. The
    // four sprites are the candidates for the asset sizes 100, 50, 25 and 15, in that order.
    CInstance* Icon(CInstance* window, double width = -1, double height = -1)
    {
        const Value id =
            Run(window, Script::scr_gui_create_icon,
                {0, 0, 1, 0, 0, 0, 0, width, height, "icon_level_1", Script::scr_callback_menu_main,
                 Sprite::spr_logo_qlm_001_100, Sprite::spr_logo_qlm_001_50, Sprite::spr_logo_qlm_001_25,
                 Sprite::spr_logo_qlm_001_15});
        return FindInstance(ToIndex(id.Real()));
    }
    // Sizes are asked of the game, so the expectations follow the loaded sprite instead of
    // repeating its dimensions.
    double SpriteWidth(int32_t sprite) { return Builtin("sprite_get_width", {sprite}).Real(); }
    double SpriteHeight(int32_t sprite) { return Builtin("sprite_get_height", {sprite}).Real(); }
};

TEST_F(Icons, PicksTheSpriteOfTheAssetSizeAndTakesItsSize)
{
    CInstance* window = Window();
    CInstance* icon = Icon(window);
    EXPECT_EQ(Real(icon, VAR(sprite_index)), Sprite::spr_logo_qlm_001_50);
    EXPECT_EQ(Real(icon, VAR(my_image_xscale)), 0.5);
    EXPECT_EQ(Real(icon, VAR(change_graphics_scale)), 1) << "picked again in the first Step";
    EXPECT_EQ(Real(icon, VAR(my_width)), SpriteWidth(Sprite::spr_logo_qlm_001_50)) << "unscaled until the mouse moves";
    EXPECT_EQ(Real(icon, VAR(my_height)), SpriteHeight(Sprite::spr_logo_qlm_001_50));
    EXPECT_EQ(Real(Icon(window, 80, 60), VAR(my_width)), 80);

    SetGlobal(VAR(ASSET_TYPE), 25);
    SetGlobal(VAR(ASSET_SCALE), 0.25);
    // Moving x from -1000 to 0 counts as mouse movement, which makes the icon work out its scaled
    // size, yet keeps the pointer off the icon so that it stays unfocused.
    g_Mouse.x = 0;
    StepAll({window->m_ID, icon->m_ID});
    EXPECT_EQ(Real(icon, VAR(sprite_index)), Sprite::spr_logo_qlm_001_25);
    EXPECT_EQ(Real(icon, VAR(change_graphics_scale)), 0);
    EXPECT_EQ(Real(icon, VAR(my_width)), SpriteWidth(Sprite::spr_logo_qlm_001_25) * 0.25);
    EXPECT_EQ(Real(icon, VAR(visible)), 1);
    std::vector<Recorded> tweens;
    // Other instances may fire tweens in the same frame, so the log is narrowed to this icon by
    // the target id in argument 0. Argument 1 is the property, 3 the easing and 5 the scale to
    // reach.
    for (const Recorded& r : Calls("tween"))
        if (r.Real(0) == icon->m_ID) tweens.push_back(r);
    ASSERT_EQ(tweens.size(), 2u) << "an unfocused icon eases back to its rest scale";
    EXPECT_EQ(tweens[0].Real(1), Script::image_xscale__);
    EXPECT_EQ(tweens[0].Real(3), Script::EaseOutBack);
    EXPECT_EQ(tweens[0].Real(5), 0.25);
    EXPECT_EQ(tweens[1].Real(1), Script::image_yscale__);
}

TEST_F(Icons, AHeldKeyFiresOnceAndItsReleaseRearms)
{
    CInstance* window = Window();
    CInstance* icon = Icon(window);
    const std::initializer_list<int32_t> both = {window->m_ID, icon->m_ID};
    // Column 0, row 0 of a centred window is the GUI's centre, so the pointer rests on the icon
    // and the next frame gives it the focus.
    g_Mouse.x = 640;
    g_Mouse.y = 360;
    StepAll(both);
    ASSERT_EQ(Real(icon, VAR(is_active)), 1);
    // The frame that gave the focus may have fired tweens of its own; without this, entry 0 below
    // might not be the activation's.
    ClearLog();
    PressKey(13);
    StepAll(both);
    ClearInput();
    // Only the held set gets the key back, which imitates a key kept down after the frame of its
    // press. One press frame and three held frames must together give a single callback.
    g_Fake.keys[1].insert(13);
    StepAll(both, 3);
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].id, "icon_level_1");
    EXPECT_EQ(Real(icon, VAR(is_selected)), 1);
    std::vector<Recorded> tweens;
    for (const Recorded& r : Calls("tween"))
        if (r.Real(0) == icon->m_ID) tweens.push_back(r);
    ASSERT_GE(tweens.size(), 4u);
    EXPECT_EQ(tweens[0].Real(3), Script::EaseOutElastic) << "an activation pops toward 1.5 times the rest scale";
    // The rest scale is 0.5, so the activation aims at 0.5 * 1.5 = 0.75 and the focus at 0.5 *
    // 1.25 = 0.625.
    EXPECT_EQ(tweens[0].Real(5), 0.75);
    EXPECT_EQ(tweens[2].Real(5), 0.625) << "the focus eases toward 1.25 times";
    ReleaseKey(13);
    StepAll(both);
    // Clearing has_executed is what lets the icon fire again. The focus goes as well, although the
    // pointer has not moved.
    EXPECT_EQ(Real(icon, VAR(has_executed)), 0);
    EXPECT_EQ(Real(icon, VAR(is_active)), 0);

    Set(icon, VAR(is_locked_last), 1);
    // Key 13 is still in the released set from the step before and has to go, so that the mouse is
    // the sole input of this frame. The pointer moves by one pixel and stays on the icon.
    ClearInput();
    g_Mouse.x = 641;
    g_Mouse.released = true;
    StepAll(both);
    EXPECT_EQ(s_Callbacks.size(), 1u) << "a display-only icon answers no input";
    EXPECT_EQ(Real(icon, VAR(is_locked)), 1);
}

TEST_F(Icons, FocusAndPressEachAddAnAdditiveCopy)
{
    CInstance* window = Window();
    CInstance* icon = Icon(window);
    // An icon shows with its window, which its first Step shows.
    StepAll({window->m_ID});
    Record(BUILTIN(draw_self), "self");
    Record(BUILTIN(draw_set_blend_mode), "blend");
    // Hover and focus share one copy, so both at 1 still give one, while a press adds its own:
    // focus and press together give two. The 0.9 and 0.5 rows show that a value short of 1 adds
    // nothing.
    const struct
    {
        double hover, active, selected;
        size_t copies;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0.9, 0, 0}, {1, 1, 0, 1},
                 {0, 0, 1, 1}, {0, 1, 1, 2}, {0, 0, 0.5, 0}};
    for (const auto& c : cases)
    {
        // The flags are set by hand and the icon is drawn without a Step in between, which could
        // overwrite them.
        Set(icon, VAR(is_hover), c.hover);
        Set(icon, VAR(is_active), c.active);
        Set(icon, VAR(is_selected), c.selected);
        ClearLog();
        vtl_Object_obj_gui_icon_Draw_64(icon, icon);
        std::vector<std::string> calls;
        for (const Recorded& r : Log())
            calls.push_back(r.name == "self" ? "self" : "blend " + std::to_string(int(r.Real(0))));
        // The plain draw comes first, and every copy is wrapped in blend mode 1 and a return to 0.
        // Comparing the whole sequence catches a blend mode left on after the icon, which a count
        // of draws would miss.
        std::vector<std::string> expected{"self"};
        for (size_t i = 0; i < c.copies; ++i) expected.insert(expected.end(), {"blend 1", "self", "blend 0"});
        EXPECT_EQ(calls, expected) << c.hover << " " << c.active << " " << c.selected;
    }
}
