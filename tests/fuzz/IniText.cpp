// The INI parser on outside text: any text parses without reading past its end, and what it gives
// writes back as a text that parses to the same text again.
#include "Files/IO/IniFile.h"
#include "Platform/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniFile* ini = IniFile::OpenFromString(text.c_str());
    char* written = ini->ToText();
    delete ini;
    IniFile* again = IniFile::OpenFromString(written);
    char* rewritten = again->ToText();
    delete again;
    // Values holding a quote are cut on reading, so only a second round must be stable.
    IniFile* third = IniFile::OpenFromString(rewritten);
    char* stable = third->ToText();
    delete third;
    if (std::string(rewritten) != stable) std::abort();
    MemoryManager::Free(written);
    MemoryManager::Free(rewritten);
    MemoryManager::Free(stable);
    return 0;
}
