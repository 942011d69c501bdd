// The boulder's smoke, fire and auras go with it, and its fire stops crackling.
#include "game/Game.h"

using namespace Game;

GAME_EVENT(vtl_Object_obj_boulder_001_Destroy_0)
{
    trace.Line(1);
    CallScript(Script::scr_part_smoking_del, self, other);
    CallScript(Script::scr_part_burning_del, self, other);
    CallScript(Script::scr_part_damage_increase_del, self, other);
    CallScript(Script::scr_part_damage_defense_del, self, other);
    const Value burning = Get(self, VAR(sfx_is_burning));
    if (burning.IsNumber() && Call(BUILTIN(audio_exists), self, other, {burning}).Truth())
        CallScript(Script::scr_audio_stop, self, other, {Sound::sfx_burning});
}
