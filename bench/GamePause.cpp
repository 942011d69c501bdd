// The master controller's pause over a stage of many instances: one step of "PAUSE [EXE]" (every instance
// looked at for a speed to take away) and a whole pause-and-resume, against a with-loop over the same
// instances that only reads each one's speed. Prints controller work / plain with-loop.
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Platform/Console.h"
#include "Win32/StartUp.h"
#include "bench/RatioReporter.h"
#include "bench/StartedGame.h"
#include "game/Game.h"
#include "game/GameLink.h"

#include <benchmark/benchmark.h>

void vtl_Object_obj_main_engine_Step_0(CInstance* self, CInstance* other);

static CInstance* s_Controller = nullptr;

// Every stage entity kind the pause treats differently: skeleton soldiers, buildings and plain objects.
static bool StartStage(int32_t count)
{
    if (s_Controller == nullptr)
    {
        if (!StartedGame_Start(40)) return false;
        s_Controller = StartedGame_Controller();
        if (s_Controller == nullptr) return false;
        // The stage clock and spawn table, as a stage's set-up lays them: the resume goes back to play.
        Game::CallScript(Script::scr_gameplay_spawn_init, s_Controller, s_Controller);
        Game::Set(s_Controller, VAR(timer_gameplay_mod_init), 100);
        Game::SetAt(s_Controller, VAR(buildings_array), 100, 0);
        for (const VariableSlotRecord* clock :
             {&VAR(timer_gameplay_mod), &VAR(timer_gameplay), &VAR(timer_gameplay_pause), &VAR(last_timer_gameplay)})
            Game::Set(s_Controller, *clock, 0);
    }
    const int32_t kinds[] = {Object::obj_knight_001, Object::obj_house_001, Object::obj_gib_text};
    for (int32_t i = 0; i < count; ++i)
    {
        const Game::Value id =
            Game::Call(BUILTIN(instance_create), s_Controller, s_Controller, {i % 640, i % 480, kinds[i % 3]});
        if (CInstance* instance = FindInstance(static_cast<int32_t>(id.Real()))) instance->m_ImageSpeed = 1;
    }
    return true;
}

static void ControllerStep(const char* state)
{
    Game::SetGlobal(VAR(FSM_GAME), state);
    vtl_Object_obj_main_engine_Step_0(s_Controller, s_Controller);
}

static void BM_Baseline_PauseStep(benchmark::State& state)
{
    CInstance* self = s_Controller;
    CInstance* other = s_Controller;
    for (auto _ : state)
    {
        double sum = 0;
        Game::With(TARGET_ALL, self, other, [&] { sum += Game::GetReal(self, VAR(image_speed)); });
        benchmark::DoNotOptimize(sum);
    }
}

static void BM_Controller_PauseStep(benchmark::State& state)
{
    ControllerStep("PAUSE [INI]");
    for (auto _ : state)
        ControllerStep("PAUSE [EXE]");
    ControllerStep("UNPAUSE [INI]");
}

static void BM_Baseline_PauseAndResume(benchmark::State& state)
{
    BM_Baseline_PauseStep(state);
}

static void BM_Controller_PauseAndResume(benchmark::State& state)
{
    for (auto _ : state)
    {
        ControllerStep("BLANK PAUSE [INI]");
        ControllerStep("UNPAUSE [INI]");
    }
}

BENCHMARK(BM_Baseline_PauseStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Controller_PauseStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_PauseAndResume)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Controller_PauseAndResume)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Console_SetQuiet(true);
    g_pCompiledGameLinkInit = SkarnholdGameLink_Init;
    constexpr int32_t kInstances = 3000;
    if (!StartStage(kInstances))
    {
        std::fprintf(stderr, "the game did not start\n");
        return 1;
    }
    std::printf("%d instances on the stage\n", kInstances);
    RatioReporter reporter("BM_Controller", "BM_Baseline", "controller pause work / with-loop reading each speed:");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
