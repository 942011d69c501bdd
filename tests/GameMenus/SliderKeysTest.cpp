// The audio page's sliders worked from the keyboard and the pad, with the move actions bound elsewhere.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

using namespace Game;

class SliderKeys : public MenuWorld
{
protected:
    // One frame as the game runs it: the action flags from the bindings first, then the Step events.
    void GameFrame()
    {
        FrameworkWorld::Run(Script::scr_controls_update);
        Frame();
    }

    // The audio page opened and settled, its window in *window.
    void OpenAudioPage(CInstance** window)
    {
        CInstance* menus = Menus("MENU AUDIO [INI]");
        for (int32_t i = 0; i < 20; ++i)
            GameFrame();
        CInstance* screen = Live(ToIndex(Real(menus, VAR(my_window))));
        ASSERT_NE(screen, nullptr);
        *window = Live(ToIndex(Real(screen, VAR(my_window))));
        ASSERT_NE(*window, nullptr);
    }
};

TEST_F(SliderKeys, TheKeysThatMoveAVolumeAlsoSetIt)
{
    SetGlobal(VAR(DEVICE_OS), "WINDOWS");
    const struct
    {
        const char* what;
        bool pad;
        double code;
    } cases[] = {
        {"right arrow", false, 39}, {"left arrow", false, 37}, {"pad right", true, 32784}, {"pad left", true, 32783}};
    for (const auto& c : cases)
        for (const bool rebound : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (rebound ? ", the move actions bound to other keys" : ""));
            // The controls page can bind moving left and right to other keys and buttons.
            SetGlobal(VAR(INPUT_LEFT_BIND), rebound ? 65 : 37);
            SetGlobal(VAR(INPUT_RIGHT_BIND), rebound ? 68 : 39);
            SetGlobal(VAR(INPUT_LEFT_BIND_GP), rebound ? 32769 : 32783);
            SetGlobal(VAR(INPUT_RIGHT_BIND_GP), rebound ? 32770 : 32784);
            SetGlobal(VAR(OPTION_AUDIO_SFX_VOLUME), 5);
            CInstance* window = nullptr;
            ASSERT_NO_FATAL_FAILURE(OpenAudioPage(&window));
            CInstance* slider = Widget(window, "slider_sound_effects");
            ASSERT_NE(slider, nullptr);
            ASSERT_EQ(Real(window, VAR(active_button)), Real(slider, VAR(my_button_id)));

            auto& held = c.pad ? g_Fake.buttons[1] : g_Fake.keys[1];
            auto& released = c.pad ? g_Fake.buttons[2] : g_Fake.keys[2];
            for (int32_t i = 0; i < 12; ++i)
            {
                held.insert(c.code);
                GameFrame();
            }
            released.insert(c.code);
            GameFrame();
            const double shown = Real(slider, VAR(my_value));
            EXPECT_NE(shown, 5) << "the slider moved";
            EXPECT_EQ(Global(VAR(OPTION_AUDIO_SFX_VOLUME)), shown) << "the volume is what the slider shows";

            CInstance* s = m_pSelf;
            CInstance* o = m_pSelf;
            With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
            Frame(2);
        }
}

TEST_F(SliderKeys, AVolumeMovedByAHeldKeyIsSetWhenTheFocusLeftBeforeTheRelease)
{
    SetGlobal(VAR(DEVICE_OS), "WINDOWS");
    SetGlobal(VAR(OPTION_AUDIO_SFX_VOLUME), 5);
    SetGlobal(VAR(OPTION_AUDIO_MUSIC_VOLUME), 5);
    CInstance* window = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenAudioPage(&window));
    CInstance* effects = Widget(window, "slider_sound_effects");
    CInstance* music = Widget(window, "slider_music");
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(music, nullptr);
    // The pad rolls from right to down: right held on the effects, down pressed while it is still held, so
    // the music slider has the focus when right comes up.
    for (int32_t i = 0; i < 12; ++i)
    {
        ClearInput();
        g_Fake.buttons[1].insert(32784);
        GameFrame();
    }
    ClearInput();
    g_Fake.buttons[1].insert(32784);
    g_Fake.buttons[0].insert(32782);
    g_Fake.buttons[1].insert(32782);
    GameFrame();
    ASSERT_EQ(Real(window, VAR(active_button)), Real(music, VAR(my_button_id)));
    ClearInput();
    g_Fake.buttons[2].insert(32784);
    GameFrame();
    ClearInput();
    GameFrame();
    EXPECT_NE(Real(effects, VAR(my_value)), 5) << "the effects slider moved";
    EXPECT_EQ(Global(VAR(OPTION_AUDIO_SFX_VOLUME)), Real(effects, VAR(my_value)));
    EXPECT_EQ(Global(VAR(OPTION_AUDIO_MUSIC_VOLUME)), Real(music, VAR(my_value)));
    // The value once told, a later release of the key tells nothing again.
    SetGlobal(VAR(OPTION_AUDIO_SFX_VOLUME), 3);
    g_Fake.buttons[2].insert(32784);
    GameFrame();
    ClearInput();
    EXPECT_EQ(Global(VAR(OPTION_AUDIO_SFX_VOLUME)), 3);
}

TEST_F(SliderKeys, AVolumeMovedAsTheAudioPageIsLeftIsSet)
{
    // A value moved by a held key, or by a drag, whose release comes only once the page is leaving (a back
    // key pressed while the key or the button is still down) is the volume the page closes with.
    SetGlobal(VAR(DEVICE_OS), "WINDOWS");
    for (const bool drag : {false, true})
    {
        SCOPED_TRACE(drag ? "dragged with the mouse" : "stepped with the pad");
        SetGlobal(VAR(OPTION_AUDIO_SFX_VOLUME), 5);
        CInstance* window = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenAudioPage(&window));
        CInstance* effects = Widget(window, "slider_sound_effects");
        ASSERT_NE(effects, nullptr);
        const double left = Real(effects, VAR(x)) - Real(effects, VAR(my_width)) * 0.5;
        auto hold = [&]
        {
            if (drag)
                g_Mouse.held = true;
            else
                g_Fake.buttons[1].insert(32784);
        };
        if (drag)
        {
            g_Mouse.x = left + Real(effects, VAR(my_width)) * 0.5;
            g_Mouse.y = Real(effects, VAR(y));
            GameFrame();
            g_Mouse.pressed = true;
        }
        for (int32_t i = 0; i < 12; ++i)
        {
            ClearInput();
            hold();
            if (drag) g_Mouse.x = left + Real(effects, VAR(my_width)) * (0.5 + 0.03 * i);
            GameFrame();
        }
        const double shown = Real(effects, VAR(my_value));
        ASSERT_NE(shown, 5) << "the slider moved";
        // The pad's second face button leaves the page while right (or the mouse button) is still down.
        ClearInput();
        hold();
        g_Fake.buttons[0].insert(32770);
        g_Fake.buttons[1].insert(32770);
        GameFrame();
        ASSERT_GT(Real(window, VAR(is_locked)), 0.5) << "the page is leaving";
        ClearInput();
        if (drag)
        {
            g_Mouse.held = false;
            g_Mouse.released = true;
        }
        else
            g_Fake.buttons[2].insert(32784);
        GameFrame();
        ClearInput();
        GameFrame();
        EXPECT_EQ(Real(effects, VAR(my_value)), shown) << "the slider kept what it showed";
        EXPECT_EQ(Global(VAR(OPTION_AUDIO_SFX_VOLUME)), shown) << "the volume is what the slider showed";
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        Frame(2);
    }
}
