// The options of the settings line after its version field, in the line's order (fields 2 to 28), and what
// this run last read from the settings file or wrote to it for each. An option whose value has moved on since
// is a change that the file does not hold yet: a remap, a volume or a language left set on a page still open,
// which the page's close writes.
#pragma once

#include "game/Game.h"

#include <array>
#include <string>

struct SettingsOption
{
    VariableSlotRecord* variable;
    bool text;
};

// At global scope, where the variable records live.
inline const std::array<SettingsOption, 27>& SettingsOptions()
{
    static const std::array<SettingsOption, 27> options = {{
        {&VAR(OPTION_GAMEPLAY_DIFFICULTY), true},
        {&VAR(OPTION_GRAPHICS_FULLSCREEN), false},
        {&VAR(OPTION_GRAPHICS_FRAME_SKIPPING), false},
        {&VAR(OPTION_GRAPHICS_ANTI_ALIASING), false},
        {&VAR(OPTION_GRAPHICS_EFFECTS), true},
        {&VAR(OPTION_GRAPHICS_SCALE), true},
        {&VAR(OPTION_AUDIO_MUSIC_VOLUME), false},
        {&VAR(OPTION_AUDIO_SFX_VOLUME), false},
        {&VAR(INPUT_UP_BIND), false},
        {&VAR(INPUT_DOWN_BIND), false},
        {&VAR(INPUT_LEFT_BIND), false},
        {&VAR(INPUT_RIGHT_BIND), false},
        {&VAR(INPUT_PAUSE_BIND), false},
        {&VAR(INPUT_ACTION1_BIND), false},
        {&VAR(INPUT_ACTION2_BIND), false},
        {&VAR(INPUT_ACTION3_BIND), false},
        {&VAR(INPUT_ACTION4_BIND), false},
        {&VAR(INPUT_UP_BIND_GP), false},
        {&VAR(INPUT_DOWN_BIND_GP), false},
        {&VAR(INPUT_LEFT_BIND_GP), false},
        {&VAR(INPUT_RIGHT_BIND_GP), false},
        {&VAR(INPUT_PAUSE_BIND_GP), false},
        {&VAR(INPUT_ACTION1_BIND_GP), false},
        {&VAR(INPUT_ACTION2_BIND_GP), false},
        {&VAR(INPUT_ACTION3_BIND_GP), false},
        {&VAR(INPUT_ACTION4_BIND_GP), false},
        {&VAR(LANG_DATA), false},
    }};
    return options;
}

namespace Game
{

// An option's value as a text or a number.
struct SettingsValue
{
    bool text = false;
    double number = 0;
    std::string chars;

    static SettingsValue Of(const Value& value)
    {
        SettingsValue v;
        v.text = value.Text() != nullptr;
        if (v.text)
            v.chars = value.Text();
        else
            v.number = value.Real();
        return v;
    }
    bool operator==(const SettingsValue& other) const
    {
        return text == other.text && (text ? chars == other.chars : number == other.number);
    }
};

struct SettingsFile
{
    bool known = false; // false until the file was first read or written
    std::array<SettingsValue, 27> options;
};

inline SettingsFile& SettingsOnFile()
{
    static SettingsFile file;
    return file;
}

// After a read (or a look that found no file) and after a write: the file holds the options as they are now.
inline void SettingsRememberOnFile()
{
    SettingsFile& file = SettingsOnFile();
    for (size_t i = 0; i < file.options.size(); ++i)
        file.options[i] = SettingsValue::Of(GetGlobal(*SettingsOptions()[i].variable));
    file.known = true;
}

// Whether option i (of SettingsOptions) has changed since the file was last read or written.
inline bool SettingsChangedSinceFile(size_t i)
{
    const SettingsFile& file = SettingsOnFile();
    return file.known && !(SettingsValue::Of(GetGlobal(*SettingsOptions()[i].variable)) == file.options[i]);
}

} // namespace Game
