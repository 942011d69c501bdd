// WideToNarrow encodes UTF-8 into engine memory; TrimCopy trims control, space and high bytes.
#include "Platform/TextUtil.h"

#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <malloc.h>
#include <string>

TEST(WideToNarrow, EncodesUtf8IntoEngineMemory)
{
    struct Case
    {
        const char16_t* wide;
        const char* narrow;
    };
    // Some literals are cut after a hex escape because a hex digit follows: "\xB3d" would be read
    // as one escape, not as a byte and the letter d. Surrogates without a partner are expected as
    // EF BF BD, the UTF-8 form of U+FFFD.
    const Case cases[] = {
        {u"", ""},
        {u"C:\\Games\\save.dat", "C:\\Games\\save.dat"},
        {u"caf\u00E9", "caf\xC3\xA9"},
        {u"\u0141\u00F3d\u017A", "\xC5\x81\xC3\xB3"
                                 "d\xC5\xBA"},
        {u"\u65E5\u672C", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {u"\U0001F600!", "\xF0\x9F\x98\x80!"},
        {u"a\xD800"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                       // an unpaired high surrogate
        {u"\xDC00", "\xEF\xBF\xBD"}, // a lone low surrogate
    };
    for (const Case& c : cases)
    {
        char* narrow = WideToNarrow(c.wide);
        ASSERT_NE(narrow, nullptr);
        EXPECT_TRUE(MemoryManager::IsManaged(narrow));
        EXPECT_EQ(std::string(narrow), c.narrow);
        // The caller owns the text and has to give it back to MemoryManager, not to free or
        // delete.
        MemoryManager::Free(narrow);
    }
    EXPECT_EQ(WideToNarrow(nullptr), nullptr);
}

TEST(TrimCopy, RemovesLowAndHighBytesAtBothEnds)
{
    struct Case
    {
        const char* text;
        const char* trimmed;
    };
    const Case cases[] = {
        {"\tname\xC3\xA9", "name"}, // a tab and both bytes of a two-byte character
        {"  inner space  ", "inner space"},
        {"plain", "plain"},
        {"\r\n \x01\x80\xFF", ""},
        {"", ""},
        {"a\xC3\xA9"
         "b",
         "a\xC3\xA9"
         "b"}, // high bytes inside stay
    };
    for (const Case& c : cases)
    {
        // The variable has to start as null, because TrimCopy releases the text it finds there.
        char* variable = nullptr;
        TrimCopy(&variable, c.text);
        // A text trimmed down to nothing still yields an allocated empty string; null is the
        // answer to a null source only.
        ASSERT_NE(variable, nullptr) << c.text;
        EXPECT_EQ(std::string(variable), c.trimmed);
        MemoryManager::Free(variable);
    }
}

TEST(TrimCopy, FreesTheOldTextAndKeepsNullForNull)
{
    // The count covers the whole process, so only the difference from this starting value means
    // anything.
    const int32_t before = MemoryManager::LiveBlocks();
    char* variable = nullptr;
    TrimCopy(&variable, " first ");
    TrimCopy(&variable, " second ");
    EXPECT_STREQ(variable, "second");
    // Two copies were made but one block is left, so the second call released " first "'s copy.
    EXPECT_EQ(MemoryManager::LiveBlocks(), before + 1);
    TrimCopy(&variable, nullptr);
    EXPECT_EQ(variable, nullptr);
    EXPECT_EQ(MemoryManager::LiveBlocks(), before);
}

// The source may point into the very block that TrimCopy is about to replace, so the new copy has
// to be finished before the old block goes.
TEST(TrimCopy, TrimsTheVariablesOwnTextInPlace)
{
    // Long enough that the C heap overwrites it once it is released.
    const std::string inner(3000, 'k');
    const std::string padded = "  " + inner + "\t";
    char* variable = static_cast<char*>(MemoryManager::Alloc(padded.size() + 1, __FILE__, __LINE__, false));
    std::memcpy(variable, padded.c_str(), padded.size() + 1);
    const int32_t before = MemoryManager::LiveBlocks();
    // With M_PERTURB set, glibc overwrites blocks as they are freed, so a late read gives wrong
    // bytes instead of the old text by luck.
    mallopt(M_PERTURB, 0x5A);
    TrimCopy(&variable, variable);
    // The first call leaves 3000 letters; this one starts at the second of them, inside the block,
    // and must leave 2999.
    TrimCopy(&variable, variable + 1);
    // Switched off before the assertions, since a failing ASSERT_NE returns at once and would
    // leave the setting on for later tests.
    mallopt(M_PERTURB, 0);
    ASSERT_NE(variable, nullptr);
    // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of letters.
    EXPECT_TRUE(std::string(variable) == inner.substr(1)) << "the text was read after it was released";
    EXPECT_EQ(MemoryManager::LiveBlocks(), before);
    MemoryManager::Free(variable);
}
