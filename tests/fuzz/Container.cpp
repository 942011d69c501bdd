// Fuzz target: both loading passes over arbitrary bytes as a game-data container, and the same bytes as
// a debug-data container. Chunks of the owners' table are skipped (no readers are installed here); the hooks
// of start-up are, so that rooms make their creation code as in the game.
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Extension/Extension.h"
#include "Files/Runner/LoadGame.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/javascript/JS_Runtime.h"
#include "Platform/Console.h"
#include "Win32/StartUp.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF) return 0;
    Console_SetQuiet(true);
    static const bool hooked = (Run_InstallBaseHooks(), true);
    (void)hooked;
    g_ExitChain = true; // load errors end the game instead of the process
    // The readers patch the container in place, so each run gets its own copy; the FORM head is
    // written over the input's first bytes so that most inputs get past the length check.
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() >= 8 && (bytes[0] & 1) != 0)
    {
        std::memcpy(bytes.data(), "FORM", 4);
        const uint32_t stored = static_cast<uint32_t>(bytes.size() - 8);
        std::memcpy(bytes.data() + 4, &stored, 4);
    }
    uint8_t* base = bytes.empty() ? nullptr : bytes.data();
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    LoadGame_SetContainer(base, length, false);
    LoadGameHeaders(base, length);
    LoadGameData();
    RunnerUnloadGame();
    // The sound and extension tables are emptied by the shut-down, which a run here does not reach; left
    // filled, the last run's entries are lost when the tables go at exit.
    Sound_ResetChunks();
    Extension_Free();
    // Ending a game collects what its load made unreachable, such as the script globals of an object model.
    ZVObject_Collect();
    // Each run starts from no variable names; otherwise the names of every container so far pile up.
    Variable_FreeNames();

    std::vector<uint8_t> debug(bytes);
    DebugFile_Load(debug.empty() ? nullptr : debug.data(), static_cast<uint32_t>(debug.size()));
    g_DebugData = {};
    return 0;
}
