// Path positions and the time-line stage against plain C++ doing the same work on plain arrays.
// Prints each engine figure as a ratio of its plain baseline.
#include "Files/Path/Path_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/timeline/TimeLine_Class.h"
#include "Files/timeline/TimeLine_Main.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// Followers sample a path at many fractions per frame; the fractions are spread over the whole path.
constexpr int32_t kSamples = 10000;

// Gives a zigzag: y runs 0, 37, 24, 11, 48 while x rises by 8. Because x always rises, no two
// neighbouring points coincide and no segment has zero length.
void BuildPath(CPath& path, int32_t points)
{
    path.SetClosed(false);
    for (int32_t i = 0; i < points; ++i)
        path.AddPoint(float(i * 8), float((i * 37) % 50), 100.0f);
}

// The path is built before the timed loop, so only the GetX lookups are measured. The fractions
// run from 0 to 0.9999 and never reach the end point.
void EnginePathPosition(benchmark::State& state)
{
    CPath path;
    BuildPath(path, int32_t(state.range(0)));
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int32_t i = 0; i < kSamples; ++i)
            sum += path.GetX(float(i) / kSamples);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// The same polyline in a plain array, searched from its start as a straightforward implementation would.
void PlainPathPosition(benchmark::State& state)
{
    struct Point
    {
        float x, y, speed, distance;
    };
    std::vector<Point> points;
    float length = 0.0f;
    for (int32_t i = 0; i < state.range(0); ++i)
    {
        Point p{float(i * 8), float((i * 37) % 50), 100.0f, 0.0f};
        // distance is the length of the line up to that point: 0 for the first, then 37.85 for the
        // second, at (8, 37). The lookup below relies on these values rising.
        if (!points.empty()) length += std::hypot(p.x - points.back().x, p.y - points.back().y);
        p.distance = length;
        points.push_back(p);
    }
    const int32_t count = int32_t(points.size());
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int32_t s = 0; s < kSamples; ++s)
        {
            const float target = length * (float(s) / kSamples);
            int32_t i = 0;
            // Finds the segment holding target; a target equal to the next point's distance moves
            // on to the next segment. Stopping at count - 2 keeps points[i + 1] inside the array,
            // which needs at least two points.
            while (i < count - 2 && !(target < points[i + 1].distance))
                ++i;
            const Point& a = points[i];
            const Point& b = points[i + 1];
            // Interpolates along the segment. With 4 points the length is 68.38, so sample 5,000
            // has target 34.19, falls in the first segment and gives x = 8 * 34.19 / 37.85, about
            // 7.23.
            sum += a.x + (b.x - a.x) * (target - a.distance) / (b.distance - a.distance);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
}

// A planner laying a path of n points one at a time, as mp_potential_path and the grid planner do.
void EnginePathAppend(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A fresh path each pass, so growing its storage from empty is part of the time, as it is
        // for the vector in the plain version.
        CPath path;
        path.SetClosed(false);
        for (int32_t i = 0; i < state.range(0); ++i)
            path.AddPoint(float(i * 3), float((i * 37) % 50), 100.0f);
        benchmark::DoNotOptimize(path.GetLength());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Keeps a running length and lets the vector grow without reserve, so the work per point stays
// about constant. An append whose cost rose with the path would show as a larger ratio at 10,000
// points than at 100.
void PlainPathAppend(benchmark::State& state)
{
    struct Point
    {
        float x, y, speed, distance;
    };
    for (auto _ : state)
    {
        std::vector<Point> points;
        float length = 0.0f;
        for (int32_t i = 0; i < state.range(0); ++i)
        {
            Point p{float(i * 3), float((i * 37) % 50), 100.0f, 0.0f};
            if (!points.empty()) length += std::hypot(p.x - points.back().x, p.y - points.back().y);
            p.distance = length;
            points.push_back(p);
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Instances stepping through a time line whose moments they do not reach: the stage's own cost.
void EngineTimeLineStage(benchmark::State& state)
{
    TimeLine_Init();
    const int32_t line = TimeLine_Add();
    // Followers start at positions 1 to 100, past the moment at 0 and far below the one at
    // 50,000,000, so the stage has to search the moments but finds none to run.
    for (int32_t t : {0, 50000000, 60000000, 70000000})
        TimeLine_Data(line)->AddScriptMoment(t, 0);
    CRoom room;
    std::vector<CInstance*> instances;
    for (int32_t i = 0; i < state.range(0); ++i)
    {
        auto* instance = new CInstance(0, 0, 100001 + i, 0, false);
        instance->m_TimelineIndex = line;
        instance->m_TimelinePosition = 1.0f + float(i % 100);
        instance->m_TimelineRunning = 1;
        room.m_Active.Append(instance);
        instances.push_back(instance);
    }
    // The dispatch takes no arguments, so the room holding the instances is made current before
    // the loop and unset again before they are deleted.
    Run_SetCurrentRoom(&room);
    for (auto _ : state)
        Event_DispatchTimeLines();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Run_SetCurrentRoom(nullptr);
    for (CInstance* instance : instances)
        delete instance;
    // The list still holds the pointers just deleted; emptying it means room is destroyed without
    // them.
    room.m_Active = InstanceList{};
    TimeLine_Free();
}

void PlainTimeLineStage(benchmark::State& state)
{
    struct Follower
    {
        float position, previous, speed;
        int32_t line;
        bool running, loop;
    };
    const std::vector<int32_t> times = {0, 50000000, 60000000, 70000000};
    std::vector<Follower> followers;
    // The same starting positions as the engine's instances, with a speed of 1 a pass.
    for (int32_t i = 0; i < state.range(0); ++i)
        followers.push_back({1.0f + float(i % 100), 0.0f, 1.0f, 0, true, false});
    int32_t runs = 0;
    for (auto _ : state)
    {
        for (Follower& f : followers)
        {
            if (!f.running) continue;
            const float next = f.position + f.speed;
            // Each search finds the first moment at or after its position, so to - from counts
            // those in [position, next). A step from 0 to 1 counts the moment at 0; one from 1 to
            // 2 counts none, so a moment on a border belongs to one step only.
            const auto from = std::lower_bound(times.begin(), times.end(), f.position);
            const auto to = std::lower_bound(times.begin(), times.end(), next);
            runs += int32_t(to - from);
            f.previous = f.position;
            f.position = next;
        }
        // Makes the running count observable, so the compiler can't drop the searches that feed
        // it.
        benchmark::DoNotOptimize(runs);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each engine benchmark and its plain partner take the same arguments, so every figure has a
// baseline of equal size. The sizes are spread widely because the plain lookup walks from the
// start and slows as points are added.
BENCHMARK(EnginePathPosition)->Arg(4)->Arg(64)->Arg(1024);
BENCHMARK(PlainPathPosition)->Arg(4)->Arg(64)->Arg(1024);
BENCHMARK(EnginePathAppend)->Arg(100)->Arg(10000);
BENCHMARK(PlainPathAppend)->Arg(100)->Arg(10000);
BENCHMARK(EngineTimeLineStage)->Arg(10000);
BENCHMARK(PlainTimeLineStage)->Arg(10000);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Engine", "Plain",
                                   "engine time / plain C++ time (below 1: engine faster)");
}
