// The settings pages in a loaded game: the graphics page shows and applies its settings, the audio sliders set
// every sound's gain from its base gain, and the controls page rebinds an action or refuses a taken key.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

using namespace Game;

// Opens the graphics, audio and controls pages in a loaded game and checks what their callbacks do
// to the option globals and to the engine. A test mostly skips the click: it sets a widget's
// my_status or my_value by hand, then runs the page's callback as that widget with the name of the
// action. Built-ins that would reach the display or the sound are recorded, so their arguments and
// number of calls can be compared. Options are written before Open, because the page takes its
// first look from them.
class Settings : public MenuWorld
{
protected:
    // Follows the controller's my_window to the screen and the screen's my_window to the window,
    // after one frame in which the state is acted on. Null when either is not alive.
    CInstance* Open(const char* state)
    {
        CInstance* menus = Menus(state);
        Frame();
        CInstance* screen = Live(ToIndex(Real(menus, VAR(my_window))));
        return screen != nullptr ? Live(ToIndex(Real(screen, VAR(my_window)))) : nullptr;
    }
    // k counts from 1 in the page's own order, so the numbers used in the tests change meaning if
    // a page gains or moves a widget.
    CInstance* Item(CInstance* window, int32_t k) { return Live(ToIndex(GetAt(window, VAR(my_array), k).Real())); }
};

TEST_F(Settings, TheGraphicsPageShowsAndAppliesItsSettings)
{
    Record(BUILTIN(texture_set_interpolation), "filter");
    Record(BUILTIN(window_set_fullscreen), "fullscreen");
    SetGlobal(VAR(OPTION_GRAPHICS_ANTI_ALIASING), 1);
    SetGlobal(VAR(OPTION_GRAPHICS_EFFECTS), "MED");
    SetGlobal(VAR(OPTION_GRAPHICS_FULLSCREEN), 0);
    CInstance* window = Open("MENU GRAPHICS [INI]");
    ASSERT_NE(window, nullptr);
    // Items 2 to 4 are the choices for the effects amount, and just the one that matches "MED" may
    // be on. Item 1 is anti-aliasing, 5 frame skipping, 6 fullscreen and 7 the way back.
    EXPECT_EQ(Real(Item(window, 1), VAR(my_status)), 1) << "anti-aliasing shows as on";
    EXPECT_EQ(Real(Item(window, 2), VAR(my_status)), 0);
    EXPECT_EQ(Real(Item(window, 3), VAR(my_status)), 1) << "the effects amount in force is chosen";
    EXPECT_EQ(Real(Item(window, 4), VAR(my_status)), 0);
    EXPECT_EQ(Text(Item(window, 7), VAR(my_id)), "button_back");

    // The callback reads the widget's status as already switched, so the test has to switch it
    // first.
    Set(Item(window, 1), VAR(my_status), 0);
    Run(Item(window, 1), Script::scr_callback_menu_graphics, {"toggle_anti_aliasing"});
    EXPECT_EQ(Global(VAR(OPTION_GRAPHICS_ANTI_ALIASING)), 0);
    ASSERT_EQ(Calls("filter").size(), 1u);
    EXPECT_EQ(Calls("filter")[0].Real(0), 0);

    // No status is set here: the radio callback takes the amount from the widget it runs as, and
    // item 4 carries "HIGH".
    Run(Item(window, 4), Script::scr_callback_menu_graphics, {"radio_effects"});
    EXPECT_EQ(GlobalText(VAR(OPTION_GRAPHICS_EFFECTS)), "HIGH");

    for (int32_t i = 0; i < 2; ++i)
    {
        Set(Item(window, 5), VAR(my_status), 1);
        Run(Item(window, 5), Script::scr_callback_menu_graphics, {"toggle_frame_skipping"});
    }
    EXPECT_EQ(Count(Object::RXF_FrameSkip_obj), 1) << "turning it on twice leaves one add-on";
    Set(Item(window, 5), VAR(my_status), 0);
    Run(Item(window, 5), Script::scr_callback_menu_graphics, {"toggle_frame_skipping"});
    EXPECT_EQ(Count(Object::RXF_FrameSkip_obj), 0);

    // The option is already 0, so asking for 0 again must not reach the window; the change to 1
    // below must do so exactly once.
    Set(Item(window, 6), VAR(my_status), 0);
    Run(Item(window, 6), Script::scr_callback_menu_graphics, {"toggle_fullscreen"});
    EXPECT_TRUE(Calls("fullscreen").empty()) << "no change, no call";
    Set(Item(window, 6), VAR(my_status), 1);
    Run(Item(window, 6), Script::scr_callback_menu_graphics, {"toggle_fullscreen"});
    EXPECT_EQ(Calls("fullscreen").size(), 1u);
    EXPECT_EQ(Global(VAR(OPTION_GRAPHICS_FULLSCREEN)), 1);
}

TEST_F(Settings, AScaleTooLargeForTheDisplayAsksFirst)
{
    // At this height "HIGH" still fits the display and "HD" does not, which is what separates the
    // cases below.
    g_Fake.displayHeight = 1279;
    CInstance* window = Open("MENU GRAPHICS [INI]");
    // One widget serves for all the cases, since the callback takes the scale from my_value, which
    // is set by hand in each round.
    CInstance* widget = Item(window, 1);
    const struct
    {
        const char* scale;
        // The state the controller must move to, or null when it has to stay idle.
        const char* menu;
        // The state the game must be given, or null when it has to stay empty. For "HD" it stays
        // empty because the question on the menu comes before any change of rooms.
        const char* game;
    } cases[] = {{"HIGH", nullptr, nullptr},
                 {"HD", "MENU GRAPHICS SCALE [INI]", nullptr},
                 {"LOW", nullptr, "CHANGE GRAPHICS SCALE - CHANGE ROOMS [INI]"}};
    for (const auto& c : cases)
    {
        // Each round starts from "HIGH" with nothing pending, as the round before has changed the
        // scale and perhaps the states.
        SetGlobal(VAR(OPTION_GRAPHICS_SCALE), "HIGH");
        SetGlobal(VAR(OPTION_GRAPHICS_SCALE_LAST), "");
        SetGlobal(VAR(FSM_GAME), "");
        CInstance* menus = First(Object::obj_gui_menus);
        Set(menus, VAR(fsm_state), "MENU IDLE [EXE]");
        Set(widget, VAR(my_value), c.scale);
        Run(widget, Script::scr_callback_menu_graphics, {"radio_graphics"});
        EXPECT_EQ(GlobalText(VAR(OPTION_GRAPHICS_SCALE)), c.scale);
        // The last scale is remembered only on a real change: "HD" and "LOW" leave "HIGH" there to
        // return to, while choosing "HIGH" again leaves it empty.
        EXPECT_EQ(GlobalText(VAR(OPTION_GRAPHICS_SCALE_LAST)), std::string(c.scale) == "HIGH" ? "" : "HIGH");
        EXPECT_EQ(State(menus), c.menu ? c.menu : "MENU IDLE [EXE]") << c.scale;
        EXPECT_EQ(GlobalText(VAR(FSM_GAME)), c.game ? c.game : "") << c.scale;
    }
}

TEST_F(Settings, VolumesScaleEachSoundsBaseGain)
{
    Record(BUILTIN(audio_sound_gain), "gain");
    CInstance* window = Open("MENU AUDIO [INI]");
    ASSERT_NE(window, nullptr);
    CInstance* music = Item(window, 2);
    EXPECT_EQ(Text(music, VAR(my_id)), "slider_music");
    EXPECT_EQ(Real(music, VAR(my_value_max)), 10);
    const double rows = Call(BUILTIN(array_height_2d), m_pSelf, m_pSelf, {GetGlobal(VAR(ARRAY_BGM))}).Real();
    // An empty table would let the loop over the gains pass without checking anything.
    ASSERT_GT(rows, 0);
    // Gains set while the page was opening are dropped, so that the log holds just those of the
    // slider.
    ClearLog();
    Set(music, VAR(my_value), 4);
    Run(music, Script::scr_callback_menu_audio, {"slider_music"});
    EXPECT_EQ(Global(VAR(OPTION_AUDIO_MUSIC_VOLUME)), 4);
    const std::vector<Recorded> gains = Calls("gain");
    ASSERT_EQ(gains.size(), size_t(rows));
    for (size_t row = 0; row < gains.size(); ++row)
    {
        EXPECT_EQ(gains[row].Real(0), GetGlobalAt(VAR(ARRAY_BGM), int32_t(row), 0).Real());
        // The slider runs to 10, so 4 is a factor of 0.4 on the base gain in column 1; a sound
        // with a base gain of 0.5 would get 0.2. Column 0 holds the sound, and the calls follow
        // the order of the rows.
        EXPECT_DOUBLE_EQ(gains[row].Real(1), 0.4 * GetGlobalAt(VAR(ARRAY_BGM), int32_t(row), 1).Real());
    }
}

TEST_F(Settings, AControlIsReboundOrRefused)
{
    // Left and right get known keys before the page is built, since the labels show them and 39
    // must be taken when it is offered to left.
    SetGlobal(VAR(INPUT_LEFT_BIND), 37);
    SetGlobal(VAR(INPUT_RIGHT_BIND), 39);
    CInstance* window = Open("MENU CONTROLS [INI]");
    ASSERT_NE(window, nullptr);
    CInstance* left = Item(window, 1);
    EXPECT_EQ(Text(left, VAR(my_id)), "button_set_controls_left");
    // Each action's button names its key, then the connected gamepad's button.
    const std::string action = Text(left, VAR(my_text_action));
    EXPECT_EQ(Text(left, VAR(my_text)), action + " (LEFT) (pad left)");
    EXPECT_EQ(Text(Item(window, 2), VAR(my_text)), Text(Item(window, 2), VAR(my_text_action)) + " (RIGHT) (pad right)");
    // The callback only enters the first state. The frame after it moves on to the waiting state,
    // in which a key is accepted.
    Run(left, Script::scr_callback_menu_controls, {"button_set_controls_left"});
    EXPECT_EQ(Text(window, VAR(fsm_state)), "REMAP [INIT]");
    EXPECT_EQ(Real(Item(window, 8), VAR(is_deactivated)), 1) << "every button waits, back included";
    Frame();
    EXPECT_EQ(Text(window, VAR(fsm_state)), "REMAP [STEP]");
    CInstance* input = Live(ToIndex(Real(window, VAR(my_array_input))));
    // The page's own input is switched off during the remap, so the keys pressed here do not also
    // work the menu.
    EXPECT_EQ(Real(input, VAR(can_be_used)), 0);
    PressKey(27);
    Frame();
    EXPECT_EQ(Text(window, VAR(fsm_state)), "REMAP [STEP]") << "the back key does not leave a remap";

    // A key another action uses is refused for 35 Steps.
    Set(m_Engine, VAR(keyboard_lastkey), 39);
    PressKey(1);
    Frame();
    EXPECT_EQ(Text(window, VAR(fsm_state)), "TAKEN [INIT]");
    Frame();
    EXPECT_EQ(Text(window, VAR(fsm_state)), "TAKEN [STEP]");
    Frame(35);
    EXPECT_EQ(Text(window, VAR(fsm_state)), "RESTORE [INIT]") << "the notice showed on 35 Steps";
    // The restoring state takes one frame of its own, after which the buttons work again and the
    // old binding still stands.
    Frame();
    EXPECT_EQ(Text(window, VAR(fsm_state)), "NONE");
    EXPECT_EQ(Global(VAR(INPUT_LEFT_BIND)), 37);
    EXPECT_EQ(Real(Item(window, 8), VAR(is_deactivated)), 0);

    Run(left, Script::scr_callback_menu_controls, {"button_set_controls_left"});
    Frame();
    // 65 belongs to neither left nor right, so this second remap goes through without the refusal.
    Set(m_Engine, VAR(keyboard_lastkey), 65);
    PressKey(1);
    Frame();
    EXPECT_EQ(Global(VAR(INPUT_LEFT_BIND)), 65) << "a free key becomes the binding at once";
    EXPECT_EQ(Text(left, VAR(my_text)), action + " (A) (pad left)");
    Frame();
    EXPECT_EQ(Text(window, VAR(fsm_state)), "NONE");
}
