// One frame: its stages in their fixed order, the instance queues applied after each stage, and motion.
#include "Files/Base/Checked.h"
#include "Files/Base/FrameServices.h"
#include "Files/Base/FrameTimers.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Timing.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_ScreenDraw.h"
#include "Files/Run/Run_Stages.h"
#include "Files/Instance/Run_Walk.h"

#include <bit>
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
struct AnimationNotes
{
    bool anyTimeLine;
    bool anyPath;
};

// The value held to [0, 1]; a NaN stays as it is. Without a branch where SSE has it: the maximum and minimum
// instructions hand back their second operand when either is a NaN.
inline float ClampToUnit(float value)
{
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(1.0f), _mm_max_ss(_mm_setzero_ps(), _mm_set_ss(value))));
#else
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
#endif
}

// Previous positions, the animation step with Animation End, and what the later stages need to know.
AnimationNotes AdvanceAnimations()
{
    AnimationNotes notes{false, false};
    // Every path index ANDed: the result has its sign bit clear when any instance has a path.
    int32_t pathIndexes = -1;
    // An instance made by an Animation End event takes its first animation step in the next frame, as one made
    // in any stage does: met by this walk, one that makes another of its kind would do so without end.
    const uint64_t stamp = Event_TakeStageStamp();
    // Only an Animation End event can change a list: the walk checks them after one.
    Walk_Active<1>(&Run_Room->m_Active, [&notes, &pathIndexes, stamp](CInstance* instance) {
        // Deactivated since the queues were last applied (in its room's start), it only waits to leave the list.
        if (instance->m_Deactivated) return false;
        if (instance->m_TimelineRunning && instance->m_TimelineIndex >= 0) notes.anyTimeLine = true;
        pathIndexes &= instance->m_PathIndex;
        if (instance->m_CreationStamp > stamp) return false;
        instance->m_XPrevious = instance->m_X;
        instance->m_YPrevious = instance->m_Y;
        instance->m_PathPositionPrevious = ClampToUnit(instance->m_PathPosition);
        instance->m_ImageIndex += instance->m_ImageSpeed;
        // Without frames there is no animation to end.
        if (instance->m_SpriteIndex < 0) return false;
        const int32_t count = instance->GetImageNumber();
        if (count <= 0) return false;
        if (Real_ToInt32(instance->m_ImageIndex) >= count)
            instance->m_ImageIndex -= float(count);
        else if (instance->m_ImageIndex < 0.0f)
            instance->m_ImageIndex += float(count);
        else
            return false;
        // One destroyed since the last sweep (by an earlier Animation End, or in the last frame's Draw) still
        // animates until it goes, but its Destroy event was its last.
        if (instance->m_Marked) return false;
        PerformInstanceEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
        return true;
    });
    notes.anyPath = pathIndexes >= 0;
    return notes;
}

// False only when hspeed, vspeed, friction and gravity are all zero (of either sign) and there is no path: then
// the motion pass has nothing to do for the instance. One test of the bits instead of four float compares.
inline bool MayMove(const CInstance* instance)
{
    constexpr uint32_t magnitude = 0x7FFFFFFFu;
    const uint32_t any = std::bit_cast<uint32_t>(instance->m_HSpeed) | std::bit_cast<uint32_t>(instance->m_VSpeed) |
                         std::bit_cast<uint32_t>(instance->m_Friction) | std::bit_cast<uint32_t>(instance->m_Gravity);
    return (any & magnitude) != 0 || instance->m_PathIndex >= 0;
}

// Deletes the room's marked instances when any may be marked; the flag is cleared first so that a mark made
// while the sweep runs asks for the next one.
inline void SweepMarked()
{
    if (!g_InstanceMarkPending) return;
    g_InstanceMarkPending = false;
    Run_DeleteMarkedInstances(Run_Room);
}

// After a stage: apply the queues, then stop the frame when a request is pending.
inline bool Settle()
{
    Run_ProcessQueues();
    return RoomRequest == ROOM_REQUEST_NONE;
}
} // namespace

void Run_DoFrame()
{
    const int64_t now = int64_t(Timing_Time());
    g_DeltaTime = now - g_RunTiming.frameStart;
    g_RunTiming.frameStart = now;
    FrameService_Run(FRAME_SERVICE_COLLECT);
    LoadGame_Apply();

    DebugOverlay_PushTimer("IO&Zuvo", 0xFF00FF00u);
    IO_Update();
    FrameService_Run(FRAME_SERVICE_PLATFORM);
    DebugOverlay_PopTimer();

    // A recording keeps the answer, so that a played-back run freezes in the frames the recorded one froze in.
    if (g_FreezeWhenInactive && Replay_Int(REPLAY_FOCUS, Window_IsActive() ? 1 : 0) == 0) return;
    if (Run_Room == nullptr) return;

    DebugOverlay_PushTimer("Update", 0xFF0000FFu);
    if (g_PendingDraw65)
    {
        g_PendingDraw65 = false;
        SweepMarked();
        PerformEventAll(EVENT_DRAW, EVENT_DRAW_PENDING);
        SweepMarked();
    }
    const AnimationNotes notes = AdvanceAnimations();

    // Every stage is followed by the queues and, when a request became pending, the end of the frame.
    Event_DispatchStep(EVENT_STEP_BEGIN);
    if (!Settle()) return;
    FrameService_Run(FRAME_SERVICE_NETWORK, FRAME_SERVICE_STEAM);
    if (!Settle()) return;
    if (notes.anyTimeLine && g_RunHooks.DispatchTimeLines != nullptr)
    {
        g_RunHooks.DispatchTimeLines();
        if (!Settle()) return;
    }
    Event_DispatchAlarms();
    if (!Settle()) return;
    Event_DispatchKeyboard();
    if (!Settle()) return;
    Event_DispatchJoystick();
    if (!Settle()) return;
    Event_DispatchMouse();
    if (!Settle()) return;
    Event_DispatchStep(EVENT_STEP_NORMAL);
    if (!Settle()) return;
    const bool physicsStepped = Run_Motion(notes.anyPath);
    if (!Settle()) return;
    Event_DispatchOther();
    if (!Settle()) return;
    Event_DispatchAsync();
    if (!Settle()) return;
    if (!physicsStepped)
    {
        Event_DispatchCollision();
        if (!Settle()) return;
    }
    Event_DispatchStep(EVENT_STEP_END);
    if (!Settle()) return;
    ParticleSystem_UpdateAll();
    DebugOverlay_PopTimer();

    DebugOverlay_PushTimer("Draw", 0xFF00FFFFu);
    SweepMarked();
    if (g_AutomaticDraw)
    {
        Draw_Screen();
        Run_ProcessQueues();
    }
    DebugOverlay_PopTimer();

    DebugOverlay_PushTimer("Scroll", 0xFF008080u);
    if (Run_Room != nullptr) Run_Room->ScrollBackgrounds();
    Run_ProcessQueues();
    // The count runs round as its saved 32-bit field does: a loaded game may bring any count, its largest too.
    g_FrameCount = int32_t(uint32_t(g_FrameCount) + 1u);
    DebugOverlay_PopTimer();

    if (g_EndAfterFrame) RoomRequest = ROOM_REQUEST_END_GAME;
}

bool Run_Motion(bool anyPath)
{
    Profiler::BeginMarker(6, 5);
    if (Run_Room->m_pPhysicsWorld != nullptr)
    {
        Physics_StepWorld(Run_Room, Run_RoomSpeed(), anyPath);
        Profiler::EndMarker();
        return true;
    }
    const uint64_t stamp = Event_TakeStageStamp();
    // Nothing has set a motion field or brought an instance in since a pass found no instance that may move:
    // the walk would do nothing.
    if (!g_InstanceMotionPending)
    {
        Profiler::EndMarker();
        return false;
    }
    // Cleared first, so that an event of the walk that sets a motion field asks for the next pass.
    g_InstanceMotionPending = false;
    bool anyMoves = false;
    // Only an End of Path event can change a list: the walk checks them after one.
    Walk_Active<2>(&Run_Room->m_Active, [stamp, &anyMoves](CInstance* instance) {
        // One that an earlier End of Path event deactivated stays where it is; its activation asks for a pass.
        if (!MayMove(instance) || instance->m_Deactivated) return false;
        anyMoves = true;
        bool fired = false;
        if (instance->m_Friction != 0.0f || instance->m_Gravity != 0.0f) instance->ApplyFrictionGravity();
        // One destroyed in this frame still moves until it goes, but runs no event after its Destroy event.
        if (instance->m_PathIndex >= 0 && instance->AdvancePath() && instance->m_CreationStamp <= stamp &&
            !instance->m_Marked)
        {
            PerformInstanceEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
            fired = true;
        }
        if (instance->m_HSpeed != 0.0f || instance->m_VSpeed != 0.0f)
            instance->SetPosition(instance->m_X + instance->m_HSpeed, instance->m_Y + instance->m_VSpeed);
        return fired;
    });
    if (anyMoves) g_InstanceMotionPending = true;
    Profiler::EndMarker();
    return false;
}

void Run_ProcessQueues()
{
    Object_FreeRetired();
    if (g_ObjectChangeQueue.m_Count == 0 && g_DepthChangeQueue.m_Count == 0 && g_ActivationQueue.m_Count == 0) return;
    Profiler::BeginMarker(6, 7);
    // Entries added while the queue is applied are handled too.
    for (int32_t i = 0; i < g_ObjectChangeQueue.m_Count; ++i)
        g_ObjectChangeQueue.m_pItems[i]->ApplyObjectChange();
    g_ObjectChangeQueue.Clear();

    if (Run_Room != nullptr)
    {
        for (int32_t i = 0; i < g_DepthChangeQueue.m_Count; ++i)
        {
            CInstance* instance = g_DepthChangeQueue.m_pItems[i];
            // One activated in this stage still sits in the inactive list: the activation places it by depth.
            if (instance->m_pList != &Run_Room->m_Active) instance = g_DepthChangeQueue.m_pItems[i] = nullptr;
            if (instance != nullptr) Run_Room->m_Active.Remove(instance);
        }
        for (int32_t i = 0; i < g_DepthChangeQueue.m_Count; ++i)
            if (CInstance* instance = g_DepthChangeQueue.m_pItems[i]) Run_Room->m_Active.InsertByDepth(instance);
    }
    g_DepthChangeQueue.Clear();

    if (g_ActivationQueue.m_Count > 0 && Run_Room != nullptr) Run_Room->ProcessActivation();
    g_ActivationQueue.Clear();
    Profiler::EndMarker();
}
