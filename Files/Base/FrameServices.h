// The per-frame services: work of modules above the frame (Files/Run) and the display device
// (Files/Graphics_API) that these call at fixed points without naming it. Each service module registers its
// own at start-up (Run_InstallBaseHooks); a point runs its slots in the order of this list, and a slot that
// nothing registered is skipped. The order is the frame's order of work:
//   Run_DoFrame, first of all (before the pending game load):
//     FRAME_SERVICE_COLLECT        script objects that nothing reaches are freed (javascript); the game's end
//                                  runs it too, once its rooms are gone
//   Run_DoFrame, after the input (inside the "IO&Zuvo" overlay timer):
//     FRAME_SERVICE_PLATFORM       the platform services' per-frame work (Function)
//   Run_DoFrame, after Begin Step and its queues, before the queues are settled again:
//     FRAME_SERVICE_NETWORK        sockets polled, networking events fired (Networking)
//     FRAME_SERVICE_STEAM          the Steam layer's callbacks (Steam)
//   Event_DispatchAsync, before the asynchronous requests are polled:
//     FRAME_SERVICE_ASYNC          the store's events, then the queued script callbacks (Function)
//   Run_Tick, each at its own point:
//     TICK_SERVICE_SOUND           before the frame: the older sound layer's tick (Sound)
//     TICK_SERVICE_FRAME_DRAWN     after the frame's drawing, before it is presented: the frame inspector is
//                                  armed for the capture (Debug)
//     TICK_SERVICE_DEBUGGER        last of all: the debugger link is serviced (Debug)
//   Run_EndGame, once the extensions have finished:
//     GAME_END_SERVICE_SOUND       the engine's voices and the older sound layer's effects and music end (Sound)
//     GAME_END_SERVICE_BUILTINS    what the built-ins hold for the game goes: an open buffer group, the view
//                                  frustum, the files left open (Function)
//   The display device, each at its own point:
//     DISPLAY_SERVICE_START        Graphics_Start, first: the overlay starts (Debug)
//     DISPLAY_SERVICE_TEXTURES_MADE Graphics_Start, then: the particle shapes' textures are made again when they
//                                  were made on the device before (Particle)
//     DISPLAY_SERVICE_BEGIN_SCENE  Graphics_BeginFrame, once the scene has begun: the overlay's frame (Debug)
//     DISPLAY_SERVICE_END_SCENE    Graphics_EndFrame, between the batch flushes: the overlay draws (Debug)
//     DISPLAY_SERVICE_FRAME_DONE   Graphics_EndFrame, before the present: the frame inspector (Debug)
//     DISPLAY_SERVICE_SHUTDOWN     Graphics_Shutdown, first: the overlay's device resources go (Debug)
//     DISPLAY_SERVICE_FONT_GONE    Graphics_Shutdown, then: the default font's glyph sheet goes (Font)
//     DISPLAY_SERVICE_TEXTURES_GONE Graphics_Shutdown, then: the particle shapes' textures go (Particle)
//     DISPLAY_SERVICE_REPORT_FPS   Display_ReportFPS: the overlay's frame-rate statistics (Debug)
#pragma once

#include <cstdint>

enum FrameService : int32_t
{
    FRAME_SERVICE_COLLECT,
    FRAME_SERVICE_PLATFORM,
    FRAME_SERVICE_NETWORK,
    FRAME_SERVICE_STEAM,
    FRAME_SERVICE_ASYNC,
    TICK_SERVICE_SOUND,
    TICK_SERVICE_FRAME_DRAWN,
    TICK_SERVICE_DEBUGGER,
    GAME_END_SERVICE_SOUND,
    GAME_END_SERVICE_BUILTINS,
    DISPLAY_SERVICE_START,
    DISPLAY_SERVICE_TEXTURES_MADE,
    DISPLAY_SERVICE_BEGIN_SCENE,
    DISPLAY_SERVICE_END_SCENE,
    DISPLAY_SERVICE_FRAME_DONE,
    DISPLAY_SERVICE_SHUTDOWN,
    DISPLAY_SERVICE_FONT_GONE,
    DISPLAY_SERVICE_TEXTURES_GONE,
    DISPLAY_SERVICE_REPORT_FPS,
    FRAME_SERVICE_COUNT
};

using FrameServiceRoutine = void (*)();

// One routine a slot: registering again replaces it (start-up runs once a test world or a restart), null
// empties the slot. A slot out of range is ignored.
void FrameService_Register(FrameService slot, FrameServiceRoutine routine);
FrameServiceRoutine FrameService_Get(FrameService slot);

extern FrameServiceRoutine g_FrameServices[FRAME_SERVICE_COUNT];

// Runs the registered routines of the slots first to last, in order.
inline void FrameService_Run(FrameService first, FrameService last)
{
    for (int32_t slot = first; slot <= last; ++slot)
        if (g_FrameServices[slot] != nullptr) g_FrameServices[slot]();
}
inline void FrameService_Run(FrameService slot)
{
    FrameService_Run(slot, slot);
}

// The game's gates: work of modules above the run loop that decides whether a game may go on as it starts
// (StartGame, before its first room) and as it ends (Run_EndGame, once its rooms are gone). A gate that
// nothing registered lets the game go on.
//   GAME_GATE_START    the extensions' start functions run (Extension); false after a fatal error in one
//   GAME_GATE_END      the extensions' end functions run (Extension); false after a fatal error in one
enum GameGate : int32_t
{
    GAME_GATE_START,
    GAME_GATE_END,
    GAME_GATE_COUNT
};

using GameGateRoutine = bool (*)();

// One routine a gate, as for the services: registering again replaces it, null empties it, a gate out of range
// is ignored.
void GameGate_Register(GameGate gate, GameGateRoutine routine);
GameGateRoutine GameGate_Get(GameGate gate);
// Runs the gate's routine: its answer, or true when none is registered.
bool GameGate_Pass(GameGate gate);
