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
    // A comma goes before every character whose distance from the end is a multiple of three, except the
    // first. Characters are counted, not bytes: a text passed in may hold UTF-8, and a number's text is ASCII.
    const auto starts = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    size_t characters = 0;
    for (char c : digits)
        characters += starts(c) ? 1 : 0;
    std::string text;
    text.reserve(digits.size() + characters / 3);
    size_t at = 0;
    for (char c : digits)
    {
        if (starts(c))
        {
            if (at > 0 && (characters - at) % 3 == 0) text += ',';
            ++at;
        }
        text += c;
    }
    return Return(result, text.c_str());
}
