// What the run loop and its stages call of the neighbouring modules (input, audio, graphics, particles,
// extensions, platform services, physics, profiler and overlay), by the names those modules give them.
// A module's own header replaces its block here when it lands.
#pragma once

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsNeighbours.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/VertexFormat.h"

#include <cstdint>

class CRoom;

// Input, the window layer, joysticks and gamepads.
#include "Files/IO/Gamepad.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Functions.h"
#include "Files/IO/IO_Main.h"

#include "Files/IO/AsyncRequest.h"
#include "Files/Particle/Effect_Main.h"
#include "Files/Particle/Particle_Main.h"
void LoadSave_PollHttpThreads();
// Maps of the data-structure built-ins; a destroyed map's slot is emptied.
int32_t CreateDsMapFromPairs(int32_t count, ...);
void DsMap_Destroy(int32_t map);

// Audio.
void Sound_Tick();
void Audio_StopAll();

// Graphics and drawing.
void Text_ResetState();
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
// The start waits, without a room, for a debugger to resume it.
bool Debug_IsWaitingForDebugger();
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
// Whether a collection now would free the object (nothing is freed); false with the object model off.
class ZVObjectBase;
bool ZVObject_CollectCheck(ZVObjectBase* object);
