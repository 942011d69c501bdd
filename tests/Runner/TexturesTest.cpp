// Texture pages and texture records: what texture creation is handed, the remap of the pages'
// texture fields, the entries' layout, and records that point outside the container.
#include "Files/Base/Container.h"
#include "Files/Base/Textures.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runner/LoadGame.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using Fixture::CLoadedContainer;

namespace
{
struct Created
{
    const uint8_t* image;
    uint32_t limit;
    bool bit0;
};
std::vector<Created> s_Created;

class TexturesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = g_LoadGameHooks;
        s_Created.clear();
        g_LoadGameHooks.Texture_CreateFromImage = [](const uint8_t* image, uint32_t limit, int32_t, bool bit0)
        {
            s_Created.push_back({image, limit, bit0});
            return static_cast<int32_t>(0x30000 + 40 + s_Created.size() - 1);
        };
    }
    void TearDown() override { g_LoadGameHooks = m_saved; }
    LoadGameHooks m_saved;
};

Pack::TexturePage Page(int16_t x, int16_t texture)
{
    Pack::TexturePage p;
    p.x = x;
    p.y = 2;
    p.sourceW = 3;
    p.sourceH = 4;
    p.offsetX = 5;
    p.offsetY = 6;
    p.drawnW = 7;
    p.drawnH = 8;
    p.frameW = 9;
    p.frameH = 10;
    p.texture = texture;
    return p;
}
} // namespace

TEST_F(TexturesTest, ImagesAreCreatedInOrderAndPagesPointAtTheirSlots)
{
    const std::vector<uint8_t> red = Pack::MakeSolidPng(2, 2, 0xFF0000FF);
    const std::vector<uint8_t> blue = Pack::MakeSolidPng(3, 1, 0xFFFF0000);
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddTexturePages({Page(1, 1), Page(11, 0), Page(21, 1)});
    w.AddTextures({Pack::Texture{0, red}, Pack::Texture{1, blue}});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.fullPass) << c.log;

    ASSERT_EQ(s_Created.size(), 2u);
    EXPECT_EQ(std::memcmp(s_Created[0].image, red.data(), red.size()), 0);
    EXPECT_EQ(std::memcmp(s_Created[1].image, blue.data(), blue.size()), 0);
    EXPECT_FALSE(s_Created[0].bit0);
    EXPECT_TRUE(s_Created[1].bit0);
    // An image gets the bytes left after it in the container, never more.
    for (const Created& k : s_Created)
        EXPECT_EQ(k.limit, c.bytes.size() - c.Offset(k.image));
    EXPECT_EQ(Textures_Count(), 2);
    EXPECT_EQ(Textures_SlotId(1), 0x30029);
    EXPECT_EQ(Textures_SlotId(2), -1);

    ASSERT_EQ(TexturePages_Count(), 3);
    const TexturePageEntry* e = TexturePages_Get(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->x, 1);
    EXPECT_EQ(e->y, 2);
    EXPECT_EQ(e->sourceW, 3);
    EXPECT_EQ(e->sourceH, 4);
    EXPECT_EQ(e->offsetX, 5);
    EXPECT_EQ(e->offsetY, 6);
    EXPECT_EQ(e->drawnW, 7);
    EXPECT_EQ(e->drawnH, 8);
    EXPECT_EQ(e->frameW, 9);
    EXPECT_EQ(e->frameH, 10);
    // The low 16 bits of the slot id replace the record index, in the container itself.
    EXPECT_EQ(e->texture, 41);
    EXPECT_EQ(TexturePages_Get(1)->texture, 40);
    EXPECT_EQ(TexturePages_Get(2)->texture, 41);
    EXPECT_TRUE(Container_Holds(e, sizeof *e));
    EXPECT_EQ(TexturePages_Get(3), nullptr);
    // The chunk is padded to a whole number of words.
    uint32_t tpagSize;
    std::memcpy(&tpagSize, reinterpret_cast<const uint8_t*>(TexturePages_Get(0)) - 4 * 3 - 4 - 4, 4);
    EXPECT_EQ(tpagSize % 4, 0u);
}

TEST_F(TexturesTest, PageWithATextureIndexOutOfRangeKeepsItAndSaysWhat)
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddTexturePages({Page(0, 5), Page(0, -1), Page(0, 0)});
    w.AddTextures({Pack::Texture{0, Pack::MakeSolidPng(1, 1, 0xFFFFFFFF)}});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.fullPass) << c.log;
    EXPECT_EQ(TexturePages_Get(0)->texture, 5);
    EXPECT_EQ(TexturePages_Get(1)->texture, -1);
    EXPECT_EQ(TexturePages_Get(2)->texture, 40);
    size_t whats = 0;
    for (size_t at = c.log.find("what!!!!\n"); at != std::string::npos; at = c.log.find("what!!!!\n", at + 1))
        ++whats;
    EXPECT_EQ(whats, 2u);
}

TEST_F(TexturesTest, WithoutATextureLayerTheSlotIsTheRecordIndex)
{
    g_LoadGameHooks.Texture_CreateFromImage = nullptr;
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddTexturePages({Page(0, 1)});
    w.AddTextures({Pack::Texture{0, {1, 2, 3, 4}}, Pack::Texture{0, {5, 6, 7, 8}}});
    CLoadedContainer c(w.Finish());
    ASSERT_TRUE(c.fullPass) << c.log;
    EXPECT_EQ(TexturePages_Get(0)->texture, 1);
}

TEST_F(TexturesTest, AnEntryTheListNamesTwiceIsRemappedOnce)
{
    // Slots in the reverse order of the records, so that a slot taken for a record index names another one.
    g_LoadGameHooks.Texture_CreateFromImage = [](const uint8_t* image, uint32_t limit, int32_t, bool bit0)
    {
        s_Created.push_back({image, limit, bit0});
        return static_cast<int32_t>(2 - s_Created.size());
    };
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddTexturePages({Page(0, 0), Page(1, 1)});
    w.AddTextures({Pack::Texture{0, Pack::MakeSolidPng(1, 1, 0xFFFFFFFF)},
                   Pack::Texture{0, Pack::MakeSolidPng(1, 1, 0xFF000000)}});
    std::vector<uint8_t> b = w.Finish();
    // The list's second reference names the first entry.
    const size_t list = Fixture::ChunkAt(b, "TPAG") + 8;
    Fixture::PutU32(b, list + 8, Fixture::GetU32(b, list + 4));
    CLoadedContainer c(b);
    ASSERT_TRUE(c.fullPass) << c.log;
    ASSERT_EQ(s_Created.size(), 2u);
    EXPECT_EQ(TexturePages_Get(0)->texture, 1);
    EXPECT_EQ(TexturePages_Get(1)->texture, 1);
}

// 100,000 records of the list pointed at the first, whose image is a 256 x 256 PNG file: a megabyte of chunk
// asking for 100,000 decodes of 256 KB each (25 GB of pixels), where records that lie apart could describe a
// few dozen.
TEST_F(TexturesTest, RecordsSharingAnImageFarMoreOftenThanTheContainerHoldsFailBeforeAnyIsMade)
{
    std::vector<Pack::Texture> textures(100000);
    textures[0].image = Pack::MakeSolidPng(256, 256, 0xFF00FF00);
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddTexturePages({Page(0, 0)});
    w.AddTextures(textures);
    std::vector<uint8_t> b = w.Finish();
    const size_t list = Fixture::ChunkAt(b, "TXTR") + 8;
    for (size_t i = 1; i < textures.size(); ++i)
        Fixture::PutU32(b, list + 4 + 4 * i, Fixture::GetU32(b, list + 4));
    CLoadedContainer c(b);
    EXPECT_FALSE(c.fullPass);
    EXPECT_NE(c.log.find("describe far more than the container holds"), std::string::npos) << c.log.substr(0, 2000);
    EXPECT_TRUE(s_Created.empty()) << s_Created.size() << " textures were made";
}

TEST_F(TexturesTest, TexturesBeforeTheirPagesFail)
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddTextures({Pack::Texture{0, {1, 2, 3, 4}}});
    w.AddTexturePages({Page(0, 0)});
    CLoadedContainer c(w.Finish());
    EXPECT_FALSE(c.fullPass);
    EXPECT_NE(c.log.find("TXTR comes before the texture pages"), std::string::npos) << c.log;
    EXPECT_TRUE(s_Created.empty());
}

TEST_F(TexturesTest, RecordsAndPagesOutsideTheContainerFailBeforeAnythingIsCreated)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> tpag, txtr;
    };
    auto words = [](std::initializer_list<uint32_t> ws)
    {
        std::vector<uint8_t> b;
        for (uint32_t v : ws)
            for (int k = 0; k < 4; ++k)
                b.push_back(static_cast<uint8_t>(v >> (8 * k)));
        return b;
    };
    const uint32_t farRef = 0x7FFFFFF0u;
    const Case cases[] = {
        {"page outside", words({1, farRef}), words({0})},
        {"page list longer than the chunk", words({1000}), words({0})},
        {"record outside", words({0}), words({1, farRef})},
        {"image outside", words({0}), words({1, 0, 0, farRef})},
        {"texture list longer than the chunk", words({0}), words({9})},
    };
    for (const Case& k : cases)
    {
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.AddRaw("TPAG", k.tpag);
        w.AddRaw("TXTR", k.txtr);
        std::vector<uint8_t> b = w.Finish();
        // "record outside" and "image outside" point at the record placed right after the list.
        if (std::strcmp(k.name, "image outside") == 0)
        {
            const uint32_t txtrData = static_cast<uint32_t>(b.size() - k.txtr.size());
            const uint32_t record = txtrData + 8;
            std::memcpy(b.data() + txtrData + 4, &record, 4);
        }
        CLoadedContainer c(b);
        EXPECT_FALSE(c.fullPass) << k.name;
        EXPECT_NE(c.log.find("Corrupt game data: "), std::string::npos) << k.name << "\n" << c.log;
        EXPECT_TRUE(s_Created.empty()) << k.name;
    }
}

TEST_F(TexturesTest, APageEntryOutsideItsChunkIsRefused)
{
    // Each entry lies so that its texture field is the high half of a reference read after the remap: the
    // remap wrote a slot there, and the reference then named bytes far past the end of the container.
    for (const char* over : {"TPAG", "STRG"})
    {
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.AddRaw("TPAG", std::vector<uint8_t>(12 + 22, 0));
        w.AddTextures({Pack::Texture{0, Pack::MakeSolidPng(1, 1, 0xFFFFFFFF)},
                       Pack::Texture{0, Pack::MakeSolidPng(1, 1, 0xFFFFFFFF)},
                       Pack::Texture{0, Pack::MakeSolidPng(1, 1, 0xFFFFFFFF)}});
        w.AddStrings({"first"});
        w.AddRaw("DAFL", std::vector<uint8_t>(0x20400, 0));
        std::vector<uint8_t> b = w.Finish();
        const uint32_t list = static_cast<uint32_t>(Fixture::ChunkAt(b, "TPAG") + 8);
        const uint32_t strings = static_cast<uint32_t>(Fixture::ChunkAt(b, "STRG") + 8);
        Fixture::PutU32(b, list, 2);
        // The page list's second reference names index 2 in its high half; the string list's first names 0.
        Fixture::PutU32(b, list + 8, 0x20000);
        Fixture::PutU32(b, list + 4, std::strcmp(over, "TPAG") == 0 ? list + 10 - 20 : strings + 6 - 20);
        ASSERT_GT(b.size(), 0x20000u + 22);
        CLoadedContainer c(b);
        EXPECT_FALSE(c.fullPass) << over;
        EXPECT_NE(c.log.find("texture-page entry 0 lies outside the texture-page chunk"), std::string::npos)
            << over << "\n" << c.log;
        EXPECT_STREQ(LoadGame_String(0, nullptr), "first") << over;
    }
}

TEST_F(TexturesTest, PageEntryAtAnOddOffsetIsRefused)
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddTexturePages({Page(0, 0)});
    std::vector<uint8_t> b = w.Finish();
    // Point the only entry one byte further on: still inside the container, but not aligned.
    size_t tpag = 8;
    for (uint32_t size; std::memcmp(b.data() + tpag, "TPAG", 4) != 0; tpag += 8 + size)
        std::memcpy(&size, b.data() + tpag + 4, 4);
    const size_t slot = tpag + 8 + 4;
    uint32_t ref;
    std::memcpy(&ref, b.data() + slot, 4);
    ref += 1;
    std::memcpy(b.data() + slot, &ref, 4);
    CLoadedContainer c(b);
    EXPECT_FALSE(c.fullPass);
    EXPECT_NE(c.log.find("odd offset"), std::string::npos) << c.log;
}

TEST_F(TexturesTest, TheNextPassOfTheSameContainerBytesRemapsThePagesFromTheirRecordsAgain)
{
    // An executable's container is read by every pass of the restart loop from the same memory, where the
    // slots the pages were given stand in place of their record indices. Slot 0 is taken before the records',
    // as the device's white texture takes it.
    g_LoadGameHooks.Texture_CreateFromImage = [](const uint8_t* image, uint32_t limit, int32_t, bool bit0)
    {
        s_Created.push_back({image, limit, bit0});
        return static_cast<int32_t>(s_Created.size());
    };
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.AddTexturePages({Page(0, 0), Page(1, 1), Page(2, 2)});
    w.AddTextures({Pack::Texture{0, Pack::MakeSolidPng(1, 1, 0xFFFFFFFF)},
                   Pack::Texture{0, Pack::MakeSolidPng(1, 1, 0xFF000000)},
                   Pack::Texture{0, Pack::MakeSolidPng(1, 1, 0xFF0000FF)}});
    std::vector<uint8_t> b = w.Finish();
    for (int pass = 0; pass < 2; ++pass)
    {
        s_Created.clear();
        testing::internal::CaptureStdout();
        LoadGame_SetContainer(b.data(), static_cast<uint32_t>(b.size()), false);
        const bool loaded = LoadGameHeaders(b.data(), static_cast<uint32_t>(b.size())) && LoadGameData();
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded) << log;
        EXPECT_EQ(log.find("what!!!!"), std::string::npos) << "pass " << pass << "\n" << log;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(TexturePages_Get(i)->texture, i + 1) << "pass " << pass << ", page " << i;
        testing::internal::CaptureStdout();
        RunnerUnloadGame();
        testing::internal::GetCapturedStdout();
    }
}
