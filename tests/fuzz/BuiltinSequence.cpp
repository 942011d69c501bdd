// Fuzz target: random sequences of built-in calls from the runner's own table, on a started runner with a small
// game. Arguments are drawn from the handles earlier calls answered (live ones, ones a later call freed and a
// create may have reused), the same value twice, NaN, the infinities, the 32-bit limits, small integers, and
// empty, short and huge strings; now and then a frame runs, so that what the calls queued is handled. A call
// that does not return within the watchdog's time ends the run with the built-in's name.
#include "tests/Builtins/BuiltinWorld.h"

#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using Fixture::Real;

namespace
{
// The built-in being called, and since when (steady-clock milliseconds); -1 between calls.
std::atomic<int32_t> s_Calling{-1};
std::atomic<int64_t> s_Since{0};
constexpr int64_t kWatchdogMs = 10000;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void StartWatchdog()
{
    static const bool started = []
    {
        std::thread(
            []
            {
                for (;;)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    const int32_t index = s_Calling.load();
                    if (index >= 0 && NowMs() - s_Since.load() > kWatchdogMs)
                    {
                        std::fprintf(stderr, "watchdog: %s has not returned in %lld ms\n", g_pFunctions[index].m_Name,
                                     static_cast<long long>(kWatchdogMs));
                        std::abort();
                    }
                }
            })
            .detach();
        return true;
    }();
    (void)started;
}

struct Input
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    bool Done() const { return at >= size; }
};

const char* const kTexts[] = {"a",
                              "0",
                              "-1",
                              "1e400",
                              "obj_probe",
                              "spr_probe",
                              "tmp.txt",
                              "sub/tmp.ini",
                              "{\"a\":[1,2,{}]}",
                              "[",
                              "%s%n%d",
                              "\xff\xfe",
                              "key=value\n[section]"};

} // namespace

// The runner lives across inputs and is not shut down; at exit its tables go in the order of their statics,
// which leaves what they held unreachable. Leaks are the table test's to find, which shuts the runner down.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<int32_t> callable = []
    {
        std::string why;
        if (!BuiltinWorld::Start(&why))
        {
            std::fprintf(stderr, "the runner did not start: %s\n", why.c_str());
            std::abort();
        }
        // The fuzzer ends with exit(): the rooms and their instances go first, while the tables they are
        // entered in are still there.
        std::atexit(
            []
            {
                RuntimeRooms_SetLength(0);
                CarryList_Free();
                Run_SetCurrentRoom(nullptr);
                Room_Shutdown();
                std::error_code error;
                std::filesystem::remove_all(BuiltinWorld::Folder(), error);
            });
        std::vector<int32_t> indices;
        for (int32_t i = 0; i < g_FunctionCount; ++i)
            if (g_pFunctions[i].m_pFunction != nullptr &&
                BuiltinWorld::ExclusionReason(g_pFunctions[i].m_Name) == nullptr)
                indices.push_back(i);
        return indices;
    }();
    static const std::string huge(1 << 16, 'h');
    StartWatchdog();

    Input in{data, size};
    // Numbers that calls of this input answered: the handles they made, and whatever else.
    std::vector<double> answered = {0};
    std::vector<RValue> strings; // owned, released at the end
    for (int step = 0; step < 24 && !in.Done(); ++step)
    {
        const uint32_t pick = uint32_t(in.Byte()) | uint32_t(in.Byte()) << 8;
        if (pick >= 0xFF00)
        {
            BuiltinWorld::Frame();
            continue;
        }
        const int32_t index = callable[pick % callable.size()];
        const int32_t fixed = g_pFunctions[index].m_ArgumentCount;
        const int32_t count = fixed >= 0 ? fixed : in.Byte() % 6;
        std::vector<RValue> arguments;
        for (int32_t a = 0; a < count; ++a)
        {
            const uint8_t how = in.Byte();
            switch (how % 9)
            {
            case 0:
            {
                const std::vector<double>& hostile = BuiltinWorld::HostileNumbers();
                arguments.push_back(Real(hostile[in.Byte() % hostile.size()]));
                break;
            }
            case 1:
                arguments.push_back(Real(int8_t(in.Byte())));
                break;
            case 2: // a handle an earlier call answered, live or freed since
            case 3:
                arguments.push_back(Real(answered[in.Byte() % answered.size()]));
                break;
            case 4: // the same value twice
                arguments.push_back(a > 0 ? arguments.back() : Real(answered.back()));
                break;
            case 5:
            case 6:
            case 7:
            {
                const uint8_t which = in.Byte();
                const char* text = how % 9 == 5 ? "" : how % 9 == 6 ? huge.c_str() : kTexts[which % std::size(kTexts)];
                RValue s;
                RValue_SetUndefined(&s);
                ZVSetString(&s, text);
                strings.push_back(s);
                arguments.push_back(s);
                break;
            }
            default:
                arguments.push_back(Real(in.Byte() / 16.0));
                break;
            }
        }
        RValue result;
        RValue_SetUndefined(&result);
        s_Since = NowMs();
        s_Calling = index;
        BuiltinWorld::CallKeeping(index, BuiltinWorld::Self(), arguments.data(), count, &result);
        s_Calling = -1;
        if (ZVIsNumber(result) && result.Kind() == VALUE_REAL) answered.push_back(result.val);
        RValueRelease(&result);
    }
    for (RValue& s : strings)
        RValueRelease(&s);
    return 0;
}
