// A binding as a short label for the controls menu, begun with a blank so that it can follow an action's
// name: scr_input_convert(code, device), device "KEYBOARD" or "GAMEPAD", as every caller writes it. A
// gamepad label is only given while gamepad 0 is connected.
#include "game/Game.h"

#include <string>

using namespace Game;

GAME_SCRIPT(scr_input_convert)
{
    // Shift, Ctrl and Alt also go down as their left or right twins (160 to 165), and the last key, which the
    // controls screen captures, is the twin: both are named as the key. A key's code is its character only for
    // the digits and the letters; every other key is named as it is written on it (the code of F1 is the
    // character "p", that of the semicolon key a letter no font of the game holds), and one without a name here
    // by its code.
    static constexpr struct
    {
        double code;
        const char* label;
    } keys[] = {{8, " (BACKSPACE)"},  {9, " (TAB)"},        {13, " (ENTER)"},      {16, " (SHIFT)"},
                {17, " (CTRL)"},      {18, " (ALT)"},       {19, " (PAUSE)"},      {20, " (CAPS LOCK)"},
                {27, " (ESC)"},       {32, " (SPACE)"},     {33, " (PAGE UP)"},    {34, " (PAGE DOWN)"},
                {35, " (END)"},       {36, " (HOME)"},      {37, " (LEFT)"},       {38, " (UP)"},
                {39, " (RIGHT)"},     {40, " (DOWN)"},      {45, " (INSERT)"},     {46, " (DELETE)"},
                {91, " (WIN)"},       {92, " (WIN)"},       {93, " (MENU)"},       {96, " (NUM 0)"},
                {97, " (NUM 1)"},     {98, " (NUM 2)"},     {99, " (NUM 3)"},      {100, " (NUM 4)"},
                {101, " (NUM 5)"},    {102, " (NUM 6)"},    {103, " (NUM 7)"},     {104, " (NUM 8)"},
                {105, " (NUM 9)"},    {106, " (NUM *)"},    {107, " (NUM +)"},     {109, " (NUM -)"},
                {110, " (NUM .)"},    {111, " (NUM /)"},    {112, " (F1)"},        {113, " (F2)"},
                {114, " (F3)"},       {115, " (F4)"},       {116, " (F5)"},        {117, " (F6)"},
                {118, " (F7)"},       {119, " (F8)"},       {120, " (F9)"},        {121, " (F10)"},
                {122, " (F11)"},      {123, " (F12)"},      {144, " (NUM LOCK)"},  {145, " (SCROLL LOCK)"},
                {160, " (SHIFT)"},    {161, " (SHIFT)"},    {162, " (CTRL)"},      {163, " (CTRL)"},
                {164, " (ALT)"},      {165, " (ALT)"},      {186, " (;)"},         {187, " (=)"},
                {188, " (,)"},        {189, " (-)"},        {190, " (.)"},         {191, " (/)"},
                {192, " (`)"},        {219, " ([)"},        {220, " (\\)"},      {221, " (])"},
                {222, " (')"}},
      buttons[] = {{32769, " (btn 1)"},  {32770, " (btn 2)"},    {32771, " (btn 3)"},    {32772, " (btn 4)"},
                   {32773, " (shld L)"}, {32774, " (shld R)"},   {32775, " (trig L)"},   {32776, " (trig R)"},
                   {32781, " (pad up)"}, {32782, " (pad down)"}, {32783, " (pad left)"}, {32784, " (pad right)"}};
    trace.Line(1);
    const Value code = Argument(argumentCount, arguments, 0);
    const Value device = Argument(argumentCount, arguments, 1);
    if (StateIs(device, "KEYBOARD"))
    {
        trace.Line(2);
        const double number = code.Real();
        const bool character = (number >= 48 && number <= 57) || (number >= 65 && number <= 90);
        std::string label;
        if (character)
        {
            const Value c = Call(BUILTIN(chr), self, other, {code});
            label = std::string(" (") + (c.Text() != nullptr ? c.Text() : "") + ")";
        }
        else
        {
            const Value n = Call(BUILTIN(string), self, other, {code});
            label = std::string(" (KEY ") + (n.Text() != nullptr ? n.Text() : "") + ")";
        }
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
