// The option defaults. The graphics scale follows the display's height, so a large display starts with
// large art; the bindings and the language have their own defaults.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_config_init)
{
    trace.Line(1);
    SetGlobal(VAR(OPTION_GAMEPLAY_DIFFICULTY), "NORMAL");
    SetGlobal(VAR(OPTION_GRAPHICS_FULLSCREEN), 0);
    SetGlobal(VAR(OPTION_GRAPHICS_FRAME_SKIPPING), 0);
    SetGlobal(VAR(OPTION_GRAPHICS_ANTI_ALIASING), 1);
    SetGlobal(VAR(OPTION_GRAPHICS_EFFECTS), "HIGH");
    trace.Line(2);
    const double height = Call(BUILTIN(display_get_height), self, other).Real();
    const char* scale = Less(height, 640) ? "LOW" : Less(height, 1280) ? "HIGH" : Less(height, 2560) ? "HD" : "4K";
    SetGlobal(VAR(OPTION_GRAPHICS_SCALE), scale);
    SetGlobal(VAR(OPTION_GRAPHICS_SCALE_LAST), GetGlobal(VAR(OPTION_GRAPHICS_SCALE)));
    trace.Line(3);
    SetGlobal(VAR(OPTION_AUDIO_MUSIC_VOLUME), 10);
    SetGlobal(VAR(OPTION_AUDIO_SFX_VOLUME), 10);
    return result;
}
