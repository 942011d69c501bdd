// Whole numbers read from INI values: the C library's reading, held to the 32-bit range.
#include "Files/Runtime/IniFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

TEST(IniNumbers, AValueBeyondTheIntegerRangeReadsAsTheRangesEnd)
{
    struct Case
    {
        const char* value;
        int32_t expected;
    };
    // 9999999999 fits in 64 bits, but cut to 32 it would read as 1410065407; the last value
    // overflows 64 bits too, so both limits are tried.
    const Case cases[] = {
        {"12", 12},
        {"  -7tail", -7},
        {"word", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"9999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-9999999999", INT32_MIN},
        {"99999999999999999999999", INT32_MAX},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IniFile> ini(IniFile::OpenFromString(""));
        ini->WriteString("s", "k", c.value);
        // The default -1 is no case's expected value, so a key not found fails here; "word" must
        // give 0, not the default.
        EXPECT_EQ(ini->ReadInt("s", "k", -1), c.expected) << c.value;
    }
}
