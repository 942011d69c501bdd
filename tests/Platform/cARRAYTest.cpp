// The growable arrays: zero-filled growth (also after shrinking), and what length 0 releases.
#include "Platform/cARRAY.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Tile
{
    int32_t id;
    float x;
    float y;
};

// Adds one to the caller's counter when destroyed, which makes the array's deletions visible; the
// counter must outlive the object.
struct Counted
{
    explicit Counted(int* deleted) : m_pDeleted(deleted) {}
    ~Counted() { ++*m_pDeleted; }
    int* m_pDeleted;
};

// The copy comes from MemoryManager, so that cARRAY_MEMORY recognises it as its own to free; the
// extra byte holds the terminator.
char* EngineText(const char* text)
{
    auto* copy = static_cast<char*>(MemoryManager::Alloc(std::strlen(text) + 1, "test", 1, false));
    std::strcpy(copy, text);
    return copy;
}
} // namespace

TEST(cARRAY_STRUCTURE, GrowthReadsAsZeroEvenAfterShrinking)
{
    const int32_t before = MemoryManager::LiveBlocks();
    cARRAY_STRUCTURE<Tile> tiles;
    tiles.SetLength(4);
    for (int32_t i = 0; i < 4; ++i)
        tiles[i] = {i + 1, 1.5f, 2.5f};
    tiles.SetLength(2);
    // Slots 2 and 3 held ids 3 and 4 before the shrink, so growing again has to clear them and not
    // just uncover the old values.
    tiles.SetLength(6);
    EXPECT_EQ(tiles.Length(), 6);
    EXPECT_EQ(tiles[1].id, 2);
    for (int32_t i = 2; i < 6; ++i)
        EXPECT_EQ(tiles[i].id, 0) << i;
    EXPECT_TRUE(MemoryManager::IsManaged(tiles.m_pArray));
    tiles.SetLength(0);
    EXPECT_EQ(tiles.m_pArray, nullptr);
    EXPECT_EQ(MemoryManager::LiveBlocks(), before);
}

TEST(cARRAY_CLASS, LengthZeroDeletesEveryObjectHeld)
{
    int deleted = 0;
    {
        cARRAY_CLASS<Counted> sounds;
        sounds.SetLength(3);
        sounds[0] = new Counted(&deleted);
        // Slot 1 is left empty on purpose: it must read as null and add nothing to the count of
        // deletions.
        sounds[2] = new Counted(&deleted);
        EXPECT_EQ(sounds[1], nullptr);
        sounds.SetLength(0);
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(sounds.Length(), 0);
        sounds.SetLength(1);
        // This object is left for the array's destructor, which brings the count from 2 to 3.
        sounds[0] = new Counted(&deleted);
    }
    EXPECT_EQ(deleted, 3);
}

TEST(cARRAY_MEMORY, InsertMovesLaterElementsAndLengthZeroFreesManagedTexts)
{
    const int32_t before = MemoryManager::LiveBlocks();
    // Static storage that MemoryManager did not hand out, so the array may hold the pointer but
    // must not free it.
    static char outside[] = "not engine memory";
    {
        cARRAY_MEMORY<char> names;
        names.Insert(0, EngineText("b"));
        names.Insert(0, EngineText("a"));
        // An index past the end appends: with two names held, 5 puts "d" at slot 2, and the next
        // insert at 2 pushes it to slot 3.
        names.Insert(5, EngineText("d"));
        names.Insert(2, EngineText("c"));
        names.Insert(4, outside);
        ASSERT_EQ(names.Length(), 5);
        std::string joined;
        for (int32_t i = 0; i < 4; ++i)
            joined += names[i];
        EXPECT_EQ(joined, "abcd");
        EXPECT_EQ(names[4], outside);
    }
    // Leaving the block released the array and its four managed texts.
    EXPECT_EQ(MemoryManager::LiveBlocks(), before);
    EXPECT_STREQ(outside, "not engine memory");
}
