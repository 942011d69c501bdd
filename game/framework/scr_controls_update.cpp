// The 27 action flags of this step: pressed, held and released per action, from the key first and from
// gamepad 0's button only when the key says no. While the controls are paused every flag keeps its value.
#include "game/Game.h"

using namespace Game;

// Turns the bound keys and buttons into global flags that other scripts, such as the debug
// overlay, read instead of polling the devices. A local table ties each action to its two binding
// globals and three flag globals, and the loop runs one kind of check over all nine actions before
// the next. Bindings come from scr_controls_init or the loaded settings.
GAME_SCRIPT(scr_controls_update)
{
    struct Action
    {
        // Points at the global, not at a key code, so a changed binding counts from the next call
        // on.
        const VariableSlotRecord* key;
        const VariableSlotRecord* button;
        // Ordered pressed, held, released; keyChecks and buttonChecks must keep the same order,
        // because one index picks from all three.
        const VariableSlotRecord* flags[3];
    };
    const Action actions[9] = {
        {&VAR(INPUT_UP_BIND), &VAR(INPUT_UP_BIND_GP),
         {&VAR(INPUT_UP_PRESSED), &VAR(INPUT_UP_HELD), &VAR(INPUT_UP_RELEASED)}},
        {&VAR(INPUT_DOWN_BIND), &VAR(INPUT_DOWN_BIND_GP),
         {&VAR(INPUT_DOWN_PRESSED), &VAR(INPUT_DOWN_HELD), &VAR(INPUT_DOWN_RELEASED)}},
        {&VAR(INPUT_LEFT_BIND), &VAR(INPUT_LEFT_BIND_GP),
         {&VAR(INPUT_LEFT_PRESSED), &VAR(INPUT_LEFT_HELD), &VAR(INPUT_LEFT_RELEASED)}},
        {&VAR(INPUT_RIGHT_BIND), &VAR(INPUT_RIGHT_BIND_GP),
         {&VAR(INPUT_RIGHT_PRESSED), &VAR(INPUT_RIGHT_HELD), &VAR(INPUT_RIGHT_RELEASED)}},
        {&VAR(INPUT_PAUSE_BIND), &VAR(INPUT_PAUSE_BIND_GP),
         {&VAR(INPUT_PAUSE_PRESSED), &VAR(INPUT_PAUSE_HELD), &VAR(INPUT_PAUSE_RELEASED)}},
        {&VAR(INPUT_ACTION1_BIND), &VAR(INPUT_ACTION1_BIND_GP),
         {&VAR(INPUT_ACTION1_PRESSED), &VAR(INPUT_ACTION1_HELD), &VAR(INPUT_ACTION1_RELEASED)}},
        {&VAR(INPUT_ACTION2_BIND), &VAR(INPUT_ACTION2_BIND_GP),
         {&VAR(INPUT_ACTION2_PRESSED), &VAR(INPUT_ACTION2_HELD), &VAR(INPUT_ACTION2_RELEASED)}},
        {&VAR(INPUT_ACTION3_BIND), &VAR(INPUT_ACTION3_BIND_GP),
         {&VAR(INPUT_ACTION3_PRESSED), &VAR(INPUT_ACTION3_HELD), &VAR(INPUT_ACTION3_RELEASED)}},
        {&VAR(INPUT_ACTION4_BIND), &VAR(INPUT_ACTION4_BIND_GP),
         {&VAR(INPUT_ACTION4_PRESSED), &VAR(INPUT_ACTION4_HELD), &VAR(INPUT_ACTION4_RELEASED)}},
    };
    const BuiltinSlotRecord* keyChecks[3] = {&BUILTIN(keyboard_check_pressed), &BUILTIN(keyboard_check),
                                             &BUILTIN(keyboard_check_released)};
    const BuiltinSlotRecord* buttonChecks[3] = {&BUILTIN(gamepad_button_check_pressed), &BUILTIN(gamepad_button_check),
                                                &BUILTIN(gamepad_button_check_released)};
    trace.Line(1);
    if (GetGlobal(VAR(PAUSE_CONTROLS)).Truth()) return result;
    if (!StateIs(GetGlobal(VAR(DEVICE_OS)), "WINDOWS")) return result;
    trace.Line(2);
    for (int32_t kind = 0; kind < 3; ++kind)
        for (const Action& action : actions)
        {
            // Two actions may share a key: with the defaults, the down arrow (40) raises both the
            // DOWN and the ACTION3 flags.
            bool down = Call(*keyChecks[kind], self, other, {GetGlobal(*action.key)}).Truth();
            // Each kind is decided separately, so letting go of the key while the pad button stays
            // down gives released 1 and held 1 in the same step.
            if (!down) down = Call(*buttonChecks[kind], self, other, {0, GetGlobal(*action.button)}).Truth();
            SetGlobal(*action.flags[kind], down ? 1 : 0);
        }
    return result;
}
