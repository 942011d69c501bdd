// What the controls screens share: the seven actions with their widget ids, rows, name texts and bind
// globals, and the text of an action button.
#pragma once

#include "game/menus/MenuScreen.h"

#include <string>

struct ControlsAction
{
    const char* id;
    double row;
    int32_t name;
    VariableSlotRecord* key;
    VariableSlotRecord* pad;
};

inline const ControlsAction* ControlsActions()
{
    static const ControlsAction actions[7] = {
        {"button_set_controls_left", -4.2, TextId::action_move_left, &VAR(INPUT_LEFT_BIND), &VAR(INPUT_LEFT_BIND_GP)},
        {"button_set_controls_right", -3.0, TextId::action_move_right, &VAR(INPUT_RIGHT_BIND),
         &VAR(INPUT_RIGHT_BIND_GP)},
        {"button_set_controls_action1", -1.8, TextId::action_jump, &VAR(INPUT_ACTION1_BIND),
         &VAR(INPUT_ACTION1_BIND_GP)},
        {"button_set_controls_action2", -0.6, TextId::action_breathe_fire, &VAR(INPUT_ACTION2_BIND),
         &VAR(INPUT_ACTION2_BIND_GP)},
        {"button_set_controls_action3", 0.6, TextId::action_eat, &VAR(INPUT_ACTION3_BIND), &VAR(INPUT_ACTION3_BIND_GP)},
        {"button_set_controls_action4", 1.8, TextId::action_rage, &VAR(INPUT_ACTION4_BIND),
         &VAR(INPUT_ACTION4_BIND_GP)},
        {"button_set_controls_pause", 3.0, TextId::action_pause, &VAR(INPUT_PAUSE_BIND), &VAR(INPUT_PAUSE_BIND_GP)}};
    return actions;
}

inline std::string ControlsText(const Game::Value& v)
{
    return v.Text() != nullptr ? v.Text() : "";
}

// An action's name followed by its key and its pad button as the player reads them.
inline Game::Value ControlsBindingText(CInstance* self, CInstance* other, const Game::Value& name,
                                       const Game::Value& key, const Game::Value& pad)
{
    using namespace Game;
    const std::string text = ControlsText(name) +
                             ControlsText(CallScript(Script::scr_input_convert, self, other, {key, "KEYBOARD"})) +
                             ControlsText(CallScript(Script::scr_input_convert, self, other, {pad, "GAMEPAD"}));
    return Value(text.c_str());
}

// The controls screens' common build, with the window as self: navigator, the seven action buttons (named),
// the gamepad line and the back button, focus on the first action.
inline void ControlsBuild(CInstance* window, CInstance* other)
{
    using namespace Game;
    const double large = GetGlobalReal(VAR(GUI_RULER_LARGE)), tiny = GetGlobalReal(VAR(GUI_RULER_TINY));
    const ControlsAction* actions = ControlsActions();
    MenuAddNavigator(window, other);
    for (int32_t k = 1; k <= 7; ++k)
    {
        const ControlsAction& a = actions[k - 1];
        const Value text = ControlsBindingText(window, other, LanguageText(a.name), GetGlobal(*a.key), GetGlobal(*a.pad));
        MenuAddButton(window, other,
                      {double(k), 0, a.row, text, large * 1.16, tiny * 0.6, a.id, Script::scr_callback_menu_controls});
    }
    for (int32_t k = 1; k <= 7; ++k)
        SetOn(GetAt(window, VAR(my_array), k), VAR(my_text_action), LanguageText(actions[k - 1].name));
    const VariableSlotRecord* copies[7] = {&VAR(button_input_left),    &VAR(button_input_right),
                                           &VAR(button_input_action1), &VAR(button_input_action2),
                                           &VAR(button_input_action3), &VAR(button_input_action4),
                                           &VAR(button_input_pause)};
    for (int32_t k = 1; k <= 7; ++k) Set(window, *copies[k - 1], GetAt(window, VAR(my_array), k));
    const bool pad = Call(BUILTIN(gamepad_is_connected), window, other, {0}).Truth();
    Set(window, VAR(label_gamepad_detect),
        CallScript(Script::scr_gui_create_label, window, other,
                   {0, 3.9, LanguageText(pad ? TextId::gamepad_connected : TextId::gamepad_not_connected),
                    "FONT_DEFAULT_SMALL", -1, -1, "SELECTED", 1, 1, 0}));
    Set(window, VAR(gamepad_detect), 0);
    MenuAddButton(window, other,
                  {8, 0, 5.3, LanguageText(TextId::button_back), large * 1.15, tiny * 0.6, "button_back",
                   Script::scr_callback_menu_controls});
    Set(window, VAR(active_button), 1);
}

// The gamepad line follows the pad's connection (answering whether it changed), with the window as self.
inline bool ControlsFollowPad(CInstance* window, CInstance* other)
{
    using namespace Game;
    const double connected = Call(BUILTIN(gamepad_is_connected), window, other, {0}).Real();
    if (Equal(GetReal(window, VAR(gamepad_detect)), connected)) return false;
    const bool pad = connected > 0.5;
    SetOn(Get(window, VAR(label_gamepad_detect)), VAR(my_text),
          LanguageText(pad ? TextId::gamepad_connected : TextId::gamepad_not_connected));
    Set(window, VAR(gamepad_detect), pad ? 1 : 0);
    return true;
}

// The key (keyboard_lastkey) and the pad button pressed this Step, -1 for none; the later pad button in the
// polling order wins.
inline void ControlsCapture(CInstance* window, CInstance* other)
{
    using namespace Game;
    Set(window, VAR(which_key), -1);
    Set(window, VAR(which_button), -1);
    if (Call(BUILTIN(keyboard_check_pressed), window, other, {1}).Truth())
        Set(window, VAR(which_key), Get(window, VAR(keyboard_lastkey)));
    for (int32_t button : {32781, 32782, 32783, 32784, 32769, 32770, 32771, 32772, 32773, 32775, 32774, 32776})
        if (Call(BUILTIN(gamepad_button_check_pressed), window, other, {0, button}).Truth())
            Set(window, VAR(which_button), button);
}

// Whether the captured key or pad button is another action's (the focused action's own row is left out).
inline bool ControlsTaken(CInstance* window)
{
    using namespace Game;
    const double active = GetReal(window, VAR(active_button));
    const double key = GetReal(window, VAR(which_key)), pad = GetReal(window, VAR(which_button));
    bool taken = false;
    for (int32_t k = 1; k <= 7; ++k)
    {
        if (Equal(k, active)) continue;
        if (Equal(key, GetAt(window, VAR(array_controls), At(k, 0)).Real()) ||
            Equal(pad, GetAt(window, VAR(array_controls), At(k, 1)).Real()))
            taken = true;
    }
    return taken;
}

// The captured key and pad button go into the focused action's row (each only when captured).
inline void ControlsStore(CInstance* window)
{
    using namespace Game;
    const int32_t active = ToIndex(GetReal(window, VAR(active_button)));
    if (GetReal(window, VAR(which_key)) > 0.5)
        SetAt(window, VAR(array_controls), At(active, 0), Get(window, VAR(which_key)));
    if (GetReal(window, VAR(which_button)) > 0.5)
        SetAt(window, VAR(array_controls), At(active, 1), Get(window, VAR(which_button)));
}

// Button k's text from the window's current table.
inline void ControlsShowBinding(CInstance* window, CInstance* other, int32_t k)
{
    using namespace Game;
    const Value button = GetAt(window, VAR(my_array), k);
    SetOn(button, VAR(my_text),
          ControlsBindingText(window, other, GetOn(button, VAR(my_text_action)),
                              GetAt(window, VAR(array_controls), At(k, 0)),
                              GetAt(window, VAR(array_controls), At(k, 1))));
}
