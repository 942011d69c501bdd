// Stand-ins for the neighbours of the run loop until their owners land: input reads no device, the screen
// draw only runs the Draw events, and the services have nothing to do. The definitions are weak, so an
// owner's own definition replaces one without a link clash.
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Services.h"

#define STAND_IN __attribute__((weak))

// All zero, so the keyboard stage skips its key loop and fires just number 0 of its three lists.
STAND_IN IOKeyTables IO_KeyTables = {};
STAND_IN uint32_t IO_JoystickWord = 0;
// True because the mouse stage returns at once when this is false, which would also drop its enter
// and leave tests.
STAND_IN bool IO_WindowVisible = true;
STAND_IN bool g_DebugNoSleep = false;

// Ends one-frame presses and releases but leaves the held table as it was.
STAND_IN void IO_Update()
{
    for (int32_t k = 0; k < 256; ++k)
    {
        IO_KeyTables.pressed[k] = 0;
        IO_KeyTables.released[k] = 0;
    }
}
STAND_IN bool IO_ButtonDown(int32_t, int32_t)
{
    return false;
}
STAND_IN bool IO_ButtonPressed(int32_t, int32_t)
{
    return false;
}
STAND_IN bool IO_ButtonReleased(int32_t, int32_t)
{
    return false;
}
STAND_IN bool IO_WheelUp(int32_t)
{
    return false;
}
STAND_IN bool IO_WheelDown(int32_t)
{
    return false;
}
STAND_IN double Window_GetViewsMouseX(int32_t)
{
    return 0.0;
}
STAND_IN double Window_GetViewsMouseY(int32_t)
{
    return 0.0;
}
STAND_IN void Window_SetCursor(int32_t) {}
STAND_IN void IO_DrawVirtualButtons() {}
STAND_IN void IO_ResetVirtualKeys() {}
STAND_IN bool Window_IsActive()
{
    return true;
}
// The position is left unwritten, so a caller must test the result before reading it.
STAND_IN bool Joystick_ReadPosition(int32_t, JoystickPosition*)
{
    return false;
}
STAND_IN void LoadSave_PollHttpThreads() {}
// The arguments go unread; -1 is also what the async stage keeps in g_AsyncLoad when there is no
// map.
STAND_IN int32_t CreateDsMapFromPairs(int32_t, ...)
{
    return -1;
}
STAND_IN void DsMap_Destroy(int32_t) {}
STAND_IN int32_t Gamepad_Connected(int32_t*, int32_t)
{
    return 0;
}

STAND_IN void Sound_Tick() {}
STAND_IN void Audio_StopAll() {}

// Draw events only, back to front; nothing reaches the screen.
STAND_IN void Draw_Screen()
{
    if (Run_Room == nullptr) return;
    // Taken before the walk, so an instance made by a Draw event waits for the next draw.
    const uint64_t stamp = Event_TakeStageStamp();
    CInstance* previous = nullptr;
    for (CInstance* instance = Run_Room->m_Active.m_pLast; instance != nullptr; instance = previous)
    {
        // Read before the event, which may unlink this instance.
        previous = instance->m_pPrev;
        // Tested at each instance's turn, so one hidden by an earlier Draw event is skipped in
        // this same walk.
        if (!instance->IsActive() || !instance->m_Visible || instance->m_CreationStamp > stamp) continue;
        PerformInstanceEvent(instance, instance, EVENT_DRAW, EVENT_DRAW_NORMAL);
    }
}
STAND_IN void View_ComputeWindowSize() {}
STAND_IN void Draw_ResetDefaults() {}
STAND_IN void VertexFormat_Reset() {}
STAND_IN void Particle_UpdateAll() {}
STAND_IN void Effect_ClearSystems() {}
STAND_IN void DebugOverlay_PushTimer(const char*, uint32_t) {}
STAND_IN void DebugOverlay_PopTimer() {}

STAND_IN bool Extension_Initialise()
{
    return true;
}
STAND_IN bool Extension_Finalise()
{
    return true;
}
STAND_IN void Services_Tick() {}
STAND_IN void Network_Tick() {}
STAND_IN void Steam_Tick() {}
STAND_IN void Services_RunScriptCallbacks() {}
STAND_IN void IAP_DispatchEvents() {}
STAND_IN void Debug_ServiceLink() {}

// Runs in place of the motion stage, so with this empty body it moves no instance.
STAND_IN void Physics_StepWorld(CRoom*, int32_t, bool) {}

STAND_IN void Profiler_BeginFrame() {}
STAND_IN void Profiler_EndFrame() {}
STAND_IN int64_t Profiler_LastOverhead()
{
    return 0;
}
STAND_IN bool Profiler_Enabled()
{
    return false;
}
STAND_IN void Profiler_Init(const char*, int32_t) {}

// Unreachable script objects stay allocated.
STAND_IN void ZVObject_Collect() {}
