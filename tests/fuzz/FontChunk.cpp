// Fuzz target: arbitrary bytes as the body of a FONT chunk inside an otherwise sound container with texture
// pages, loaded through both passes, then every loaded font measured.
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Runner/LoadGame.h"
#include "Platform/Console.h"
#include "tools/ContainerWriter/ContainerWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    Console_SetQuiet(true);
    Pack::CContainerWriter w;
    Pack::Header header;
    header.roomOrder = {};
    w.Add(header);
    w.Add(Pack::Options{});
    w.AddRaw("FONT", std::vector<uint8_t>(data, data + size));
    w.AddTexturePages({{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}, {4, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}});
    w.AddRaw("CODE", {});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    w.AddStrings({"fnt_fuzz"});
    std::vector<uint8_t> bytes = w.Finish();
    LoadGame_SetContainer(bytes.data(), uint32_t(bytes.size()), false);
    LoadGameHeaders(bytes.data(), uint32_t(bytes.size()));
    if (LoadGameData())
    {
        const uint16_t text[] = {'A', ' ', 0xE9, 0x25AF, 0};
        for (int32_t i = 0; i < Font_Count(); ++i)
            if (CFontVT* font = Font_Data(i)) font->TextWidth(text);
    }
    RunnerUnloadGame();
    return 0;
}
