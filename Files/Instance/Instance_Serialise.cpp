// The saved form of an instance, written and read in one fixed order through the buffer's typed items.
#include "Files/Base/RValue_Convert.h"
#include "Files/Buffer/BufferReader.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/VariableList.h"
#include "Files/Instance/Instance.h"
#include "Platform/Console.h"

#include <cmath>
#include <initializer_list>

namespace
{
// A saved value holds at least its kind word.
constexpr int32_t kMinSavedValueBytes = 4;

void Put(IBuffer* buffer, int32_t type, double number)
{
    RValue value = {};
    value.kind = VALUE_REAL;
    value.val = number;
    buffer->Write(type, &value);
}

void PutS32(IBuffer* buffer, int32_t number)
{
    Put(buffer, BUFFER_S32, number);
}

void PutF32(IBuffer* buffer, float number)
{
    Put(buffer, BUFFER_F32, number);
}

int32_t BytesLeft(const IBuffer* buffer)
{
    int32_t left = buffer->m_Size - buffer->m_Position;
    return left > 0 ? left : 0;
}
} // namespace

void CInstance::Serialise(IBuffer* buffer)
{
    if (m_BBoxDirty) ComputeBoundingBox();
    PutS32(buffer, m_ID);
    PutS32(buffer, m_Deactivated);
    PutS32(buffer, m_ObjectIndex);
    PutS32(buffer, m_SpriteIndex);

    PutF32(buffer, m_ImageIndex);
    PutF32(buffer, m_ImageSpeed);
    PutF32(buffer, m_ImageXScale);
    PutF32(buffer, m_ImageYScale);
    PutF32(buffer, m_ImageAngle);
    PutF32(buffer, m_ImageAlpha);
    Put(buffer, BUFFER_U32, m_ImageBlend);
    PutS32(buffer, m_MaskIndex);
    PutF32(buffer, m_Depth);
    PutS32(buffer, m_Precise);

    for (float value : {m_X, m_Y, m_XStart, m_YStart, m_XPrevious, m_YPrevious, m_Direction, m_Speed, m_Friction,
                        m_GravityDirection, m_Gravity, m_HSpeed, m_VSpeed})
        PutF32(buffer, value);

    PutS32(buffer, m_BBoxLeft);
    PutS32(buffer, m_BBoxRight);
    PutS32(buffer, m_BBoxTop);
    PutS32(buffer, m_BBoxBottom);
    PutS32(buffer, m_Visible);
    PutS32(buffer, m_Solid);
    PutS32(buffer, m_Persistent);
    for (int32_t alarm : m_Alarms)
        PutS32(buffer, alarm);
    // One whose Destroy event is running (a save made in that event) is marked as soon as the event returns:
    // saved unmarked, it would load alive and play on with its Destroy event spent.
    PutS32(buffer, m_Marked || m_DestroyDone);

    PutS32(buffer, m_PathIndex);
    for (float value : {m_PathPosition, m_PathPositionPrevious, m_PathSpeed, m_PathScale, m_PathOrientation})
        PutF32(buffer, value);
    PutS32(buffer, m_PathEndAction);
    PutF32(buffer, m_PathXStart);
    PutF32(buffer, m_PathYStart);

    PutS32(buffer, m_TimelineIndex);
    PutF32(buffer, m_TimelinePositionPrevious);
    PutF32(buffer, m_TimelinePosition);
    PutF32(buffer, m_TimelineSpeed);
    PutS32(buffer, m_TimelineRunning);
    PutS32(buffer, m_TimelineLoop);
    PutS32(buffer, m_OutsideRoom);

    if (m_pVariables != nullptr) VariableMap_Serialise(m_pVariables, buffer);
    if (m_pSlots != nullptr)
    {
        PutS32(buffer, g_VariableInstanceCount);
        RValue missing = {};
        missing.kind = VALUE_UNDEFINED;
        for (int32_t i = 0; i < g_VariableInstanceCount; ++i)
            RValue_Serialise(i < m_SlotCount ? &m_pSlots[i] : &missing, buffer);
    }
}

bool CInstance::Deserialise(IBuffer* buffer, bool addActive)
{
    CBufferReader in{buffer};
    m_ID = in.S32();
    m_Deactivated = in.Flag();
    int32_t objectIndex = in.S32();
    if (!in.ok) return false;
    SetObjectIndex(objectIndex, !m_Deactivated && addActive);
    m_SpriteIndex = in.S32();

    m_ImageIndex = in.F32();
    m_ImageSpeed = in.F32();
    m_ImageXScale = in.F32();
    m_ImageYScale = in.F32();
    m_ImageAngle = in.F32();
    m_ImageAlpha = in.F32();
    m_ImageBlend = in.U32();
    m_MaskIndex = in.S32();
    m_Depth = in.F32();
    m_Precise = in.Flag();

    for (float* field : {&m_X, &m_Y, &m_XStart, &m_YStart, &m_XPrevious, &m_YPrevious, &m_Direction, &m_Speed,
                         &m_Friction, &m_GravityDirection, &m_Gravity, &m_HSpeed, &m_VSpeed})
        *field = in.F32();

    m_BBoxLeft = in.S32();
    m_BBoxRight = in.S32();
    m_BBoxTop = in.S32();
    m_BBoxBottom = in.S32();
    // The saved box belongs to the sprite as it was when saved: it is measured again against the sprite of now.
    MarkBBoxDirty();
    m_Visible = in.Flag();
    m_Solid = in.Flag();
    m_Persistent = in.Flag();
    for (int32_t& alarm : m_Alarms)
        alarm = in.S32();
    m_Marked = in.Flag();
    if (m_Marked) g_InstanceMarkPending = true;

    m_PathIndex = in.S32();
    g_InstanceMotionPending = true;
    for (float* field : {&m_PathPosition, &m_PathPositionPrevious, &m_PathSpeed, &m_PathScale, &m_PathOrientation})
        *field = in.F32();
    m_PathEndAction = in.S32();
    m_PathXStart = in.F32();
    m_PathYStart = in.F32();
    m_PathXStartPrevious = m_PathXStart;
    m_PathYStartPrevious = m_PathYStart;

    m_TimelineIndex = in.S32();
    m_TimelinePositionPrevious = in.F32();
    m_TimelinePosition = in.F32();
    m_TimelineSpeed = in.F32();
    m_TimelineRunning = in.Flag();
    m_TimelineLoop = in.Flag();
    m_OutsideRoom = in.Flag();
    if (!in.ok) return false;

    if (m_pVariables != nullptr && !VariableMap_DeserialiseOfInstance(m_pVariables, buffer)) return false;
    // Reading the variables emptied the map of the built-in variables' accessors.
    AddScriptAccessors();
    if (m_pSlots == nullptr) return true;

    double saved = in.Item(BUFFER_S32);
    if (!in.ok) return false;
    // The count comes from the stream: it can only be honest when every value it announces still fits.
    if (!(saved >= 0.0) || saved * kMinSavedValueBytes > double(BytesLeft(buffer)))
    {
        RunnerConsole.Output("Load game failed: instance %d has %.0f saved values in %d bytes\n", m_ID, saved,
                             BytesLeft(buffer));
        return false;
    }
    int32_t count = int32_t(saved);
    if (count != g_VariableInstanceCount)
        RunnerConsole.Output("WARNING! game_load variable mismatch - unpredictable results!\n");
    for (int32_t i = 0; i < count; ++i)
    {
        if (i < m_SlotCount)
        {
            if (RValue_CanOwn(&m_pSlots[i])) RValueRelease(&m_pSlots[i]);
            RValue_SetUndefined(&m_pSlots[i]);
            if (!RValue_Deserialise(&m_pSlots[i], buffer)) return false;
            continue;
        }
        // Values for slots this instance does not have are read past and dropped.
        RValue excess = {};
        excess.kind = VALUE_UNDEFINED;
        bool read = RValue_Deserialise(&excess, buffer);
        if (RValue_CanOwn(&excess)) RValueRelease(&excess);
        if (!read) return false;
    }
    return true;
}
