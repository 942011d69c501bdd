// A number as text with a comma every three characters, counted from the end of the whole text: the
// scores are whole numbers, for which this is the thousands separator.
#include "game/Game.h"

#include <string>

using namespace Game;

GAME_SCRIPT(scr_num_add_commas)
{
    trace.Line(1);
    const Value converted = Call(BUILTIN(string), self, other, {Argument(argumentCount, arguments, 0)});
    const std::string digits = converted.Text() != nullptr ? converted.Text() : "";
    trace.Line(2);
    // The text of a number is plain ASCII, so characters and bytes are the same: a comma goes before every
    // character whose distance from the end is a multiple of three, except the first.
    std::string text;
    text.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i)
    {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return Return(result, text.c_str());
}
