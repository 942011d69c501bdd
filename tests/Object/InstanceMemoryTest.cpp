// Where instances live: each in a cell of its own on a cache-line boundary, cells reused once freed.
#include "ObjectTestSupport.h"
#include "Platform/Sanitizers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ObjectTest
{
namespace
{

class InstanceMemory : public ObjectWorld
{
};

TEST_F(InstanceMemory, InstancesNeverShareMemoryAndFreedCellsAreReused)
{
    Load({MakeObject("obj_a", -1, {})});
    // More than one large block of cells holds.
    constexpr int32_t count = 6000;
    std::vector<CInstance*> instances;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* instance = new CInstance(float(i), float(-i), 200000 + i, 0, false);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(instance) % 64, 0u) << "the hot fields start a cache line";
        instances.push_back(instance);
    }
    std::vector<CInstance*> sorted = instances;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_GE(reinterpret_cast<uintptr_t>(sorted[i]) - reinterpret_cast<uintptr_t>(sorted[i - 1]),
                  sizeof(CInstance));
    for (int32_t i = 0; i < count; ++i)
    {
        ASSERT_EQ(instances[size_t(i)]->m_X, float(i));
        ASSERT_EQ(instances[size_t(i)]->m_ID, 200000 + i);
    }

#if !SKARNHOLD_ADDRESS_SANITIZER
    // The sanitized build takes instances from the general heap, where a stale pointer is caught instead.
    CInstance* freed = instances[1234];
    delete freed;
    instances[1234] = new CInstance(1.0f, 2.0f, 300000, 0, false);
    EXPECT_EQ(instances[1234], freed) << "a freed cell is the next one handed out";
#endif
    for (CInstance* instance : instances)
        delete instance;
}

} // namespace
} // namespace ObjectTest
