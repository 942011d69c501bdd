// "hiscore.dat" from outside: any bytes are taken whole or refused, and a table that was taken writes
// back as a file that reads to the same table.
#include "Files/Run/Run_Score.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = (HighScore_Init(), true);
    (void)initialised;
    if (size > 1 << 20) return 0;
    if (!HighScore_Parse(data, int32_t(size))) return 0;
    const std::vector<uint8_t> written = HighScore_Serialise();
    if (!HighScore_Parse(written.data(), int32_t(written.size()))) std::abort();
    if (HighScore_Serialise() != written) std::abort();
    return 0;
}
