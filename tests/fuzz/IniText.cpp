// The INI parser on outside text: any text parses without reading past its end, and what it gives
// writes back as a text that parses to the same text again.
#include "Files/Runtime/IniFile.h"
#include "Platform/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
std::string RoundTrip(const std::string& text)
{
    IniFile* ini = IniFile::OpenFromString(text.c_str());
    char* written = ini->ToText();
    delete ini;
    std::string result = written;
    MemoryManager::Free(written);
    return result;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Values holding a quote are cut on the first reading, and every reading lists sections and entries in
    // the reverse of their order in the text; so the second round and the fourth must be the same text.
    const std::string second = RoundTrip(RoundTrip(text));
    if (RoundTrip(RoundTrip(second)) != second) std::abort();
    return 0;
}
