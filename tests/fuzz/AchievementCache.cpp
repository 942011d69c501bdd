// The achievement cache on outside files: any bytes load as whole records up to the first one that passes
// the end, never a crash, and the file written back holds exactly the records that were kept.
#include "Files/Function/Zuvo_Achievements.h"
#include "Files/Runtime/Paths.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzzachievementsXXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        std::string f = std::string(made) + "/";
        Run_SetSaveDirectory(f.c_str());
        return f;
    }();
    const std::string path = folder + ACHIEVEMENT_CACHE_FILE;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    Achievement_Init();
    Achievement_LoadCache();
    size_t expected = 0;
    for (const AchievementQueued& post : Achievement_Snapshot())
        expected += post.name.size() + 9;
    Achievement_SaveCache();
    file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) std::abort();
    std::fseek(file, 0, SEEK_END);
    const long written = std::ftell(file);
    std::fclose(file);
    if (size_t(written) != expected || expected > size) std::abort();
    Achievement_Init();
    return 0;
}
