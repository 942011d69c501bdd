// A time line: moments in ascending order of their step count, each running an event's code or a script.
#pragma once

#include "Platform/cARRAY.h"

#include <cstdint>

class CEvent;

// A moment's code word: a CEvent pointer, or a script index stored as index × 2 + 1; 0 is no code.
using TimeLineCode = intptr_t;

inline bool TimeLineCode_IsScript(TimeLineCode code)
{
    return (code & 1) != 0;
}
inline int32_t TimeLineCode_Script(TimeLineCode code)
{
    return static_cast<int32_t>(code >> 1);
}
inline CEvent* TimeLineCode_Event(TimeLineCode code)
{
    return TimeLineCode_IsScript(code) ? nullptr : reinterpret_cast<CEvent*>(code);
}

// Size of a TMLN record before its moments (name, moment count), and of one moment {time, event entry}.
constexpr uint32_t TIMELINE_RECORD_HEADER_SIZE = 8;
constexpr uint32_t TIMELINE_MOMENT_SIZE = 8;

class CTimeLine
{
public:
    CTimeLine() = default;
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // The record and every event entry it names must have been checked to lie inside the container.
    void LoadFromChunk(const uint8_t* record);
    bool Prepare();

    int32_t GetCount() const { return m_Times.Length(); }
    // 0 when the index is out of range.
    int32_t GetTime(int32_t index) const;
    TimeLineCode GetCode(int32_t index) const;

    int32_t FindMoment(int32_t time) const;
    // The count when no moment is at or after x (also when x is no number).
    int32_t FirstAtOrAfter(double x) const;
    // -1 when no moment is at or before x (also when x is no number).
    int32_t LastAtOrBefore(double x) const;

    // A moment that already has this time runs the script from now on instead of its former code.
    void AddScriptMoment(int32_t time, int32_t script);
    void ClearMoment(int32_t time);
    void Clear();

private:
    void InsertMoment(int32_t index, int32_t time, TimeLineCode code);
    void RemoveMoment(int32_t index);

    cARRAY_STRUCTURE<int32_t> m_Times;
    cARRAY_STRUCTURE<TimeLineCode> m_Codes;
};

// Frees a moment's code; a script reference is simply dropped. Code that is running is freed once the
// outermost moment has returned, so a moment may clear or delete its own time line.
void TimeLineCode_Free(TimeLineCode code);
