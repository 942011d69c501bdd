// The audio page's sliders set a volume and apply it at once to every sound of their kind (each at its own
// base gain times the volume in tenths); the back button leaves.
#include "game/menus/MenuScreen.h"

using namespace Game;

static void ApplyVolume(CInstance* self, CInstance* other, const VariableSlotRecord& table, double volume)
{
    const Value sounds = GetGlobal(table);
    for (Set(self, VAR(which_audio), 0);
         GetReal(self, VAR(which_audio)) < Call(BUILTIN(array_height_2d), self, other, {sounds}).Real();
         Set(self, VAR(which_audio), GetReal(self, VAR(which_audio)) + 1))
    {
        const int32_t row = ToIndex(GetReal(self, VAR(which_audio)));
        Call(BUILTIN(audio_sound_gain), self, other,
             {GetGlobalAt(table, row, 0), volume * 0.1 * GetGlobalAt(table, row, 1).Real(), 0});
    }
}

GAME_SCRIPT(scr_callback_menu_audio)
{
    trace.Line(1);
    Set(self, VAR(which_callback), Argument(argumentCount, arguments, 0));
    const Value id = Get(self, VAR(which_callback));
    trace.Line(2);
    if (StateIs(id, "slider_sound_effects"))
    {
        SetGlobal(VAR(OPTION_AUDIO_SFX_VOLUME), Get(self, VAR(my_value)));
        ApplyVolume(self, other, VAR(ARRAY_SFX), GetGlobalReal(VAR(OPTION_AUDIO_SFX_VOLUME)));
    }
    else if (StateIs(id, "slider_music"))
    {
        SetGlobal(VAR(OPTION_AUDIO_MUSIC_VOLUME), Get(self, VAR(my_value)));
        ApplyVolume(self, other, VAR(ARRAY_BGM), GetGlobalReal(VAR(OPTION_AUDIO_MUSIC_VOLUME)));
    }
    else if (StateIs(id, "button_back"))
        CallScript(Script::scr_gui_goto_menu, self, other,
                   {GetGlobalReal(VAR(PAUSE_GAMEPLAY)) > 0.5 ? "MENU PAUSE [INI]" : "MENU OPTIONS [INI]"});
    return result;
}
