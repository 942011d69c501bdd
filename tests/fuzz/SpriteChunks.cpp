// Fuzz target: arbitrary bytes as the body of a SPRT or BGND chunk (the first byte chooses) inside an
// otherwise sound container with texture pages, loaded through both passes.
#include "Files/Runner/LoadGame.h"
#include "Platform/Console.h"
#include "tools/ContainerWriter/ContainerWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    Console_SetQuiet(true);
    Pack::CContainerWriter w;
    Pack::Header header;
    header.roomOrder = {};
    w.Add(header);
    w.Add(Pack::Options{});
    w.AddRaw((data[0] & 1) != 0 ? "SPRT" : "BGND", std::vector<uint8_t>(data + 1, data + size));
    w.AddTexturePages({{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}, {4, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}});
    w.AddRaw("CODE", {});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    w.AddStrings({"spr_fuzz"});
    std::vector<uint8_t> bytes = w.Finish();
    LoadGame_SetContainer(bytes.data(), uint32_t(bytes.size()), false);
    LoadGameHeaders(bytes.data(), uint32_t(bytes.size()));
    LoadGameData();
    RunnerUnloadGame();
    return 0;
}
