// json_decode on outside text: every text gives a map (a text that is not an object or array is kept
// under "default"), the map encodes, and the encoded text decodes again.
#include "Files/Support/DS_Json.h"
#include "Files/Support/DS_Map.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t map = Json_DecodeText(reinterpret_cast<const char*>(data), size);
    if (map < 0) std::abort();
    const std::string text = Json_Encode(map);
    DsMap_Destroy(map);
    const int32_t again = Json_DecodeText(text.data(), text.size());
    if (again < 0) std::abort();
    DsMap_Destroy(again);
    return 0;
}
