#include "tests/GameGui/GuiWorld.h"

#include "Files/Run/Instance.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_gui_window_Step_0);
GAME_EVENT(vtl_Object_obj_gui_button_Step_0);

FakeMouse g_Mouse;

namespace
{
void SetReal(RValue* result, double value)
{
    result->kind = VALUE_REAL;
    result->val = value;
}
void MouseX(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetReal(result, g_Mouse.x);
}
void MouseY(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetReal(result, g_Mouse.y);
}
void Held(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetReal(result, g_Mouse.held ? 1 : 0);
}
void Released(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetReal(result, g_Mouse.released ? 1 : 0);
}
} // namespace

void GuiWorld::SetUp()
{
    EntitiesWorld::SetUp();
    if (HasFatalFailure()) return;
    g_Mouse = FakeMouse();
    Fake(BUILTIN(device_mouse_x_to_gui), MouseX);
    Fake(BUILTIN(device_mouse_y_to_gui), MouseY);
    Fake(BUILTIN(window_mouse_get_x), MouseX);
    Fake(BUILTIN(window_mouse_get_y), MouseY);
    Fake(BUILTIN(mouse_check_button), Held);
    Fake(BUILTIN(mouse_check_button_released), Released);
    SetGlobal(VAR(GUI_RULER_TINY), 100);
    SetGlobal(VAR(GUI_OFFSET_X), 0);
    SetGlobal(VAR(GUI_CENTER_X), 640);
    SetGlobal(VAR(GUI_CENTER_Y), 360);
    SetGlobal(VAR(GUI_SCALE), 1);
    SetGlobal(VAR(DEBUG_MODE), 0);
}

CInstance* GuiWorld::Window(double width, double height)
{
    m_Screen = Create(Object::obj_gui_menu_options);
    Set(m_Screen, VAR(is_locked), 0);
    Set(m_Screen, VAR(depth), -10000);
    const Value window =
        Run(m_Screen, Script::scr_gui_create_window, {-1, -1, width, height, "TITLE", "FONT_DEFAULT_LARGE", "DEFAULT"});
    return FindInstance(ToIndex(window.Real()));
}

CInstance* GuiWorld::Button(CInstance* window, double column, double row, double buttonId, const char* id,
                            const char* style, double width, double height)
{
    const Value button = Run(window, Script::scr_gui_create_button,
                             {column, row, buttonId, 0, 0, 0, 0, "OK", "FONT_DEFAULT_MEDIUM", width, height, id,
                              Script::scr_callback_menu_main, style});
    return FindInstance(ToIndex(button.Real()));
}

CInstance* GuiWorld::Live(int32_t id)
{
    return Call(BUILTIN(instance_exists), m_pSelf, m_pSelf, {id}).Truth() ? FindInstance(id) : nullptr;
}

void GuiWorld::Step(int32_t window, std::initializer_list<int32_t> buttons, int32_t frames)
{
    for (int32_t frame = 0; frame < frames; ++frame)
    {
        if (CInstance* w = Live(window)) vtl_Object_obj_gui_window_Step_0(w, w);
        for (int32_t button : buttons)
            if (CInstance* b = Live(button)) vtl_Object_obj_gui_button_Step_0(b, b);
    }
}
