// One event's code: read from the object record, run on an instance, taken away by object_event_clear.
#include "Files/Object/Event_Class.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/Container.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Event_Main.h"

namespace
{
constexpr uint32_t ACTION_RECORD_SIZE = 36; // nine words; the ninth is the code index
const char* const EVENT_MARKER = "";
} // namespace

CEvent::CEvent() : m_pCode(nullptr), m_pMarker(nullptr) {}

CEvent::~CEvent()
{
    delete m_pCode;
}

bool CEvent::LoadFromChunk(const uint8_t* actions)
{
    if (!Container_Holds(actions, 4) ||
        Container_ListCount(actions, g_Container.size - uint64_t(actions - g_Container.base)) < 0)
    {
        Container_Error("an event's action list lies outside the container");
        return false;
    }
    if (Container_ReadU32(actions) == 0) return true;
    const uint8_t* action = Container_At(Container_ReadU32(actions + 4), ACTION_RECORD_SIZE);
    if (action == nullptr)
    {
        Container_Error("an event's action lies outside the container");
        return false;
    }
    if (!Code_IsCompiledGame() && !Code_HasBytecode()) return true;
    delete m_pCode;
    m_pCode = new CCode(Container_ReadI32(action + 32), 0);
    m_pMarker = EVENT_MARKER;
    return true;
}

bool CEvent::Prepare()
{
    return true;
}

void CEvent::Clear()
{
    // The code object stays until the event is destroyed: the event being cleared may be the one running.
    m_pMarker = nullptr;
    Event_TablesChanged();
}

bool CEvent::Execute(CInstance* self, CInstance* other)
{
    bool relative = g_ArgumentRelative;
    g_ArgumentRelative = false;
    // Compiled code gives no result: it is called straight, as Code_Execute would call it.
    const CCode* code = m_pCode;
    if (code != nullptr && code->m_pEntry != nullptr &&
        (code->m_Kind == CODE_KIND_CODE || code->m_Kind == CODE_KIND_CODE_FLAGGED))
    {
        if (g_CodeMayRun)
        {
            g_WatchError = false;
            const GameCodeScope gameCode;
            const PFUNC_EVENT function = code->m_pEntry->pFunc;
            if (function != nullptr && g_ProfilerCollecting) [[unlikely]]
                Profiler_CallMarked(PROFILER_KIND_CODE, code->m_CodeIndex, function, self, other);
            else if (function != nullptr)
                function(self, other);
        }
        g_ArgumentRelative = relative;
        return true;
    }
    RValue result;
    RValue_SetUndefined(&result);
    bool ok = Code_ExecuteChecked(self, other, m_pCode, &result, 0);
    if (RValue_CanOwn(&result)) RValueRelease(&result);
    g_ArgumentRelative = relative;
    return ok;
}
