// The stage rectangle: the part of the room that view 0 shows, centred on the camera when there is one. The
// Windows edges keep a pixel inside on the left and top and two on the right and bottom.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_stage_update)
{
    trace.Line(1);
    const double w = GetAt(self, VAR(view_wview), 0).Real();
    const double h = GetAt(self, VAR(view_hview), 0).Real();
    if (Call(BUILTIN(instance_exists), self, other, {Object::obj_camera}).Truth())
    {
        const int32_t camera = ToIndex(GetGlobalReal(VAR(ID_CAMERA)));
        Value x, y;
        Variable_GetValueOnTarget(camera, VAR(x).id, ARRAY_INDEX_NONE, x.Raw());
        Variable_GetValueOnTarget(camera, VAR(y).id, ARRAY_INDEX_NONE, y.Raw());
        SetGlobal(VAR(STAGE_CENTER_X), x);
        SetGlobal(VAR(STAGE_CENTER_Y), y);
    }
    else
    {
        SetGlobal(VAR(STAGE_CENTER_X), GetAt(self, VAR(view_xview), 0).Real() + w * 0.5);
        SetGlobal(VAR(STAGE_CENTER_Y), GetAt(self, VAR(view_yview), 0).Real() + h * 0.5);
    }
    trace.Line(2);
    const Value os = GetGlobal(VAR(DEVICE_OS));
    const bool windows = StateIs(os, "WINDOWS");
    if (!windows && !StateIs(os, "IOS")) return result;
    const double inset = windows ? 2 : 0;
    const double centerX = GetGlobalReal(VAR(STAGE_CENTER_X));
    const double centerY = GetGlobalReal(VAR(STAGE_CENTER_Y));
    SetGlobal(VAR(STAGE_TOP), centerY - h * 0.5 + 1);
    SetGlobal(VAR(STAGE_BOTTOM), centerY + h * 0.5 - inset);
    SetGlobal(VAR(STAGE_LEFT), centerX - w * 0.5 + 1);
    SetGlobal(VAR(STAGE_RIGHT), centerX + w * 0.5 - inset);
    if (windows)
    {
        SetGlobal(VAR(STAGE_WIDTH), GetGlobalReal(VAR(STAGE_RIGHT)) - GetGlobalReal(VAR(STAGE_LEFT)));
        SetGlobal(VAR(STAGE_HEIGHT), GetGlobalReal(VAR(STAGE_BOTTOM)) - GetGlobalReal(VAR(STAGE_TOP)));
    }
    else
    {
        SetGlobal(VAR(STAGE_WIDTH), w);
        SetGlobal(VAR(STAGE_HEIGHT), h);
    }
    return result;
}
