// Loading shared objects: a name that is no library file is refused at once with a nonzero error code.
#include "Host/Win32/DynamicLibrary.h"
#include "tests/fixtures/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A FIFO planted under the library's name (as steam_api.so beside the program) left the loader waiting for a
// writer for good; a folder is refused as well.
TEST(DynamicLibrary, ANameThatIsNoLibraryFileIsRefusedAtOnce)
{
    char pattern[] = "/tmp/dynlibXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_EQ(mkfifo((folder + "/fifo.so").c_str(), 0600), 0);
    std::filesystem::create_directory(folder + "/folder.so");
    for (const std::string& name : {folder + "/fifo.so", folder + "/fifo.dll", folder + "/folder.so"})
    {
        SCOPED_TRACE(name);
        const Fixture::ChildResult child = Fixture::RunChild(
            [&]
            {
                alarm(5);
                const HMODULE module = LoadLibraryA(name.c_str());
                std::printf("\nloaded %d error %u\n", module != nullptr ? 1 : 0, GetLastError());
                std::fflush(stdout);
            });
        EXPECT_FALSE(child.signalled) << "the load did not come back";
        EXPECT_NE(child.out.find("loaded 0 error "), std::string::npos) << child.out;
        EXPECT_EQ(child.out.find("error 0\n"), std::string::npos) << child.out;
    }
    std::filesystem::remove_all(folder);
}
} // namespace
