// The per-instance built-in variables: position and motion, image and sprite state, alarms, bounding box,
// path and time-line state, and the five global values that take their ids from the same list.
#include "Files/Graphics_API/Display.h"
#include "Files/IAP/IAP_Store.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace
{
// Fields read and written without side effects. Every instance getter and setter refuses a null instance:
// the interpreter's direct reads pass none.
template <float CInstance::*Field> bool GetFloat(CInstance* self, int32_t, RValue* result)
{
    if (self == nullptr) return false;
    BuiltinVariable_SetReal(result, self->*Field);
    return true;
}

// The value is narrowed to a float, so a script that writes 0.1 reads back about 0.1000000015, and
// comparing the two for equality fails.
template <float CInstance::*Field> bool SetFloat(CInstance* self, int32_t, const RValue* value)
{
    if (self == nullptr) return false;
    self->*Field = static_cast<float>(BuiltinVariable_Real(value));
    return true;
}

template <int32_t CInstance::*Field> bool GetInt(CInstance* self, int32_t, RValue* result)
{
    if (self == nullptr) return false;
    BuiltinVariable_SetReal(result, self->*Field);
    return true;
}

// The number passes through a float before it is rounded, so whole numbers above 16777216 can
// change: 16777217 is stored as 16777216.
template <int32_t CInstance::*Field> bool SetIntSingle(CInstance* self, int32_t, const RValue* value)
{
    if (self == nullptr) return false;
    self->*Field = BuiltinVariable_RoundSingle(BuiltinVariable_Real(value));
    return true;
}

template <uint8_t CInstance::*Field> bool GetByte(CInstance* self, int32_t, RValue* result)
{
    if (self == nullptr) return false;
    BuiltinVariable_SetReal(result, self->*Field);
    return true;
}

template <uint8_t CInstance::*Field> bool SetFlagNonZero(CInstance* self, int32_t, const RValue* value)
{
    if (self == nullptr) return false;
    self->*Field = BuiltinVariable_FlagNonZero(BuiltinVariable_Real(value));
    return true;
}

// Differs from SetFlagNonZero for negative numbers: -1 stores 0 here, because the rounded value
// has to be at least 1.
template <uint8_t CInstance::*Field> bool SetFlagRounded(CInstance* self, int32_t, const RValue* value)
{
    if (self == nullptr) return false;
    self->*Field = BuiltinVariable_FlagRounded(BuiltinVariable_Real(value));
    return true;
}

// Fields whose setter is an instance operation taking a float.
template <void (CInstance::*Setter)(float)> bool SetThrough(CInstance* self, int32_t, const RValue* value)
{
    // The test has to come before the call, since a member function must not be called through a
    // null instance.
    if (self == nullptr) return false;
    (self->*Setter)(static_cast<float>(BuiltinVariable_Real(value)));
    return true;
}

float ToFloat(const RValue* value)
{
    return static_cast<float>(BuiltinVariable_Real(value));
}

bool GV_X(CInstance* self, int32_t index, RValue* result)
{
    // The null test is made inside GetFloat, so it is not repeated here.
    return GetFloat<&CInstance::m_X>(self, index, result);
}

bool SV_X(CInstance* self, int32_t, const RValue* value)
{
    if (self == nullptr) return false;
    // SetPosition takes both coordinates, so the one that is not being written is passed with its
    // current value.
    self->SetPosition(ToFloat(value), self->m_Y);
    return true;
}

bool GV_Y(CInstance* self, int32_t index, RValue* result)
{
    return GetFloat<&CInstance::m_Y>(self, index, result);
}

bool SV_Y(CInstance* self, int32_t, const RValue* value)
{
    if (self == nullptr) return false;
    self->SetPosition(self->m_X, ToFloat(value));
    return true;
}

bool GV_Alarm(CInstance* self, int32_t index, RValue* result)
{
    if (self == nullptr) return false;
    // An alarm read without an index, or with one at or past INSTANCE_ALARM_COUNT, addresses alarm
    // 0. The setter clamps in the same way, so a read and a write with the same index meet the
    // same alarm.
    BuiltinVariable_SetReal(result, self->GetAlarm(BuiltinVariable_Clamp(index, INSTANCE_ALARM_COUNT)));
    return true;
}

bool SV_Alarm(CInstance* self, int32_t index, const RValue* value)
{
    if (self == nullptr) return false;
    self->SetAlarm(BuiltinVariable_Clamp(index, INSTANCE_ALARM_COUNT),
                   BuiltinVariable_RoundSingle(BuiltinVariable_Real(value)));
    return true;
}

// A changed depth moves the instance in the depth-ordered list once the current stage is over.
bool SV_Depth(CInstance* self, int32_t, const RValue* value)
{
    if (self == nullptr) return false;
    // Narrowed before the comparison because m_Depth is a float: the double 0.1 never equals its
    // stored form, so comparing it directly would queue the instance on every write of the same
    // depth.
    float depth = ToFloat(value);
    if (depth == self->m_Depth) return true;
    self->m_Depth = depth;
    // The new depth is already stored, so reads return it at once; only the move within the
    // ordered list waits in the queue.
    g_DepthChangeQueue.Add(self);
    return true;
}

template <int32_t CInstance::*Edge> bool GetBBoxEdge(CInstance* self, int32_t, RValue* result)
{
    if (self == nullptr) return false;
    // The box is computed on demand: changes only mark it dirty, and the first edge read
    // afterwards brings it up to date. Reading the field without this step could return the edge
    // of an earlier position.
    if (self->m_BBoxDirty) self->ComputeBoundingBox();
    BuiltinVariable_SetReal(result, self->*Edge);
    return true;
}

bool SV_SpriteIndex(CInstance* self, int32_t, const RValue* value)
{
    if (self == nullptr) return false;
    self->SetSpriteIndex(BuiltinVariable_RoundSingle(BuiltinVariable_Real(value)));
    return true;
}

// Reports the image index only while the animation stands still, and -1 for any other speed. It
// has no field of its own but is derived from the index and the speed.
bool GV_ImageSingle(CInstance* self, int32_t, RValue* result)
{
    if (self == nullptr) return false;
    BuiltinVariable_SetReal(result, self->m_ImageSpeed == 0.0f ? double(self->m_ImageIndex) : -1.0);
    return true;
}

bool SV_ImageSingle(CInstance* self, int32_t, const RValue* value)
{
    if (self == nullptr) return false;
    // Writing 3 stores index 3 and speed 0, which reads back as 3. Writing -1 sets the speed to 1
    // and keeps the current index, which reads back as -1.
    double real = BuiltinVariable_Real(value);
    if (real < 0.0)
        self->m_ImageSpeed = 1.0f;
    else
    {
        self->m_ImageIndex = static_cast<float>(real);
        self->m_ImageSpeed = 0.0f;
    }
    return true;
}

bool GV_ImageNumber(CInstance* self, int32_t, RValue* result)
{
    if (self == nullptr) return false;
    BuiltinVariable_SetReal(result, self->GetImageNumber());
    return true;
}

// The sprite's integer size or origin as a float, scaled in double precision; 0 without a sprite.
template <int32_t CSprite::*Measure, float CInstance::*Scale>
bool GetSpriteMeasure(CInstance* self, int32_t, RValue* result)
{
    if (self == nullptr) return false;
    // The sign of the scale is kept: a sprite 32 wide with a scale of -1.5 gives -48, so a
    // mirrored instance has a negative width.
    double answer = 0.0;
    // Existence is checked before the data is fetched, and the pointer is tested as well; if
    // either fails, the answer stays 0 and the read still succeeds.
    if (Sprite_Exists(self->m_SpriteIndex))
        if (const CSprite* sprite = Sprite_Data(self->m_SpriteIndex); sprite != nullptr)
            answer = double(static_cast<float>(sprite->*Measure)) * double(self->*Scale);
    BuiltinVariable_SetReal(result, answer);
    return true;
}

bool GV_ImageBlend(CInstance* self, int32_t, RValue* result)
{
    if (self == nullptr) return false;
    BuiltinVariable_SetReal(result, self->m_ImageBlend);
    return true;
}

bool SV_ImageBlend(CInstance* self, int32_t, const RValue* value)
{
    if (self == nullptr) return false;
    // The detour through a float keeps whole numbers up to 16777216 exact, which covers 24-bit
    // colours. The cast wraps negative numbers, so -1 becomes 4294967295.
    self->m_ImageBlend = static_cast<uint32_t>(BuiltinVariable_RoundSingle(BuiltinVariable_Real(value)));
    return true;
}

bool SV_MaskIndex(CInstance* self, int32_t, const RValue* value)
{
    if (self == nullptr) return false;
    // Goes through the instance's method, while the matching read in the table takes m_MaskIndex
    // directly.
    self->SetMaskIndex(BuiltinVariable_RoundSingle(BuiltinVariable_Real(value)));
    return true;
}

bool SV_PathSpeed(CInstance* self, int32_t, const RValue* value)
{
    if (self == nullptr) return false;
    self->SetPathSpeed(ToFloat(value));
    return true;
}

// The global values of this list.
bool GV_AsyncLoad(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, g_AsyncLoad);
    return true;
}

bool GV_IapData(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, g_IapData);
    return true;
}

bool GV_DisplayAa(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, g_MultisampleSupport);
    return true;
}

bool GV_DeltaTime(CInstance*, int32_t, RValue* result)
{
    // The script gets what Replay_Int returns for the delta key, which need not be the live
    // g_DeltaTime.
    BuiltinVariable_SetReal(result, static_cast<double>(Replay_Int(REPLAY_DELTA, g_DeltaTime)));
    return true;
}

bool GV_WebglEnabled(CInstance*, int32_t, RValue* result)
{
    // A constant: it reads as 1 whatever the state of the graphics.
    BuiltinVariable_SetReal(result, 1.0);
    return true;
}

using I = CInstance;
} // namespace

// Runs first in BuiltinVariables_Init, so with a count of 0 the ids here start at 0: x is 0, y is
// 1 and alarm is 15. Moving or inserting a line shifts every id after it, those of the global list
// too.
void BuiltinVariables_AddInstance()
{
    BuiltinVariable_Add("x", GV_X, SV_X);
    BuiltinVariable_Add("y", GV_Y, SV_Y);
    BuiltinVariable_Add("xprevious", GetFloat<&I::m_XPrevious>, SetFloat<&I::m_XPrevious>);
    BuiltinVariable_Add("yprevious", GetFloat<&I::m_YPrevious>, SetFloat<&I::m_YPrevious>);
    BuiltinVariable_Add("xstart", GetFloat<&I::m_XStart>, SetFloat<&I::m_XStart>);
    BuiltinVariable_Add("ystart", GetFloat<&I::m_YStart>, SetFloat<&I::m_YStart>);
    // From here to gravity, reads take the field directly while writes go through a method of the
    // instance. Replacing such a setter with SetFloat would bypass whatever else that method does.
    BuiltinVariable_Add("hspeed", GetFloat<&I::m_HSpeed>, SetThrough<&I::SetHSpeed>);
    BuiltinVariable_Add("vspeed", GetFloat<&I::m_VSpeed>, SetThrough<&I::SetVSpeed>);
    BuiltinVariable_Add("direction", GetFloat<&I::m_Direction>, SetThrough<&I::SetDirection>);
    BuiltinVariable_Add("speed", GetFloat<&I::m_Speed>, SetThrough<&I::SetSpeed>);
    BuiltinVariable_Add("friction", GetFloat<&I::m_Friction>, SetThrough<&I::SetFriction>);
    BuiltinVariable_Add("gravity", GetFloat<&I::m_Gravity>, SetThrough<&I::SetGravity>);
    BuiltinVariable_Add("gravity_direction", GetFloat<&I::m_GravityDirection>, SetFloat<&I::m_GravityDirection>);
    // The null setter makes this and the id read-only: BuiltinVariable_Set then answers false
    // without touching the instance.
    BuiltinVariable_Add("object_index", GetInt<&I::m_ObjectIndex>, nullptr);
    BuiltinVariable_Add("id", GetInt<&I::m_ID>, nullptr);
    BuiltinVariable_Add("alarm", GV_Alarm, SV_Alarm);
    BuiltinVariable_Add("solid", GetByte<&I::m_Solid>, SetFlagNonZero<&I::m_Solid>);
    BuiltinVariable_Add("visible", GetByte<&I::m_Visible>, SetFlagNonZero<&I::m_Visible>);
    BuiltinVariable_Add("persistent", GetByte<&I::m_Persistent>, SetFlagNonZero<&I::m_Persistent>);
    BuiltinVariable_Add("depth", GetFloat<&I::m_Depth>, SV_Depth);
    BuiltinVariable_Add("bbox_left", GetBBoxEdge<&I::m_BBoxLeft>, nullptr);
    BuiltinVariable_Add("bbox_right", GetBBoxEdge<&I::m_BBoxRight>, nullptr);
    BuiltinVariable_Add("bbox_top", GetBBoxEdge<&I::m_BBoxTop>, nullptr);
    BuiltinVariable_Add("bbox_bottom", GetBBoxEdge<&I::m_BBoxBottom>, nullptr);
    BuiltinVariable_Add("sprite_index", GetInt<&I::m_SpriteIndex>, SV_SpriteIndex);
    BuiltinVariable_Add("image_index", GetFloat<&I::m_ImageIndex>, SetFloat<&I::m_ImageIndex>);
    BuiltinVariable_Add("image_single", GV_ImageSingle, SV_ImageSingle);
    BuiltinVariable_Add("image_number", GV_ImageNumber, nullptr);
    // Widths and x origins are paired with the x scale, heights and y origins with the y scale. A
    // mixed pair would go unnoticed until an instance has two different scales.
    BuiltinVariable_Add("sprite_width", GetSpriteMeasure<&CSprite::m_Width, &I::m_ImageXScale>, nullptr);
    BuiltinVariable_Add("sprite_height", GetSpriteMeasure<&CSprite::m_Height, &I::m_ImageYScale>, nullptr);
    BuiltinVariable_Add("sprite_xoffset", GetSpriteMeasure<&CSprite::m_XOrigin, &I::m_ImageXScale>, nullptr);
    BuiltinVariable_Add("sprite_yoffset", GetSpriteMeasure<&CSprite::m_YOrigin, &I::m_ImageYScale>, nullptr);
    BuiltinVariable_Add("image_xscale", GetFloat<&I::m_ImageXScale>, SetThrough<&I::SetImageXScale>);
    BuiltinVariable_Add("image_yscale", GetFloat<&I::m_ImageYScale>, SetThrough<&I::SetImageYScale>);
    BuiltinVariable_Add("image_angle", GetFloat<&I::m_ImageAngle>, SetThrough<&I::SetImageAngle>);
    BuiltinVariable_Add("image_alpha", GetFloat<&I::m_ImageAlpha>, SetFloat<&I::m_ImageAlpha>);
    BuiltinVariable_Add("image_blend", GV_ImageBlend, SV_ImageBlend);
    BuiltinVariable_Add("image_speed", GetFloat<&I::m_ImageSpeed>, SetFloat<&I::m_ImageSpeed>);
    BuiltinVariable_Add("mask_index", GetInt<&I::m_MaskIndex>, SV_MaskIndex);
    BuiltinVariable_Add("path_index", GetInt<&I::m_PathIndex>, nullptr);
    BuiltinVariable_Add("path_position", GetFloat<&I::m_PathPosition>, SetThrough<&I::SetPathPosition>);
    BuiltinVariable_Add("path_positionprevious", GetFloat<&I::m_PathPositionPrevious>,
                        SetThrough<&I::SetPathPositionPrevious>);
    BuiltinVariable_Add("path_speed", GetFloat<&I::m_PathSpeed>, SV_PathSpeed);
    BuiltinVariable_Add("path_scale", GetFloat<&I::m_PathScale>, SetFloat<&I::m_PathScale>);
    BuiltinVariable_Add("path_orientation", GetFloat<&I::m_PathOrientation>, SetFloat<&I::m_PathOrientation>);
    BuiltinVariable_Add("path_endaction", GetInt<&I::m_PathEndAction>, SetIntSingle<&I::m_PathEndAction>);
    BuiltinVariable_Add("timeline_index", GetInt<&I::m_TimelineIndex>, SetIntSingle<&I::m_TimelineIndex>);
    BuiltinVariable_Add("timeline_position", GetFloat<&I::m_TimelinePosition>, SetFloat<&I::m_TimelinePosition>);
    BuiltinVariable_Add("timeline_speed", GetFloat<&I::m_TimelineSpeed>, SetFloat<&I::m_TimelineSpeed>);
    // The two time-line flags use the rounded form, so writing -1 clears them, while the same
    // value sets solid, visible or persistent.
    BuiltinVariable_Add("timeline_running", GetByte<&I::m_TimelineRunning>, SetFlagRounded<&I::m_TimelineRunning>);
    BuiltinVariable_Add("timeline_loop", GetByte<&I::m_TimelineLoop>, SetFlagRounded<&I::m_TimelineLoop>);
    BuiltinVariable_Add("async_load", GV_AsyncLoad, nullptr);
    BuiltinVariable_Add("iap_data", GV_IapData, nullptr);
    // Registered between iap_data and display_aa, so the ids of the last three entries depend on
    // how many variables this call adds.
    BuiltinVariables_AddPhysics();
    BuiltinVariable_Add("display_aa", GV_DisplayAa, nullptr);
    BuiltinVariable_Add("delta_time", GV_DeltaTime, nullptr);
    BuiltinVariable_Add("webgl_enabled", GV_WebglEnabled, nullptr);
}
