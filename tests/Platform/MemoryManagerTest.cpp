#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

TEST(MemoryManager, HeaderIsSixteenBytes) { EXPECT_EQ(sizeof(MemoryBlockHeader), 16u); }
