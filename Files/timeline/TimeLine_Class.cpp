// A time line's moments: loading, lookup by time and the edits that game code makes.
#include "Files/timeline/TimeLine_Class.h"

#include "Files/Base/Container.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"

#include <algorithm>
#include <cstring>

CTimeLine::~CTimeLine()
{
    Clear();
}

void CTimeLine::LoadFromChunk(const uint8_t* record)
{
    Clear();
    const int32_t count = static_cast<int32_t>(Container_ReadU32(record + 4));
    m_Times.SetLength(count);
    m_Codes.SetLength(count);
    const uint8_t* moment = record + TIMELINE_RECORD_HEADER_SIZE;
    for (int32_t i = 0; i < count; ++i, moment += TIMELINE_MOMENT_SIZE)
    {
        m_Times[i] = Container_ReadI32(moment);
        CEvent* event = new CEvent();
        event->LoadFromChunk(Container_At(Container_ReadU32(moment + 4), 4));
        m_Codes[i] = reinterpret_cast<TimeLineCode>(event);
    }
}

bool CTimeLine::Prepare()
{
    g_EventType = 100000;
    for (int32_t i = 0; i < GetCount(); ++i)
    {
        g_EventNumber = m_Times[i];
        CEvent* event = TimeLineCode_Event(m_Codes[i]);
        if (event != nullptr && !event->Prepare()) return false;
    }
    return true;
}

int32_t CTimeLine::GetTime(int32_t index) const
{
    if (index < 0 || index >= GetCount()) return 0;
    return m_Times[index];
}

TimeLineCode CTimeLine::GetCode(int32_t index) const
{
    if (index < 0 || index >= GetCount()) return 0;
    return m_Codes[index];
}

int32_t CTimeLine::FindMoment(int32_t time) const
{
    const int32_t i = FirstAtOrAfter(time);
    return i < GetCount() && m_Times[i] == time ? i : -1;
}

int32_t CTimeLine::FirstAtOrAfter(double x) const
{
    const int32_t* begin = m_Times.m_pArray;
    const int32_t* end = begin + GetCount();
    // Written as the test the answer must pass, so that no moment is at or after a position that is no number.
    return static_cast<int32_t>(std::lower_bound(begin, end, x, [](int32_t t, double v) { return !(t >= v); }) -
                                begin);
}

int32_t CTimeLine::LastAtOrBefore(double x) const
{
    const int32_t* begin = m_Times.m_pArray;
    const int32_t* end = begin + GetCount();
    // As above: no moment is at or before a position that is no number.
    return static_cast<int32_t>(std::upper_bound(begin, end, x, [](double v, int32_t t) { return !(t <= v); }) -
                                begin) -
           1;
}

void CTimeLine::InsertMoment(int32_t index, int32_t time, TimeLineCode code)
{
    const int32_t count = GetCount();
    m_Times.SetLength(count + 1);
    m_Codes.SetLength(count + 1);
    std::memmove(m_Times.m_pArray + index + 1, m_Times.m_pArray + index, sizeof(int32_t) * size_t(count - index));
    std::memmove(m_Codes.m_pArray + index + 1, m_Codes.m_pArray + index, sizeof(TimeLineCode) * size_t(count - index));
    m_Times[index] = time;
    m_Codes[index] = code;
}

void CTimeLine::RemoveMoment(int32_t index)
{
    const int32_t count = GetCount();
    std::memmove(m_Times.m_pArray + index, m_Times.m_pArray + index + 1, sizeof(int32_t) * size_t(count - index - 1));
    std::memmove(m_Codes.m_pArray + index, m_Codes.m_pArray + index + 1,
                 sizeof(TimeLineCode) * size_t(count - index - 1));
    m_Times.SetLength(count - 1);
    m_Codes.SetLength(count - 1);
}

void CTimeLine::AddScriptMoment(int32_t time, int32_t script)
{
    const TimeLineCode code = static_cast<TimeLineCode>(script) * 2 + 1;
    const int32_t existing = FindMoment(time);
    if (existing < 0)
    {
        InsertMoment(FirstAtOrAfter(time), time, code);
        return;
    }
    // The moment's action becomes the script. The code it held may be the moment running now: it is retired
    // until the moments that run have ended.
    const TimeLineCode replaced = m_Codes[existing];
    m_Codes[existing] = code;
    TimeLineCode_Free(replaced);
}

void CTimeLine::ClearMoment(int32_t time)
{
    const int32_t index = FindMoment(time);
    if (index < 0) return;
    const TimeLineCode code = m_Codes[index];
    RemoveMoment(index);
    TimeLineCode_Free(code);
}

void CTimeLine::Clear()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        TimeLineCode_Free(m_Codes[i]);
    m_Times.SetLength(0);
    m_Codes.SetLength(0);
}
