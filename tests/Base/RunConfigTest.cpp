// The run's text settings: each holds its own copy in engine memory.
#include "Files/Base/RunConfig.h"

#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <string>

TEST(RunSetText, AVariableSetFromItsOwnTextKeepsIt)
{
    // Long enough that the C heap overwrites it once it is released.
    const std::string path = "/games/" + std::string(3000, 'p') + "/data.win";
    char* variable = nullptr;
    Run_SetText(&variable, path.c_str());
    const int32_t before = MemoryManager::LiveBlocks();
    mallopt(M_PERTURB, 0x5A);
    Run_SetText(&variable, variable);
    Run_SetText(&variable, variable + 7);
    mallopt(M_PERTURB, 0);
    ASSERT_NE(variable, nullptr);
    EXPECT_TRUE(std::string(variable) == path.substr(7)) << "the text was read after it was released";
    EXPECT_EQ(MemoryManager::LiveBlocks(), before);
    Run_SetText(&variable, nullptr);
    EXPECT_EQ(variable, nullptr);
    EXPECT_EQ(MemoryManager::LiveBlocks(), before - 1);
}
