// The interpreter against compiled code doing the same work through the value runtime: a loop of arithmetic,
// instance and local variable reads and writes, and a script call per turn.
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Operators.h"
#include "Files/Code/Code_Variable.h"
#include "Files/VM/VM_Exec.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Platform/Console.h"
#include "tools/ContainerWriter/Assembler.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Only scales the items-per-second figure. The loop limit is written out again as 1000 in kLoop
// and in CompiledLoopBody, and the three must agree.
constexpr int kTurns = 1000;

// Stack code for total = total + i * 2 + scr_inc(i), with the test at the bottom, so the body runs
// before i is first compared. Turn i = 0 gives 0 + 0 + 1 = 1, turn i = 1 gives 1 + 2 + 2 = 5, and
// after i = 999 the total is 1499500. The last push leaves the total on the stack.
const char* const kLoop = R"(push.d 0
pop.v.d self.total
push.d 0
pop.v.d local.i
top:
push.v self.total
push.v local.i
push.d 2
mul.d.v
add.v.v
push.v local.i
call.i scr_inc 1
add.v.v
pop.v.v self.total
push.v local.i
push.d 1
add.d.v
pop.v.v local.i
push.v local.i
push.d 1000
set.d.v lt
bt top
push.v self.total
)";

struct Game
{
    // The loader is given a pointer into this vector, so it must stay alive and unchanged until
    // the game is unloaded.
    std::vector<uint8_t> bytes;
    CRoom room;
    CInstance* self = nullptr;
    CCode* loop = nullptr;
    int32_t totalId = -1;

    Game()
    {
        Console_SetQuiet(true);
        if (g_BuiltinVariableCount == 0) BuiltinVariables_Init();
        Pack::Assembly assembly;
        std::string error;
        Pack::AssemblyOptions options;
        options.builtinVariables = {"argument0"};
        // The order sets the code indices: loop is entry 0, which the CCode below is made from,
        // and scr_inc is entry 1, which the script record names.
        Pack::Assemble({{"loop", kLoop}, {"scr_inc", "push.b.v argument0\npush.d 1\nadd.d.v\nret.v\n"}}, options,
                       &assembly, &error);
        Pack::CContainerWriter w;
        Pack::Header header;
        header.roomOrder = {};
        w.Add(header);
        w.Add(Pack::Options{});
        w.AddScripts({Pack::Script{"scr_inc", 1}});
        assembly.AddTo(w);
        bytes = w.Finish();
        LoadGame_SetContainer(bytes.data(), uint32_t(bytes.size()), false);
        LoadGameHeaders(bytes.data(), uint32_t(bytes.size()));
        LoadGameData();
        Script_Prepare();
        Object_Init();
        const int32_t object = Object_Add();
        Run_SetCurrentRoom(&room);
        self = new CInstance(0.0f, 0.0f, 100001, object, true);
        loop = new CCode(0, 0);
        // Looked up after loading, when the name is known. The compiled loop uses this id to reach
        // the same variable of the same instance as the bytecode.
        totalId = VARIABLE_USER_BASE + Variable_FindInstanceName("total");
    }
    // Takes things down against the order of construction: the instance goes before the object it
    // was made from, and the game is unloaded last. The bytes are freed after this body, as
    // members are.
    ~Game()
    {
        delete loop;
        Run_SetCurrentRoom(nullptr);
        delete self;
        Object_ClearAll();
        Script_Free();
        RunnerUnloadGame();
    }
};

Game& TheGame()
{
    static Game game;
    return game;
}

void BytecodeLoop(benchmark::State& state)
{
    Game& game = TheGame();
    for (auto _ : state)
    {
        RValue result;
        RValue_SetUndefined(&result);
        // Iterations do not build on each other, because the code sets self.total and local.i to 0
        // before its loop.
        VM_ExecuteCode(game.loop, game.self, game.self, &result, nullptr, 0, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(result.val);
    }
    state.SetItemsProcessed(state.iterations() * kTurns);
}

// scr_inc as the compiler writes it: a call-stack record, the argument read, one addition.
__attribute__((noinline)) RValue* vtl_Script_scr_inc(CInstance*, CInstance*, RValue* result, int32_t,
                                                     RValue** arguments)
{
    StackTraceScope trace("scr_inc");
    trace.Line(1);
    RValueAddReal(result, arguments[0], 1.0);
    return result;
}

// Does the work of kLoop step by step: total goes through the variable calls on each turn, while
// i, a local in the bytecode, is a plain C++ value. A change to one loop needs the same change
// here, or the ratio compares different work.
__attribute__((noinline)) void CompiledLoopBody(CInstance* self, int32_t totalId, RValue* out)
{
    StackTraceScope trace("loop");
    RValue zero{};
    zero.kind = VALUE_REAL;
    Variable_SetValue(self, totalId, ARRAY_INDEX_NONE, &zero);
    RValue i = zero;
    for (;;)
    {
        RValue total{}, product{}, sum{}, called{}, sum2{};
        Variable_GetValue(self, totalId, ARRAY_INDEX_NONE, &total);
        RValueMulReal(&product, &i, 2.0);
        RValueAdd(&sum, &total, &product);
        // Passes the address of i itself, without a copy; that holds because scr_inc only reads
        // its argument and writes to called.
        RValue* arguments[1] = {&i};
        vtl_Script_scr_inc(self, self, &called, 1, arguments);
        RValueAdd(&sum2, &sum, &called);
        Variable_SetValue(self, totalId, ARRAY_INDEX_NONE, &sum2);
        RValue next{};
        RValueAddReal(&next, &i, 1.0);
        i = next;
        // Less-than with a tolerance of 1e-10: i = 999 goes round again and i = 1000 leaves, which
        // gives 1000 turns. Reading val directly relies on i being a real.
        if (!(i.val < 1000.0 - 1e-10)) break;
    }
    Variable_GetValue(self, totalId, ARRAY_INDEX_NONE, out);
}

void CompiledLoop(benchmark::State& state)
{
    Game& game = TheGame();
    for (auto _ : state)
    {
        RValue result{};
        CompiledLoopBody(game.self, game.totalId, &result);
        benchmark::DoNotOptimize(result.val);
    }
    state.SetItemsProcessed(state.iterations() * kTurns);
}

BENCHMARK(BytecodeLoop);
BENCHMARK(CompiledLoop);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Bytecode", "Compiled",
                                   "Bytecode loop relative to the same work compiled (lower is better):");
}
