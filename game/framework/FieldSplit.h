// The "|" field scan of the settings line and of the save file's first line. Positions count characters
// from 1 and a field is only begun while the position is below the line's length; a last field without
// its closing "|" ends at the end of the line instead of running past it.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Game
{

// At most `limit` fields are split off: a reader asks only for the fields it stores, so that a damaged line of
// millions of bars does not become millions of fields.
inline std::vector<std::string> SplitFields(const std::string& line, size_t limit)
{
    // Character count of the UTF-8 text, stepped as the scan below steps: a character is a byte with the bytes
    // that continue it, and a byte that continues nothing (text that is not UTF-8) is a character of its own,
    // so that the scan reaches the end of such a line too.
    size_t length = 0;
    for (size_t i = 0; i < line.size(); ++length)
    {
        const unsigned char c = static_cast<unsigned char>(line[i++]);
        if (c >= 0xC0)
            while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80)
                ++i;
    }
    std::vector<std::string> fields;
    size_t position = 1, at = 0;
    while (position < length && fields.size() < limit)
    {
        std::string field;
        while (at < line.size() && line[at] != '|')
        {
            const unsigned char c = static_cast<unsigned char>(line[at]);
            field += line[at++];
            if ((c & 0xC0) != 0x80 && c >= 0x80)
                while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
                    field += line[at++];
            ++position;
        }
        fields.push_back(field);
        ++at;
        ++position;
    }
    return fields;
}

// A number read back from the settings or the save file is taken only when it is finite and a whole number
// of that size would still be exact: "inf", "NaN" or "1e308" is damage, not a value to keep and write back.
inline bool UsableStoredNumber(double value)
{
    return std::isfinite(value) && std::fabs(value) <= 9007199254740992.0;
}

} // namespace Game
