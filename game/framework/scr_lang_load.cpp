// One language file, its lines joined with "|" after each; "NOT FOUND" when it cannot be opened. The path
// keeps the game's backslash: the file layer maps it.
#include "game/Game.h"

#include <string>

using namespace Game;

GAME_SCRIPT(scr_lang_load)
{
    trace.Line(1);
    const Value name = Argument(argumentCount, arguments, 0);
    const std::string path = std::string("languages\\") + (name.Text() != nullptr ? name.Text() : "");
    const Value file = Call(BUILTIN(file_text_open_read), self, other, {path.c_str()});
    Set(self, VAR(fileName), file);
    trace.Line(2);
    // An absent file layer answers undefined: that is no file either.
    if (!file.IsNumber() || Equal(file.Real(), -1)) return Return(result, "NOT FOUND");
    trace.Line(3);
    // A line holds one text at least, and a row of the text table holds ARRAY_ROW_STRIDE of them: the lines
    // past those are not read, so that a damaged file of millions of empty lines does not stall the start.
    std::string joined;
    for (int32_t lines = 0; !Call(BUILTIN(file_text_eof), self, other, {file}).Truth(); ++lines)
    {
        if (lines == ARRAY_ROW_STRIDE)
        {
            Call(BUILTIN(show_debug_message), self, other,
                 {(path + " has more than " + std::to_string(ARRAY_ROW_STRIDE) + " lines: the rest are not read")
                      .c_str()});
            break;
        }
        const Value line = Call(BUILTIN(file_text_read_string), self, other, {file});
        if (line.Text() != nullptr) joined += line.Text();
        joined += '|';
        Call(BUILTIN(file_text_readln), self, other, {file});
    }
    Set(self, VAR(str_text_localize_return), joined.c_str());
    trace.Line(4);
    Call(BUILTIN(file_text_close), self, other, {file});
    Call(BUILTIN(show_debug_message), self, other, {("FROM FILE: " + joined).c_str()});
    return Return(result, joined.c_str());
}
