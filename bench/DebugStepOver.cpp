// A step over a line whose call runs a long loop, against the same run with the debugger attached and no step
// waiting, for a short and a long source text: a step that looks its line up afresh at every instruction costs
// a walk of the text each time, so the ratio grows with the text.
#include "Files/Code/Code_Main.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/VM/VM_Debug.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Platform/Console.h"
#include "tools/ContainerWriter/Assembler.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kTurns = 1000;

const char* const kMain = "call.i scr_loop 0\npopz.v\n";

const char* const kLoop = R"(push.d 0
pop.v.d local.i
top:
push.v local.i
push.d 1
add.d.v
pop.v.v local.i
push.v local.i
push.d 1000
set.d.v lt
bt top
push.v local.i
ret.v
)";

// A line table of one pair: every instruction of the code at the given place of its text.
struct LineTable
{
    uint8_t pair[8];
    VMBuffer buffer;
    explicit LineTable(int32_t position)
    {
        const int32_t offset = 0;
        std::memcpy(pair, &offset, 4);
        std::memcpy(pair + 4, &position, 4);
        buffer.m_pBuffer = pair;
        buffer.m_Size = 8;
    }
};

struct Game
{
    std::vector<uint8_t> bytes;
    CCode* main = nullptr;
    CCode* loop = nullptr;
    std::string source;
    LineTable mainLines{0};
    LineTable loopLines{0};

    explicit Game(int32_t sourceLength) : source(size_t(sourceLength), 'a'), mainLines(1), loopLines(sourceLength - 2)
    {
        Console_SetQuiet(true);
        if (g_BuiltinVariableCount == 0) BuiltinVariables_Init();
        for (size_t i = 0; i < source.size(); i += 40)
            source[i] = '\n';
        Pack::Assembly assembly;
        std::string error;
        Pack::Assemble({{"main", kMain}, {"scr_loop", kLoop}}, {}, &assembly, &error);
        Pack::CContainerWriter w;
        Pack::Header header;
        header.roomOrder = {};
        w.Add(header);
        w.Add(Pack::Options{});
        w.AddScripts({Pack::Script{"scr_loop", 1}});
        assembly.AddTo(w);
        bytes = w.Finish();
        LoadGame_SetContainer(bytes.data(), uint32_t(bytes.size()), false);
        LoadGameHeaders(bytes.data(), uint32_t(bytes.size()));
        LoadGameData();
        Script_Prepare();
        main = new CCode(0, 0);
        loop = Script_GetData(0)->GetCode();
        main->m_pSource = source.c_str();
        main->m_pVMDebugInfo = &mainLines.buffer;
        loop->m_pSource = source.c_str();
        loop->m_pVMDebugInfo = &loopLines.buffer;
    }
    ~Game()
    {
        // The tables and the text are the benchmark's own.
        for (CCode* code : {main, loop})
        {
            code->m_pVMDebugInfo = nullptr;
            code->m_pSource = nullptr;
        }
        delete main;
        Script_Free();
        RunnerUnloadGame();
    }
};

void Run(benchmark::State& state, bool stepping)
{
    Game game(int32_t(state.range(0)));
    for (auto _ : state)
    {
        g_VMDebug = VMDebugState{};
        g_VMDebug.linkConnected = true;
        if (stepping)
        {
            // Asked on the line of the call: the step waits through the whole loop and the return.
            VM_RequestStep(1);
            g_VMDebug.stepSource = game.main->m_pSource;
            g_VMDebug.stepLine = 1;
            g_VMDebug.stepDepth = 0;
        }
        RValue result;
        RValue_SetUndefined(&result);
        VM_ExecuteCode(game.main, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(result.val);
    }
    g_VMDebug = VMDebugState{};
    state.SetItemsProcessed(state.iterations() * kTurns);
}

void Stepping_Loop(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(Stepping_Loop)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

void Attached_Loop(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(Attached_Loop)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Stepping", "Attached",
                                   "A step over a long call relative to the same run with no step waiting "
                                   "(goal: about 1 at every length of the text)");
}
