// The save file's lines as a reader sees them: Base64 texts, one a line.
#pragma once

#include "Platform/Base64.h"

#include <sstream>
#include <string>
#include <vector>

namespace SaveText
{
inline std::string Base64(const std::string& text)
{
    std::string out(4 * text.size() / 3 + 4, '\0');
    Base64_Encode(text.data(), int32_t(text.size()), out.data());
    out.resize(out.find('\0'));
    return out;
}

inline std::string Unbase64(const std::string& text)
{
    std::string out(text.size() + 1, '\0');
    out.resize(size_t(Base64_Decode(text.c_str(), int32_t(out.size()), out.data(), false)));
    return out;
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
} // namespace SaveText
