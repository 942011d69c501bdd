// Reports a loop that gave up, naming the instance and the reason; only in debug mode.
#include "game/Game.h"

#include <string>

using namespace Game;

GAME_SCRIPT(scr_do_debug)
{
    trace.Line(1);
    if (Greater(GetGlobalReal(VAR(DO_EXIT)), 0) || !GetGlobal(VAR(DEBUG_MODE)).Truth()) return result;
    trace.Line(2);
    const auto text = [&](const Value& value) {
        const Value t = value.Text() != nullptr ? value : Call(BUILTIN(string), self, other, {value});
        return std::string(t.Text() != nullptr ? t.Text() : "");
    };
    const std::string line =
        "ERROR: Bailed on loop in object " +
        text(Call(BUILTIN(object_get_name), self, other, {Get(self, VAR(object_index))})) + "(" +
        text(Get(self, VAR(id))) + ") for reason: " + text(Argument(argumentCount, arguments, 0));
    Call(BUILTIN(show_debug_message), self, other, {line.c_str()});
    return result;
}
