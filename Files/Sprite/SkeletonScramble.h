// The byte scrambler of the texts in a skeleton sprite block (its skeleton JSON and its atlas). The writer
// of the game's container and the sprite reader must use the same seed.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t SKELETON_SCRAMBLE_SEED = 0x5B;

// Each text is scrambled on its own, with the key starting again at the seed.
inline void Skeleton_Scramble(uint8_t* text, size_t length, uint8_t seed = SKELETON_SCRAMBLE_SEED)
{
    uint8_t key = seed;
    for (size_t i = 0; i < length; ++i)
    {
        text[i] = static_cast<uint8_t>(text[i] + key);
        key = static_cast<uint8_t>(key * (key + 1));
    }
}

inline void Skeleton_Unscramble(uint8_t* text, size_t length, uint8_t seed = SKELETON_SCRAMBLE_SEED)
{
    uint8_t key = seed;
    for (size_t i = 0; i < length; ++i)
    {
        text[i] = static_cast<uint8_t>(text[i] - key);
        key = static_cast<uint8_t>(key * (key + 1));
    }
}
