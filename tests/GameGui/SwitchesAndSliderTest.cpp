// Toggles, radio groups and sliders in a window: hot areas, what a click, a key or a drag does to their state,
// and what the callback sees.
#include "tests/GameGui/GuiWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;

// Builds toggles, radio options and sliders with the builder scripts, run as the window that owns
// them, and feeds them a fake mouse and fake keys. A test usually runs one frame to place the
// widgets, then moves, clicks or presses and steps the window before its widgets, and finally
// reads their fields and the recorded callbacks. The draw tests record the drawing calls, set the
// state by hand after a step and call the draw event directly. Their expected coordinates are
// worked out from the widget's position, and a focused widget is expected 4 pixels up and to the
// left.
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_toggle_Draw_64);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_radio_Draw_64);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_slider_Draw_64);

class Switches : public GuiWorld
{
protected:
    // With the text measured as 40 by 12 and a margin of 10, a caption is 50 by 22 throughout,
    // which is where the 50, 25 and 11 in the expected coordinates come from.
    void SetUp() override
    {
        GuiWorld::SetUp();
        Record(BUILTIN(string_width), "width", 40);
        Record(BUILTIN(string_height), "height", 12);
        RecordCallbacks();
    }
    CInstance* Toggle(CInstance* window, const char* caption, double status, double row = 0)
    {
        const Value id = Run(window, Script::scr_gui_create_toggle,
                             {0, row, 1, 0, 0, 0, 0, caption, "FONT_DEFAULT_MEDIUM", -1, -1, "toggle_fullscreen",
                              Script::scr_callback_menu_main, "DEFAULT", status});
        return FindInstance(ToIndex(id.Real()));
    }
    // Every option gets the id radio_effects, which is what makes them one group, and the value
    // doubles as the caption.
    CInstance* Radio(CInstance* window, double row, double buttonId, const char* value, double status = 0)
    {
        const Value id = Run(window, Script::scr_gui_create_radio,
                             {0, row, buttonId, 0, 0, 0, 0, value, "FONT_DEFAULT_MEDIUM", -1, -1, "radio_effects",
                              Script::scr_callback_menu_main, "DEFAULT", value, status});
        return FindInstance(ToIndex(id.Real()));
    }
    // The track is 400 wide around the widget's x. With x at 640 it runs from 440 to 840, so the
    // tests turn a fraction f of the range into the mouse position 440 + 400 * f.
    CInstance* Slider(CInstance* window, double low, double high, double value, double divisions)
    {
        const Value id = Run(window, Script::scr_gui_create_slider,
                             {0, 0, 1, 0, 0, 0, 0, 400, 5, "slider_music", Script::scr_callback_menu_main, "DEFAULT",
                              low, high, value, divisions});
        return FindInstance(ToIndex(id.Real()));
    }
    // The drawing calls a Draw GUI event makes are recorded instead of run.
    void RecordDrawing()
    {
        Record(BUILTIN(draw_circle), "circle");
        Record(BUILTIN(draw_rectangle_colour), "rectangle");
        Record(BUILTIN(draw_set_alpha), "alpha");
        Record(BUILTIN(draw_set_colour), "colour");
        RecordScript(Script::scr_draw_text_exe, "text");
        SetGlobal(VAR(GUI_RULER_FONT_SHADOW), 4);
        SetGlobal(VAR(FONT_COLOR_OUTLINE), 1234);
    }
    // Takes one argument from every recorded call of that name, in the order of the calls, so a
    // whole drawing sequence can be compared at once.
    std::vector<double> Column(const char* name, size_t argument)
    {
        std::vector<double> values;
        for (const Recorded& r : Calls(name)) values.push_back(r.Real(argument));
        return values;
    }
    // One frame with the mouse at (x, y); `click` releases the left button there.
    void Frame(std::initializer_list<int32_t> instances, double x, double y, bool click = false)
    {
        g_Mouse.x = x;
        g_Mouse.y = y;
        // The release lasts for this one step. The held and pressed flags are left alone, so a
        // drag is made by setting them around several frames.
        g_Mouse.released = click;
        StepAll(instances);
        g_Mouse.released = false;
        ClearInput();
    }
};

TEST_F(Switches, ToggleBuilderMeasuresItsCaptionButNotABlank)
{
    CInstance* window = Window();
    CInstance* blank = Toggle(window, " ", 1);
    // The recorded width is 40 for whatever text is measured, so 0 shows that the builder treats a
    // blank caption as a case of its own and adds no margin either.
    EXPECT_EQ(Real(blank, VAR(my_width)), 0);
    EXPECT_EQ(Real(blank, VAR(my_height)), 12 + 10);
    EXPECT_EQ(Real(blank, VAR(my_status)), 1);
    EXPECT_EQ(Real(blank, VAR(my_color_font)), 65535);
    EXPECT_EQ(Real(blank, VAR(my_alpha_bg)), 0.5);
    EXPECT_EQ(Real(blank, VAR(depth)), Real(window, VAR(depth)) - 1);
    EXPECT_EQ(Real(Toggle(window, "Full screen", 0), VAR(my_width)), 40 + 10);
    CInstance* option = Radio(window, 0, 1, " ");
    EXPECT_EQ(Real(option, VAR(my_width)), 40 + 10) << "a radio option measures even a blank";
    EXPECT_EQ(Text(option, VAR(my_value)), " ");
    EXPECT_EQ(Real(option, VAR(my_color_font)), 255);
}

TEST_F(Switches, AToggleFlipsOncePerClickOrKeyAndTellsTheNewState)
{
    CInstance* window = Window();
    CInstance* toggle = Toggle(window, "Full screen", 0);
    const int32_t w = window->m_ID, t = toggle->m_ID;
    // The first frame only places the toggle; its x is checked before the hot area is worked out
    // from it.
    Frame({w, t}, 0, 0);
    EXPECT_EQ(Real(toggle, VAR(visible)), 1);
    EXPECT_EQ(Real(toggle, VAR(x)), 640);
    // The hot area covers the caption (50 wide) to the left of the switch and 35 right of it.
    Frame({w, t}, 640 - 50 - 35 - 1, 360, true);
    EXPECT_EQ(Real(toggle, VAR(is_active)), 0);
    EXPECT_TRUE(s_Callbacks.empty()) << "a release outside the hot area flips nothing";
    // 555 is the first position inside the hot area, since the release at 554 had no effect.
    // Hovering gives the toggle the focus before the click comes.
    Frame({w, t}, 640 - 50 - 35, 360);
    EXPECT_EQ(Real(toggle, VAR(is_active)), 1);
    EXPECT_EQ(Real(window, VAR(active_button)), 1);
    Frame({w, t}, 640 - 50 - 35, 360, true);
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].id, "toggle_fullscreen");
    EXPECT_EQ(s_Callbacks[0].status, 1) << "the callback reads the new state";
    EXPECT_EQ(s_Callbacks[0].self, t);

    PressKey(13);
    // The mouse leaves the hot area but the focus stays, so the key still reaches the toggle.
    g_Mouse.x = 0;
    StepAll({w, t});
    EXPECT_EQ(Real(toggle, VAR(my_status)), 0) << "a key flips the focused toggle wherever the mouse is";
    ClearInput();
    // The key is only in the held set, so these three frames contain no new press.
    g_Fake.keys[1].insert(32);
    for (int32_t i = 0; i < 3; ++i) StepAll({w, t});
    EXPECT_EQ(Real(toggle, VAR(my_status)), 0) << "a held key flips nothing";
    PressKey(32);
    StepAll({w, t});
    EXPECT_EQ(Real(toggle, VAR(my_status)), 1);
    ClearInput();
    Set(window, VAR(is_locked), 1);
    PressKey(13);
    StepAll({w, t});
    EXPECT_EQ(Real(toggle, VAR(my_status)), 1) << "a locked window's toggle takes no input";
    EXPECT_EQ(Real(toggle, VAR(is_locked)), 1);
    // One callback for the click and one for each of the two accepted key presses; the outside
    // release, the held key and the locked window add none.
    EXPECT_EQ(s_Callbacks.size(), 3u);
}

TEST_F(Switches, ARadioGroupKeepsOneChoiceAcrossWindows)
{
    CInstance* window = Window();
    CInstance* low = Radio(window, -1, 1, "LOW", 1);
    CInstance* med = Radio(window, 0, 2, "MED");
    // Two options start switched on, a state the first frame has to settle. LOW comes before HIGH
    // both in creation and in the stepping order.
    CInstance* high = Radio(window, 1, 3, "HIGH", 1);
    CInstance* elsewhere = Radio(Window(300, 200), 3, 1, "OTHER");
    const int32_t w = window->m_ID, other = ToIndex(Real(elsewhere, VAR(my_parent)));
    const std::initializer_list<int32_t> all = {w, other, low->m_ID, med->m_ID, high->m_ID, elsewhere->m_ID};
    Frame(all, 0, 0);
    EXPECT_EQ(Real(low, VAR(my_status)), 1);
    EXPECT_EQ(Real(high, VAR(my_status)), 0) << "the first option on turns the others off";

    // Rows are 65 apart and row 0 lies at 360, so HIGH in row 1 is at 425.
    const double rowY = 360 + 65;
    // Switched on by hand, so that an option in another window holds a choice of the same group
    // before MED is hovered and clicked.
    Set(elsewhere, VAR(my_status), 1);
    Frame(all, 640, 360);
    Frame(all, 640, 360, true);
    ASSERT_EQ(s_Callbacks.size(), 1u);
    EXPECT_EQ(s_Callbacks[0].self, med->m_ID);
    EXPECT_EQ(s_Callbacks[0].id, "radio_effects");
    EXPECT_EQ(s_Callbacks[0].valueText, "MED");
    EXPECT_EQ(Real(med, VAR(my_status)), 1);
    EXPECT_EQ(Real(low, VAR(my_status)), 0);
    EXPECT_EQ(Real(elsewhere, VAR(my_status)), 0) << "one id is one group, whatever the window";
    EXPECT_EQ(Real(med, VAR(has_executed)), 0) << "the click's release re-arms it at once";
    Frame(all, 640, 360, true);
    EXPECT_EQ(s_Callbacks.size(), 2u) << "choosing the chosen option tells the callback again";
    EXPECT_EQ(Real(med, VAR(my_status)), 1);

    Frame(all, 640, rowY);
    PressKey(13);
    StepAll(all);
    EXPECT_EQ(Real(high, VAR(my_status)), 1);
    // No key has been released yet, so has_executed stays set and holds back the callback of the
    // next press, although that press still changes the status.
    EXPECT_EQ(Real(high, VAR(has_executed)), 1);
    ClearInput();
    PressKey(32);
    StepAll(all);
    EXPECT_EQ(Real(high, VAR(my_status)), 0) << "a second key before the release only flips it off";
    // Two clicks and the first key press; the second key press added nothing.
    EXPECT_EQ(s_Callbacks.size(), 3u);
    ClearInput();
    ReleaseKey(13);
    StepAll(all);
    EXPECT_EQ(Real(high, VAR(has_executed)), 0);
}

TEST_F(Switches, ASliderSnapsTheDraggedValueToItsGrid)
{
    const struct
    {
        // The fraction is measured along the track from its left end. The expected values are
        // multiples of (high - low) / divisions counted from 0, not from low. For 1..11 in 5 parts
        // the step is 2, so 0.01 gives 1.1 and snaps to 2, while 0.99 gives 10.9 and snaps to 10.
        // Beyond the ends the value is low or high itself, even when that is off the grid. For
        // 0..100 in 4 parts, 60 is nearer to 50 and 65 nearer to 75.
        double low, high, divisions, fraction, expected;
    } cases[] = {{0, 10, 10, 0.37, 4},  {0, 10, 10, 0.12, 1},  {0, 10, 10, -0.1, 0}, {0, 10, 10, 1.05, 10},
                 {0, 100, 4, 0.6, 50},  {0, 100, 4, 0.65, 75}, {1, 11, 5, 0.3, 4},   {1, 11, 5, 0.01, 2},
                 {1, 11, 5, 0.99, 10}, {1, 11, 5, -0.01, 1}, {1, 11, 5, 1.01, 11}};
    for (const auto& c : cases)
    {
        CInstance* window = Window();
        CInstance* slider = Slider(window, c.low, c.high, c.low, c.divisions);
        const std::initializer_list<int32_t> both = {window->m_ID, slider->m_ID};
        // The slider needs the focus before the press, so the mouse hovers over it for a frame
        // first.
        Frame(both, 640, 360);
        ASSERT_EQ(Real(slider, VAR(is_active)), 1);
        g_Mouse.held = true;
        g_Mouse.pressed = true;
        Frame(both, 641, 360);
        g_Mouse.pressed = false;
        EXPECT_EQ(Real(slider, VAR(is_selected)), 1);
        // The mouse is 200 below the track here: once begun, a drag follows the horizontal
        // position as long as the button is held.
        Frame(both, 440 + 400 * c.fraction, 360 + 200, false);
        EXPECT_EQ(Real(slider, VAR(my_value)), c.expected) << c.low << ".." << c.high << " at " << c.fraction;
        g_Mouse.held = false;
        // Cleared so that only the report made on the release is counted.
        s_Callbacks.clear();
        Frame(both, 440 + 400 * c.fraction, 360 + 200, true);
        ASSERT_EQ(s_Callbacks.size(), 1u) << "a release anywhere reports while the slider keeps the focus";
        EXPECT_EQ(s_Callbacks[0].value, c.expected);
        EXPECT_EQ(Real(slider, VAR(is_selected)), 0);
        Call(BUILTIN(instance_destroy), m_Screen, m_Screen);
    }
}

TEST_F(Switches, ASliderKeepsAnOffGridValueUntilDraggedAndLosesTheDragOffItsArea)
{
    CInstance* window = Window();
    CInstance* slider = Slider(window, 0, 10, 3.5, 10);
    const std::initializer_list<int32_t> both = {window->m_ID, slider->m_ID};
    Frame(both, 640, 360);
    g_Mouse.held = true;
    g_Mouse.pressed = true;
    Frame(both, 641, 360);
    g_Mouse.pressed = false;
    // The button goes up without a release being signalled, so the drag has to end because the
    // button is no longer held.
    g_Mouse.held = false;
    // The press at 641 is 201 of 400 along the track, or 5.025, which snaps to 5; the starting 3.5
    // is not kept once a drag begins.
    EXPECT_EQ(Real(slider, VAR(my_value)), 5);
    Frame(both, 640, 500);
    EXPECT_EQ(Real(slider, VAR(is_selected)), 0) << "moving off with the button up ends the drag";
    // 440 is the left end of the track, so a drag still running would pull the value to 0.
    Frame(both, 440, 500);
    EXPECT_EQ(Real(slider, VAR(my_value)), 5);
}

TEST_F(Switches, TogglesAndOptionsDrawTheirSwitchCaptionAndFocusBand)
{
    RecordDrawing();
    // Colours are packed as red + green * 256 + blue * 65536, so the band is red 145, green 2,
    // blue 31.
    const double band = 145 + 2 * 256 + 31 * 65536;
    const struct
    {
        bool radio;
        double active, status, windowAlpha;
    } cases[] = {{false, 0, 0, 1}, {false, 0, 1, 1}, {false, 1, 0, 0.15}, {false, 1, 1, 1},
                 {true, 0, 0, 1},  {true, 0, 1, 1},  {true, 1, 0, 1},     {true, 1, 1, 0.15}};
    for (const auto& c : cases)
    {
        CInstance* window = Window();
        CInstance* w = c.radio ? Radio(window, 1, 1, "MED") : Toggle(window, "On", 0, 1); // caption 50 x 22
        StepAll({window->m_ID, w->m_ID});
        // Set after the step, so the draw event sees exactly these values.
        Set(window, VAR(window_alpha), c.windowAlpha);
        Set(w, VAR(is_active), c.active);
        Set(w, VAR(my_status), c.status);
        const double shift = c.active > 0.5 ? -4 : 0;
        const double x = Real(w, VAR(x)) + shift, y = Real(w, VAR(y)) + shift, a = c.windowAlpha;
        // Drops what building and stepping recorded, leaving only the calls of the draw event.
        ClearLog();
        if (c.radio)
            vtl_Object_obj_gui_radio_Draw_64(w, w);
        else
            vtl_Object_obj_gui_toggle_Draw_64(w, w);
        const std::string what = std::string(c.radio ? "radio" : "toggle") + " active " +
                                 std::to_string(int(c.active)) + " status " + std::to_string(int(c.status));
        const double ringColour = c.radio ? 255 : 65535;
        std::vector<double> radii, outlines, colours, alphas;
        // The lists are built in drawing order. A focused toggle that is on draws circles of
        // radius 25, 15, 16 and 13: focus ring, half-transparent disc, rim and the inner disc that
        // marks it as on. An idle one that is off draws only 15 and 16.
        if (c.active > 0.5)
        {
            radii.push_back(25), outlines.push_back(1), colours.push_back(ringColour);
            alphas.insert(alphas.end(), {a, a});
        }
        radii.insert(radii.end(), {c.radio ? 10.0 : 15.0, 16});
        outlines.insert(outlines.end(), {0, 1});
        colours.insert(colours.end(), {255, 65535});
        // The last alpha must be 1, so that the window's opacity does not carry over into later
        // drawing.
        alphas.insert(alphas.end(), {0.5 * a, a, 1});
        if (c.status > 0.5) radii.push_back(13), outlines.push_back(0), colours.push_back(65535);
        EXPECT_EQ(Column("circle", 2), radii) << what;
        EXPECT_EQ(Column("circle", 3), outlines) << what;
        EXPECT_EQ(Column("colour", 0), colours) << what;
        const std::vector<double> setAlphas = Column("alpha", 0);
        ASSERT_EQ(setAlphas.size(), alphas.size()) << what;
        // The alphas are products such as 0.5 * 0.15, so they are compared with a tolerance for
        // rounding.
        for (size_t i = 0; i < alphas.size(); ++i) EXPECT_DOUBLE_EQ(setAlphas[i], alphas[i]) << what << " #" << i;
        for (double cx : Column("circle", 0)) EXPECT_EQ(cx, x) << what;
        const std::vector<Recorded> rectangles = Calls("rectangle");
        ASSERT_EQ(rectangles.size(), c.active > 0.5 ? 1u : 0u) << what;
        if (!rectangles.empty())
        {
            // The focus band covers the same width as the hot area, the 50 of the caption plus 35
            // at either side, and half of the 22 high caption above and below.
            const double expected[] = {std::round(x - 50 - 35), std::round(y - 11), std::round(x + 35),
                                       std::round(y + 11), band};
            for (size_t k = 0; k < 5; ++k) EXPECT_EQ(rectangles[0].Real(k), expected[k]) << what << " #" << k;
        }
        const std::vector<Recorded> captions = Calls("text");
        ASSERT_EQ(captions.size(), 1u);
        const Recorded& t = captions[0];
        EXPECT_EQ(t.Real(0), std::round(x - 25)) << what;
        EXPECT_EQ(t.Real(1), std::round(y));
        EXPECT_EQ(t.Real(2), 2);
        EXPECT_EQ(t.Real(3), 1);
        // Both fields are 0 or 1 here, so the sum passes 0.5 when either is set: focus alone or
        // status alone lights the caption.
        EXPECT_EQ(t.Real(5), c.active + c.status > 0.5 ? 65535 : 255) << what;
        EXPECT_EQ(t.Real(6), a);
        EXPECT_EQ(t.Real(7), c.radio ? 0 : 4) << "only the toggle outlines its caption";
        Call(BUILTIN(instance_destroy), m_Screen, m_Screen);
    }
}

TEST_F(Switches, ASliderDrawsItsTrackScaleKnobAndValue)
{
    RecordDrawing();
    // The runner rounds halves to even, as nearbyint does.
    const struct
    {
        double low, high, value, active;
        double knob; // from the track's left end
        // The scale shows both ends and the rounded middle: for 1..12 the middle 6.5 becomes 6.
        // For -5..5 the middle is 0, and no text is expected for it.
        std::vector<double> scale;
    } cases[] = {{0, 10, 3, 0, 120, {0, 5, 10}},
                 {0, 10, 3, 1, 120, {0, 5, 10}},
                 {1, 12, 3.25, 0, (3.25 - 1) * 400 / 11, {1, 6, 12}},
                 {-5, 5, 0, 0, 200, {-5, 5}}};
    for (const auto& c : cases)
    {
        CInstance* window = Window();
        CInstance* slider = Slider(window, c.low, c.high, c.value, 10); // 400 x 5
        StepAll({window->m_ID, slider->m_ID});
        Set(slider, VAR(is_active), c.active);
        const double shift = c.active > 0.5 ? -4 : 0;
        const double x = Real(slider, VAR(x)) + shift, y = Real(slider, VAR(y)) + shift;
        ClearLog();
        vtl_Object_obj_gui_slider_Draw_64(slider, slider);
        const std::string what = std::to_string(c.low) + ".." + std::to_string(c.high) + " active " +
                                 std::to_string(int(c.active));
        const std::vector<Recorded> rectangles = Calls("rectangle");
        ASSERT_EQ(rectangles.size(), c.active > 0.5 ? 2u : 1u) << what;
        // The focus band is drawn before the track, so the track is the last rectangle whether or
        // not there is a band.
        const Recorded& track = rectangles.back();
        // Halves matter here: with y at 360 the edges 357.5 and 362.5 become 358 and 362, where
        // std::round would give 363 for the second.
        const double trackAt[] = {std::nearbyint(x - 200), std::nearbyint(y - 2.5), std::nearbyint(x + 200),
                                  std::nearbyint(y + 2.5), 255};
        for (size_t k = 0; k < 5; ++k) EXPECT_EQ(track.Real(k), trackAt[k]) << what << " #" << k;
        if (c.active > 0.5)
        {
            const double bandAt[] = {std::nearbyint(x - 225), std::nearbyint(y - 27.5), std::nearbyint(x + 225),
                                     std::nearbyint(y + 27.5)};
            for (size_t k = 0; k < 4; ++k) EXPECT_EQ(rectangles[0].Real(k), bandAt[k]) << what << " #" << k;
        }
        const std::vector<Recorded> texts = Calls("text");
        // The scale texts come first and the value last, hence one more than the scale has
        // entries.
        ASSERT_EQ(texts.size(), c.scale.size() + 1) << what;
        for (size_t i = 0; i < c.scale.size(); ++i)
        {
            EXPECT_EQ(texts[i].Real(4), c.scale[i]) << what << " scale " << i;
            EXPECT_EQ(texts[i].Real(5), 65535);
            EXPECT_EQ(texts[i].Real(3), 2) << "bottom-aligned above the track";
        }
        EXPECT_EQ(texts[0].Real(0), std::nearbyint(x - 200));
        EXPECT_EQ(texts[0].Real(1), std::nearbyint(y - 25));
        EXPECT_EQ(texts[c.scale.size() - 1].Real(0), std::nearbyint(x + 200));
        EXPECT_EQ(texts[c.scale.size() - 1].Real(1), std::nearbyint(y - 30));
        // The knob stands at the exact value while the text shows the rounded one: 3.25 on 1..12
        // lies about 81.8 along the track but reads 3.
        const double knob = x - 200 + c.knob;
        const Recorded& value = texts.back();
        EXPECT_EQ(value.Real(0), std::nearbyint(knob)) << what << " (an off-grid value stays where it is)";
        EXPECT_EQ(value.Real(1), std::nearbyint(y + 25));
        EXPECT_EQ(value.Real(3), 0);
        EXPECT_EQ(value.Real(4), std::nearbyint(c.value)) << what;
        EXPECT_EQ(value.Real(5), c.active > 0.5 ? 65535 : 255) << what;
        const std::vector<double> radii = Column("circle", 2);
        // Unlike the toggle and the radio option, the slider draws its focus ring after the other
        // circles.
        std::vector<double> rings{16, 13};
        if (c.active > 0.5) rings.push_back(25);
        EXPECT_EQ(radii, rings) << what;
        for (const Recorded& circle : Calls("circle")) EXPECT_DOUBLE_EQ(circle.Real(0), knob) << what;
        Call(BUILTIN(instance_destroy), m_Screen, m_Screen);
    }
}

TEST_F(Switches, ASliderDraggedUntilAnotherTookTheFocusTellsItsValueOnTheRelease)
{
    CInstance* window = Window();
    CInstance* effects = Slider(window, 0, 10, 0, 10);
    // Built directly because the Slider helper always uses row 0 and button id 1; this one needs
    // row 1 and id 2.
    const Value below = Run(window, Script::scr_gui_create_slider,
                            {0, 1, 2, 0, 0, 0, 0, 400, 5, "slider_sound_effects", Script::scr_callback_menu_main,
                             "DEFAULT", 0, 10, 0, 10});
    CInstance* music = FindInstance(ToIndex(below.Real()));
    const std::initializer_list<int32_t> all = {window->m_ID, effects->m_ID, music->m_ID};
    Frame(all, 640, 360);
    g_Mouse.held = true;
    g_Mouse.pressed = true;
    Frame(all, 641, 360);
    g_Mouse.pressed = false;
    ASSERT_EQ(Real(effects, VAR(is_selected)), 1);
    // The pointer, still held, comes down onto the slider below, which takes the focus but not the drag: the
    // press began on the other one, and the value below stays as it was.
    Frame(all, 740, 425);
    ASSERT_EQ(Real(window, VAR(active_button)), 2);
    EXPECT_EQ(Real(music, VAR(is_selected)), 0);
    EXPECT_EQ(Real(music, VAR(my_value)), 0);
    g_Mouse.held = false;
    s_Callbacks.clear();
    Frame(all, 740, 425, true);
    // Both report, in stepping order: the first because its drag was still open, the second
    // because it has the focus when the button is released.
    ASSERT_EQ(s_Callbacks.size(), 2u);
    EXPECT_EQ(Real(effects, VAR(is_active)), 0);
    EXPECT_EQ(s_Callbacks[0].self, effects->m_ID);
    EXPECT_EQ(s_Callbacks[0].value, Real(effects, VAR(my_value))) << "the value shown is the value told";
    // The press at 641 already moved the value off 0, so equal values above cannot merely be two
    // untouched zeros.
    EXPECT_NE(Real(effects, VAR(my_value)), 0);
    EXPECT_EQ(s_Callbacks[1].self, music->m_ID);
    EXPECT_EQ(s_Callbacks[1].value, 0) << "the slider passed over keeps its value";
    s_Callbacks.clear();
    Frame(all, 740, 425, true);
    ASSERT_EQ(s_Callbacks.size(), 1u) << "the drag ended with its report: the next release tells the focused one";
    EXPECT_EQ(s_Callbacks[0].self, music->m_ID);
}
