// Windows and push buttons built in a loaded game: placement, the mouse's hot area, locks, the end of a
// window, and how a click, a key or a pad button reaches the callback.
#include "tests/GameGui/GuiWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;

// Declared here so that the drawing tests can call a Draw event as a plain function, with the
// widget as both self and other. Step runs no Draw event for them, so the log then holds only what
// the test asked for.
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_window_Draw_64);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_window_Draw_75);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_button_Draw_64);

class Windows : public GuiWorld
{
};

TEST_F(Windows, BuilderPlacesAndStylesTheWindow)
{
    m_Screen = Create(Object::obj_gui_menu_options);
    Set(m_Screen, VAR(depth), -10000);
    // A left and top of -1 ask for a centred window, and the next two numbers are then its width
    // and height: 600 by 400 around (640, 360) starts at 340, 160. With a real left and top they
    // are the right and bottom edges instead, so 100, 50, 500, 350 gives 400 by 300 at 100, 50.
    const struct
    {
        double left, top, right, bottom;
        const char* style;
        double x, y, width, height, colour;
    } cases[] = {{-1, -1, 600, 400, "DEFAULT", 640 - 300, 360 - 200, 600, 400, 65535},
                 {100, 50, 500, 350, "WARNING", 100, 50, 400, 300, 16777215}};
    for (const auto& c : cases)
    {
        const Value id = Run(m_Screen, Script::scr_gui_create_window,
                             {c.left, c.top, c.right, c.bottom, "TITLE", "FONT_DEFAULT_LARGE", c.style});
        CInstance* window = FindInstance(ToIndex(id.Real()));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Real(m_Screen, VAR(my_child)), id.Real());
        EXPECT_EQ(Real(window, VAR(my_parent)), m_Screen->m_ID);
        // One less than the depth of -10000 given to the screen above: the window is drawn over
        // the screen that made it.
        EXPECT_EQ(Real(window, VAR(depth)), -10001);
        EXPECT_EQ(Real(window, VAR(my_x)), c.x) << c.style;
        EXPECT_EQ(Real(window, VAR(my_y)), c.y);
        EXPECT_EQ(Real(window, VAR(my_width)), c.width);
        EXPECT_EQ(Real(window, VAR(my_height)), c.height);
        EXPECT_EQ(Real(window, VAR(my_color_font)), c.colour);
        EXPECT_EQ(Real(window, VAR(window_alpha)), 1);
        EXPECT_EQ(Real(window, VAR(visible)), 0) << "hidden until its first Step";
        // The fake audio keeps pitch and gain by sound id, so the window's own sound is looked up
        // first. Buttons use other values, a pitch of 2 and a gain of 0.25.
        const double sound = Real(window, VAR(id_sfx_menu));
        EXPECT_EQ(g_Fake.pitches[sound], 4);
        EXPECT_EQ(g_Fake.gains[sound], 1);
    }
}

// Follows a lock from the caller to the window and on to its button, then the end of the screen
// down the same chain. Each link reacts in its own Step, so the test has to step the widgets
// between a change and its check.
TEST_F(Windows, ALockedWindowStaysDimmedAndItsEndTakesItsButtons)
{
    CInstance* window = Window();
    const int32_t windowId = window->m_ID;
    const int32_t button = Button(window, 0, 0, 1, "button_ok")->m_ID;
    Step(windowId, {button});
    EXPECT_EQ(Real(window, VAR(visible)), 1);
    // my_x is relative to the parent: a centred window 600 wide has 640 - 300 = 340, and Step adds
    // the screen's x to it.
    EXPECT_EQ(Real(window, VAR(x)), Real(m_Screen, VAR(x)) + 340);
    EXPECT_EQ(Real(Live(button), VAR(x)), Real(window, VAR(x)) + 300) << "the button sits at the window's centre";
    EXPECT_EQ(Real(Live(button), VAR(visible)), 1);

    Run(m_Screen, Script::scr_gui_lock_window, {windowId});
    EXPECT_EQ(Real(m_Screen, VAR(which_window)), windowId);
    Step(windowId, {button});
    EXPECT_EQ(Real(window, VAR(window_alpha)), 0.15);
    EXPECT_EQ(Real(Live(button), VAR(is_locked)), 1);
    // After the unlock the flag is set again by hand, without the script. The window is still
    // dimmed after the next Step, so Step reads is_locked and does not reset it.
    Run(m_Screen, Script::scr_gui_unlock_window, {windowId});
    Set(window, VAR(is_locked), 1);
    Step(windowId, {button});
    EXPECT_EQ(Real(window, VAR(window_alpha)), 0.15) << "a window never clears its own lock";

    // Only the screen is destroyed here. The window finds its parent gone in its next Step and
    // ends itself; the empty list keeps the button from stepping in the same call, which is why it
    // outlives the window.
    Call(BUILTIN(instance_destroy), m_Screen, m_Screen, {m_Screen->m_ID});
    Step(windowId, {});
    EXPECT_EQ(Live(windowId), nullptr);
    EXPECT_NE(Live(button), nullptr) << "the button lives until its own next Step";
    // -1 stands for no window, as that one has ended; only the button steps, and it now misses its
    // parent.
    Step(-1, {button});
    EXPECT_EQ(Live(button), nullptr);
}

// Both scripts note the id in the caller's which_window before it matters whether an instance has
// that id, so the field holds 987654 although nothing was locked or closed.
TEST_F(Windows, LockingAnIdThatIsGoneDoesNothing)
{
    m_Screen = Create(Object::obj_gui_menu_options);
    Run(m_Screen, Script::scr_gui_lock_window, {987654});
    Run(m_Screen, Script::scr_gui_close_window, {987654});
    EXPECT_EQ(Real(m_Screen, VAR(which_window)), 987654);
}

// A window id that is no integer (no number, an infinity, one past 32 bits) names no window: the widget that
// passes it is neither locked, unlocked nor slid out and ended in its window's place.
TEST_F(Windows, LockingOrClosingAnIdThatIsNoIntegerLeavesTheCallerAlone)
{
    // Closing a window slides it with a tween, so the tween system and the bottom edge it slides
    // to must exist. Without them a close that wrongly hit the caller would not show.
    FrameworkWorld::Run(Script::TweenVTS_Init);
    SetGlobal(VAR(GUI_BOTTOM), 720);
    // The third value is 2 to the 32nd plus 100001. A conversion that kept only the low 32 bits
    // would turn it into 100001, which looks like an ordinary instance id.
    for (const double bad : {std::nan(""), HUGE_VAL, 4294967296.0 + 100001})
    {
        SCOPED_TRACE(bad);
        CInstance* window = Window();
        CInstance* button = Button(window, 0, 0, 1, "button_ok");
        const int32_t buttonId = button->m_ID;
        Step(window->m_ID, {buttonId});
        // The button is self here, so it is the caller that a wrongly resolved id would fall back
        // on.
        Run(button, Script::scr_gui_lock_window, {bad});
        EXPECT_EQ(Real(button, VAR(is_locked)), 0);
        // Locked by hand first, because an unlock that hit the caller could not be seen on a
        // button that was already unlocked.
        Set(button, VAR(is_locked), 1);
        Run(button, Script::scr_gui_unlock_window, {bad});
        EXPECT_EQ(Real(button, VAR(is_locked)), 1);
        Set(button, VAR(is_locked), 0);
        const double y = Real(button, VAR(my_y));
        Run(button, Script::scr_gui_close_window, {bad});
        // 20 frames are more than the 15 steps a closing slide takes, so a close that had landed
        // on the button would have ended it by the end of the loop.
        for (int32_t frame = 0; frame < 20 && Live(buttonId) != nullptr; ++frame)
        {
            // SharedTweener gives the id of the instance that advances the tweens. Its Step has to
            // be called by hand, as Step in this fixture runs only the window and the buttons.
            const Value tweener = FrameworkWorld::Run(Script::SharedTweener);
            if (CInstance* t = Live(ToIndex(tweener.Real()))) CallScript(Script::TVTS_Tweener_Step, t, t);
        }
        // Must stop the test on failure: the next line reads through the button pointer, which is
        // no longer valid once the instance has ended.
        ASSERT_NE(Live(buttonId), nullptr) << "the caller was closed";
        EXPECT_EQ(Real(button, VAR(my_y)), y);
        EXPECT_EQ(Real(window, VAR(is_locked)), 0);
    }
}

TEST_F(Windows, DrawsTheBoxOfItsScreenAndItsTitle)
{
    RecordScript(Script::scr_draw_resizable_ext, "box");
    RecordScript(Script::scr_draw_text_exe, "text");
    SetGlobal(VAR(GUI_RULER_FONT_SHADOW), 3);
    SetGlobal(VAR(FONT_COLOR_OUTLINE), 1234);
    // The screen chooses the background sprite: the options menu has the plain box, the quit,
    // erase and graphics confirmation screens the warning one. The style chooses the title's
    // colour. Of the languages tried, only 13 shrinks the title to 0.75; its neighbours 12 and 14
    // keep the full scale.
    const struct
    {
        int32_t screen;
        const char* style;
        double language;
        bool locked;
        int32_t box;
        double colour, scale, alpha;
    } cases[] = {{Object::obj_gui_menu_options, "DEFAULT", 3, false, Sprite::spr_gui_box_bg_25, 65535, 1, 1},
                 {Object::obj_gui_menu_options, "WARNING", 13, false, Sprite::spr_gui_box_bg_25, 16777215, 0.75, 1},
                 {Object::obj_gui_menu_quit_game, "DEFAULT", 12, false, Sprite::spr_gui_box_wrn_25, 65535, 1, 1},
                 {Object::obj_gui_menu_erase_data, "WARNING", 14, true, Sprite::spr_gui_box_wrn_25, 16777215, 1, 0.15},
                 {Object::obj_gui_menu_graphics_confirm, "DEFAULT", 3, false, Sprite::spr_gui_box_wrn_25, 65535, 1, 1}};
    for (const auto& c : cases)
    {
        // The log would otherwise keep the calls of earlier cases, and the counts of two boxes and
        // one title would fail from the second case on.
        ClearLog();
        SetGlobal(VAR(LANG_DATA), c.language);
        m_Screen = Create(c.screen);
        // Clears whatever lock the screen starts with, so that only the case marked locked draws
        // its title at an alpha of 0.15.
        Set(m_Screen, VAR(is_locked), 0);
        const Value id =
            Run(m_Screen, Script::scr_gui_create_window, {-1, -1, 600, 400, "TITLE", "FONT_DEFAULT_LARGE", c.style});
        CInstance* window = FindInstance(ToIndex(id.Real()));
        ASSERT_NE(window, nullptr);
        if (c.locked) Run(m_Screen, Script::scr_gui_lock_window, {id});
        // One Step is needed before drawing: it moves the window from its relative place to x and
        // y and takes over the lock's alpha.
        Step(window->m_ID, {});
        const double x = Real(window, VAR(x)), y = Real(window, VAR(y));
        vtl_Object_obj_gui_window_Draw_64(window, window);
        vtl_Object_obj_gui_window_Draw_75(window, window);
        const std::vector<Recorded> boxes = Calls("box");
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].Real(0), c.box) << c.style << " " << c.language;
        EXPECT_EQ(boxes[1].Real(0), Sprite::spr_gui_box_fg_25) << "the frame goes over every window";
        for (const Recorded& box : boxes)
        {
            EXPECT_EQ(box.Real(1), x);
            EXPECT_EQ(box.Real(2), y);
            EXPECT_EQ(box.Real(3), 600);
            EXPECT_EQ(box.Real(4), 400);
        }
        const std::vector<Recorded> titles = Calls("text");
        ASSERT_EQ(titles.size(), 1u);
        const Recorded& t = titles[0];
        EXPECT_EQ(t.Real(0), std::round(x + 300)) << "centred across the window";
        // The tiny ruler is 100 here, so the title lies 80 below the window's top edge, whatever
        // the window's height.
        EXPECT_EQ(t.Real(1), std::round(y + 100 * 0.8)) << "0.8 tiny rulers below the top edge";
        EXPECT_EQ(t.Text(4), "TITLE");
        EXPECT_EQ(t.Real(5), c.colour);
        EXPECT_EQ(t.Real(6), c.alpha);
        EXPECT_EQ(t.Real(7), 6) << "an outline twice the shadow";
        EXPECT_EQ(t.Real(8), 1234);
        EXPECT_EQ(t.Real(10), c.scale) << "language " << c.language;
        EXPECT_EQ(t.Real(11), c.scale);
    }
}

// The slide is driven by hand, one tweener Step and one widget Step per frame, and the window's
// my_y is sampled after each tweener Step. The samples show the direction and the ease; the frame
// count shows the duration.
TEST_F(Windows, ClosingSlidesItToTheBottomInFifteenStepsThenEndsItAndItsWidgets)
{
    FrameworkWorld::Run(Script::TweenVTS_Init);
    SetGlobal(VAR(GUI_BOTTOM), 720);
    CInstance* window = Window();
    const int32_t windowId = window->m_ID;
    const int32_t button = Button(window, 0, 0, 1, "button_ok")->m_ID;
    Step(windowId, {button});
    const double start = Real(window, VAR(my_y));
    Run(m_Screen, Script::scr_gui_close_window, {windowId});
    EXPECT_EQ(Real(m_Screen, VAR(which_window)), windowId);
    // The close only starts the tween. The window does not move until the tweener's next Step.
    EXPECT_EQ(Real(window, VAR(my_y)), start);
    std::vector<double> ys{start};
    int32_t frames = 0;
    // The bound of 30 ends the loop if the window never goes; the frame count below then fails
    // instead of the test hanging.
    while (Live(windowId) != nullptr && frames < 30)
    {
        const Value tweener = FrameworkWorld::Run(Script::SharedTweener);
        if (CInstance* t = Live(ToIndex(tweener.Real()))) CallScript(Script::TVTS_Tweener_Step, t, t);
        ++frames;
        // The window ends within the tweener's Step, so its pointer must not be read again after
        // that.
        if (Live(windowId) == nullptr) break;
        ys.push_back(Real(window, VAR(my_y)));
        Step(windowId, {button});
    }
    EXPECT_EQ(frames, 15) << "the slide takes 15 steps";
    // The starting place and one sample for each of frames 1 to 14 make 15; frame 15 ends the
    // window and leaves no sample.
    ASSERT_EQ(ys.size(), 15u);
    for (size_t i = 1; i < ys.size(); ++i)
        EXPECT_GT(ys[i], ys[i - 1]) << "step " << i;
    EXPECT_LT(ys.back(), 720);
    // Compares the first move with the last one sampled: indexes 13 and 14 are the places after
    // frames 13 and 14.
    EXPECT_LT(ys[1] - ys[0], ys[14] - ys[13]) << "it eases in: slow first, fast last";
    EXPECT_NE(Live(button), nullptr);
    Step(-1, {button});
    EXPECT_EQ(Live(button), nullptr) << "its button goes at its own next Step";
}

// A window with two buttons, numbered 1 and 2, and the focus on the first. Tests set the mouse,
// keys or pad, call Tick, then read which button ids reached the recorded callback. The window's
// active_button names the focused number, and each button keeps its own is_active, which Tick
// brings up to date.
class Buttons : public GuiWorld
{
protected:
    void SetUp() override
    {
        GuiWorld::SetUp();
        // Replaced by a recorder, so a click leaves its arguments and its self in the log instead
        // of running the menu's real action.
        RecordScript(Script::scr_callback_menu_main, "callback");
        m_Window = Window();
        Set(m_Window, VAR(active_button), 1);
        m_First = Button(m_Window, 0, 0, 1, "button_first")->m_ID;
        m_Second = Button(m_Window, 0, 2, 2, "button_second")->m_ID;
        Tick();
    }
    // Keys are dropped after the Steps, so a key counts for one Tick call and has to be inserted
    // again for the next. The mouse flags and pad buttons stay as set until the test changes them
    // itself.
    void Tick(int32_t frames = 1)
    {
        Step(m_Window->m_ID, {m_First, m_Second}, frames);
        g_Fake.keys[0].clear();
    }
    // Measured from the button's x and y, its centre, so the button must have had a Step that
    // placed it before this is called.
    void MouseOver(int32_t button, double dx = 0, double dy = 0)
    {
        g_Mouse.x = Real(Live(button), VAR(x)) + dx;
        g_Mouse.y = Real(Live(button), VAR(y)) + dy;
    }
    // The callback's first argument is the button's my_id, so this lists the firings in order,
    // repeats included.
    std::vector<std::string> Fired()
    {
        std::vector<std::string> ids;
        for (const Recorded& call : Calls("callback"))
            ids.push_back(call.Text(0));
        return ids;
    }

    CInstance* m_Window = nullptr;
    // Kept as ids and resolved through Live at each use, so that an ended button shows as null and
    // not as a stale pointer.
    int32_t m_First = -1, m_Second = -1;
};

TEST_F(Buttons, HotAreaIsTheWidthAcrossAndAFifthTaller)
{
    CInstance* button = Live(m_First); // 200 x 50
    // Edges count within the tolerance reals compare equal in: a hair past one is on it, 1e-8 past is off.
    const struct
    {
        double dx, dy, hover;
    } cases[] = {{0, 0, 1},           {100, 0, 1},         {-100, 0, 1},         {100.5, 0, 0},
                 {0, 27.5, 1},        {0, -27.5, 1},       {0, 30, 1},           {0, 30.5, 0},
                 {0, -30.5, 0},       {100 + 5e-11, 0, 1}, {-100 - 5e-11, 0, 1}, {0, 30 + 5e-11, 1},
                 {0, -30 - 5e-11, 1}, {100 + 1e-8, 0, 0},  {0, -30 - 1e-8, 0}};
    for (const auto& c : cases)
    {
        MouseOver(m_First, c.dx, c.dy);
        EXPECT_EQ(Run(button, Script::scr_mouse_hover).Real(), c.hover) << c.dx << ", " << c.dy;
    }
    // With an offset of 10 the right bound moves from 100 to 110, so a pointer that was well
    // outside before lies exactly on the edge.
    SetGlobal(VAR(GUI_OFFSET_X), 10);
    MouseOver(m_First, 110, 0);
    EXPECT_EQ(Run(button, Script::scr_mouse_hover).Real(), 1) << "the offset shifts the horizontal bounds";
}

TEST_F(Buttons, AClickFiresOnceOnTheReleaseOverTheButton)
{
    MouseOver(m_Second);
    Tick();
    EXPECT_EQ(Real(m_Window, VAR(active_button)), 2) << "the mouse takes the focus";
    EXPECT_EQ(Real(Live(m_Second), VAR(is_active)), 1);
    // The first button is checked a Tick later than the second, once it too has had a Step with
    // active_button already at 2.
    Tick();
    EXPECT_EQ(Real(Live(m_First), VAR(is_active)), 0);
    g_Mouse.held = true;
    // Holding the mouse down only selects the button, however many Steps it lasts; the callback
    // waits for the release.
    Tick(3);
    EXPECT_EQ(Real(Live(m_Second), VAR(is_selected)), 1);
    EXPECT_TRUE(Fired().empty());
    g_Mouse.held = false;
    g_Mouse.released = true;
    Tick();
    EXPECT_EQ(Fired(), std::vector<std::string>{"button_second"});
    EXPECT_EQ(Calls("callback")[0].self, m_Second) << "the callback runs as the button";
    EXPECT_EQ(Real(Live(m_Second), VAR(has_executed)), 0) << "re-armed by the same release";
    const double sound = Real(Live(m_Second), VAR(id_sfx_menu));
    EXPECT_EQ(g_Fake.pitches[sound], 2);
    EXPECT_EQ(g_Fake.gains[sound], 0.25);
}

TEST_F(Buttons, AReleaseOverAButtonWithoutTheFocusOnlyResetsIt)
{
    MouseOver(m_Second);
    Tick();
    // Takes the focus back by hand while the pointer rests where it was. A resting pointer does
    // not claim it again, so the release meets a hovered button that is not active.
    Set(m_Window, VAR(active_button), 1);
    Tick();
    g_Mouse.released = true;
    Tick();
    EXPECT_TRUE(Fired().empty());
    EXPECT_EQ(Real(Live(m_Second), VAR(is_active)), 0);
}

TEST_F(Buttons, KeysAndPadFireTheFocusedButtonOnceUntilAMouseRelease)
{
    // 13 is the Enter key. active_button already names the first button, but its own is_active is
    // still 0, and that is the flag the key press needs.
    g_Fake.keys[0].insert(13);
    Tick();
    EXPECT_EQ(Fired(), std::vector<std::string>{}) << "nothing has the focus before the navigation makes it active";
    Set(Live(m_First), VAR(is_active), 1);
    for (int frame = 0; frame < 3; ++frame)
    {
        g_Fake.keys[0].insert(13);
        // Set again each time, as is the key, so that every frame meets all other conditions for
        // firing and only has_executed can hold back the second and third.
        Set(Live(m_First), VAR(is_active), 1);
        Tick();
    }
    EXPECT_EQ(Fired(), std::vector<std::string>{"button_first"}) << "has_executed holds it";
    // A mouse release over the button clears has_executed, which lets the pad press in the next
    // Tick fire it once more.
    MouseOver(m_First);
    g_Mouse.released = true;
    Tick();
    g_Mouse.released = false;
    g_Fake.padConnected = true;
    // 32771 is GameMaker's code for the pad's third face button.
    g_Fake.buttons[0].insert(32771);
    Set(Live(m_First), VAR(is_active), 1);
    Tick();
    EXPECT_EQ(Fired(), (std::vector<std::string>{"button_first", "button_first"}));
}

TEST_F(Buttons, NothingFiresWhileTheDropDownIsOpenOrTheWindowLocked)
{
    // The drop-down needs an ad to show, or it would end itself at once and block nothing.
    OneAdToShow();
    CInstance* dropDown = Create(Object::obj_online_ads_dropDown);
    MouseOver(m_First);
    g_Mouse.released = true;
    Tick();
    EXPECT_EQ(Real(m_Window, VAR(active_button)), 1) << "the focus still follows the mouse";
    EXPECT_TRUE(Fired().empty());
    // With the drop-down gone and the release flag still set, the lock is the only thing left to
    // hold the click back.
    Call(BUILTIN(instance_destroy), dropDown, dropDown);
    Run(m_Screen, Script::scr_gui_lock_window, {m_Window->m_ID});
    MouseOver(m_First, 1);
    Tick();
    EXPECT_TRUE(Fired().empty());
    EXPECT_EQ(Real(Live(m_First), VAR(is_locked)), 1);
}

TEST_F(Buttons, BuilderFitsTheCaptionAndSetsTheStyle)
{
    // Fixed text sizes make the result independent of the font: 40 * 2 + 40 is 120 wide and 12 * 2
    // + 10 is 34 high, the added part being 0.4 and 0.1 of the tiny ruler.
    Record(BUILTIN(string_width), "width", 40);
    Record(BUILTIN(string_height), "height", 12);
    SetGlobal(VAR(GUI_SCALE), 2);
    const Value id = Run(m_Window, Script::scr_gui_create_button,
                         {1, -1, 3, 0, 0, 0, 0, "OK", "FONT_DEFAULT_SMALL", -1, -1, "button_ok",
                          Script::scr_callback_menu_main, "RETRY"});
    CInstance* button = FindInstance(ToIndex(id.Real()));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Real(m_Window, VAR(my_child)), id.Real());
    EXPECT_DOUBLE_EQ(Real(button, VAR(my_width)), 40 * 2 + 100 * 0.4);
    EXPECT_DOUBLE_EQ(Real(button, VAR(my_height)), 12 * 2 + 100 * 0.1);
    EXPECT_EQ(Real(button, VAR(font_size)), 24);
    // Offsets count in units of 65 from the window's centre at 300, 200: one to the right gives
    // 365, one up gives 135.
    EXPECT_DOUBLE_EQ(Real(button, VAR(my_x)), 65 + 300);
    EXPECT_DOUBLE_EQ(Real(button, VAR(my_y)), -65 + 200);
    EXPECT_EQ(Real(button, VAR(depth)), Real(m_Window, VAR(depth)) - 1);
    EXPECT_EQ(Real(button, VAR(my_color_border)), 65280);
    EXPECT_EQ(Real(button, VAR(my_color_bg)), 32768);
    EXPECT_EQ(Real(button, VAR(my_alpha_bg)), 1);
    EXPECT_EQ(Text(button, VAR(my_id)), "button_ok");
}

// Draws a button in each combination of style and state and compares the order of alphas, boxes
// and the caption with a list built from the case. The states are written straight into the
// instance, so no input is involved.
TEST_F(Buttons, DrawShowsEachStateByItsLayersAndCaption)
{
    Record(BUILTIN(draw_rectangle_colour), "box");
    Record(BUILTIN(draw_set_alpha), "alpha");
    RecordScript(Script::scr_draw_text_exe, "text");
    SetGlobal(VAR(GUI_RULER_FONT_SHADOW), 4);
    SetGlobal(VAR(FONT_COLOR_OUTLINE), 1234);
    // GameMaker keeps blue in the high byte and red in the low one: this is red 60, green 0, blue
    // 12.
    const double darkRed = 60 + 12 * 65536;
    // The look sets the shift and the number of boxes. is_selected gives Pressed whether or not
    // the button is active; hover or active without it gives Focused.
    enum Look
    {
        Idle,
        Focused,
        Pressed
    };
    const struct
    {
        const char* style;
        double hover, active, selected, locked, windowAlpha;
        Look look;
        double background, highlight, backgroundAlpha;
        double caption, captionAlpha, outline, outlineColour;
    } cases[] = {
        {"DEFAULT", 0, 0, 0, 0, 1, Idle, darkRed, 255, 0.5, 255, 1, 4, 1234},
        {"DEFAULT", 1, 0, 0, 0, 1, Focused, darkRed, 255, 0.5, 65535, 1, 4, 1234},
        {"DEFAULT", 0, 1, 1, 0, 1, Pressed, darkRed, 255, 0.5, 65535, 1, 4, 1234},
        {"DEFAULT", 0, 0, 1, 0, 1, Pressed, darkRed, 255, 0.5, 255, 1, 4, 1234},
        {"WARNING", 0, 0, 0, 0, 1, Idle, 128, 0, 1, 0, 1, 4, 1234},
        {"OLD_DEFAULT", 0, 1, 0, 0, 1, Focused, 4235519, 4235519, 0.5, 65535, 1, 4, 1234},
        {"RETRY", 0, 0, 0, 0, 1, Idle, 32768, 65280, 1, 65280, 1, 4, 1234},
        {"RETRY", 0, 1, 0, 0, 1, Focused, 32768, 65280, 1, 16777215, 1, 4, 1234},
        {"BLANK", 1, 0, 0, 0, 1, Focused, 32768, 65280, 0, 16777215, 1, 4, 1234},
        {"DEFAULT", 1, 1, 0, 1, 0.15, Focused, darkRed, 255, 0.5, 255, 0.15 * 0.25, 0, 0},
        {"RETRY", 0, 0, 0, 1, 0.15, Idle, 32768, 65280, 1, 16777215, 0.15 * 0.25, 0, 0},
    };
    for (const auto& c : cases)
    {
        CInstance* b = Button(m_Window, 1, 1, 9, "button_look", c.style);
        // Step places the button and must come before the states are set, as it works some of them
        // out itself and would overwrite them.
        Step(m_Window->m_ID, {b->m_ID});
        Set(m_Window, VAR(window_alpha), c.windowAlpha);
        Set(b, VAR(is_hover), c.hover);
        Set(b, VAR(is_active), c.active);
        Set(b, VAR(is_selected), c.selected);
        Set(b, VAR(is_locked), c.locked);
        const double x = Real(b, VAR(x)), y = Real(b, VAR(y));
        ClearLog();
        vtl_Object_obj_gui_button_Draw_64(b, b);
        const double a = c.windowAlpha;
        const double shift = c.look == Pressed ? 4 : c.look == Focused ? -4 : 0;
        // The alphas in call order. Focused DEFAULT at full window alpha sets 0.5, 1, 0.25, 0.5, 1
        // and last 1; Idle sets only 0.5, 1 and 1. Each value but the last is scaled by the
        // window's alpha, so a locked window dims all layers alike.
        std::vector<double> alphas{c.backgroundAlpha * a, a};
        std::vector<double> colours{c.background};
        if (c.look != Idle)
        {
            alphas.insert(alphas.end(),
                          {c.look == Pressed ? 0.5 * a : 0.25 * a, c.look == Pressed ? 0.75 * a : 0.5 * a, a});
            colours.insert(colours.end(), {c.background, c.highlight});
        }
        // The last call puts the alpha back to 1 whatever the window's is, so that a dimmed button
        // does not dim what is drawn after it.
        alphas.push_back(1);
        const std::string what = std::string(c.style) + " look " + std::to_string(int(c.look));
        const std::vector<Recorded> setAlphas = Calls("alpha");
        ASSERT_EQ(setAlphas.size(), alphas.size()) << what;
        for (size_t i = 0; i < alphas.size(); ++i)
            EXPECT_DOUBLE_EQ(setAlphas[i].Real(0), alphas[i]) << what << " #" << i;
        const std::vector<Recorded> boxes = Calls("box");
        ASSERT_EQ(boxes.size(), colours.size()) << what;
        for (size_t i = 0; i < colours.size(); ++i)
            EXPECT_EQ(boxes[i].Real(4), colours[i]) << what << " #" << i;
        EXPECT_EQ(boxes[0].Real(0), std::round(x - 100)) << "the resting box is not moved";
        // The last box is the shifted one: at Pressed its left edge is x + 4 - 100, at Focused x -
        // 4 - 100. When Idle it is also the first box, with no shift.
        EXPECT_EQ(boxes.back().Real(0), std::round(x + shift - 100)) << what;
        EXPECT_EQ(boxes.back().Real(3), std::round(y + shift + 25)) << what;
        EXPECT_EQ(Real(b, VAR(x)), x + shift) << "the shift stays until the next Step";
        const std::vector<Recorded> captions = Calls("text");
        ASSERT_EQ(captions.size(), 1u);
        const Recorded& t = captions[0];
        EXPECT_EQ(t.Real(0), std::round(x + shift));
        EXPECT_EQ(t.Real(1), std::round(y + shift));
        EXPECT_EQ(t.Real(2), 1);
        EXPECT_EQ(t.Real(3), 1);
        EXPECT_EQ(t.Real(5), c.caption) << what;
        EXPECT_DOUBLE_EQ(t.Real(6), c.captionAlpha) << what;
        EXPECT_EQ(t.Real(7), c.outline) << what;
        EXPECT_EQ(t.Real(8), c.outlineColour) << what;
        // Removed so that the next case starts with a fresh button: this one's x and y still carry
        // the shift.
        Call(BUILTIN(instance_destroy), b, b);
    }
}
