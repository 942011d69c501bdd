// The shared tweener's step over many playing tweens, one per instance, each eased and written into the
// instance's x, against a with-loop that only writes each instance's x. Prints tweener step / plain writes.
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

// Both are set by StartTweens before a benchmark runs; main stops if that fails, so the benchmarks
// use them without a null test.
static CInstance* s_Caller = nullptr;
static CInstance* s_Tweener = nullptr;

// The game is started and left in its first rooms; the tweens loop for ever, so every step eases them all.
static bool StartTweens(int32_t count)
{
    if (!StartedGame_Start(5)) return false;
    // No instance is at hand to make this call, hence the null self and other. The new instance
    // then serves as the caller of the calls below.
    const Game::Value caller =
        Game::Call(BUILTIN(instance_create), nullptr, nullptr, {0, 0, Object::obj_graphics_scale});
    s_Caller = FindInstance(Game::ToIndex(caller.Real()));
    if (s_Caller == nullptr) return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const Game::Value id =
            Game::Call(BUILTIN(instance_create), s_Caller, s_Caller, {i % 640, i % 480, Object::obj_graphics_scale});
        // The seventh argument runs from 100 to 149, so neighbouring tweens differ: tween 53 gets
        // 100 + 3 = 103. With 2000 tweens, 40 share each value.
        Game::CallScript(Script::TweenFire, s_Caller, s_Caller,
                         {id, Script::x__, 0, Script::EaseInOutQuad, 0, 640, 100 + i % 50, 3});
    }
    // The global holds an instance number, which is looked up once here; the pointer is then kept
    // for the whole run.
    s_Tweener = FindInstance(Game::ToIndex(Game::GetGlobalReal(VAR(TVTS_SharedTweener))));
    return s_Tweener != nullptr;
}

// The loop also visits s_Caller, which is of the same object, so it writes at least one instance
// more than there are tweens. With sets self to the instance being visited, and the lambda sees
// that because it captures self by reference.
static void BM_Baseline_Step(benchmark::State& state)
{
    CInstance* self = s_Caller;
    CInstance* other = s_Caller;
    double x = 0;
    for (auto _ : state)
    {
        // A new value each pass, so no pass rewrites what x already holds.
        x += 1;
        Game::With(Object::obj_graphics_scale, self, other, [&] { Game::Set(self, VAR(x), x); });
    }
}

// Calls the step script alone, with no frame run around it, so other objects' events and drawing
// are not timed. The tweens move on with each iteration.
static void BM_Tweener_Step(benchmark::State& state)
{
    for (auto _ : state)
    {
        CInstance* self = s_Tweener;
        CInstance* other = s_Tweener;
        Game::CallScript(Script::TVTS_Tweener_Step, self, other);
    }
}

// The same work under a second name, which gives the optimised step a baseline to be paired with.
static void BM_Baseline_OptimisedStep(benchmark::State& state)
{
    BM_Baseline_Step(state);
}

// Carries on with the tweens where the earlier benchmarks left them, since all share one started
// game.
static void BM_Tweener_OptimisedStep(benchmark::State& state)
{
    for (auto _ : state)
    {
        CInstance* self = s_Tweener;
        CInstance* other = s_Tweener;
        Game::CallScript(Script::TVTS_Tweener_Step_Optimised, self, other);
    }
}

BENCHMARK(BM_Baseline_Step)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tweener_Step)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_OptimisedStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tweener_OptimisedStep)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Console_SetQuiet(true);
    // Must be set before StartTweens, which loads and starts the game.
    g_pCompiledGameLinkInit = SkarnholdGameLink_Init;
    constexpr int32_t kTweens = 2000;
    if (!StartTweens(kTweens))
    {
        std::fprintf(stderr, "the game did not start\n");
        return 1;
    }
    std::printf("%d playing tweens, one per instance\n", kTweens);
    // The reporter is made here by hand because the game has to be started between reading the
    // arguments and running the benchmarks.
    RatioReporter reporter("BM_Tweener", "BM_Baseline", "tweener step / with-loop writing each x:");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
