// The profiler's call tree, frame totals, text report and debugger buffer, and the frame loop's calls into it.
#include "Files/Base/Profiler.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/Timing.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

// Times stages, code entries and built-in calls within a frame and sums them in a call tree, which
// the text report and the debugger read. A frame's start turns collecting on, markers then walk
// down and up the tree through a stack of open entries, and the frame's end adds to the totals and
// may write the report. Everything works on one shared state without a lock, so calls must not
// overlap. Time spent opening markers is summed per frame and subtracted from later clock
// readings. Create comes first; step and marker calls belong between a frame's start and end.
bool g_ProfilerCollecting = false;
ProfilerHooks g_ProfilerHooks = {};

namespace
{
struct MarkerEntry
{
    int32_t kind;
    int32_t id;
    int32_t node;
    int32_t reserved;
    // Clock reading less the overhead summed so far, not raw time; compare it only with readings
    // adjusted the same way.
    uint64_t start;
};
static_assert(sizeof(MarkerEntry) == 24, "a marker entry is 24 bytes");

// A stage's id is its place here, so the order must agree with the ids callers pass: 1, 2 and 17
// in the header, and 21 for the step.
const char* const kStageNames[] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame"};
constexpr int32_t kStageCount = int32_t(sizeof kStageNames / sizeof kStageNames[0]);

const char* const kPlatformNames[] = {"Win32", "MacOSX", "PSP", "iOS", "Android", "Symbian", "Linux",
                                      "WindowsPhone", "Tizen", "Windows8Native", "WiiU", "3DS", "PSVita", "BB10",
                                      "PS4", "XboxOne", "PS3", "Xbox360", "Windows UWP", "Amazon"};

struct State
{
    bool created = false;
    bool enabled = false;
    bool paused = false;
    bool inFrame = false;
    bool dumpMode = false;
    bool inSaveArea = false; // the dump file's name had no folder
    // Microseconds spent opening markers since the current frame began.
    uint64_t overhead = 0;
    uint64_t lastOverhead = 0;
    std::vector<MarkerEntry> stack;
    // Nodes link to each other by index, since growth moves the block. Entry 0 is the root, which
    // stands for no call.
    std::vector<ProfileNode> nodes;
    char* dumpFile = nullptr;
    int32_t period = 0;
    uint64_t lastDump = 0;
    bool lastDumpSet = false;
    std::vector<std::string> codeNames;
    // Kept apart from the list because an empty list is a valid result when no hook is set.
    bool codeNamesBuilt = false;
    int32_t frameCount = 0;
    uint64_t frameStart = 0;
    uint64_t totalFrame = 0;
    // Runs from one frame's start to the next one's start, so it includes the frames themselves.
    uint64_t totalBetween = 0;
    uint64_t stepStart = 0;
    uint64_t totalStep = 0;
    uint64_t lastStep = 0;
    int32_t current = 0;
};

State s;
// Lies outside the state, so a replaced clock outlives both Create and Free.
uint64_t (*s_Clock)() = Timing_Time;

// Clearing keeps the vector's memory. Open stack entries hold indices into the old tree, so this
// must run while no marker is open.
void ResetNodes()
{
    s.nodes.clear();
    if (s.nodes.capacity() < 128) s.nodes.reserve(128);
    s.nodes.push_back(ProfileNode{0, 0, 0, 0, -1, -1, 0, 0});
    s.current = 0;
}

// Stage 6 with id 21 gives 0x60000015. Only the low 28 bits of an id survive, so larger ids would
// share a key.
uint32_t Key(int32_t kind, int32_t id)
{
    return (uint32_t(kind) << 28) | (uint32_t(id) & 0x0FFFFFFFu);
}

void AddCodeName(int32_t index, const char* name)
{
    if (index < 0) return;
    // Indices may come in any order: a first index of 5 makes six entries, and those left empty
    // read "<?>" in the report.
    if (size_t(index) >= s.codeNames.size()) s.codeNames.resize(size_t(index) + 1);
    s.codeNames[size_t(index)] = name != nullptr ? name : "";
}

void BuildCodeNames()
{
    s.codeNames.clear();
    if (g_ProfilerHooks.CodeNames != nullptr) g_ProfilerHooks.CodeNames(AddCodeName);
    s.codeNamesBuilt = true;
}

std::string RowName(uint32_t key)
{
    const int32_t kind = int32_t(key >> 28);
    const int32_t id = int32_t(key & 0x0FFFFFFFu);
    if (kind == PROFILER_KIND_STAGE)
        return id < kStageCount ? std::string("[") + kStageNames[id] + "]" : "<?>";
    if (kind == PROFILER_KIND_CODE)
        return size_t(id) < s.codeNames.size() && !s.codeNames[size_t(id)].empty() ? s.codeNames[size_t(id)] : "<?>";
    if (kind == PROFILER_KIND_BUILTIN) return id < g_FunctionCount ? g_pFunctions[id].m_Name : "<?>";
    return "<?>";
}

void Line(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(FILE* file, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text is cut at 1021 characters, which leaves room for the terminator.
    std::vsnprintf(text, 1022, format, args);
    va_end(args);
    std::fprintf(file, "%s\n", text);
}

// A frame that stops collecting part-way (a debugger break, a disconnection) is not counted, and its start is
// no start for the next frame's interval: the time held would count as time between frames.
void StopCollecting()
{
    g_ProfilerCollecting = false;
    s.frameStart = 0;
}

} // namespace

void Profiler::Create(const char* dumpFile, int32_t period)
{
    Free();
    // Runs even when Free had nothing to do, so that each profiler starts from the defaults.
    s = State{};
    s.created = true;
    s.dumpMode = dumpFile != nullptr && dumpFile[0] != '\0';
    // Without a dump file nothing is collected until SetEnabled turns it on.
    s.enabled = s.dumpMode;
    s.period = period;
    if (s.dumpMode)
    {
        // A bare name goes to the save area; a path is used as given.
        if (std::strchr(dumpFile, '/') == nullptr && std::strchr(dumpFile, '\\') == nullptr &&
            g_ProfilerHooks.LoadSave_SaveFileName != nullptr)
        {
            char path[4096];
            g_ProfilerHooks.LoadSave_SaveFileName(path, int32_t(sizeof path), dumpFile);
            s.dumpFile = ZVStrDup(path);
            s.inSaveArea = true;
        }
        else
            s.dumpFile = ZVStrDup(dumpFile);
    }
    s.stack.reserve(10);
    ResetNodes();
    g_ProfilerCollecting = false;
}

bool Profiler::Created()
{
    return s.created;
}

// Turning it on only permits collecting, which starts with the next BeginFrame; turning it off
// takes effect at once, even inside a frame.
void Profiler::SetEnabled(bool enabled)
{
    if (!s.created) return;
    s.enabled = enabled;
    if (!enabled) StopCollecting();
}

void Profiler::SetPaused(bool paused)
{
    if (!s.created) return;
    s.paused = paused;
    if (paused) StopCollecting();
}

void Profiler::BeginFrame()
{
    if (!s.created || !s.enabled || s.paused)
    {
        g_ProfilerCollecting = false;
        s.frameStart = 0;
        return;
    }
    g_ProfilerCollecting = true;
    s.inFrame = true;
    s.lastOverhead = s.overhead;
    s.overhead = 0;
    // Drops markers left open by a frame that stopped part-way, so that their entries cannot be
    // closed in this one.
    s.stack.clear();
    s.current = 0;
    const uint64_t now = s_Clock();
    // Zero means there is no earlier start to measure from, so an unbroken run of 10 frames from a
    // fresh state adds 9 intervals.
    if (s.frameStart != 0) s.totalBetween += now - s.frameStart;
    s.frameStart = now;
}

void Profiler::EndFrame()
{
    // Cleared before the collecting test, or a frame cut short would leave it set and DebugTotals
    // would go on refusing.
    s.inFrame = false;
    if (!g_ProfilerCollecting) return;
    g_ProfilerCollecting = false;
    const uint64_t now = s_Clock();
    ++s.frameCount;
    // The overhead was zero when the frame began, so the whole sum comes off: start 1000, now
    // 17000 and overhead 400 give 15600.
    const uint64_t frame = now - s.overhead - s.frameStart;
    s.totalFrame += frame;
    if (s.dumpMode && s.period > 0)
    {
        // The first counted frame only starts the period, so with a period of 5 the first report
        // comes at least 5000000 microseconds later.
        if (!s.lastDumpSet)
        {
            s.lastDump = now;
            s.lastDumpSet = true;
        }
        else if (now - s.lastDump >= uint64_t(s.period) * 1000000u)
        {
            Dump();
            s.lastDump = now;
        }
    }
    for (ProfileNode& node : s.nodes)
        node.frameTime = 0;
}

void Profiler::BeginStep()
{
    if (!g_ProfilerCollecting) return;
    // Subtracting the overhead at both ends leaves out just the part that arose during the step.
    // The reading comes before the marker opens, and EndStep closes the marker before its own
    // reading.
    s.stepStart = s_Clock() - s.overhead;
    s.lastStep = 0;
    BeginMarker(PROFILER_KIND_STAGE, 21);
}

void Profiler::EndStep()
{
    if (!g_ProfilerCollecting) return;
    EndMarker();
    const uint64_t step = s_Clock() - s.overhead - s.stepStart;
    s.totalStep += step;
    s.lastStep = step;
}

void Profiler::BeginMarker(int32_t kind, int32_t id)
{
    if (!g_ProfilerCollecting) return;
    const uint64_t t0 = s_Clock();
    const uint32_t key = Key(kind, id);
    int32_t found = -1;
    int32_t last = -1;
    // Only direct children of the current node are searched, so the same code called from two
    // places gets two nodes.
    for (int32_t child = s.nodes[size_t(s.current)].firstChild; child >= 0; child = s.nodes[size_t(child)].nextSibling)
    {
        if (s.nodes[size_t(child)].key == key)
        {
            found = child;
            break;
        }
        last = child;
    }
    if (found < 0)
    {
        // Grows one place early: 127 nodes in a block of 128 make it 256. No reference to a node
        // may be held across this.
        if (s.nodes.size() + 1 >= s.nodes.capacity()) s.nodes.reserve(s.nodes.capacity() * 2);
        found = int32_t(s.nodes.size());
        s.nodes.push_back(ProfileNode{key, 0, 0, 0, -1, -1, 0, 0});
        // A new node goes to the end of the child list, which keeps siblings in the order of their
        // first call.
        if (last < 0)
            s.nodes[size_t(s.current)].firstChild = found;
        else
            s.nodes[size_t(last)].nextSibling = found;
    }
    s.current = found;
    if (s.stack.size() == s.stack.capacity()) s.stack.reserve(s.stack.capacity() + 10);
    s.stack.push_back(MarkerEntry{kind, id, found, 0, 0});
    const uint64_t t1 = s_Clock();
    s.overhead += t1 - t0;
    // The overhead already includes this call, so the start falls back to its beginning. With none
    // before, t0 = 100 and t1 = 103 give overhead 3 and start 100; closing at 150 gives 147 - 100
    // = 47.
    s.stack.back().start = t1 - s.overhead;
}

void Profiler::EndMarker()
{
    // A close with no open marker is ignored, which also covers markers whose frame has ended.
    if (!g_ProfilerCollecting || s.stack.empty()) return;
    const uint64_t now = s_Clock() - s.overhead;
    const MarkerEntry entry = s.stack.back();
    s.stack.pop_back();
    // Includes the time of markers nested inside this one.
    const uint64_t elapsed = now - entry.start;
    ProfileNode& node = s.nodes[size_t(entry.node)];
    node.calls += 1;
    node.time += elapsed;
    // The frame's share is held in 32 bits: a frame held for over half an hour stops at their largest value.
    const uint64_t share = uint64_t(node.frameTime) + elapsed;
    node.frameTime = share < uint64_t(INT32_MAX) ? int32_t(share) : INT32_MAX;
    // Back to the enclosing marker's node, or to the root after the outermost one.
    s.current = s.stack.empty() ? 0 : s.stack.back().node;
}

bool Profiler::Dump()
{
    if (!s.created || s.dumpFile == nullptr) return false;
    RunnerConsole.Output("Dumping profile data to %s\n", s.dumpFile);
    FILE* file = Host_CreateRegularFile(s.dumpFile, s.inSaveArea);
    if (file == nullptr && s.inSaveArea)
    {
        // The save area is made on first use; the report may be the first thing written there.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(s.dumpFile).parent_path(), ignored);
        file = Host_CreateRegularFile(s.dumpFile, true);
    }
    if (file == nullptr)
    {
        RunnerConsole.Output("...FAILED to open file\n");
        return false;
    }
    // Fetched once and kept until the state is reset, so code entries added after the first report
    // show as "<?>".
    if (!s.codeNamesBuilt) BuildCodeNames();

    struct Row
    {
        uint32_t key;
        uint64_t calls;
        uint64_t time;
    };
    std::vector<Row> rows;
    std::unordered_map<uint32_t, size_t> byKey;
    // Starts at 1 to pass over the root, whose key 0 would otherwise count as built-in function 0.
    for (size_t i = 1; i < s.nodes.size(); ++i)
    {
        const ProfileNode& node = s.nodes[i];
        // Merges the nodes of one key from all over the tree. For a key already present, emplace
        // changes nothing and returns the existing row's index.
        auto [it, added] = byKey.emplace(node.key, rows.size());
        if (added)
            rows.push_back(Row{node.key, node.calls, node.time});
        else
        {
            rows[it->second].calls += node.calls;
            rows[it->second].time += node.time;
        }
    }
    // Rows with equal times stay in the order in which their nodes were made.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time > b.time; });

    const double frames = double(s.frameCount);
    Line(file, "%s (%s)", g_pGameFile != nullptr ? g_pGameFile : "", kPlatformNames[0]);
    Line(file, "%-30s %d", "Frame Count:", s.frameCount);
    Line(file, "%-30s %d", "Frame total ms:", int32_t(s.totalFrame / 1000));
    Line(file, "%-30s %.2f", "Average frame time(ms):", frames > 0 ? double(s.totalFrame) / 1000.0 / frames : 0.0);
    Line(file, "%-30s %.2f", "Average step time(ms):", frames > 0 ? double(s.totalStep) / 1000.0 / frames : 0.0);
    Line(file, "%s", "");
    Line(file, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    // Nested time is counted in the outer rows too, so the rows do not add up to the frame total.
    for (const Row& row : rows)
    {
        // 9000000 microseconds over 600 frames give 15.000 ms a frame.
        const double perFrame = frames > 0 ? double(row.time) / frames / 1000.0 : 0.0;
        const double perCall = row.calls > 0 ? double(row.time) / double(row.calls) / 1000.0 : 0.0;
        const double callsPerFrame = frames > 0 ? double(row.calls) / frames : 0.0;
        Line(file, "%-50s %-12.3f %-12.3f %.3f", RowName(row.key).c_str(), perFrame, perCall, callsPerFrame);
    }
    // A report the disk took only a part of is no report.
    const bool written = std::ferror(file) == 0;
    // The error flag is read first because the stream is gone after closing. The close itself
    // writes out buffered text and can fail too.
    if (std::fclose(file) != 0 || !written)
    {
        RunnerConsole.Output("...FAILED to write file\n");
        return false;
    }
    return true;
}

bool Profiler::DebugTotals(int32_t* frames, uint64_t* frame, uint64_t* step, uint64_t* between)
{
    // The outputs are left untouched when this answers false.
    if (s.inFrame || s.frameCount == 0) return false;
    *frames = s.frameCount;
    *frame = s.totalFrame;
    *step = s.totalStep;
    *between = s.totalBetween;
    return true;
}

// The report shares these figures, so one written later covers only the time since this call. The
// last frame's start is kept, so the interval to the next frame still counts.
void Profiler::StartDebugPeriod()
{
    s.frameCount = 0;
    s.totalFrame = 0;
    s.totalStep = 0;
    s.totalBetween = 0;
    s.lastStep = 0;
    ResetNodes();
}

void Profiler::Free()
{
    if (!s.created) return;
    g_ProfilerCollecting = false;
    // Must come before the reset, which would lose the only pointer to the name.
    MemoryManager::Free(s.dumpFile);
    // Counts and totals go with the call tree: a game after this one that has no profiler reports no frames to
    // a debugger that asks, not this game's.
    s = State{};
}

int32_t Profiler::FrameCount()
{
    return s.frameCount;
}

uint64_t Profiler::TotalFrameTime()
{
    return s.totalFrame;
}

int64_t Profiler::LastOverhead()
{
    return int64_t(s.lastOverhead);
}

bool Profiler::HasDumpFile()
{
    return s.created && s.dumpMode && s.dumpFile != nullptr;
}

// The pointer holds only until a marker adds a node or the tree is reset. Entry 0 is the root.
const ProfileNode* Profiler::Nodes(int32_t* count)
{
    *count = int32_t(s.nodes.size());
    return s.nodes.data();
}

void Profiler::SetClock(uint64_t (*clock)())
{
    s_Clock = clock != nullptr ? clock : Timing_Time;
}

// The frame loop's and start-up's calls.

void Profiler_Init(const char* file, int32_t period)
{
    Profiler::Create(file, period);
}

void Profiler_BeginFrame()
{
    Profiler::BeginFrame();
}

void Profiler_EndFrame()
{
    Profiler::EndFrame();
}

int64_t Profiler_LastOverhead()
{
    return Profiler::LastOverhead();
}

bool Profiler_Enabled()
{
    // Unlike the collecting flag, this stays true between frames.
    return s.created && s.enabled && !s.paused;
}

void Profiler_Free()
{
    Profiler::Free();
}

bool Profiler_HasDumpFile()
{
    return Profiler::HasDumpFile();
}

// Must run before Profiler_Free, which discards both the tree and the file name.
void Profiler_FinalDump()
{
    Profiler::Dump();
}
