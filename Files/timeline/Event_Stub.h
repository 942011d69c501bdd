// Stand-ins for what the object and event module and the frame stages provide, until they land: the
// event record, the current event and the stage counter.
#pragma once

#include <cstdint>

class CCode;
class CInstance;

class CEvent
{
public:
    CEvent() = default;
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // entry: {action count, action offsets}; word 8 of the first action is the code index.
    void LoadFromChunk(const uint8_t* entry);
    bool Prepare() { return true; }
    bool Execute(CInstance* self, CInstance* other);

    CCode* m_pCode = nullptr;
    const char* m_pMarker = nullptr; // set exactly when the event has code
};

// The event being run, read by event_type, event_number and event_object.
extern int32_t g_EventType;
extern int32_t g_EventNumber;
extern int32_t g_EventObject;

// Every stage takes a stamp and skips instances created after it.
extern uint64_t g_StageCounter;
inline uint64_t Event_TakeStageStamp()
{
    return g_StageCounter++;
}
