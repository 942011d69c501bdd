// The default key and gamepad bindings of the nine actions; other devices keep theirs.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_controls_init)
{
    trace.Line(1);
    if (!StateIs(GetGlobal(VAR(DEVICE_OS)), "WINDOWS")) return result;
    trace.Line(2);
    SetGlobal(VAR(INPUT_UP_BIND), 38);
    SetGlobal(VAR(INPUT_DOWN_BIND), 40);
    SetGlobal(VAR(INPUT_LEFT_BIND), 37);
    SetGlobal(VAR(INPUT_RIGHT_BIND), 39);
    SetGlobal(VAR(INPUT_PAUSE_BIND), 27);
    SetGlobal(VAR(INPUT_ACTION1_BIND), 88);
    SetGlobal(VAR(INPUT_ACTION2_BIND), 67);
    // The third action shares the down arrow with DOWN.
    SetGlobal(VAR(INPUT_ACTION3_BIND), 40);
    SetGlobal(VAR(INPUT_ACTION4_BIND), 90);
    trace.Line(3);
    SetGlobal(VAR(INPUT_UP_BIND_GP), 32781);
    SetGlobal(VAR(INPUT_DOWN_BIND_GP), 32782);
    SetGlobal(VAR(INPUT_LEFT_BIND_GP), 32783);
    SetGlobal(VAR(INPUT_RIGHT_BIND_GP), 32784);
    SetGlobal(VAR(INPUT_PAUSE_BIND_GP), 32778);
    SetGlobal(VAR(INPUT_ACTION1_BIND_GP), 32769);
    SetGlobal(VAR(INPUT_ACTION2_BIND_GP), 32771);
    SetGlobal(VAR(INPUT_ACTION3_BIND_GP), 32770);
    SetGlobal(VAR(INPUT_ACTION4_BIND_GP), 32772);
    return result;
}
