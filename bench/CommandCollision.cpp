// What a collision query costs over a room of box instances: place_meeting and instance_position walking
// the room's active list, against a plain loop doing the same rectangle tests over an array of boxes.
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Room.h"
#include "tests/fixtures/SpriteFixtures.h"
#include "Platform/MemoryManager.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int32_t kSize = 16;
constexpr int32_t kSpacing = 20;

struct Box
{
    int32_t left, top, right, bottom;
};

// A grid of 16 × 16 boxes 20 pixels apart, 100 to a row; no query hits a box, so every instance is tested.
struct Scene
{
    explicit Scene(int32_t count)
    {
        int32_t spriteIndex = -1;
        CSprite* sprite = Fixture_NewSprite(kSize, kSize, 1, 0, 0, &spriteIndex);
        Fixture_SetMasks(sprite, 1, [](int32_t, int32_t, int32_t) { return false; });
        Object_Init();
        const int32_t object = Object_Add();
        FindObject(object)->m_SpriteIndex = spriteIndex;
        FindObject(object)->m_Flags |= OBJECT_FLAG_SOLID;
        Run_SetCurrentRoom(&room);
        for (int32_t i = 0; i < count; ++i)
        {
            float x = float((i % 100) * kSpacing), y = float((i / 100) * kSpacing);
            CInstance* instance = room.CreateInstance(x, y, object);
            instance->ComputeBoundingBox();
            boxes.push_back({instance->m_BBoxLeft, instance->m_BBoxTop, instance->m_BBoxRight, instance->m_BBoxBottom});
        }
        self = room.CreateInstance(-100.0f, -100.0f, object);
    }
    ~Scene()
    {
        room.DeleteAllActive();
        Run_SetCurrentRoom(nullptr);
        Object_ClearAll();
        Sprite_FreeAll();
    }
    CRoom room;
    CInstance* self = nullptr;
    std::vector<Box> boxes;
};

// A point query's x and y: always in a gap between boxes.
float GapCoordinate(int64_t step)
{
    return float((step % 50) * kSpacing + kSize + 1);
}

// A place query's x and y: the box of the moved instance lies left of and above the grid.
float OutsideCoordinate(int64_t step)
{
    return float(-40 - step % 8);
}

void CommandPlaceMeeting(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)));
    int64_t step = 0;
    for (auto _ : state)
    {
        float at = OutsideCoordinate(step++);
        benchmark::DoNotOptimize(Command_PlaceMeeting(scene.self, TARGET_ALL, at, at));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same box-overlap test as the runner makes, for a 16 × 16 box at the query place.
void LoopPlaceMeeting(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)));
    int64_t step = 0;
    for (auto _ : state)
    {
        int32_t at = int32_t(OutsideCoordinate(step++));
        Box q{at, at, at + kSize - 1, at + kSize - 1};
        bool hit = false;
        for (const Box& b : scene.boxes)
            if (b.left < q.right + 1 && q.left < b.right + 1 && b.top < q.bottom + 1 && q.top < b.bottom + 1)
            {
                hit = true;
                break;
            }
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A frame's worth of queries: every instance of the room asks place_meeting once, one pixel right of where it
// stands (its neighbours are close, so the broad phase has candidates to test).
void CommandPlaceMeetingFrame(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)));
    std::vector<CInstance*> askers;
    for (CInstance* instance = scene.room.m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
        askers.push_back(instance);
    for (auto _ : state)
    {
        int32_t hits = 0;
        for (CInstance* instance : askers)
            hits += Command_PlaceMeeting(instance, TARGET_ALL, instance->m_X + 1.0f, instance->m_Y) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(askers.size()));
}
// The same frame as a plain loop: each box moved one pixel right against every other box.
void LoopPlaceMeetingFrame(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)));
    for (auto _ : state)
    {
        int32_t hits = 0;
        for (size_t i = 0; i < scene.boxes.size(); ++i)
        {
            const Box q{scene.boxes[i].left + 1, scene.boxes[i].top, scene.boxes[i].right + 1, scene.boxes[i].bottom};
            for (size_t j = 0; j < scene.boxes.size(); ++j)
            {
                const Box& b = scene.boxes[j];
                if (j != i && b.left < q.right + 1 && q.left < b.right + 1 && b.top < q.bottom + 1 &&
                    q.top < b.bottom + 1)
                {
                    ++hits;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.boxes.size()));
}

void CommandInstancePosition(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)));
    int64_t step = 0;
    for (auto _ : state)
    {
        float at = GapCoordinate(step++);
        benchmark::DoNotOptimize(Command_InstancePosition(at, at, TARGET_ALL));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LoopInstancePosition(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)));
    int64_t step = 0;
    for (auto _ : state)
    {
        float at = GapCoordinate(step++);
        const Box* found = nullptr;
        for (const Box& b : scene.boxes)
            if (at < float(b.right + 1) && float(b.left) <= at && at < float(b.bottom + 1) && float(b.top) <= at)
            {
                found = &b;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(CommandPlaceMeeting)->Arg(1000)->Arg(10000);
BENCHMARK(LoopPlaceMeeting)->Arg(1000)->Arg(10000);
BENCHMARK(CommandPlaceMeetingFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoopPlaceMeetingFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommandInstancePosition)->Arg(1000)->Arg(10000);
BENCHMARK(LoopInstancePosition)->Arg(1000)->Arg(10000);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Command", "Loop",
                                   "collision query over the room / plain loop over boxes (1: as fast)");
}
