/*
 * Builds GUI widgets through the game's own creation scripts and drives them frame by frame under
 * input the test controls. SetUp puts fakes in place of the mouse built-ins, which read g_Mouse,
 * and empties the key and pad sets in g_Fake. Window has to come before Button, since a widget is
 * created with its window as the calling instance. Step and StepAll then call the Step events
 * directly, and once RecordCallbacks has run, the menu callback leaves its data in s_Callbacks.
 * Input does not advance with the frames: it stays as set until the test changes it.
 */
#include "tests/GameGui/GuiWorld.h"

#include "Files/Instance/Instance.h"

using namespace Game;

// A further kind of widget needs both a declaration here and a row in StepAll's table before
// StepAll can run it.
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_window_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_button_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_label_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_icon_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_toggle_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_slider_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_radio_Step_0);
GAME_EVENT_DECLARATION(vtl_Object_obj_gui_button_input_Step_0);

// Static because RecordCallback is a free function with a script's signature and has no fixture to
// write to. SetUp empties it so that one test's calls don't reach the next.
std::vector<GuiWorld::Callback> GuiWorld::s_Callbacks;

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
// The arguments are ignored, so a check of any mouse button gets the same answer. The three flags
// are independent: setting pressed does not set held, and a released flag stays on for every frame
// until the test clears it.
void Held(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetReal(result, g_Mouse.held ? 1 : 0);
}
void Pressed(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetReal(result, g_Mouse.pressed ? 1 : 0);
}
void Released(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    SetReal(result, g_Mouse.released ? 1 : 0);
}
} // namespace

void GuiWorld::SetUp()
{
    EntitiesWorld::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the lines below would run on a game that failed to load.
    if (HasFatalFailure()) return;
    g_Mouse = FakeMouse();
    Fake(BUILTIN(device_mouse_x_to_gui), MouseX);
    Fake(BUILTIN(device_mouse_y_to_gui), MouseY);
    Fake(BUILTIN(mouse_check_button), Held);
    Fake(BUILTIN(mouse_check_button_released), Released);
    Fake(BUILTIN(mouse_check_button_pressed), Pressed);
    ClearInput();
    g_Fake.padConnected = true;
    s_Callbacks.clear();
    SetGlobal(VAR(GUI_RULER_TINY), 100);
    SetGlobal(VAR(GUI_OFFSET_X), 0);
    // With this centre, a zero offset and a scale of 1, the default 600 x 400 window has its
    // corner at (640 - 300, 360 - 200) = (340, 160), the figures the tests calculate with.
    SetGlobal(VAR(GUI_CENTER_X), 640);
    SetGlobal(VAR(GUI_CENTER_Y), 360);
    SetGlobal(VAR(GUI_SCALE), 1);
    SetGlobal(VAR(DEBUG_MODE), 0);
}

// A second call makes another screen and points m_Screen at it; the earlier window and screen are
// left in place, so a test can hold two windows at once.
CInstance* GuiWorld::Window(double width, double height)
{
    m_Screen = Create(Object::obj_gui_menu_options);
    Set(m_Screen, VAR(is_locked), 0);
    Set(m_Screen, VAR(depth), -10000);
    const Value window =
        Run(m_Screen, Script::scr_gui_create_window, {-1, -1, width, height, "TITLE", "FONT_DEFAULT_LARGE", "DEFAULT"});
    // A screen sets the focus when it builds its window; here no widget (ids start at 1) has it yet.
    SetOn(window, VAR(active_button), 0);
    return FindInstance(ToIndex(window.Real()));
}

// The callback passed is scr_callback_menu_main, so a press reaches s_Callbacks only if the test
// has called RecordCallbacks.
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

// The window steps first, so its buttons see its state of the same frame. Existence is asked again
// right before each call, because an earlier Step may have destroyed a later instance.
void GuiWorld::Step(int32_t window, std::initializer_list<int32_t> buttons, int32_t frames)
{
    for (int32_t frame = 0; frame < frames; ++frame)
    {
        if (CInstance* w = Live(window)) vtl_Object_obj_gui_window_Step_0(w, w);
        for (int32_t button : buttons)
            if (CInstance* b = Live(button)) vtl_Object_obj_gui_button_Step_0(b, b);
    }
}

void GuiWorld::StepAll(std::initializer_list<int32_t> instances, int32_t frames)
{
    const struct
    {
        int32_t object;
        void (*step)(CInstance*, CInstance*);
    } steps[] = {{Object::obj_gui_window, vtl_Object_obj_gui_window_Step_0},
                 {Object::obj_gui_button, vtl_Object_obj_gui_button_Step_0},
                 {Object::obj_gui_label, vtl_Object_obj_gui_label_Step_0},
                 {Object::obj_gui_icon, vtl_Object_obj_gui_icon_Step_0},
                 {Object::obj_gui_toggle, vtl_Object_obj_gui_toggle_Step_0},
                 {Object::obj_gui_slider, vtl_Object_obj_gui_slider_Step_0},
                 {Object::obj_gui_radio, vtl_Object_obj_gui_radio_Step_0},
                 {Object::obj_gui_button_input, vtl_Object_obj_gui_button_input_Step_0}};
    // The caller's order is the stepping order. An instance whose object has no row in the table
    // is passed over silently, so a missing row looks like a widget that does nothing.
    for (int32_t frame = 0; frame < frames; ++frame)
        for (int32_t id : instances)
            if (CInstance* instance = Live(id))
                for (const auto& s : steps)
                    if (instance->m_ObjectIndex == s.object) s.step(instance, instance);
}

static RValue* RecordCallback(CInstance* self, CInstance*, RValue* result, int32_t argumentCount, RValue** arguments)
{
    const Value id = Argument(argumentCount, arguments, 0);
    // Not every caller has a status or a value (a button has neither, a toggle no value): those read as 0.
    const Value value = Exists(self, VAR(my_value)) ? Get(self, VAR(my_value)) : Value();
    const double status = Exists(self, VAR(my_status)) ? GetReal(self, VAR(my_status)) : 0;
    // A numeric id is stored in std::to_string's form, so 3 becomes "3.000000". The state is
    // copied, so the record outlives changes to the widget or its destruction.
    GuiWorld::Callback c{self->m_ID, id.Text() ? id.Text() : std::to_string(id.Real()), status, value.Real(),
                         value.Text() ? value.Text() : ""};
    GuiWorld::s_Callbacks.push_back(c);
    return result;
}

void GuiWorld::RecordCallbacks()
{
    StandIn(Script::scr_callback_menu_main, RecordCallback);
}

void GuiWorld::PressKey(double code)
{
    g_Fake.keys[0].insert(code);
    g_Fake.keys[1].insert(code);
}

// The key leaves the pressed and held sets before it enters the released one, so a Step never sees
// it both down and released. It stays released until ClearInput.
void GuiWorld::ReleaseKey(double code)
{
    g_Fake.keys[0].erase(code);
    g_Fake.keys[1].erase(code);
    g_Fake.keys[2].insert(code);
}

// Empties the key and pad sets but leaves g_Mouse and padConnected alone, so a pointer resting on
// a widget stays there.
void GuiWorld::ClearInput()
{
    for (auto& state : g_Fake.keys) state.clear();
    for (auto& state : g_Fake.buttons) state.clear();
}
