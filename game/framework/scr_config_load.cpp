// Reads the settings line back into the options. A missing file changes nothing and a short line leaves the
// later options as they are; the stored version only lands in the check value.
#include "game/Game.h"
#include "game/framework/FieldSplit.h"
#include "game/framework/SettingsOnFile.h"

#include <string>

using namespace Game;

GAME_SCRIPT(scr_config_load)
{
    trace.Line(1);
    const Value file = Call(BUILTIN(file_text_open_read), self, other, {GetGlobal(VAR(CONFIG_FILE))});
    if (!file.IsNumber() || Equal(file.Real(), -1))
    {
        SettingsRememberOnFile();
        return result;
    }
    trace.Line(2);
    const Value line = Call(BUILTIN(file_text_read_string), self, other, {file});
    // Field 0 is the header, fields 1 to 28 the options; whatever follows them is not split off.
    const std::vector<std::string> texts = SplitFields(line.Text() != nullptr ? line.Text() : "", 29);
    trace.Line(3);
    for (size_t i = 1; i < texts.size() && i <= 28; ++i)
    {
        const SettingsOption field =
            i == 1 ? SettingsOption{&VAR(GAME_VERSION_NUMBER_CHECK), false} : SettingsOptions()[i - 2];
        if (field.text)
        {
            // The effects level picks one of three amounts for every smoke, fire and aura: a level that is none
            // of the three would pick none and put them all out, so it keeps the option instead.
            const std::string& text = texts[i];
            if (field.variable == &VAR(OPTION_GRAPHICS_EFFECTS) && text != "LOW" && text != "MED" && text != "HIGH")
            {
                Call(BUILTIN(show_debug_message), self, other,
                     {("Settings field " + std::to_string(i) + " \"" + text + "\" is not usable: kept").c_str()});
                continue;
            }
            SetGlobal(*field.variable, text.c_str());
            continue;
        }
        const double number = Call(BUILTIN(real), self, other, {texts[i].c_str()}).Real();
        // A field that reads as no usable number, or a language the table does not have, keeps its option
        // instead of breaking every later text lookup. A key binding must name a key: 0 and 1 stand for "no
        // key" and "any key" in the keyboard checks, so the action would be held whenever no key (or any key)
        // is down. A gamepad binding must name one of the pad's buttons, and a volume lies on its slider. A key,
        // button or language is a whole code: one with a fraction would be checked as the code below it but
        // named, compared and written back as another.
        const bool language = field.variable == &VAR(LANG_DATA);
        const bool key = i >= 10 && i <= 18, button = i >= 19 && i <= 27, volume = i == 8 || i == 9;
        const int32_t code = ToIndex(number);
        if (!UsableStoredNumber(number) || ((language || key || button) && number != code) ||
            (language && (code < 0 || code > 16)) || (volume && (number < 0 || number > 10)) ||
            (key && (code < 2 || code > 255)) || (button && (code < 32769 || code > 32784)))
        {
            Call(BUILTIN(show_debug_message), self, other,
                 {("Settings field " + std::to_string(i) + " \"" + texts[i] + "\" is not usable: kept").c_str()});
            continue;
        }
        SetGlobal(*field.variable, number);
    }
    trace.Line(4);
    Call(BUILTIN(file_text_close), self, other, {file});
    SettingsRememberOnFile();
    return result;
}
