// The sprite table as the SPRT chunk fills it: look-ups, stored masks, culling radii, other kinds of
// sprite, and damaged records that fail the load instead of reading past the chunk.
#include "Files/Base/Textures.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
Pack::Sprite MakeSprite(const std::string& name, int32_t w, int32_t h, std::vector<Pack::PageRef> frames)
{
    Pack::Sprite s;
    s.name = name;
    s.width = w;
    s.height = h;
    s.bboxRight = w - 1;
    s.bboxBottom = h - 1;
    s.frames = std::move(frames);
    return s;
}

std::vector<uint8_t> SpriteContainer(const std::vector<std::optional<Pack::Sprite>>& sprites, int32_t pages = 6,
                                     std::vector<Pack::TexturePage> entries = {})
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddRaw("DAFL", {});
    w.AddSprites(sprites);
    if (entries.empty()) entries.assign(size_t(pages), Pack::TexturePage{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0});
    w.AddTexturePages(entries);
    w.AddRaw("CODE", {});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    w.AddStrings({});
    return w.Finish();
}

// A vector sprite whose one frame places this many items (each drawing nothing), with one collision mask of
// maskWidth x maskHeight pixels described by a single run-length byte when maskWidth is above 0.
Pack::Sprite VectorSprite(const std::string& name, uint32_t items, int32_t maskWidth = 0, int32_t maskHeight = 0)
{
    Pack::Sprite s = MakeSprite(name, 4, 4, {});
    s.specialKind = 1;
    s.precise = 1;
    std::vector<uint8_t>& b = s.specialBlock;
    const auto word = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t masks = maskWidth > 0 ? 1 : 0;
    // No JPEG tables, no resources, an unused word, one frame, the overall bounds, the masks and their size.
    for (uint32_t w : {0u, 0u, 0u, 1u, 0u, 0u, 0u, 0u, masks, uint32_t(maskWidth), uint32_t(maskHeight)})
        word(w);
    for (uint32_t w : {items, 0u, 0u, 0u, 0u})
        word(w);
    b.resize(b.size() + 100 * size_t(items), 0);
    if (masks != 0)
        for (uint32_t w : {1u, 0x80u})
            word(w);
    return s;
}

using Fixture::GetU32;

// Offset of the first sprite record of the SPRT chunk.
size_t FirstRecord(const std::vector<uint8_t>& b)
{
    for (size_t at = 8; at + 8 <= b.size(); at += 8 + GetU32(b, at + 4))
        if (std::memcmp(b.data() + at, "SPRT", 4) == 0) return GetU32(b, at + 12);
    return 0;
}
} // namespace

TEST(SpriteTable, RecordsFillTheTableWithLookupsMasksAndRadii)
{
    // A 9-wide mask needs two bytes a row; pixel 8 is the top bit of the second.
    Pack::Sprite masked = MakeSprite("spr_hero", 9, 2, {0, 1, 2, 3, 4, 5});
    masked.precise = 1;
    std::vector<uint8_t> mask(18, 0);
    mask[8] = 1;
    mask[9] = 1;
    masked.masks = {mask};
    Pack::Sprite perFrame = MakeSprite("spr_hero", 2, 1, {0, 1});
    perFrame.masks = {{1, 0}, {0, 1}};
    Pack::Sprite centred = MakeSprite("spr_big", 64, 64, {0});
    centred.originX = centred.originY = 32;
    Pack::Sprite corner = MakeSprite("spr_corner", 64, 64, {0});
    Pack::Sprite skeleton = MakeSprite("spr_bones", 10, 10, {});
    skeleton.specialKind = 2;
    skeleton.specialBlock = std::vector<uint8_t>(20, 0);
    // Radii summed and rooted in single precision: 4096² + 1 is 4096² there, and the root of 2 × 3363²,
    // 4756.0002, is 4756.
    Pack::Sprite strip = MakeSprite("spr_strip", 4096, 1, {0});
    Pack::Sprite square = MakeSprite("spr_square", 3363, 3363, {0});

    Fixture::CLoadedContainer loaded(
        SpriteContainer({masked, std::nullopt, perFrame, centred, corner, skeleton, strip, square}));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;

    EXPECT_EQ(Sprite_Count(), 8);
    EXPECT_EQ(Sprite_Find("spr_hero"), 0) << "the lower of two equal names";
    EXPECT_EQ(Sprite_Find("SPR_HERO"), -1) << "names are case-sensitive";
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_EQ(Sprite_Data(1), nullptr);
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(-3), "<undefined>");
    EXPECT_EQ(Sprite_Data(8), nullptr);

    const CSprite* hero = Sprite_Data(0);
    ASSERT_NE(hero, nullptr);
    EXPECT_STREQ(hero->m_pName, "spr_hero");
    EXPECT_EQ(hero->m_NumFrames, 6);
    EXPECT_EQ(hero->m_MaskCount, 1) << "one stored mask serves all six frames";
    EXPECT_TRUE(hero->m_MasksPresent);
    EXPECT_EQ(hero->m_pMasks[0].bytes[8], 1) << "pixel 8 of row 0";
    EXPECT_EQ(hero->m_pMasks[0].bytes[9], 1) << "pixel 0 of row 1";
    EXPECT_EQ(hero->m_pMasks[0].bytes[7], 0);

    const CSprite* two = Sprite_Data(2);
    ASSERT_EQ(two->m_MaskCount, 2);
    EXPECT_EQ(two->m_pMasks[1].bytes[1], 1);
    EXPECT_EQ(two->m_pMasks[1].bytes[0], 0);

    EXPECT_EQ(Sprite_Data(3)->m_CullRadius, 46) << "ceil(45.25)";
    EXPECT_EQ(Sprite_Data(4)->m_CullRadius, 91);
    EXPECT_EQ(Sprite_Data(6)->m_CullRadius, 4096);
    EXPECT_EQ(Sprite_Data(7)->m_CullRadius, 4756);

    const CSprite* bones = Sprite_Data(5);
    EXPECT_EQ(bones->m_Kind, SPRITE_KIND_SKELETAL);
    EXPECT_EQ(bones->m_NumFrames, 2147483647);
    EXPECT_EQ(bones->m_ppFrames, nullptr);
    EXPECT_EQ(bones->GetTexture(0), -1);
}

TEST(SpriteTable, TexturesAreEntryHandlesAndFramesWrap)
{
    Fixture::CLoadedContainer loaded(SpriteContainer({MakeSprite("spr_four", 4, 4, {2, 3, 4, 5})}));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    const CSprite* sprite = Sprite_Data(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTexture(-1), TPAGE_HANDLE_BASE + 5);
    EXPECT_EQ(sprite->GetTexture(9), TPAGE_HANDLE_BASE + 3);
    EXPECT_EQ(TPage_FromHandle(sprite->GetTexture(0)), TexturePages_Get(2));
}

TEST(SpriteTable, AnEmptyChunkGivesAnEmptyTable)
{
    Fixture::CLoadedContainer loaded(SpriteContainer({}));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_EQ(Sprite_Find("spr_any"), -1);
}

TEST(SpriteTable, DamagedRecordsFailTheLoad)
{
    struct Case
    {
        const char* name;
        size_t field; // offset inside the first record
        uint32_t value;
    };
    const Case cases[] = {
        {"a frame count past the chunk", 56, 100000000},
        {"a negative frame count", 56, 0xFFFFFFF0u},
        {"a frame entry outside the container", 60, 0x7FFFFFF0u},
        {"a mask count past the chunk", 64, 5000},
        {"a mask larger than the chunk", 4, 30000},
        {"a name outside the container", 0, 0x7FFFFFF0u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pack::Sprite sprite = MakeSprite("spr_one", 4, 4, {0});
        sprite.masks = {std::vector<uint8_t>(16, 1)};
        std::vector<uint8_t> bytes = SpriteContainer({sprite});
        const size_t record = FirstRecord(bytes);
        ASSERT_NE(record, 0u);
        std::memcpy(bytes.data() + record + c.field, &c.value, 4);
        Fixture::CLoadedContainer loaded(bytes);
        EXPECT_FALSE(loaded.fullPass);
        EXPECT_NE(loaded.log.find("Corrupt game data"), std::string::npos) << loaded.log;
        EXPECT_EQ(Sprite_Count(), 0) << "no half-read table is left";
    }
}

// A skeleton record whose block gives lengths that run past the chunk fails the load as other damaged records
// do, where the sprite was kept as a skeleton sprite without a skeleton.
TEST(SpriteTable, ASkeletonBlockLongerThanItsChunkFailsTheLoad)
{
    for (const uint32_t length : {0u, 0x10000u})
    {
        SCOPED_TRACE(length);
        Pack::Sprite skeleton = MakeSprite("spr_bones", 10, 10, {});
        skeleton.specialKind = 2;
        skeleton.specialBlock = std::vector<uint8_t>(20, 0);
        std::memcpy(skeleton.specialBlock.data(), &length, 4);
        Fixture::CLoadedContainer loaded(SpriteContainer({skeleton}));
        EXPECT_EQ(loaded.fullPass, length == 0) << loaded.log;
        EXPECT_EQ(loaded.log.find("Corrupt game data") != std::string::npos, length != 0) << loaded.log;
        EXPECT_EQ(Sprite_Count(), length == 0 ? 1 : 0);
    }
}

// Many sprites of a list pointed at the first sprite's record: a chunk of a few hundred kilobytes describing
// thousands of sprites each as large as the record.
TEST(SpriteTable, SharedRecordsThatAskForFarMoreThanTheContainerHoldsFailTheLoad)
{
    Pack::Sprite masked = MakeSprite("spr_masked", 1024, 1024, {0});
    masked.masks = {std::vector<uint8_t>(1024 * 1024, 1)};
    Pack::Sprite framed = MakeSprite("spr_framed", 4, 4, std::vector<Pack::PageRef>(100000, 0));
    const Pack::Sprite named = MakeSprite(std::string(1 << 20, 'n'), 4, 4, {0});
    Pack::Sprite skeleton = MakeSprite("spr_bones", 10, 10, {});
    skeleton.specialKind = 2;
    skeleton.specialBlock = std::vector<uint8_t>(20 + (1 << 20), 'j');
    const uint32_t jsonLength = 1 << 20, none = 0;
    std::memcpy(skeleton.specialBlock.data(), &jsonLength, 4);
    for (size_t at : {4, 8, 12, 16})
        std::memcpy(skeleton.specialBlock.data() + at, &none, 4);
    struct Case
    {
        const char* what;
        const Pack::Sprite& sprite;
        int32_t sprites;
    };
    const Pack::Sprite vector = VectorSprite("spr_vector", 10000);
    const Pack::Sprite vectorMasked = VectorSprite("spr_vector_masked", 0, 16384, 16384);
    const Case cases[] = {
        {"a 1024 x 1024 mask on 20,000 sprites (20 GB of masks)", masked, 20000},
        {"a vector frame of 10,000 items on 20,000 sprites (200 million items)", vector, 20000},
        {"a vector mask of 268 million pixels in a few bytes on 20 sprites (5 GB of masks)", vectorMasked, 20},
        {"100,000 frames on 100,000 sprites (80 GB of frame tables)", framed, 100000},
        {"a name of a megabyte on 20,000 sprites (20 GB of names)", named, 20000},
        {"a skeleton text of a megabyte on 100,000 sprites (100 GB of copies)", skeleton, 100000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::optional<Pack::Sprite>> sprites(size_t(c.sprites));
        sprites[0] = c.sprite;
        std::vector<uint8_t> bytes = SpriteContainer(sprites);
        size_t list = 0;
        for (size_t at = 8; at + 8 <= bytes.size(); at += 8 + GetU32(bytes, at + 4))
            if (std::memcmp(bytes.data() + at, "SPRT", 4) == 0) list = at + 8;
        ASSERT_NE(list, 0u);
        for (size_t i = 1; i < size_t(c.sprites); ++i)
            std::memcpy(bytes.data() + list + 4 + 4 * i, bytes.data() + list + 4, 4);
        const std::string error = Fixture::CappedLoadError(bytes);
        EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
    }
}

// A vector record that a few sprites share, with a mask of a megapixel told in a few bytes, loads for each of them:
// its masks are charged as the runs that could cover them, well within what a small container may make.
TEST(SpriteTable, AVectorRecordSharedByAFewSpritesLoadsForEach)
{
    std::vector<std::optional<Pack::Sprite>> sprites(3);
    sprites[0] = VectorSprite("spr_vector", 10, 1024, 1024);
    std::vector<uint8_t> bytes = SpriteContainer(sprites);
    ASSERT_TRUE(Fixture::ShareFirstEntry(bytes, "SPRT"));
    Fixture::CLoadedContainer loaded(bytes);
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    ASSERT_EQ(Sprite_Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(Sprite_Data(i), nullptr) << i;
        EXPECT_EQ(Sprite_Data(i)->m_MaskCount, 1) << i;
        EXPECT_EQ(Sprite_Data(i)->m_Width, 1024) << i;
    }
}

TEST(SpriteTable, PreciseCheckingTurnedOffAndOnAgainKeepsTheStoredMasks)
{
    // Solid only in the left column of a 4 × 2 frame; the record is precise or not.
    for (int32_t precise : {1, 0})
    {
        Pack::Sprite left = MakeSprite("spr_left", 4, 2, {0});
        left.precise = precise;
        left.masks = {{1, 0, 0, 0, 1, 0, 0, 0}};
        Fixture::CLoadedContainer loaded(SpriteContainer({left}));
        ASSERT_TRUE(loaded.fullPass) << loaded.log;
        CSprite* sprite = Sprite_Data(0);
        ASSERT_TRUE(sprite->m_MasksPresent);
        const SpritePlacement at{0, {0, 0, 3, 1}, 0, 0, 1, 1, 0};
        if (precise)
        {
            sprite->SetPrecise(false);
            EXPECT_FALSE(sprite->m_MasksPresent) << "off, the box decides";
            EXPECT_TRUE(sprite->CollidePoint(at, 3, 0));
        }
        sprite->SetPrecise(true);
        EXPECT_TRUE(sprite->m_MasksPresent) << "record precise " << precise << ": the masks come back";
        EXPECT_TRUE(sprite->CollidePoint(at, 0, 1));
        EXPECT_FALSE(sprite->CollidePoint(at, 3, 0)) << "record precise " << precise;
    }
}

TEST(SpriteTable, ACopyDrawnFromTheContainersFramesCollidesByTheSourcesMasks)
{
    Pack::Sprite left = MakeSprite("spr_left", 4, 2, {0, 1});
    left.precise = 1;
    left.masks = {{1, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 1}};
    Fixture::CLoadedContainer loaded(SpriteContainer({left, MakeSprite("spr_other", 4, 2, {2})}));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    const SpritePlacement frame0{0, {0, 0, 3, 1}, 0, 0, 1, 1, 0}, frame1{1, {0, 0, 3, 1}, 0, 0, 1, 1, 0};
    ASSERT_TRUE(Sprite_Assign(1, 0));
    const int32_t duplicate = Sprite_Duplicate(0);
    for (int32_t index : {1, duplicate})
    {
        const CSprite* copy = Sprite_Data(index);
        ASSERT_NE(copy, nullptr);
        if (!copy->UsesContainerFrames()) continue; // read back into pixels of its own, masks made from them
        ASSERT_TRUE(copy->m_MasksPresent) << "sprite " << index;
        EXPECT_EQ(copy->m_MaskCount, 2);
        EXPECT_TRUE(copy->CollidePoint(frame0, 0, 1)) << "sprite " << index;
        EXPECT_FALSE(copy->CollidePoint(frame0, 3, 1)) << "sprite " << index;
        EXPECT_TRUE(copy->CollidePoint(frame1, 3, 0)) << "sprite " << index;
    }
    Sprite_Delete(0);
    EXPECT_TRUE(Sprite_Data(1)->CollidePoint(frame0, 0, 0)) << "the copy's masks are its own";
}

TEST(SpriteTable, AContainerSpriteSetBackToAnAutomaticBoxTakesTheBoundsOfItsFrames)
{
    // Two trimmed frames of 8 × 8: columns 2..4 and rows 1..4, then columns 1..5 and rows 3..4.
    const std::vector<Pack::TexturePage> entries = {{0, 0, 3, 4, 2, 1, 3, 4, 8, 8, 0},
                                                    {0, 0, 5, 2, 1, 3, 5, 2, 8, 8, 0}};
    for (int32_t recordMode : {0, 2})
    {
        Pack::Sprite sprite = MakeSprite("spr_trimmed", 8, 8, {0, 1});
        sprite.bboxMode = recordMode;
        sprite.bboxLeft = sprite.bboxTop = 1;
        sprite.bboxRight = sprite.bboxBottom = 6;
        Fixture::CLoadedContainer loaded(SpriteContainer({sprite}, 2, entries));
        ASSERT_TRUE(loaded.fullPass) << loaded.log;
        CSprite* s = Sprite_Data(0);
        if (recordMode == 0) s->SetBoundingBoxMode(1);
        s->SetBoundingBoxMode(0);
        EXPECT_EQ(s->m_BBoxLeft, 1) << "record mode " << recordMode;
        EXPECT_EQ(s->m_BBoxTop, 1) << "record mode " << recordMode;
        EXPECT_EQ(s->m_BBoxRight, 5) << "record mode " << recordMode;
        EXPECT_EQ(s->m_BBoxBottom, 4) << "record mode " << recordMode;
    }

    // A copy that read back only its first frame (opaque in its top-left pixel) measures the rest by entries.
    Fixture::CLoadedContainer loaded(SpriteContainer({MakeSprite("spr_trimmed", 8, 8, {0, 1})}, 2, entries));
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    const int32_t copy = Sprite_Duplicate(0);
    CSprite* c = Sprite_Data(copy);
    ASSERT_TRUE(c->UsesContainerFrames());
    std::vector<uint32_t> corner(64, 0);
    corner[0] = 0xFF000000u;
    MemoryManager::Free(c->m_ppBitmaps);
    c->m_ppBitmaps = static_cast<CBitmap32**>(MemoryManager::Alloc(sizeof(CBitmap32*), __FILE__, __LINE__, true));
    c->m_ppBitmaps[0] = CBitmap32::FromPixels(corner.data(), 8, 8);
    c->m_BitmapCount = 1;
    c->SetBoundingBoxMode(1);
    c->SetBoundingBoxMode(0);
    EXPECT_EQ(c->m_BBoxLeft, 0);
    EXPECT_EQ(c->m_BBoxTop, 0);
    EXPECT_EQ(c->m_BBoxRight, 5) << "frame 1's entry";
    EXPECT_EQ(c->m_BBoxBottom, 4);
}
