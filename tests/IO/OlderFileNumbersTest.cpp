// Numbers written by the older single-file built-ins read back as the same numbers, however wide their text.
#include "Files/Function/Function_File.h"
#include "tests/fixtures/SaveArea.h"

#include <gtest/gtest.h>

#include <cfloat>

using Fixture::Arg;
using Fixture::CallBuiltin;
using Fixture::CSaveArea;

TEST(OlderFile, WideRealsAreWrittenWholeAndReadBack)
{
    static const bool registered = (Function_File_Init(), true);
    (void)registered;
    File_ResetTables();
    CSaveArea area;
    for (double value : {2.5, -1.0e300, 1.0e300, DBL_MAX, 123456789012345678.0})
    {
        CallBuiltin("file_open_write", {Arg("wide.txt")});
        CallBuiltin("file_write_real", {Arg(value)});
        CallBuiltin("file_close", {});
        CallBuiltin("file_open_read", {Arg("wide.txt")});
        EXPECT_EQ(CallBuiltin("file_read_real", {}).real, value);
        CallBuiltin("file_close", {});
    }
    File_ResetTables();
}
