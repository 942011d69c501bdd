// The grid planner's path search (distances marked in the grid's cells, a shared ring queue, the path
// written into a CPath) against a plain breadth-first search over a bool array with its own queue.
#include "Files/Motion/Motion_Grid.h"
#include "Files/Path/Path_Class.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kCell = 16;

// Blocked cells (column-major, as the grid stores them) for a side length and a percentage of obstacles; the
// corners stay free. The same xorshift seed gives the same map to both searches.
std::vector<uint8_t> Obstacles(int32_t side, int32_t percent)
{
    std::vector<uint8_t> blocked(size_t(side) * size_t(side), 0);
    uint32_t x = 2463534242u;
    for (auto& cell : blocked)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        cell = int32_t(x % 100) < percent ? 1 : 0;
    }
    blocked.front() = 0;
    blocked.back() = 0;
    return blocked;
}

// Arguments: cells per side, percentage of blocked cells, diagonals (1) or not (0).
void Args(benchmark::internal::Benchmark* b)
{
    b->Args({256, 0, 0})->Args({256, 20, 1})->Args({1024, 0, 0})->Args({1024, 20, 0})->Args({1024, 20, 1});
}

void GridFindPath(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    const auto blocked = Obstacles(side, int32_t(state.range(1)));
    CGrid grid(0, 0, side, side, kCell, kCell);
    for (size_t i = 0; i < blocked.size(); ++i)
        grid.m_pCells[i] = blocked[i] ? GRID_CELL_BLOCKED : GRID_CELL_FREE;
    CPath path;
    const int32_t far = side * kCell - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.FindPath(&path, 1, 1, far, far, state.range(2) != 0));
    state.counters["points"] = path.GetPointCount();
}

// The same search and the same point list with nothing of the runner: a visited array of bools, a
// parent array and a std::vector queue.
void PlainBfs(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    const auto blocked = Obstacles(side, int32_t(state.range(1)));
    const bool diag = state.range(2) != 0;
    const int32_t count = side * side, far = side * kCell - 1;
    std::vector<bool> visited(size_t(count), false);
    std::vector<int32_t> parent(size_t(count), -1), queue;
    std::vector<std::pair<float, float>> points;
    const int32_t start = 0, goal = count - 1;
    size_t pointCount = 0;
    for (auto _ : state)
    {
        std::fill(visited.begin(), visited.end(), false);
        queue.clear();
        points.clear();
        visited[start] = true;
        queue.push_back(start);
        bool found = false;
        for (size_t head = 0; head < queue.size(); ++head)
        {
            const int32_t cell = queue[head];
            if (cell == goal)
            {
                found = true;
                break;
            }
            const int32_t c = cell / side, r = cell % side;
            for (int32_t dc = -1; dc <= 1; ++dc)
                for (int32_t dr = -1; dr <= 1; ++dr)
                {
                    if ((dc == 0 && dr == 0) || (!diag && dc != 0 && dr != 0)) continue;
                    const int32_t nc = c + dc, nr = r + dr;
                    if (nc < 0 || nc >= side || nr < 0 || nr >= side) continue;
                    const int32_t next = nc * side + nr;
                    if (visited[size_t(next)] || blocked[size_t(next)]) continue;
                    if (dc != 0 && dr != 0 && (blocked[size_t(c * side + nr)] || blocked[size_t(nc * side + r)]))
                        continue;
                    visited[size_t(next)] = true;
                    parent[size_t(next)] = cell;
                    queue.push_back(next);
                }
        }
        if (found)
        {
            points.emplace_back(float(far), float(far));
            for (int32_t cell = parent[size_t(goal)]; cell != start && cell >= 0; cell = parent[size_t(cell)])
                points.emplace_back(float((cell / side) * kCell + kCell / 2), float((cell % side) * kCell + kCell / 2));
            points.emplace_back(1.0f, 1.0f);
            std::reverse(points.begin(), points.end());
        }
        benchmark::DoNotOptimize(points.data());
        pointCount = points.size();
    }
    state.counters["points"] = double(pointCount);
}

BENCHMARK(GridFindPath)->Apply(Args)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainBfs)->Apply(Args)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "GridFindPath", "PlainBfs",
                                   "mp_grid_path time / plain breadth-first search time (below 1: grid faster)");
}
