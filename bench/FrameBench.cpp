// What a frame costs: a room of instances whose Step event does a little arithmetic on their variables, run
// through the whole frame without drawing, against a plain loop doing the same work over an array of
// structs.
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Timing.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
__attribute__((noinline)) void vtl_Object_obj_walker_Step_0(CInstance* self, CInstance*)
{
    self->m_X += self->m_Speed * 0.5f + 1.0f;
    self->m_Y = self->m_X * 0.25f - self->m_Y;
}

CodeTableEntry s_Table[] = {{"vtl_Object_obj_walker_Step_0", vtl_Object_obj_walker_Step_0}};

// obj_walker (0) has the Step event and every instance of the room.
struct Scene
{
    explicit Scene(int32_t count)
    {
        Timing_Init();
        link.codeCount = 1;
        link.pCodeTable = s_Table;
        g_pCompiledGameLink = &link;
        Object_Init();
        const int32_t walker = Object_Add();
        auto* event = new CEvent();
        event->m_pCode = new CCode(0, 0);
        event->m_pMarker = "";
        FindObject(walker)->m_Events[EVENT_STEP].SetLength(1);
        FindObject(walker)->m_Events[EVENT_STEP][0] = event;
        ObjectLists_Build();
        for (int32_t i = 0; i < count; ++i)
        {
            // Appended rather than inserted by depth: every depth is the same, so the order is the same.
            CInstance* instance = new CInstance(float(i % 640), float(i % 480), 100001 + i, walker, true);
            room.m_Active.Append(instance);
            g_InstanceIdMap.Insert(instance->m_ID, instance);
        }
        Run_SetCurrentRoom(&room);
        g_AutomaticDraw = 0;
        RoomRequest = ROOM_REQUEST_NONE;
    }
    ~Scene()
    {
        Run_SetCurrentRoom(nullptr);
        room.DeleteAllActive();
        ObjectLists_Free();
        Object_ClearAll();
        g_pCompiledGameLink = nullptr;
    }
    CompiledGameLink link = {};
    CRoom room;
};

struct Walker
{
    float x, y, speed;
};

void FrameOfARoom(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)));
    for (auto _ : state)
    {
        Run_DoFrame();
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void PlainOfARoom(benchmark::State& state)
{
    std::vector<Walker> walkers(size_t(state.range(0)));
    for (size_t i = 0; i < walkers.size(); ++i)
        walkers[i] = {float(i % 640), float(i % 480), 0.0f};
    for (auto _ : state)
    {
        for (Walker& w : walkers)
        {
            w.x += w.speed * 0.5f + 1.0f;
            w.y = w.x * 0.25f - w.y;
        }
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(PlainOfARoom)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameOfARoom)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "FrameOfARoom", "PlainOfARoom",
                                   "Frame time as a multiple of the plain loop (headless, no drawing):");
}
