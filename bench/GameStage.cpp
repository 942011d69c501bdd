// The stage's per-step work over a crowded stage: one attack tested against every villager, soldier and
// building, one wave-director kill pass, and one stage-loop step with its eleven spawn attempts, each against
// a with-loop over the same instances that only reads a variable of each. Prints stage work / with-loop.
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

static CInstance* s_Controller = nullptr;
static CInstance* s_Knight = nullptr;

static bool StartStage(int32_t count)
{
    if (!StartedGame_Start(40)) return false;
    s_Controller = StartedGame_Controller();
    if (s_Controller == nullptr) return false;
    Game::CallScript(Script::scr_gameplay_spawn_init, s_Controller, s_Controller);
    const int32_t kinds[] = {Object::obj_peasant_001, Object::obj_knight_001, Object::obj_house_001};
    for (int32_t i = 0; i < count; ++i)
    {
        const Game::Value id = Game::Call(BUILTIN(instance_create), s_Controller, s_Controller,
                                          {(i % 100) * 40, (i / 100) * 40, kinds[i % 3]});
        CInstance* instance = FindInstance(static_cast<int32_t>(id.Real()));
        if (instance == nullptr) return false;
        instance->SetSpriteIndex(Sprite::spr_debris_wood_25);
        Game::Set(instance, VAR(has_spawned), 1);
        Game::Set(instance, VAR(fsm_state), "DIE [EXE]");
        Game::CallScript(Script::scr_weakness_init, instance, instance, {1, 1, 1});
        Game::Set(instance, VAR(num_health), 1e9);
        if (s_Knight == nullptr && i % 3 == 1) s_Knight = instance;
    }
    Game::CallScript(Script::scr_attack_init, s_Knight, s_Knight, {1, 10, Object::obj_playerCanHit});
    // The director only works for a monster past its first rampage.
    const Game::Value player =
        Game::Call(BUILTIN(instance_create), s_Controller, s_Controller, {0, -1000, Object::obj_monster_001});
    Game::SetGlobal(VAR(ID_PLAYER), player);
    Game::SetOn(player, VAR(first_rampage_end), 1);
    return true;
}

static void BM_Baseline_Attack(benchmark::State& state)
{
    CInstance* self = s_Controller;
    CInstance* other = s_Controller;
    for (auto _ : state)
    {
        double sum = 0;
        Game::With(Object::obj_playerCanHit, self, other, [&] { sum += Game::GetReal(self, VAR(num_health)); });
        benchmark::DoNotOptimize(sum);
    }
}

// A blow that lands on a few of them: every candidate is tested against the rectangle.
static void BM_Stage_Attack(benchmark::State& state)
{
    for (auto _ : state)
        Game::CallScript(Script::scr_attack_exe, s_Knight, s_Knight,
                         {0, 0, 100, 100, Object::obj_playerCanHit, 0, "NONE", "PHYSICAL"});
}

static void BM_Baseline_KillPass(benchmark::State& state)
{
    BM_Baseline_Attack(state);
}

// The end of the stage: every entity looked at for a dying state, on each of its fifty steps.
static void BM_Stage_KillPass(benchmark::State& state)
{
    for (auto _ : state)
    {
        Game::Set(s_Controller, VAR(timer_gameplay), 33);
        Game::Set(s_Controller, VAR(timer_ending_chill), 50);
        Game::CallScript(Script::scr_gameplay_update_timer, s_Controller, s_Controller);
    }
}

static void BM_Baseline_LoopStep(benchmark::State& state)
{
    BM_Baseline_Attack(state);
}

// A step between clock ticks with every kind still counting down: the spawn attempts alone.
static void BM_Stage_LoopStep(benchmark::State& state)
{
    for (auto _ : state)
    {
        Game::Set(s_Controller, VAR(timer_gameplay_mod), 50);
        for (int32_t row = 0; row <= 15; ++row)
            Game::SetGlobalAt(VAR(ENTITIES_ARRAY), Game::At(row, 5), 1000);
        Game::CallScript(Script::scr_gameplay_update, s_Controller, s_Controller);
    }
}

BENCHMARK(BM_Baseline_Attack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stage_Attack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_KillPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stage_KillPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_LoopStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stage_LoopStep)->Unit(benchmark::kMicrosecond);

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
    Game::SetGlobal(VAR(PAUSE_GAMEPLAY), 0);
    Game::SetGlobal(VAR(GAMEPLAY_GAMEOVER), 0);
    std::printf("%d villagers, soldiers and buildings on the stage\n", kInstances);
    RatioReporter reporter("BM_Stage", "BM_Baseline", "stage work / with-loop reading one variable of each:");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
