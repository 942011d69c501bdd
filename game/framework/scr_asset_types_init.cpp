// The drawing, GUI and font scales of the current asset class. The 15 row keeps its decimal constants.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_asset_types_init)
{
    struct Row
    {
        double assetType, assetScale, guiScale, fontScale, outlineQuality;
    };
    static constexpr Row rows[] = {
        {15, 1.666, 1.333, 0.666, 4},
        {25, 1, 1, 1, 8},
        {50, 0.5, 0.5, 2, 16},
        {100, 0.25, 0.25, 4, 32},
    };
    trace.Line(1);
    const Value type = GetGlobal(VAR(ASSET_TYPE));
    // A text or an unset class matches no row and leaves the scales alone.
    if (!type.IsNumber()) return result;
    for (const Row& row : rows)
    {
        if (!Equal(type.Real(), row.assetType)) continue;
        trace.Line(2);
        SetGlobal(VAR(ASSET_SCALE), row.assetScale);
        SetGlobal(VAR(GUI_SCALE), row.guiScale);
        SetGlobal(VAR(FONT_SCALE), row.fontScale);
        SetGlobal(VAR(FONT_OUTLINE_QUALITY), row.outlineQuality);
        break;
    }
    return result;
}
