// The profiler: nested markers around engine stages, code entries and built-in calls form a call tree per
// run, with the profiler's own cost taken out of every measurement; a text report and a debugger buffer.
#pragma once

#include <cstdint>

class IBuffer;

constexpr int32_t PROFILER_KIND_BUILTIN = 0;
constexpr int32_t PROFILER_KIND_CODE = 1;
constexpr int32_t PROFILER_KIND_STAGE = 6;
// Engine stages that are marked from more than one module.
constexpr int32_t PROFILER_STAGE_COLLISION_INSTANCE = 1;
constexpr int32_t PROFILER_STAGE_COMPUTE_BOUNDING_BOX = 2;
constexpr int32_t PROFILER_STAGE_SOUND_TICK = 17;

// True from the start of a frame in which the profiler is enabled and not paused until that frame's end.
extern bool g_ProfilerCollecting;

struct ProfileNode
{
    uint32_t key; // kind in the top 4 bits, id in the low 28
    uint32_t reserved;
    uint64_t calls;
    uint64_t time; // microseconds
    int32_t firstChild;
    int32_t nextSibling;
    int32_t frameTime;
    int32_t reserved2;
};
static_assert(sizeof(ProfileNode) == 40, "a profile node is 40 bytes");

class Profiler
{
public:
    // Creates the profiler; with a dump file it collects from the start and writes its report every period
    // (seconds; 0: only at the end).
    static void Create(const char* dumpFile, int32_t period);
    static bool Created();
    static void SetEnabled(bool enabled);
    static void SetPaused(bool paused);

    static void BeginFrame();
    static void EndFrame();
    static void BeginStep();
    static void EndStep();
    // Markers nest and come in pairs; they record nothing while the profiler is not collecting.
    static void BeginMarker(int32_t kind, int32_t id);
    static void EndMarker();

    // Writes the report file; false when it cannot be opened.
    static bool Dump();
    // The debugger's periodic read, in the layout of the debugger link (which defines it); ends the period.
    static void WriteToDebugBuffer(IBuffer* buffer);
    // The period's figures: false inside a frame or before the first; otherwise the frames counted since the
    // last read and their frame, step and between-frame totals in microseconds.
    static bool DebugTotals(int32_t* frames, uint64_t* frame, uint64_t* step, uint64_t* between);
    // Ends the period: the counts, the totals and the call tree start again.
    static void StartDebugPeriod();
    static void Free();

    // What the report and the frame loop read.
    static int32_t FrameCount();
    static uint64_t TotalFrameTime();
    static int64_t LastOverhead();
    static bool HasDumpFile();
    static const ProfileNode* Nodes(int32_t* count);
    // The time source; tests replace it to make measurements exact.
    static void SetClock(uint64_t (*clock)());
};

// Calls of the profiler into the modules above the base tier, set once at start-up (Run_InstallBaseHooks).
struct ProfilerHooks
{
    // Hands every code entry's index and name to the function; unset: none, and rows of code read "<?>".
    void (*CodeNames)(void (*name)(int32_t index, const char* text));
    // The path of a bare file name in the save area; unset: a bare dump file name is used as it stands.
    char* (*LoadSave_SaveFileName)(char* path, int32_t size, const char* name);
};
extern ProfilerHooks g_ProfilerHooks;

inline void Profiler_BeginMarkerIfCollecting(int32_t kind, int32_t id)
{
    if (g_ProfilerCollecting) Profiler::BeginMarker(kind, id);
}
inline void Profiler_EndMarkerIfCollecting()
{
    if (g_ProfilerCollecting) Profiler::EndMarker();
}

// The shut-down steps: the final report when a dump file was given, then the call tree's memory.
bool Profiler_HasDumpFile();
void Profiler_FinalDump();
void Profiler_Free();

// Frame brackets and the time the bookkeeping took in the previous frame.
void Profiler_BeginFrame();
void Profiler_EndFrame();
int64_t Profiler_LastOverhead();
bool Profiler_Enabled();
void Profiler_Init(const char* file, int32_t period);

// A marker held for the life of a scope, so that every way out of a function closes it.
class ProfilerScope
{
public:
    ProfilerScope(int32_t kind, int32_t id) : m_Open(g_ProfilerCollecting)
    {
        if (m_Open) Profiler::BeginMarker(kind, id);
    }
    ~ProfilerScope()
    {
        if (m_Open) Profiler::EndMarker();
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    bool m_Open;
};

// Calls the function inside a marker. For the hot call sites of code (scripts and events): they test the
// collecting flag and call straight when it is off, so that an unprofiled call pays that one test.
template <typename Function, typename... Arguments>
__attribute__((noinline)) void Profiler_CallMarked(int32_t kind, int32_t id, Function function, Arguments... arguments)
{
    const ProfilerScope marker(kind, id);
    function(arguments...);
}
