// The per-step components of many stage entities: a walking step (movement with the wall test), shake,
// gravity and the speed factor for every entity, as their Step events run them, against a with-loop over
// the same instances that only reads one variable of each. Prints component steps / plain with-loop.
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Runner/LoadGame.h"
#include "Platform/Console.h"
#include "Win32/StartUp.h"
#include "bench/RatioReporter.h"
#include "bench/StartedGame.h"
#include "game/Game.h"
#include "game/GameLink.h"

#include <benchmark/benchmark.h>

#include <vector>

// The stage is built once in main and shared by both benchmarks through these file-level
// variables. StartStage starts the game, takes its controller and creates the entities, running
// the set-up scripts on each. Both benchmarks then loop over the entities with Game::With,
// starting from the controller: the baseline reads one variable, the other runs four component
// scripts. StartStage must succeed before any benchmark runs, as they use the controller
// unchecked.
static CInstance* s_Controller = nullptr;
static std::vector<CInstance*> s_Entities;

// A started game with `count` entities standing on the ground line, set up as their spawn states do.
static bool StartStage(int32_t count)
{
    if (!StartedGame_Start(40)) return false;
    s_Controller = StartedGame_Controller();
    if (s_Controller == nullptr) return false;
    // The entities fit well inside these bounds and are created at the ground's height of 600.
    Game::SetGlobal(VAR(ROOM_LEFT), -4000);
    Game::SetGlobal(VAR(ROOM_RIGHT), 4000);
    Game::SetGlobal(VAR(ROOM_GROUND), 600);
    for (int32_t i = 0; i < count; ++i)
    {
        // Eighty places, 90 apart: i = 0 is at x = -3600, i = 79 at 7110 - 3600 = 3510, and i = 80
        // starts again at the left. With 3000 entities each place holds 37 or 38 of them.
        const Game::Value id = Game::Call(BUILTIN(instance_create), s_Controller, s_Controller,
                                          {(i % 80) * 90 - 3600, 600, Object::obj_graphics_scale});
        // instance_create hands back an id as a number; the scripts below need the instance
        // itself, and an id that finds none ends the set-up.
        CInstance* entity = FindInstance(static_cast<int32_t>(id.Real()));
        if (entity == nullptr) return false;
        using Game::CallScript;
        CallScript(Script::scr_components_init, entity, entity);
        CallScript(Script::scr_visible_init, entity, entity, {1});
        CallScript(Script::scr_speed_mod_init, entity, entity, {1, 0.5});
        CallScript(Script::scr_move_init, entity, entity, {1, 2, 4, 0, 0, 0});
        // Even entities get 1 and odd ones -1, so the stage holds both facings in equal parts.
        CallScript(Script::scr_face_init, entity, entity, {1, i % 2 == 0 ? 1 : -1});
        CallScript(Script::scr_gravity_init, entity, entity, {1, 0.768, 0, 0, 20, 1});
        CallScript(Script::scr_collide_init, entity, entity, {1, 1, 1, 1});
        CallScript(Script::scr_shake_init, entity, entity, {1});
        Game::Set(entity, VAR(timer_ai), 1000000000);
        s_Entities.push_back(entity);
    }
    return true;
}

static void BM_Baseline_EntitySteps(benchmark::State& state)
{
    // Local copies, because the loop body finds the current entity through self; s_Controller
    // stays as it is for the next run.
    CInstance* self = s_Controller;
    CInstance* other = s_Controller;
    for (auto _ : state)
    {
        double sum = 0;
        Game::With(Object::obj_graphics_scale, self, other, [&] { sum += Game::GetReal(self, VAR(num_vspeed)); });
        // Uses the sum, so the compiler cannot drop the reads being timed.
        benchmark::DoNotOptimize(sum);
    }
}

static void BM_Components_EntitySteps(benchmark::State& state)
{
    CInstance* self = s_Controller;
    CInstance* other = s_Controller;
    for (auto _ : state)
        Game::With(Object::obj_graphics_scale, self, other, [&] {
            // All four scripts run for one entity before the next has its turn. Nothing is put
            // back between iterations, so each one carries on from the state the last one left.
            Game::CallScript(Script::scr_state_walk_exe, self, other);
            Game::CallScript(Script::scr_shake_update, self, other);
            Game::CallScript(Script::scr_gravity_exe, self, other, {Game::Get(self, VAR(num_gravity_mod))});
            Game::CallScript(Script::scr_speed_mod_exe, self, other);
        });
}

BENCHMARK(BM_Baseline_EntitySteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Components_EntitySteps)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Console_SetQuiet(true);
    // Set before StartStage, because the game it starts is the one this link record describes.
    g_pCompiledGameLinkInit = SkarnholdGameLink_Init;
    constexpr int32_t kEntities = 3000;
    // The set-up stays outside the timed part, and a failure ends the program before any benchmark
    // can use a missing controller.
    if (!StartStage(kEntities))
    {
        std::fprintf(stderr, "the game did not start\n");
        return 1;
    }
    std::printf("%d entities on the stage\n", kEntities);
    RatioReporter reporter("BM_Components", "BM_Baseline", "component steps of every entity / with-loop reading one variable:");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
