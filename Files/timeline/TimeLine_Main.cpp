// The time-line table and its TMLN reader, the running of one moment and the frame's time-line stage.
#include "Files/timeline/TimeLine_Main.h"

#include "Files/Base/Container.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Script/Script_Main.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Platform/AssetTable.h"
#include "Platform/MemoryManager.h"
#include "Platform/cARRAY.h"

#include <cstring>

namespace
{
// A deleted time line leaves an empty slot: instances, saved games and game code refer to time lines by
// index, so no other time line may move.
CAssetTable<CTimeLine> s_TimeLines;

// Moments running now, and the event code freed while they ran.
int32_t s_MomentDepth = 0;
cARRAY_STRUCTURE<CEvent*> s_Retired;

void FreeRetired()
{
    for (int32_t i = 0; i < s_Retired.Length(); ++i)
        delete s_Retired[i];
    s_Retired.SetLength(0);
}

// An event entry {action count, action offsets}: every offset, as the event's reader takes the list whole, and
// the first action when there is one.
bool EventEntryFits(uint32_t offset)
{
    const uint8_t* entry = Container_At(offset, 4);
    if (entry == nullptr || Container_ListCount(entry, g_Container.size - uint64_t(offset)) < 0) return false;
    if (Container_ReadU32(entry) == 0) return true;
    const uint8_t* first = Container_At(offset, 8);
    return first != nullptr && Container_At(Container_ReadU32(first + 4), 36) != nullptr;
}

// The record at a container offset when it and every event entry it names lie inside the container.
const uint8_t* TimeLineRecord(int32_t index, uint32_t offset)
{
    const uint8_t* header = Container_At(offset, TIMELINE_RECORD_HEADER_SIZE);
    if (header == nullptr)
    {
        Container_Error("time line %d at offset %u lies outside the container", index, offset);
        return nullptr;
    }
    const uint32_t count = Container_ReadU32(header + 4);
    const uint64_t length = TIMELINE_RECORD_HEADER_SIZE + uint64_t(count) * TIMELINE_MOMENT_SIZE;
    const uint8_t* record = length <= 0x7FFFFFFFu ? Container_At(offset, static_cast<uint32_t>(length)) : nullptr;
    if (record == nullptr)
    {
        Container_Error("time line %d has %u moments that run past the container", index, count);
        return nullptr;
    }
    for (uint32_t m = 0; m < count; ++m)
    {
        // The lookups by position search the times: they must rise from one moment to the next.
        const uint8_t* moment = record + TIMELINE_RECORD_HEADER_SIZE + TIMELINE_MOMENT_SIZE * m;
        if (m > 0 && Container_ReadI32(moment) <= Container_ReadI32(moment - TIMELINE_MOMENT_SIZE))
        {
            Container_Error("moment %u of time line %d has time %d, not after the time %d of the moment before", m,
                            index, Container_ReadI32(moment), Container_ReadI32(moment - TIMELINE_MOMENT_SIZE));
            return nullptr;
        }
        const uint32_t entry = Container_ReadU32(record + TIMELINE_RECORD_HEADER_SIZE + TIMELINE_MOMENT_SIZE * m + 4);
        if (!EventEntryFits(entry))
        {
            Container_Error("moment %u of time line %d has its event at offset %u outside the container", m, index,
                            entry);
            return nullptr;
        }
    }
    return record;
}

// Runs the moments with low <= time < high in ascending order, or with low < time <= high in descending
// order. A moment may add or clear moments of its own time line, which moves the others to new indices, so
// each next moment is looked up by its time: every moment in reach runs once and none twice. The step ends
// when a moment deleted the time line or started another one on the instance.
void RunMoments(CInstance* instance, int32_t index, double low, double high, bool backwards)
{
    double cursor = backwards ? high : low;
    for (;;)
    {
        const CTimeLine* timeLine = TimeLine_Data(index);
        if (timeLine == nullptr || instance->m_TimelineIndex != index) return;
        const int32_t m = backwards ? timeLine->LastAtOrBefore(cursor) : timeLine->FirstAtOrAfter(cursor);
        if (m < 0 || m >= timeLine->GetCount()) return;
        const double time = timeLine->GetTime(m);
        if (backwards ? !(time > low) : !(time < high)) return;
        TimeLine_PerformMoment(instance, instance, index, m);
        cursor = backwards ? time - 1.0 : time + 1.0;
    }
}

void StepInstance(CInstance* instance)
{
    const int32_t index = instance->m_TimelineIndex;
    const float speed = instance->m_TimelineSpeed;
    const float position = instance->m_TimelinePosition;
    const float next = position + speed;
    // Where the moments run so far end: a standing step starts there. The start of a forward step would have a
    // line stopped after it (speed 0, as a moment that waits for the player sets it) run the moments it has just
    // passed a second time.
    float ranUpTo = position;
    if (speed > 0.0f)
    {
        RunMoments(instance, index, position, next, false);
        if (instance->m_TimelinePosition == position) instance->m_TimelinePosition = next;
        ranUpTo = next;
    }
    else if (speed < 0.0f)
    {
        // The mirror of a forward step: the moments with next < time <= position, latest first.
        RunMoments(instance, index, next, position, true);
        if (instance->m_TimelinePosition == position) instance->m_TimelinePosition = next;
    }
    else
    {
        // Moments that game code jumped over while the line stood still run once.
        RunMoments(instance, index, instance->m_TimelinePositionPrevious, position, false);
    }
    instance->m_TimelinePositionPrevious = ranUpTo;

    // A moment may have deleted or emptied the time line, or started another one: the loop follows the time
    // line the instance runs now.
    const CTimeLine* timeLine = TimeLine_Data(instance->m_TimelineIndex);
    if (!instance->m_TimelineLoop || timeLine == nullptr || timeLine->GetCount() == 0) return;
    const float last = static_cast<float>(timeLine->GetTime(timeLine->GetCount() - 1));
    // A speed that is no number made the step a standing one, and so it loops.
    if (!(speed < 0.0f))
    {
        // The line starts again from 0: a standing step after it runs what code jumps over from there, where the
        // end of this step would have it run nothing below that end, the moment at 0 among them.
        if (instance->m_TimelinePosition > last)
        {
            instance->m_TimelinePosition = 0.0f;
            instance->m_TimelinePositionPrevious = 0.0f;
        }
    }
    else if (instance->m_TimelinePosition < 0.0f)
    {
        // The step has run the moments down to the start; a standing step from the start would run them all
        // again up to the last, where the position now stands.
        instance->m_TimelinePosition = last;
        instance->m_TimelinePositionPrevious = last;
    }
}
} // namespace

void TimeLineCode_Free(TimeLineCode code)
{
    CEvent* event = TimeLineCode_Event(code);
    if (event == nullptr) return;
    if (s_MomentDepth == 0)
    {
        delete event;
        return;
    }
    const int32_t n = s_Retired.Length();
    s_Retired.SetLength(n + 1);
    s_Retired[n] = event;
}

void TimeLine_Init()
{
    s_TimeLines.SetCount(0);
}

bool TimeLine_Load(uint8_t* data, uint32_t size, uint8_t* container)
{
    s_TimeLines.SetCount(0);
    const int32_t count = Container_ListCount(data, size);
    if (count < 0)
    {
        Container_Error("TMLN list of %u bytes does not hold its count", size);
        return false;
    }
    s_TimeLines.SetCount(count);
    ContainerAllowance allowance(g_Container.size);
    bool sound = true;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = Container_ReadU32(data + 4 + 4 * size_t(i));
        if (offset == 0) continue;
        const uint8_t* record = TimeLineRecord(i, offset);
        const uint32_t nameOffset = record != nullptr ? Container_ReadU32(record) : 0;
        const char* name = nameOffset == 0 ? "" : Container_Text(nameOffset);
        if (record != nullptr && name == nullptr)
            Container_Error("time line %d names a text at offset %u outside the container", i, nameOffset);
        if (record == nullptr || name == nullptr)
        {
            sound = false;
            continue;
        }
        // The name is copied and every moment gets an event of its own for each entry that names the record.
        const uint32_t moments = Container_ReadU32(record + 4);
        if (!allowance.Charge(TIMELINE_RECORD_HEADER_SIZE + uint64_t(moments) * TIMELINE_MOMENT_SIZE +
                                  std::strlen(name) + 1,
                              "the time-line records"))
            return false;
        CTimeLine* timeLine = new CTimeLine();
        timeLine->LoadFromChunk(record);
        s_TimeLines.Set(i, timeLine, name);
    }
    return sound;
}

bool TimeLine_Prepare()
{
    for (int32_t i = 0; i < s_TimeLines.Count(); ++i)
    {
        if (!s_TimeLines.Exists(i)) continue;
        g_EventObject = i;
        if (!s_TimeLines.Data(i)->Prepare()) return false;
    }
    return true;
}

void TimeLine_Free()
{
    s_TimeLines.SetCount(0);
}

int32_t TimeLine_Count()
{
    return s_TimeLines.Count();
}

bool TimeLine_Exists(int32_t index)
{
    return TimeLine_Data(index) != nullptr;
}

const char* TimeLine_GetName(int32_t index)
{
    return s_TimeLines.Name(index);
}

int32_t TimeLine_Find(const char* name)
{
    return s_TimeLines.Find(name);
}

CTimeLine* TimeLine_Data(int32_t index)
{
    return s_TimeLines.Data(index);
}

int32_t TimeLine_Add()
{
    return s_TimeLines.Add(new CTimeLine(), "__newtimeline");
}

void TimeLine_Delete(int32_t index)
{
    s_TimeLines.Delete(index);
}

void TimeLine_PerformMoment(CInstance* self, CInstance* other, int32_t timeLine, int32_t moment)
{
    if (RoomRequest != -1) return;
    const CTimeLine* line = TimeLine_Data(timeLine);
    if (line == nullptr) return;
    const TimeLineCode code = line->GetCode(moment);
    if (code == 0) return;

    const int32_t savedObject = g_EventObject;
    const int32_t savedType = g_EventType;
    const int32_t savedNumber = g_EventNumber;
    g_EventObject = timeLine;
    g_EventType = EVENT_TIMELINE;
    g_EventNumber = line->GetTime(moment);

    ++s_MomentDepth;
    if (TimeLineCode_IsScript(code))
    {
        // As an event's code does, the script starts with the relative flag clear and leaves it as it was.
        const bool relative = g_ArgumentRelative;
        g_ArgumentRelative = false;
        RValue result;
        RValue_SetUndefined(&result);
        Script_Execute(TimeLineCode_Script(code), self, other, 0, &result, nullptr);
        RValueRelease(&result);
        g_ArgumentRelative = relative;
    }
    else
    {
        TimeLineCode_Event(code)->Execute(self, other);
    }
    if (--s_MomentDepth == 0) FreeRetired();

    g_EventObject = savedObject;
    g_EventType = savedType;
    g_EventNumber = savedNumber;
}

void Event_DispatchTimeLines()
{
    if (Run_Room == nullptr) return;
    const uint64_t stamp = Event_TakeStageStamp();
    CInstance* next = nullptr;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = next)
    {
        next = instance->m_pNext;
        if (!instance->IsActive() || instance->m_CreationStamp > stamp || !instance->m_TimelineRunning) continue;
        const CTimeLine* timeLine = TimeLine_Data(instance->m_TimelineIndex);
        if (timeLine == nullptr || timeLine->GetCount() == 0) continue;
        StepInstance(instance);
    }
}
