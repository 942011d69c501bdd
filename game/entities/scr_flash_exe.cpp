// Starts a full-screen flash by fading the flashing object's own alpha; the drawer shows it and ends it.
// Settings passed as noone take the flash type's defaults; an unknown type gets no defaults and no colour.
#include "game/Game.h"

using namespace Game;

namespace
{
struct Kind
{
    const char* type;
    double colour, start, end, duration;
};
constexpr Kind kKinds[] = {{"START GAME", 16776960, 1, 0, 100}, {"DAMAGE", 255, 0.5, 0, 10}, {"YELLOW", 65535, 1, 0, 100}};

bool Unset(const Game::Value& setting)
{
    return setting.IsNumber() && Game::Equal(setting.Real(), -4);
}
} // namespace

GAME_SCRIPT(scr_flash_exe)
{
    trace.Line(1);
    if (!Get(self, VAR(can_flash)).Truth()) return result;
    Set(self, VAR(flash_type), arg(0));
    Set(self, VAR(flash_start), arg(1));
    Set(self, VAR(flash_end), arg(2));
    Set(self, VAR(flash_duration), arg(3));
    Set(self, VAR(flash_ease), arg(4));
    trace.Line(2);
    if (Unset(Get(self, VAR(flash_ease)))) Set(self, VAR(flash_ease), Script::EaseOutCirc);
    const Value type = Get(self, VAR(flash_type));
    for (const Kind& kind : kKinds)
    {
        if (!StateIs(type, kind.type)) continue;
        Set(self, VAR(flash_color), kind.colour);
        if (Unset(Get(self, VAR(flash_start)))) Set(self, VAR(flash_start), kind.start);
        if (Unset(Get(self, VAR(flash_end)))) Set(self, VAR(flash_end), kind.end);
        if (Unset(Get(self, VAR(flash_duration)))) Set(self, VAR(flash_duration), kind.duration);
        if (Unset(Get(self, VAR(flash_ease)))) Set(self, VAR(flash_ease), Script::EaseOutCirc);
    }
    trace.Line(3);
    Set(self, VAR(is_flashing), 1);
    Set(self, VAR(tween_image_alpha),
        CallScript(Script::TweenFire, self, other,
                   {Get(self, VAR(id)), Script::image_alpha__, 0, Get(self, VAR(flash_ease)), Get(self, VAR(flash_start)),
                    Get(self, VAR(flash_end)), Get(self, VAR(flash_duration))}));
    return result;
}
