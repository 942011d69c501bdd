// A pointer that rests while a dialog slides in (in a window shown at another size than the GUI, or parked
// outside the window) leaves the dialog's preselected answer alone; only a movement takes the focus.
#include "tests/GameMenus/MenuWorld.h"

#include <gtest/gtest.h>

using namespace Game;

class RestingPointer : public MenuWorld
{
protected:
    // The dialog's window, and where the named answer passes on its first Step while the window slides in.
    CInstance* Open(const char* state, const char* answer, double* x, double* y)
    {
        CInstance* menus = Menus(state);
        Frame(2);
        CInstance* screen = Live(ToIndex(Real(menus, VAR(my_window))));
        CInstance* window = screen != nullptr ? Live(ToIndex(Real(screen, VAR(my_window)))) : nullptr;
        if (window == nullptr) return nullptr;
        CInstance* button = Widget(window, answer);
        if (button == nullptr) return nullptr;
        *x = Real(button, VAR(x));
        *y = Real(button, VAR(y));
        return window;
    }
    void CloseAll()
    {
        CInstance* s = m_pSelf;
        CInstance* o = m_pSelf;
        With(Object::obj_gui_menus, s, o, [&] { Call(BUILTIN(instance_destroy), s, o); });
        Frame(2);
    }
};

TEST_F(RestingPointer, ADialogKeepsItsSafeAnswerUnderARestingPointer)
{
    RecordScript(Script::scr_data_clear, "erase");
    RecordScript(Script::scr_data_save, "save");
    const struct
    {
        const char* state;
        const char* risky;
        double safe;
    } dialogs[] = {{"MENU ERASE DATA [INI]", "button_erase_saved_data_yes", 1},
                   {"MENU QUIT GAME [INI]", "button_quit_game_yes", 2}};
    for (const auto& d : dialogs)
    {
        SCOPED_TRACE(d.state);
        double x = 0, y = 0;
        ASSERT_NE(Open(d.state, d.risky, &x, &y), nullptr);
        CloseAll();
        ASSERT_EQ(First(Object::obj_gui_button), nullptr);

        g_Mouse.x = x;
        g_Mouse.y = y;
        double unused = 0;
        CInstance* window = Open(d.state, d.risky, &unused, &unused);
        ASSERT_NE(window, nullptr);
        Frame(20);
        EXPECT_EQ(Real(window, VAR(active_button)), d.safe) << "a resting pointer took the focus";
        PressKey(13);
        Frame();
        EXPECT_EQ(Calls("erase").size(), 0u) << "Enter gave the risky answer";
        EXPECT_EQ(First(Object::obj_gui_menu_ad), nullptr) << "Enter gave the risky answer";
        CloseAll();
    }
}
