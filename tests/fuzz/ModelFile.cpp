// The 3D model file reader on outside bytes: any file loads or is refused without reading past its end, and
// what it loads, written and read again, comes back as the same text.
#include "Files/Graphics_API/Model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace
{
const std::string& Scratch(const char* which)
{
    static const std::string base =
        (std::filesystem::temp_directory_path() / ("fuzz-model-" + std::to_string(std::random_device{}()))).string();
    static std::string paths[3] = {base + ".in", base + ".one", base + ".two"};
    return paths[which[0] == 'i' ? 0 : which[0] == 'o' ? 1 : 2];
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(Scratch("in"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CModel3D model;
    if (!model.Load(Scratch("in").c_str())) return 0;
    // Every command takes at least a byte of its own line.
    if (static_cast<size_t>(model.m_CommandCount) > size) std::abort();
    // The first writing rounds every value to what the file keeps; from then on the text is fixed.
    if (!model.Save(Scratch("one").c_str())) std::abort();
    CModel3D again;
    if (!again.Load(Scratch("one").c_str()) || !again.Save(Scratch("two").c_str())) std::abort();
    if (Read(Scratch("one")) != Read(Scratch("two"))) std::abort();
    return 0;
}
