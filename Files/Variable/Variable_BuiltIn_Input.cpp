// The mouse and keyboard built-in variables: windows onto the input layer's state.
#include "Files/Base/Utf8.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/IO/IO_Main.h"

#include <string>

namespace
{
int32_t Rounded(const RValue* value)
{
    return BuiltinVariable_Round(BuiltinVariable_Real(value));
}

bool GV_MouseX(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, Window_GetViewsMouseX(0));
    return true;
}

bool GV_MouseY(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, Window_GetViewsMouseY(0));
    return true;
}

bool GV_MouseButton(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, IO_MouseButton(0));
    return true;
}

bool SV_MouseButton(CInstance*, int32_t, const RValue* value)
{
    IO_SetMouseButton(Rounded(value), 0);
    return true;
}

bool GV_MouseLastbutton(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, IO_LastButton(0));
    return true;
}

bool SV_MouseLastbutton(CInstance*, int32_t, const RValue* value)
{
    IO_SetLastButton(Rounded(value), 0);
    return true;
}

bool GV_KeyboardKey(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, IO_GetCurrentKey());
    return true;
}

bool SV_KeyboardKey(CInstance*, int32_t, const RValue* value)
{
    IO_SetCurrentKey(Rounded(value));
    return true;
}

bool GV_KeyboardLastkey(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, IO_GetLastKey());
    return true;
}

bool SV_KeyboardLastkey(CInstance*, int32_t, const RValue* value)
{
    IO_SetLastKey(Rounded(value));
    return true;
}

bool GV_KeyboardLastchar(CInstance*, int32_t, RValue* result)
{
    char text[4] = {};
    char* end = text;
    // Half of a surrogate pair, the last unit a character beyond 16 bits leaves, has no UTF-8 form of its own.
    const uint16_t character = IO_GetLastChar();
    Utf8_EncodeChar(&end, character >= 0xD800 && character <= 0xDFFF ? uint16_t(0xFFFD) : character);
    *end = 0;
    BuiltinVariable_SetString(result, text);
    return true;
}

bool SV_KeyboardLastchar(CInstance*, int32_t, const RValue* value)
{
    // The text's first character, where its first byte alone would read back as another character (the lead byte
    // of "\xC3\xA9" as U+FFC3). One beyond 16 bits leaves its second half, as typing it does.
    const char* text = RValueStringPtr(value);
    if (text == nullptr) return true;
    const std::u16string units = Utf8_ToUtf16(std::string(text, Utf8_Next(text)).c_str());
    IO_SetLastChar(units.empty() ? 0 : uint16_t(units.back()));
    return true;
}

bool GV_KeyboardString(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetString(result, IO_GetKeyboardString());
    return true;
}

bool SV_KeyboardString(CInstance*, int32_t, const RValue* value)
{
    IO_SetKeyboardString(RValueStringPtr(value));
    return true;
}
} // namespace

void BuiltinVariables_AddInput()
{
    BuiltinVariable_Add("mouse_x", GV_MouseX, nullptr);
    BuiltinVariable_Add("mouse_y", GV_MouseY, nullptr);
    BuiltinVariable_Add("mouse_button", GV_MouseButton, SV_MouseButton);
    BuiltinVariable_Add("mouse_lastbutton", GV_MouseLastbutton, SV_MouseLastbutton);
    BuiltinVariable_Add("keyboard_key", GV_KeyboardKey, SV_KeyboardKey);
    BuiltinVariable_Add("keyboard_lastkey", GV_KeyboardLastkey, SV_KeyboardLastkey);
    BuiltinVariable_Add("keyboard_lastchar", GV_KeyboardLastchar, SV_KeyboardLastchar);
    BuiltinVariable_Add("keyboard_string", GV_KeyboardString, SV_KeyboardString);
}
