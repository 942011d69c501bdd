// The packaged TrueType face that the text benchmarks draw with.
#pragma once

#include "Files/Font/Font_Class.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <vector>

// A run-time font of the face at the given size, as font_add makes one (the font keeps the bytes); null when the
// face is not installed. FreeType must have been started.
inline CFontVT* Bench_LoadTrueTypeFont(int32_t size)
{
    FILE* f = std::fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
    if (f == nullptr) return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    auto* copy = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size(), __FILE__, __LINE__, false));
    std::memcpy(copy, bytes.data(), bytes.size());
    auto* font = new CFontVT();
    font->m_Size = size;
    font->LoadTrueTypeBytes(copy, int32_t(bytes.size()));
    return font;
}
