// Applies the player's graphics scale: its preset sets the device type and asset class, then the view, the
// scales and the stage rectangle follow. The room argument is the room that is resized.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_display_reset)
{
    struct Preset
    {
        const char* scale;
        const char* type;
        double assetType;
    };
    static constexpr Preset presets[] = {
        {"LOW", "WINDOWS 15", 15}, {"HIGH", "WINDOWS 25", 25}, {"HD", "WINDOWS 50", 50}, {"4K", "WINDOWS 100", 100}};
    trace.Line(1);
    const Value scale = GetGlobal(VAR(OPTION_GRAPHICS_SCALE));
    for (const Preset& preset : presets)
    {
        if (!StateIs(scale, preset.scale)) continue;
        SetGlobal(VAR(DEVICE_TYPE), preset.type);
        SetGlobal(VAR(ASSET_TYPE), preset.assetType);
        break;
    }
    trace.Line(2);
    CallScript(Script::scr_view_init, self, other, {Argument(argumentCount, arguments, 0)});
    CallScript(Script::scr_asset_types_init, self, other);
    CallScript(Script::scr_stage_update, self, other);
    return result;
}
