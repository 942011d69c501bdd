// Fuzz target: the bytecode chunks (CODE, VARI and FUNC with their reference chains) and the debug-data
// file of a container that is otherwise sound, loaded through both passes, with every code entry built.
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Main.h"
#include "Files/Runner/LoadGame.h"
#include "Platform/Console.h"
#include "tools/ContainerWriter/ContainerWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 1 << 20) return 0;
    Console_SetQuiet(true);
    g_ExitChain = true; // load errors end the game instead of the process
    g_HeadlessNoDialogs = true;
    // Byte 0 chooses the form; bytes 1 to 3 give the word counts of CODE, VARI and FUNC; the rest of the
    // input after them is the debug-data file.
    const bool newForm = (data[0] & 1) != 0;
    size_t at = 4;
    std::vector<uint8_t> parts[3];
    for (int i = 0; i < 3; ++i)
    {
        size_t n = size_t(data[1 + i]) * 4;
        if (n > size - at) n = size - at;
        parts[i].assign(data + at, data + at + n);
        at += n;
    }
    std::vector<uint8_t> debug(data + at, data + size);

    Pack::CContainerWriter w;
    Pack::Header header;
    header.version = newForm ? 15 : 14;
    header.roomOrder = {};
    w.Add(header);
    w.Add(Pack::Options{});
    w.AddRaw("CODE", parts[0]);
    w.AddRaw("VARI", parts[1]);
    w.AddRaw("FUNC", parts[2]);
    w.AddStrings({"a", "b"});
    std::vector<uint8_t> bytes = w.Finish();

    LoadGame_SetContainer(bytes.data(), uint32_t(bytes.size()), false);
    if (!debug.empty() && DebugFile_Load(debug.data(), uint32_t(debug.size()))) {}
    if (LoadGameHeaders(bytes.data(), uint32_t(bytes.size())) && LoadGameData())
    {
        std::vector<CCode*> codes;
        for (uint32_t i = 0; i < g_LoadGame.codeCount && i < 4096; ++i)
            codes.push_back(new CCode(int32_t(i), 0));
        for (CCode* code : codes)
            delete code;
    }
    g_DebugData = {};
    RunnerUnloadGame();
    g_ErrorAborting = false;
    RoomRequest = ROOM_REQUEST_NONE;
    return 0;
}
