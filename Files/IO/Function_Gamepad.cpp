// The gamepad built-ins: they convert their arguments and read the pads.
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/IO/Gamepad.h"
#include "Platform/Console.h"

#include <cmath>

namespace
{
// A pad, button or axis that is no number of the 32-bit range (NaN, an infinity) names none, where reading it as
// 0 would name pad 0, the D-pad's up or the left stick.
GamepadDevice* Pad(RValue* arguments, int32_t count)
{
    const int32_t i = count >= 1 ? ZVGetIndex(arguments, 0) : -1;
    return i >= 0 && i < g_GamepadCount ? g_pGamepads[i] : nullptr;
}

int32_t Code(RValue* arguments, int32_t count)
{
    return count > 1 ? ZVGetIndex(arguments, 1) : -1;
}

// A threshold or dead zone of NaN or an infinity stays itself, to be refused as outside the range, where the
// number getter would read it as 0.
double Setting(RValue* arguments)
{
    const RValue& value = arguments[1];
    return value.Kind() == VALUE_REAL && !std::isfinite(value.val) ? value.val : ZVGetReal(arguments, 1);
}

// A rumble level of an infinity is the end it points to, where the number getter would read it as 0: clamped, it
// is full or none as a number too large for single precision is.
float Level(RValue* arguments, int32_t i)
{
    const RValue& value = arguments[i];
    return value.Kind() == VALUE_REAL && std::isinf(value.val) ? float(value.val) : ZVGetFloat(arguments, i);
}

void F_GamepadIsSupported(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Gamepad_Available() ? 1 : 0);
}

void F_GamepadGetDeviceCount(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, g_GamepadCount);
}

void F_GamepadIsConnected(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    GamepadDevice* pad = Pad(arguments, count);
    ZVSetReal(result, pad != nullptr && pad->m_Connected ? 1 : 0);
}

void F_GamepadGetDescription(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    GamepadDevice* pad = Pad(arguments, count);
    ZVCreateString(result, pad != nullptr ? pad->m_Description : "");
}

void F_GamepadGetButtonThreshold(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    GamepadDevice* pad = Pad(arguments, count);
    ZVSetReal(result, pad != nullptr ? pad->m_ButtonThreshold : 0);
}

void F_GamepadSetButtonThreshold(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0);
    GamepadDevice* pad = Pad(arguments, count);
    if (pad == nullptr || count < 2) return;
    double v = Setting(arguments);
    if (!(v >= 0.0 && v <= 1.0))
    {
        Error_Show("Button threshold is outside the accepted range", false);
        return;
    }
    pad->m_ButtonThreshold = float(v);
}

void F_GamepadGetAxisDeadzone(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    GamepadDevice* pad = Pad(arguments, count);
    ZVSetReal(result, pad != nullptr ? pad->m_AxisDeadZone : 0);
}

void F_GamepadSetAxisDeadzone(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0);
    GamepadDevice* pad = Pad(arguments, count);
    if (pad == nullptr || count < 2) return;
    // A dead zone of 1 would divide every axis by zero; it already hides the whole stick at 0.999. The pad keeps
    // it in single precision, where a value a hair below 1 is 1.
    const double v = Setting(arguments);
    if (!(v >= 0.0 && v < 1.0 && float(v) < 1.0f))
    {
        Error_Show("Axis dead zone is outside the accepted range", false);
        return;
    }
    pad->m_AxisDeadZone = float(v);
}

void F_GamepadButtonCount(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    Gamepad_WarnMissing();
    GamepadDevice* pad = Pad(arguments, count);
    ZVSetReal(result, pad != nullptr ? pad->ButtonCount() : 0);
}

void F_GamepadAxisCount(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    Gamepad_WarnMissing();
    GamepadDevice* pad = Pad(arguments, count);
    ZVSetReal(result, pad != nullptr ? pad->AxisCount() : 0);
}

template <bool (GamepadDevice::*Check)(int32_t) const>
void F_GamepadButtonCheck(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    Gamepad_WarnMissing();
    GamepadDevice* pad = Pad(arguments, count);
    ZVSetReal(result, pad != nullptr && count > 1 && (pad->*Check)(Gamepad_MapButton(Code(arguments, count))) ? 1 : 0);
}

void F_GamepadButtonValue(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    Gamepad_WarnMissing();
    GamepadDevice* pad = Pad(arguments, count);
    ZVSetReal(result, pad != nullptr && count > 1 ? pad->ButtonValue(Gamepad_MapButton(Code(arguments, count))) : 0);
}

void F_GamepadAxisValue(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    Gamepad_WarnMissing();
    GamepadDevice* pad = Pad(arguments, count);
    ZVSetReal(result, pad != nullptr && count > 1 ? pad->AxisValue(Gamepad_MapAxis(Code(arguments, count))) : 0);
}

void F_GamepadSetVibration(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0);
    GamepadDevice* pad = Pad(arguments, count);
    if (pad != nullptr && count > 2) pad->SetVibration(Level(arguments, 1), Level(arguments, 2));
}

void F_GamepadSetColour(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    Gamepad_WarnMissing();
    ZVSetReal(result, 0);
    // The pad is read once: a script object's valueOf runs once.
    const int32_t index = count >= 1 ? ZVGetIndex(arguments, 0) : -1;
    GamepadDevice* pad = index >= 0 && index < g_GamepadCount ? g_pGamepads[index] : nullptr;
    if (pad == nullptr || count < 2) return;
    uint32_t c = ZVGetUint32(arguments, 1);
    uint32_t rgb = 0x01000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    RunnerConsole.Output("setting pad color to 0x%x\n", rgb);
    pad->SetColour(index, rgb);
}
} // namespace

void Function_Gamepad_Init()
{
    Function_Add("gamepad_is_supported", F_GamepadIsSupported, 0, true);
    Function_Add("gamepad_get_device_count", F_GamepadGetDeviceCount, 0, true);
    Function_Add("gamepad_is_connected", F_GamepadIsConnected, 1, true);
    Function_Add("gamepad_get_description", F_GamepadGetDescription, 1, true);
    Function_Add("gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1, true);
    Function_Add("gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2, true);
    Function_Add("gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1, true);
    Function_Add("gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2, true);
    Function_Add("gamepad_button_count", F_GamepadButtonCount, 1, true);
    Function_Add("gamepad_button_check", F_GamepadButtonCheck<&GamepadDevice::ButtonDown>, 2, true);
    Function_Add("gamepad_button_check_pressed", F_GamepadButtonCheck<&GamepadDevice::ButtonPressed>, 2, true);
    Function_Add("gamepad_button_check_released", F_GamepadButtonCheck<&GamepadDevice::ButtonReleased>, 2, true);
    Function_Add("gamepad_button_value", F_GamepadButtonValue, 2, true);
    Function_Add("gamepad_axis_count", F_GamepadAxisCount, 1, true);
    Function_Add("gamepad_axis_value", F_GamepadAxisValue, 2, true);
    Function_Add("gamepad_set_vibration", F_GamepadSetVibration, 3, true);
    Function_Add("gamepad_set_color", F_GamepadSetColour, 2, true);
    Function_Add("gamepad_set_colour", F_GamepadSetColour, 2, true);
    Gamepad_Init();
}
