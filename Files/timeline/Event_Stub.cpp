// Stand-ins for the event record, the current event and the stage counter, until their owners land.
#include "Files/timeline/Event_Stub.h"

#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Runner/Container.h"

// Builds an event's code object from the first action of its container entry, runs it on request
// and deletes it with the event.
int32_t g_EventType = 0;
int32_t g_EventNumber = 0;
int32_t g_EventObject = 0;
uint64_t g_StageCounter = 0;

CEvent::~CEvent()
{
    delete m_pCode;
}

void CEvent::LoadFromChunk(const uint8_t* entry)
{
    if (!Code_IsCompiledGame() && !Code_HasBytecode()) return;
    // An entry with no actions leaves m_pCode null.
    if (!Container_Holds(entry, 8) || Container_ReadU32(entry) == 0) return;
    // 36 bytes reach through word 8, which starts at byte 8 × 4 = 32.
    const uint8_t* action = Container_At(Container_ReadU32(entry + 4), 36);
    if (action == nullptr) return;
    m_pMarker = "";
    m_pCode = new CCode(Container_ReadI32(action + 32), 0);
}

bool CEvent::Execute(CInstance* self, CInstance* other)
{
    RValue result;
    // Initialised so the release below reads a defined value even if the code sets none.
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_UNDEFINED;
    const bool ran = Code_ExecuteChecked(self, other, m_pCode, &result, 0);
    RValueRelease(&result);
    return ran;
}
