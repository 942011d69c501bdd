// The effect and music tables: for each row the sound's index and its base gain. The audio options screen
// walks them to re-apply gains when a volume changes.
#include "game/Game.h"
#include "game/framework/SoundTable.h"

using namespace Game;

GAME_SCRIPT(scr_audio_init)
{
    int32_t rowSound[2][54] = {};
    for (int32_t sound = 0; sound < 59; ++sound)
        rowSound[kSounds[sound].music ? 1 : 0][kSounds[sound].row] = sound;
    trace.Line(1);
    for (int32_t row = 0; row < 54; ++row)
    {
        SetGlobalAt(VAR(ARRAY_SFX), At(row, 0), rowSound[0][row]);
        SetGlobalAt(VAR(ARRAY_SFX), At(row, 1), kSounds[rowSound[0][row]].gain);
    }
    trace.Line(2);
    for (int32_t row = 0; row < 5; ++row)
    {
        SetGlobalAt(VAR(ARRAY_BGM), At(row, 0), rowSound[1][row]);
        SetGlobalAt(VAR(ARRAY_BGM), At(row, 1), kSounds[rowSound[1][row]].gain);
    }
    return result;
}
