// Fuzz target: arbitrary bytes as a vector sprite block (a ".zvs" file), read without a device.
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/Console.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24)) return 0;
    Console_SetQuiet(true);
    CSprite sprite;
    if (sprite.LoadVector(data, uint32_t(size), 0, 0) && sprite.m_MasksPresent)
    {
        volatile uint8_t last = sprite.m_pMasks[0].bytes[sprite.m_pMasks[0].size - 1];
        (void)last;
    }
    return 0;
}
