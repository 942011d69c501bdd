// The device class from the operating system: the device-type name that picks the view preset, the asset
// class and touch. This runner reports Windows; the iOS rows serve a runtime that reports iOS.
#include "game/Game.h"

using namespace Game;

GAME_SCRIPT(scr_device_init)
{
    struct Row
    {
        double device;
        const char* type;
        double assetType;
        bool interpolation;
    };
    static constexpr Row ios[] = {
        {0, "IPHONE", 15, false},  {1, "IPHONE RETINA", 25, false}, {2, "IPAD", 25, false},
        {3, "IPAD RETINA", 50, true}, {4, "IPHONE 5", 25, true},   {-1, "UNKNOWN", 25, true},
    };
    trace.Line(1);
    const double os = GetReal(self, VAR(os_type));
    if (Equal(os, 3))
    {
        trace.Line(2);
        SetGlobal(VAR(DEVICE_OS), "IOS");
        const double device = GetReal(self, VAR(os_device));
        for (const Row& row : ios)
        {
            if (!Equal(device, row.device)) continue;
            SetGlobal(VAR(DEVICE_TYPE), row.type);
            SetGlobal(VAR(ASSET_TYPE), row.assetType);
            Call(BUILTIN(texture_set_interpolation), self, other, {row.interpolation ? 1 : 0});
            break;
        }
        SetGlobal(VAR(DEVICE_TOUCH), 1);
        Call(BUILTIN(os_powersave_enable), self, other, {0});
    }
    else if (Equal(os, 0))
    {
        trace.Line(3);
        SetGlobal(VAR(DEVICE_OS), "WINDOWS");
        SetGlobal(VAR(DEVICE_TYPE), "WINDOWS 25");
        SetGlobal(VAR(ASSET_TYPE), 25);
        SetGlobal(VAR(DEVICE_TOUCH), 0);
        Call(BUILTIN(texture_set_interpolation), self, other, {1});
    }
    return result;
}
