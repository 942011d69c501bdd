// The real game's frames as a player sees them, the stage_moves scenario's recording played back with no frame
// pacing: the title, the main menu and a busy stage (fire, dashes, rage). Prints what each pass of a frame asks
// of the device (draw calls, vertices, fragments, clears, copies, uploads, read-backs) for the three, then
// times busy-stage frames against their floor: a plain OpenGL loop on the same device that draws the scene's
// own draw calls, vertices and fragments straight into the window picture and presents it. For each of the three
// it also lists the sprites (and text) that draw the most fragments, with the share of what they draw that
// shows: frames drawn right after each counted window, each thing flushed on its own. First, apart, the
// runner's own cost of the same busy-stage frames on the null graphics device.
#include "Files/Base/RunConfig.h"
#include "Files/Base/Messages.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/FrameStats.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/IO/IO_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runtime/CommandLine.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/fixtures/Gunzip.h"
#include "Host/D3D9/D3D9.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Win32/StartUp.h"
#include "bench/RatioReporter.h"
#include "game/GameLink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
// Frames of the scenario: the title before Space, the main menu before PLAY, the stage after the first fire.
// Each window's first frames are timed with the counters off, the next counted by pass, and the last few
// counted by drawn thing.
struct Window
{
    const char* name;
    int64_t timedFrom, first, last, itemsLast;
};
constexpr Window kTitle{"title", 60, 100, 139, 149};
constexpr Window kMenu{"main menu", 190, 210, 222, 229};
constexpr Window kStage{"busy stage", 560, 560, 599, 619};
constexpr int64_t kTimedFrom = 620; // the timed stage frames follow; the pause comes at 780

struct Scene
{
    FramePassStats passes[FRAME_PASS_COUNT]{};
    double cpuMs = 0, wallMs = 0;
    int64_t counted = 0, timed = 0;
    std::map<std::string, uint64_t> items;
    int64_t itemFrames = 0;
};
Scene s_Title, s_Menu, s_Stage;
int64_t s_Frame = 0;
bool s_Started = false;
std::string s_Folder;
CSprite* s_FloorSprite = nullptr;

// Calls to the heap while the own-cost frames run, counted here so that the runner's allocations per frame can
// be followed from run to run: every allocation of the process goes through these, the memory manager's too.
bool s_CountAllocations = false;
uint64_t s_Allocations = 0;
} // namespace

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);

extern "C" void* malloc(size_t size)
{
    if (s_CountAllocations) ++s_Allocations;
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    if (s_CountAllocations) ++s_Allocations;
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size)
{
    if (s_CountAllocations) ++s_Allocations;
    return __libc_realloc(p, size);
}

namespace
{
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double WallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Tick()
{
    Run_CopyKeyStates();
    Run_Tick();
    Run_ProcessMessages();
    ++s_Frame;
}

// The recording (input, clock-fed seed, frame times, the audio mixer's answers) makes every run draw the same
// frames.
bool Start(bool nullGraphics = false)
{
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("skarnhold_stageframe_" + std::to_string(getpid()))).string();
    s_Folder = folder;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/data");
    const std::string scenario = std::string(SKARNHOLD_SOURCE_DIR) + "/tests/Scenarios/stage_moves.rec";
    const std::string recording = folder + "/run.rec";
    std::error_code error;
    if (!Gunzip(scenario + ".gz", recording) ||
        !std::filesystem::copy_file(scenario + ".sync", recording + ".sync", error))
        return false;
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    const char* arguments[] = {"skarnhold", "-playback", recording.c_str(), "-nullgraphics"};
    Run_ParseArguments(nullGraphics ? 4 : 3, arguments);
    g_HeadlessQuietConsole = g_HeadlessNoDialogs = g_HeadlessNoSplash = true;
    g_pCompiledGameLinkInit = SkarnholdGameLink_Init;
    if (!Run_InitSubsystems()) return false;
    Runner_StartUp();
    if (g_Running != 1 || g_pD3DDevice == nullptr) return false;
    Display_SetVSync(false);
    g_DebugNoSleep = true;
    return true;
}

void Add(FramePassStats& to, const FramePassStats& from)
{
    to.drawCalls += from.drawCalls;
    to.vertices += from.vertices;
    to.fragments += from.fragments;
    to.clears += from.clears;
    to.clearPixels += from.clearPixels;
    to.copies += from.copies;
    to.copyPixels += from.copyPixels;
    to.uploadBytes += from.uploadBytes;
    to.readbackPixels += from.readbackPixels;
}

void TimeFrames(Scene* scene, int64_t frames)
{
    const double cpu = ProcessCpuMs(), wall = WallMs();
    for (int64_t i = 0; i < frames && g_Running == 1; ++i, ++scene->timed)
        Tick();
    scene->cpuMs += ProcessCpuMs() - cpu;
    scene->wallMs += WallMs() - wall;
}

void MeasureItems(const Window& window, Scene* scene)
{
    FramePassStats frame[FRAME_PASS_COUNT];
    FrameStats_EnableItems(true);
    FrameStats_TakeItems();
    while (g_Running == 1 && s_Frame <= window.itemsLast)
    {
        Tick();
        for (const auto& [name, fragments] : FrameStats_TakeItems())
            scene->items[name] += fragments;
        ++scene->itemFrames;
    }
    FrameStats_EnableItems(false);
    FrameStats_Take(frame);
}

void Measure(const Window& window, Scene* scene)
{
    while (g_Running == 1 && s_Frame < window.timedFrom)
        Tick();
    TimeFrames(scene, window.first - s_Frame);
    FramePassStats frame[FRAME_PASS_COUNT];
    FrameStats_Enable(true);
    FrameStats_Take(frame);
    while (g_Running == 1 && s_Frame <= window.last)
    {
        Tick();
        FrameStats_Take(frame);
        for (int32_t p = 0; p < FRAME_PASS_COUNT; ++p)
            Add(scene->passes[p], frame[p]);
        ++scene->counted;
    }
    MeasureItems(window, scene);
    FrameStats_Enable(false);
}

// The passes the game's own drawing makes; the rest (clears, the application surface's copy, presenting)
// are the runner's.
bool ScenePass(int32_t pass)
{
    return pass == FRAME_PASS_PRE_DRAW || pass == FRAME_PASS_DRAW_EVENTS || pass == FRAME_PASS_BACKGROUNDS ||
           pass == FRAME_PASS_INSTANCES || pass == FRAME_PASS_PARTICLES || pass == FRAME_PASS_FOREGROUNDS ||
           pass == FRAME_PASS_POST_DRAW || pass == FRAME_PASS_GUI || pass == FRAME_PASS_CURSOR;
}

void PrintTable(const Window& window, const Scene& scene)
{
    if (scene.counted == 0) return;
    const double n = double(scene.counted), screen = double(g_BackBufferWidth) * double(g_BackBufferHeight);
    std::printf("\n%s (frames %lld-%lld, %dx%d window; per frame; screens = pixels / window area)\n", window.name,
                static_cast<long long>(window.first), static_cast<long long>(window.last), g_BackBufferWidth,
                g_BackBufferHeight);
    std::printf("| pass | draw calls | vertices | fragments (screens) | clears (screens) | copies (screens) | "
                "uploaded KB | read back (screens) |\n|---|---|---|---|---|---|---|---|\n");
    FramePassStats total{};
    for (int32_t p = 0; p < FRAME_PASS_COUNT; ++p)
    {
        const FramePassStats& s = scene.passes[p];
        Add(total, s);
        if (s.drawCalls + s.clears + s.copies + s.uploadBytes + s.readbackPixels == 0) continue;
        std::printf("| %s | %.1f | %.0f | %.2f | %.1f (%.2f) | %.1f (%.2f) | %.1f | %.2f |\n",
                    FrameStats_PassName(FramePass(p)), double(s.drawCalls) / n, double(s.vertices) / n,
                    double(s.fragments) / n / screen, double(s.clears) / n, double(s.clearPixels) / n / screen,
                    double(s.copies) / n, double(s.copyPixels) / n / screen, double(s.uploadBytes) / n / 1024,
                    double(s.readbackPixels) / n / screen);
    }
    std::printf("| **all** | %.1f | %.0f | %.2f | %.1f (%.2f) | %.1f (%.2f) | %.1f | %.2f |\n",
                double(total.drawCalls) / n, double(total.vertices) / n, double(total.fragments) / n / screen,
                double(total.clears) / n, double(total.clearPixels) / n / screen, double(total.copies) / n,
                double(total.copyPixels) / n / screen, double(total.uploadBytes) / n / 1024,
                double(total.readbackPixels) / n / screen);
    if (scene.timed > 0)
        std::printf("timed over %lld frames with the counters off: %.2f ms CPU (all threads) and %.2f ms wall a "
                    "frame, %.1f frames a second\n",
                    static_cast<long long>(scene.timed), scene.cpuMs / double(scene.timed),
                    scene.wallMs / double(scene.timed), 1000.0 * double(scene.timed) / scene.wallMs);
}

// The share of what one unscaled draw of the sprite puts on a clear surface that is not wholly transparent;
// negative when it cannot be told.
double OpaqueShare(const std::string& name)
{
    const int32_t index = Sprite_Find(name.c_str());
    CSprite* sprite = Sprite_Exists(index) ? Sprite_Data(index) : nullptr;
    if (sprite == nullptr || sprite->m_Width <= 0 || sprite->m_Height <= 0) return -1;
    const int32_t w = sprite->m_Width, h = sprite->m_Height;
    const int32_t surface = Surface_Create(w, h, -1);
    if (surface < 0) return -1;
    double share = -1;
    if (Surface_SetTarget(0, surface))
    {
        Graphics_Clear(0, 1.0f, 0, D3DCLEAR_TARGET);
        const bool culling = g_SpriteCullingOff;
        g_SpriteCullingOff = true;
        FrameStats_Enable(true);
        FrameStats_EnableItems(true);
        FrameStats_TakeItems();
        sprite->Draw(0, float(sprite->m_XOrigin), float(sprite->m_YOrigin), 1, 1, 0, 0xFFFFFFu, 1);
        uint64_t drawn = 0;
        for (const auto& [item, fragments] : FrameStats_TakeItems())
            if (item == name) drawn += fragments;
        FrameStats_Enable(false);
        FramePassStats ignored[FRAME_PASS_COUNT];
        FrameStats_Take(ignored);
        g_SpriteCullingOff = culling;
        Surface_ResetTarget();
        DeviceTexture* texture = Texture_GetDeviceTexture(Surface_GetTexture(surface));
        auto* pixels = texture != nullptr ? static_cast<uint32_t*>(Graphics_GetTexturePixels(texture, 0, 0, w, h))
                                          : nullptr;
        if (pixels != nullptr && drawn > 0)
        {
            uint64_t shown = 0;
            for (int64_t i = 0; i < int64_t(w) * h; ++i)
                shown += (pixels[i] >> 24) != 0;
            share = double(shown) / double(drawn);
        }
        MemoryManager::Free(pixels);
    }
    Surface_Free(surface, true);
    return share;
}

void PrintItems(const Window& window, const Scene& scene)
{
    if (scene.itemFrames == 0) return;
    const double n = double(scene.itemFrames), screen = double(g_BackBufferWidth) * double(g_BackBufferHeight);
    uint64_t total = 0;
    for (const auto& [name, fragments] : scene.items)
        total += fragments;
    std::vector<std::pair<std::string, uint64_t>> top(scene.items.begin(), scene.items.end());
    std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::printf("\n%s, by drawn thing (frames %lld-%lld; %.2f screens a frame in all)\n| sprite | fragments "
                "(screens) | share of the frame | opaque share of a draw |\n|---|---|---|---|\n",
                window.name, static_cast<long long>(window.last + 1), static_cast<long long>(window.itemsLast),
                double(total) / n / screen);
    for (size_t i = 0; i < top.size() && i < 12; ++i)
    {
        const double share = OpaqueShare(top[i].first);
        char opaque[32] = "-";
        if (share >= 0) std::snprintf(opaque, sizeof opaque, "%.0f%%", 100.0 * std::min(1.0, share));
        std::printf("| %s | %.2f | %.0f%% | %s |\n", top[i].first.c_str(), double(top[i].second) / n / screen,
                    total > 0 ? 100.0 * double(top[i].second) / double(total) : 0.0, opaque);
    }
}

// The scene's own work on the busy stage, as a plain loop draws it: per frame one clear, the same draw calls
// with the same vertices as quads that fill the same fragments, blended, then presented.
struct FloorFrame
{
    int64_t drawCalls = 0;
    std::vector<VertexPosColourUV> vertices;
};
FloorFrame s_Floor;

void BuildFloor()
{
    FramePassStats sum{};
    for (int32_t p = 0; p < FRAME_PASS_COUNT; ++p)
        if (ScenePass(p)) Add(sum, s_Stage.passes[p]);
    const int64_t n = std::max<int64_t>(1, s_Stage.counted);
    s_Floor.drawCalls = std::max<int64_t>(1, int64_t(sum.drawCalls) / n);
    const int64_t quads = std::max<int64_t>(s_Floor.drawCalls, int64_t(sum.vertices) / n / 6);
    const double area = double(sum.fragments) / double(n) / double(quads);
    const float W = float(g_BackBufferWidth), H = float(g_BackBufferHeight);
    const float w = std::min(W, std::max(1.0f, std::ceil(std::sqrt(float(area)))));
    const float h = std::min(H, std::max(1.0f, float(area) / w));
    s_Floor.vertices.clear();
    for (int64_t i = 0; i < quads; ++i)
    {
        const float x = float((i * 37) % int64_t(W - w + 1)), y = float((i * 53) % int64_t(H - h + 1));
        const uint32_t colour = 0xC0FFFFFFu;
        const VertexPosColourUV a{x, y, 0, colour, 0, 0}, b{x + w, y, 0, colour, 1, 0},
            c{x + w, y + h, 0, colour, 1, 1}, d{x, y + h, 0, colour, 0, 1};
        for (const VertexPosColourUV& v : {a, b, c, c, d, a})
            s_Floor.vertices.push_back(v);
    }
}

void DrawFloorFrame()
{
    Graphics_BeginFrame();
    D3DMATRIX identity{}, projection{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    projection._11 = 2.0f / float(g_BackBufferWidth);
    projection._22 = -2.0f / float(g_BackBufferHeight);
    projection._33 = projection._44 = 1.0f;
    projection._41 = -1.0f;
    projection._42 = 1.0f;
    g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
    g_pD3DDevice->SetTransform(D3DTS_VIEW, &identity);
    g_pD3DDevice->SetTransform(D3DTS_PROJECTION, &projection);
    D3DVIEWPORT9 viewport{0, 0, DWORD(g_BackBufferWidth), DWORD(g_BackBufferHeight), 0.0f, 1.0f};
    g_pD3DDevice->SetViewport(&viewport);
    g_pD3DDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    g_pD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    g_pD3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    g_pD3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    IDirect3DTexture9* texture = Texture_GetDeviceTexture(s_FloorSprite->m_pTextures[0])->texture;
    const int64_t quads = int64_t(s_Floor.vertices.size()) / 6;
    int64_t done = 0;
    for (int64_t call = 0; call < s_Floor.drawCalls; ++call)
    {
        const int64_t next = quads * (call + 1) / s_Floor.drawCalls;
        if (next > done)
            D3D9Host_PlainDraw(g_pD3DDevice, texture, s_Floor.vertices.data() + done * 6, UINT((next - done) * 6));
        done = next;
    }
    // Back to the runner's own states for its next frame.
    RenderStateCache::FlushAll();
    Graphics_EndFrame(true);
}

// The runner's own cost of a busy stage frame: the same frames played on the null graphics device, which takes
// every call and draws nothing, so that what is left is the runner's work (events, collisions, drawing and
// batching up to the device's door, the GUI) without the software rasteriser. Run in a child process of its own
// (one game a process), before the OpenGL measurements; it prints its figures and ends.
constexpr int64_t kOwnCostFrames = 150;

void PrintOwnCost()
{
    std::printf("\nthe runner's own cost on the null graphics device (busy stage, frames %lld-%lld)\n",
                static_cast<long long>(kTimedFrom), static_cast<long long>(kTimedFrom + kOwnCostFrames - 1));
    if (!Start(true))
    {
        std::printf("the game did not start on the null graphics device\n");
        return;
    }
    while (g_Running == 1 && s_Frame < kTimedFrom)
        Tick();
    // A first pass warms what the first frames make once; the median of several passes is reported.
    std::vector<double> cpu, wall;
    // STAGEFRAME_PERF_CONTROL: the control fifo of a profiler started with sampling off (perf record
    // --control fifo:PATH -D -1), told to sample the timed frames alone.
    const char* control = std::getenv("STAGEFRAME_PERF_CONTROL");
    const auto tell = [control](const char* command)
    {
        if (control == nullptr || *control == '\0') return;
        if (std::FILE* fifo = std::fopen(control, "w"))
        {
            std::fputs(command, fifo);
            std::fclose(fifo);
        }
    };
    tell("enable\n");
    s_Allocations = 0;
    s_CountAllocations = true;
    for (int32_t pass = 0; pass < 4 && g_Running == 1; ++pass)
    {
        Scene scene;
        TimeFrames(&scene, kOwnCostFrames / 4);
        if (pass == 0 || scene.timed == 0) continue;
        cpu.push_back(scene.cpuMs / double(scene.timed));
        wall.push_back(scene.wallMs / double(scene.timed));
    }
    s_CountAllocations = false;
    tell("disable\n");
    if (cpu.empty()) return;
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    std::printf("OwnCost/BusyStageFrame: %.3f ms CPU (the whole process) and %.3f ms wall a frame (median of %zu "
                "passes of %lld frames)\n",
                cpu[cpu.size() / 2], wall[wall.size() / 2], cpu.size(), static_cast<long long>(kOwnCostFrames / 4));
    std::printf("OwnCost/BusyStageFrame: %.1f heap allocations a frame\n",
                double(s_Allocations) / double(kOwnCostFrames / 4 * 4));
}

void RunOwnCostApart()
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        Console_SetQuiet(true);
        PrintOwnCost();
        std::fflush(nullptr);
        std::error_code error;
        if (!s_Folder.empty()) std::filesystem::remove_all(s_Folder, error);
        std::_Exit(0);
    }
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("the null graphics device run ended with status %d\n", status);
    s_Folder.clear();
}

void BM_Runner(benchmark::State& state)
{
    if (!s_Started)
    {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state)
        Tick();
    state.counters["frame"] = double(s_Frame);
}

void BM_Floor(benchmark::State& state)
{
    if (!s_Started || s_FloorSprite == nullptr)
    {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state)
        DrawFloorFrame();
}
} // namespace

BENCHMARK(BM_Floor)
    ->Name("Floor/BusyStageFrame")
    ->Iterations(FixedIterations(150))
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Runner)
    ->Name("Runner/BusyStageFrame")
    ->Iterations(FixedIterations(150))
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    Run_InstallBaseHooks();
    // --own_cost_only: the runner's own cost alone, for profiling it and comparing it from run to run.
    bool ownCostOnly = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--own_cost_only")
        {
            ownCostOnly = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Console_SetQuiet(true);
    RunOwnCostApart();
    if (ownCostOnly)
    {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    s_Started = Start();
    if (s_Started)
    {
        Measure(kTitle, &s_Title);
        Measure(kMenu, &s_Menu);
        Measure(kStage, &s_Stage);
        while (g_Running == 1 && s_Frame < kTimedFrom)
            Tick();
        PrintTable(kTitle, s_Title);
        PrintTable(kMenu, s_Menu);
        PrintTable(kStage, s_Stage);
        PrintItems(kTitle, s_Title);
        PrintItems(kMenu, s_Menu);
        PrintItems(kStage, s_Stage);
        std::vector<uint32_t> pixels(256 * 256);
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 256; ++x)
                pixels[size_t(y * 256 + x)] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 128u;
        s_FloorSprite = Sprite_Data(Sprite_AddEmpty());
        if (s_FloorSprite == nullptr ||
            !s_FloorSprite->LoadFromImage(pixels.data(), 256, 256, 1, false, false, false, 0, 0, 1))
            s_FloorSprite = nullptr;
        BuildFloor();
        std::printf("\nfloor frame: %lld draw calls, %zu vertices, one clear, presented\n",
                    static_cast<long long>(s_Floor.drawCalls), s_Floor.vertices.size());
    }
    else
        std::fprintf(stderr, "the game did not start\n");
    RatioReporter reporter("Runner/", "Floor/", "busy stage frame / its floor (the scene's own work, plain):");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(nullptr);
    std::error_code error;
    if (!s_Folder.empty()) std::filesystem::remove_all(s_Folder, error);
    // The game is left running: the process ends here, as the runner's own headless exit does.
    std::_Exit(0);
}
