// Stand-ins for dates, the temporary folder, the purchase map and the overlay's rate until their subsystems land; their owners delete the parts they provide.
#include "Files/Variable/Variable_Neighbours_Stub.h"

#include "Platform/MemoryManager.h"

#include <cstring>

int32_t g_IapData = -1;
float g_FpsReal = 0.0f;

std::tm Date_CurrentTm()
{
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

void Utf8_EncodeChar(char** pointer, uint16_t character)
{
    auto* p = reinterpret_cast<uint8_t*>(*pointer);
    if (character < 0x80)
        *p++ = uint8_t(character);
    else if (character < 0x800)
    {
        *p++ = uint8_t(0xC0 | (character >> 6));
        *p++ = uint8_t(0x80 | (character & 0x3F));
    }
    else
    {
        *p++ = uint8_t(0xE0 | (character >> 12));
        *p++ = uint8_t(0x80 | ((character >> 6) & 0x3F));
        *p++ = uint8_t(0x80 | (character & 0x3F));
    }
    *pointer = reinterpret_cast<char*>(p);
}

const char* TempFolder_GetPath()
{
    return "";
}

char* File_ExtractPath(const char* path)
{
    const char* cut = path != nullptr ? std::strrchr(path, '\\') : nullptr;
    if (cut == nullptr && path != nullptr) cut = std::strrchr(path, '/');
    size_t length = cut != nullptr ? size_t(cut - path) : 0;
    auto* text =
        static_cast<char*>(MemoryManager::Alloc(length + 1, "Files/Variable/Variable_Neighbours_Stub", __LINE__, true));
    if (length > 0) std::memcpy(text, path, length);
    text[length] = 0;
    return text;
}
