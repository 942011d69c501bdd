// What the run loop and its stages call of the neighbouring modules (input, audio, graphics, particles,
// extensions, platform services, physics, profiler and overlay), by the names those modules give them.
// A module's own header replaces its block here when it lands.
#pragma once

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsNeighbours.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/ScreenDraw.h"

#include <cstdint>

class CRoom;

// Input, the window layer, joysticks and gamepads.
#include "Files/IO/Gamepad.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Functions.h"
#include "Files/IO/IO_Main.h"

// The asynchronous request list: HTTP requests and other work that finishes on worker threads.
struct HTTP_REQ_CONTEXT
{
    virtual ~HTTP_REQ_CONTEXT() = default;

    HTTP_REQ_CONTEXT* m_pNext = nullptr;
    bool m_Finished = false;
    int32_t m_Status = 0; // 3 in progress with data, 7 done
    int32_t m_ID = 0;
    char* m_pURL = nullptr;
    int32_t m_ReceivedSize = 0;
    uint8_t* m_pData = nullptr; // the received bytes
    int32_t m_HttpStatus = 0;
    int32_t m_TotalSize = 0;
    void* m_pContext = nullptr;
    void (*m_pPoll)(HTTP_REQ_CONTEXT* request) = nullptr;
    // Builds the result map, stores its id in *asyncLoad and answers the event number to fire.
    int32_t (*m_pResult)(HTTP_REQ_CONTEXT* request, void* context, int32_t* asyncLoad) = nullptr;
    void (*m_pCleanup)(HTTP_REQ_CONTEXT* request) = nullptr;
};
extern HTTP_REQ_CONTEXT* g_pHttpRequests;
using HttpResultCallback = int32_t (*)(HTTP_REQ_CONTEXT* request, void* context, int32_t* asyncLoad);
using HttpCleanupCallback = void (*)(HTTP_REQ_CONTEXT* request);
// A GET of the URL on the request list; the callbacks run on the main thread when it is done.
void LoadSave_HttpGet(const char* url, HttpResultCallback result, HttpCleanupCallback cleanup, void* context);
void LoadSave_PollHttpThreads();
void Async_PostMapEvent(int32_t map);
// Maps of the data-structure built-ins; a destroyed map's slot is emptied.
int32_t CreateDsMapFromPairs(int32_t count, ...);
void DsMap_Destroy(int32_t map);

// Audio.
void Sound_Tick();
void Audio_StopAll();

// Graphics and drawing.
void Draw_ResetDefaults();
void VertexFormat_Reset();
void Particle_UpdateAll();
void Effect_ClearSystems();
void DebugOverlay_PushTimer(const char* name, uint32_t colour);
void DebugOverlay_PopTimer();

// Platform services.
bool Extension_Initialise();
bool Extension_Finalise();
void Services_Tick();
void Network_Tick();
void Steam_Tick();
void Services_RunScriptCallbacks();
void IAP_DispatchEvents();
void Debug_ServiceLink();
// Set by the debugger link to run the frame without sleeping.
extern bool g_DebugNoSleep;

// Physics: steps the room's world in place of the motion stage.
void Physics_StepWorld(CRoom* room, int32_t speed, bool anyPath);

// Profiler frame brackets and the time its bookkeeping took in the previous frame.
void Profiler_BeginFrame();
void Profiler_EndFrame();
int64_t Profiler_LastOverhead();
bool Profiler_Enabled();
void Profiler_Init(const char* file, int32_t period);

// Script objects that nothing reaches any more are freed.
void ZVObject_Collect();
