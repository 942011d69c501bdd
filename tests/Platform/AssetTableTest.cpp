// The asset table's clear in two steps: every name goes before any asset, and nothing is left behind.
#include "Platform/AssetTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct NamedAsset;
CAssetTable<NamedAsset>* g_pWatchedTable = nullptr;

// Notes, as it is destroyed, how many slots of the watched table still hold a name.
struct NamedAsset
{
    explicit NamedAsset(std::vector<int32_t>* namesLeft) : m_pNamesLeft(namesLeft) {}
    ~NamedAsset()
    {
        int32_t named = 0;
        for (int32_t i = 0; i < g_pWatchedTable->Count(); ++i)
            named += g_pWatchedTable->StoredName(i) != nullptr ? 1 : 0;
        m_pNamesLeft->push_back(named);
    }
    std::vector<int32_t>* m_pNamesLeft;
};
} // namespace

TEST(CAssetTable, FreeingTheNamesFirstKeepsTheAssetsUntilTheTableEmpties)
{
    const int32_t before = MemoryManager::LiveBlocks();
    std::vector<int32_t> namesLeft;
    {
        CAssetTable<NamedAsset> table;
        g_pWatchedTable = &table;
        table.SetCount(3);
        table.Set(0, new NamedAsset(&namesLeft), "spr_a");
        table.Set(2, new NamedAsset(&namesLeft), "spr_c");
        EXPECT_EQ(table.Add(new NamedAsset(&namesLeft), "__newsprite"), 3);

        table.FreeNames();
        EXPECT_TRUE(namesLeft.empty()) << "no asset goes with its name";
        EXPECT_EQ(table.Count(), 4);
        EXPECT_TRUE(table.Exists(0));
        EXPECT_TRUE(table.Exists(3));
        EXPECT_EQ(table.StoredName(0), nullptr);
        EXPECT_STREQ(table.Name(3), "") << "an asset without a name";
        EXPECT_EQ(table.Find("spr_a"), -1);

        table.SetCount(0);
        EXPECT_EQ(namesLeft, (std::vector<int32_t>{0, 0, 0})) << "every asset went after every name";
        EXPECT_EQ(table.Count(), 0);
        g_pWatchedTable = nullptr;
    }
    EXPECT_EQ(MemoryManager::LiveBlocks(), before) << "the names and both arrays are freed";
}
