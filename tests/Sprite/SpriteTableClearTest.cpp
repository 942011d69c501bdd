// Sprites added at run time keep their index and name in step with the table, and each way of emptying
// the table (a reset, the shut-down, deleting the sprites alone) leaves no engine block behind.
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

TEST(SpriteTableClear, AddedSpritesPointAtTheirSlotAndEveryClearFreesAll)
{
    struct Case
    {
        const char* name;
        void (*clear)();
    };
    const Case cases[] = {
        {"Sprite_FreeAll", Sprite_FreeAll},
        {"Sprite_Shutdown", Sprite_Shutdown},
        {"Sprite_DeleteAll", Sprite_DeleteAll},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Whatever an earlier test of this process left in the table goes first.
        Sprite_FreeAll();
        const int32_t before = MemoryManager::LiveBlocks();
        ASSERT_EQ(Sprite_AddEmpty(), 0);
        ASSERT_EQ(Sprite_AddEmpty(), 1);
        EXPECT_TRUE(Sprite_Delete(0));
        EXPECT_FALSE(Sprite_Delete(0)) << "a deleted slot stays empty";
        EXPECT_EQ(Sprite_AddEmpty(), 2) << "a deleted slot is not taken again";
        EXPECT_EQ(Sprite_Duplicate(2), 3);

        EXPECT_STREQ(Sprite_GetName(0), "<undefined>");
        for (int32_t i = 1; i < 4; ++i)
        {
            const CSprite* sprite = Sprite_Data(i);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->m_Index, i);
            EXPECT_EQ(sprite->m_pName, Sprite_GetName(i)) << "the sprite points at the table's copy";
            EXPECT_EQ(Sprite_Find(sprite->m_pName), i);
        }
        EXPECT_STREQ(Sprite_GetName(3), "__newsprite3");

        c.clear();
        EXPECT_EQ(Sprite_Count(), 0);
        EXPECT_EQ(Sprite_Find("__newsprite1"), -1);
        EXPECT_EQ(MemoryManager::LiveBlocks(), before) << "every sprite, name and array is freed";
    }
}
