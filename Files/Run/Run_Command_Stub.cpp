// Stand-in until the PNG writer lands; its owner deletes it.
#include <cstdint>

bool write_png_file(const char*, uint8_t*, int32_t, int32_t)
{
    return false;
}
