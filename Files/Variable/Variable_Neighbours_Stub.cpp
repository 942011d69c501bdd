// Stand-ins for the temporary folder, the purchase map and the overlay's rate until their subsystems land;
// their owners delete the parts they provide.
#include "Files/Variable/Variable_Neighbours_Stub.h"

#include "Platform/MemoryManager.h"

#include <cstring>

int32_t g_IapData = -1;
float g_FpsReal = 0.0f;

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
