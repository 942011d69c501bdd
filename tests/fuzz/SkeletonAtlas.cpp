// Fuzz target: arbitrary bytes as atlas text.
#include "Host/Skeleton/Skeleton.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Parses the input as atlas text with both page callbacks null and, when regions came out, finds
// the last one by its own name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    SkAtlas_SetPageCallbacks(nullptr, nullptr);
    std::string error;
    std::unique_ptr<SkAtlas> atlas(SkAtlas::CreateFromText(reinterpret_cast<const char*>(data), size, "", &error));
    if (atlas && !atlas->regions.empty()) atlas->FindRegion(atlas->regions.back()->name);
    return 0;
}
