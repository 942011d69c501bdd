// Menu screens in a loaded game: a menu controller told a state, the master controller that holds it, and
// whole frames of the tweener and of every instance's Step, with the fake mouse, keys and pad of the GUI tests.
#pragma once

#include "tests/GameGui/GuiWorld.h"

class MenuWorld : public GuiWorld
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A menu controller in the given state, held by a master controller as the game holds it.
    CInstance* Menus(const char* state);
    // Whole frames: the tweener's Begin Step, then every instance's Step (the master controller's aside).
    void Frame(int32_t frames = 1);
    // The first live instance of an object (its children included), or null.
    CInstance* First(int32_t object);
    // The widget of a window whose my_id is the given string, or null.
    CInstance* Widget(CInstance* window, const char* id);
    // A click on a widget: the mouse moves onto it for one frame, then the left button is released there.
    void Click(CInstance* widget);
    std::string State(CInstance* menus) { return Text(menus, VAR(fsm_state)); }

    CInstance* m_Engine = nullptr;
};
