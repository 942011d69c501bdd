// Every sound of the game starts here: the table gives its priority, loop and base gain, the player's effect
// or music volume scales the sound's gain, and music stops its own earlier voices first.
#include "game/Game.h"
#include "game/framework/SoundTable.h"

#include <cmath>

using namespace Game;

// Plays the sound given as argument 0 and returns the value that audio_play_sound gave for the new
// voice. The settings travel through the caller's own audio_ variables: defaults go in first, then
// either the sound table, through scr_audio_set_properties, or the extra arguments overwrite them,
// and the play and gain calls read them back. Extra arguments are therefore ignored for a sound of
// the table.
GAME_SCRIPT(scr_audio_play)
{
    trace.Line(1);
    Set(self, VAR(audio_name), Argument(argumentCount, arguments, 0));
    Set(self, VAR(audio_priority), 100);
    Set(self, VAR(audio_loop), 0);
    Set(self, VAR(audio_volume), 1);
    Set(self, VAR(audio_volume_time), 0);
    Set(self, VAR(audio_type), "NONE");
    Set(self, VAR(audio_volume_mod), 1);
    trace.Line(2);
    const Value name = Get(self, VAR(audio_name));
    const double index = std::trunc(name.Real());
    // The fraction is cut first, so 58.9 still finds entry 58, while 59 takes the extra arguments
    // instead.
    if (index >= 0 && index < 59)
    {
        const SoundEntry& sound = kSounds[static_cast<int32_t>(index)];
        if (sound.music && Call(BUILTIN(audio_exists), self, other, {name}).Truth())
            Call(BUILTIN(audio_stop_sound), self, other, {name});
        const Value gain = GetGlobalAt(sound.music ? VAR(ARRAY_BGM) : VAR(ARRAY_SFX), At(sound.row, 1));
        CallScript(Script::scr_audio_set_properties, self, other,
                   {sound.priority, sound.loop ? 1 : 0, gain, sound.music ? "BGM" : "SFX"});
        // Set on the sound before it is played, so that the new voice starts 0.7 seconds in.
        if (Equal(index, 1)) Call(BUILTIN(audio_sound_set_track_position), self, other, {name, 0.7});
    }
    else
    {
        const VariableSlotRecord* extras[4] = {&VAR(audio_priority), &VAR(audio_loop), &VAR(audio_volume),
                                               &VAR(audio_volume_time)};
        // Argument i fills extras[i - 1]; with three arguments only priority and loop change.
        for (int32_t i = 1; i <= 4 && i < argumentCount; ++i)
            Set(self, *extras[i - 1], Argument(argumentCount, arguments, i));
    }
    trace.Line(3);
    Set(self, VAR(audio_id), TARGET_NOONE);
    const bool effect = StateIs(self, VAR(audio_type), "SFX");
    // The option runs from 0 to 10, so 7 gives a factor of 0.7. Any type but "SFX", including the
    // default "NONE", follows the music volume.
    Set(self, VAR(audio_volume_mod),
        GetGlobalReal(effect ? VAR(OPTION_AUDIO_SFX_VOLUME) : VAR(OPTION_AUDIO_MUSIC_VOLUME)) * 0.1);
    trace.Line(4);
    Set(self, VAR(audio_id),
        Call(BUILTIN(audio_play_sound), self, other, {name, Get(self, VAR(audio_priority)), Get(self, VAR(audio_loop))}));
    Call(BUILTIN(audio_sound_gain), self, other,
         {name, GetReal(self, VAR(audio_volume)) * GetReal(self, VAR(audio_volume_mod)),
          Get(self, VAR(audio_volume_time))});
    return Return(result, Get(self, VAR(audio_id)));
}
