// Reading instance_id[i] for every instance of a room, in order, against reading instance_count as often, at a
// few hundred and at tens of thousands of instances, so that a read whose cost grows with the index shows as a
// ratio that grows with the count.
#include "Files/Run/Run_Room.h"
#include "Files/Variable/BuiltinVariable.h"
#include "RatioReporter.h"

#include <vector>

namespace
{
struct Room
{
    explicit Room(int32_t count)
    {
        if (BuiltinVariable_Find("instance_id") < 0) BuiltinVariables_Init();
        for (int32_t i = 0; i < count; ++i)
            m_Room.m_Active.Append(new CInstance(0, 0, 100001 + i, -1, false));
        Run_Room = &m_Room;
    }
    ~Room()
    {
        Run_Room = nullptr;
        for (CInstance* instance = m_Room.m_Active.m_pFirst; instance != nullptr;)
        {
            CInstance* next = instance->m_pNext;
            m_Room.m_Active.Remove(instance);
            delete instance;
            instance = next;
        }
    }
    CRoom m_Room;
};

void Read(benchmark::State& state, const char* name)
{
    const auto count = int32_t(state.range(0));
    Room room(count);
    const int32_t id = BuiltinVariable_Find(name);
    RValue value{};
    for (auto _ : state)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            BuiltinVariable_Get(nullptr, id, i, &value);
            benchmark::DoNotOptimize(value.val);
        }
    }
}

void Ids_Read(benchmark::State& state)
{
    Read(state, "instance_id");
}
BENCHMARK(Ids_Read)->Arg(256)->Arg(16384)->Unit(benchmark::kMicrosecond);

void Count_Read(benchmark::State& state)
{
    Read(state, "instance_count");
}
BENCHMARK(Count_Read)->Arg(256)->Arg(16384)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Ids", "Count",
                                   "instance_id[i] of every instance in order over as many reads of instance_count "
                                   "(goal: the same ratio at every count)");
}
