// WELL512a of Panneton, L'Ecuyer and Matsumoto; the state is seeded from a linear congruential sequence.
#include "Platform/Random.h"

namespace
{
// Keeps one process-wide state of sixteen words, an index and a tempering constant. Seeding
// refills the words and resets the index but carries the chosen constant over. Real and integer
// draws both go through Random_Next, which rewrites two words, so a seed repeats its results only
// for the same sequence of calls. No lock guards the state.
constexpr uint32_t kConstantNew = 0xDA442D24u;
constexpr uint32_t kConstantOld = 0xDA442D20u;

struct RandomState
{
    uint32_t words[16];
    uint32_t index;
    int32_t lastSeed;
    uint32_t constant;
};

constexpr RandomState SeededState(int32_t seed, uint32_t constant)
{
    RandomState state{{}, 0, seed, constant};
    uint32_t w = uint32_t(seed);
    for (uint32_t& word : state.words)
    {
        // The 15-bit result itself is fed back, not the full product: seed 0 gives 38, then 162.
        w = ((w * 214013u + 2531011u) >> 16) & 0x7FFFu;
        word = w;
    }
    return state;
}

// Seeded with 0 before anything runs.
constinit RandomState g_Random = SeededState(0, kConstantNew);
} // namespace

int32_t Random_Seed(int32_t seed)
{
    g_Random = SeededState(seed, g_Random.constant);
    return seed;
}

int32_t Random_GetSeed()
{
    return g_Random.lastSeed;
}

void Random_UseOldVersion(bool old)
{
    g_Random.constant = old ? kConstantOld : kConstantNew;
}

uint32_t Random_Next()
{
    uint32_t* s = g_Random.words;
    uint32_t i = g_Random.index;
    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    a = s[i] = b ^ c;
    const uint32_t d = a ^ ((a << 5) & g_Random.constant);
    // Steps the index back by one around the ring, so 0 becomes 15.
    i = (i + 15) & 15;
    a = s[i];
    s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    g_Random.index = i;
    return s[i];
}

double Random_Real(double x)
{
    const double unit = double(Random_Next()) / 4294967296.0;
    return x == 1.0 ? unit : unit * x;
}

int32_t Random_Int(int32_t n)
{
    // Negating as unsigned keeps the lowest int32_t defined: its bound becomes 2147483648.
    const uint32_t bound = n < 0 ? 0u - uint32_t(n) : uint32_t(n);
    // Returns before drawing, so the sequence does not advance.
    if (bound == 0) return 0;
    return int32_t(Random_Next() % bound);
}
