// A binding as a short label for the controls menu, begun with a blank so that it can follow an action's
// name: scr_input_convert(code, device), device "KEYBOARD" or "GAMEPAD", as every caller writes it. A
// gamepad label is only given while gamepad 0 is connected.
#include "game/Game.h"

#include <string>

using namespace Game;

GAME_SCRIPT(scr_input_convert)
{
    // Shift, Ctrl and Alt also go down as their left or right twins (160 to 165), and the last key, which the
    // controls screen captures, is the twin: both are named as the key.
    static constexpr struct
    {
        double code;
        const char* label;
    } keys[] = {{8, " (BACKSPACE)"}, {9, " (TAB)"},   {13, " (ENTER)"},  {16, " (SHIFT)"},  {17, " (CTRL)"},
                {18, " (ALT)"},      {27, " (ESC)"},  {32, " (SPACE)"},  {37, " (LEFT)"},   {38, " (UP)"},
                {39, " (RIGHT)"},    {40, " (DOWN)"}, {160, " (SHIFT)"}, {161, " (SHIFT)"}, {162, " (CTRL)"},
                {163, " (CTRL)"},    {164, " (ALT)"}, {165, " (ALT)"}},
      buttons[] = {{32769, " (btn 1)"},  {32770, " (btn 2)"},    {32771, " (btn 3)"},    {32772, " (btn 4)"},
                   {32773, " (shld L)"}, {32774, " (shld R)"},   {32775, " (trig L)"},   {32776, " (trig R)"},
                   {32781, " (pad up)"}, {32782, " (pad down)"}, {32783, " (pad left)"}, {32784, " (pad right)"}};
    trace.Line(1);
    const Value code = Argument(argumentCount, arguments, 0);
    const Value device = Argument(argumentCount, arguments, 1);
    if (StateIs(device, "KEYBOARD"))
    {
        trace.Line(2);
        const Value character = Call(BUILTIN(chr), self, other, {code});
        std::string text = character.Text() != nullptr ? character.Text() : "";
        // The End key's character is "#", a line break to drawn text; the label shows it as itself.
        if (text == "#") text = "\\#";
        std::string label = " (" + text + ")";
        for (const auto& key : keys)
            if (Equal(code.Real(), key.code)) label = key.label;
        Set(self, VAR(input_label), label.c_str());
    }
    else if (StateIs(device, "GAMEPAD"))
    {
        trace.Line(3);
        Set(self, VAR(input_label), "");
        if (Call(BUILTIN(gamepad_is_connected), self, other, {0}).Truth())
            for (const auto& button : buttons)
                if (Equal(code.Real(), button.code)) Set(self, VAR(input_label), button.label);
    }
    return Return(result, Get(self, VAR(input_label)));
}
