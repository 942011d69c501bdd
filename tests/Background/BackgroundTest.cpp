// Backgrounds: the BGND chunk with damaged records, backgrounds added from files and URLs, deletion and
// duplication of container backgrounds.
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Base/RValue.h"
#include "Files/Base/Textures.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/IO/Http.h"
#include "Files/Support/DS_Map.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runtime/Paths.h"
#include "Platform/MemoryManager.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/LoopbackHttp.h"
#include "tests/fixtures/Values.h"

#include <cstring>
#include <filesystem>
#include <memory>

namespace
{
// Checks how backgrounds are loaded, added, replaced, copied and deleted, and what is left after
// each failure. Container tests build the bytes in memory, load them through CLoadedContainer and
// then question the global background list. File tests read pictures from a temporary save
// directory, while URL tests take the pending request from g_pHttpRequests and call its result
// callback themselves. Backgrounds, requests and the texture hook are global, so the fixture
// clears them after each test. The pictures carry each pixel's index in red, which lets a test
// tell where a copied pixel came from.
std::vector<uint8_t> Png(int32_t w, int32_t h)
{
    std::vector<uint8_t> rgba;
    // The cast wraps the index at 256, so red is unique only in pictures of up to 256 pixels. In
    // the 8 by 8 page, pixel (1, 0) has red 1 and pixel (0, 1) has red 8.
    for (int32_t i = 0; i < w * h; ++i)
        rgba.insert(rgba.end(), {uint8_t(i), 50, 60, 255});
    return Pack::MakePng(w, h, rgba);
}

// An empty optional becomes a list entry without a record. The page numbers are the source x, y,
// width and height on the texture, the target x, y, width and height inside the frame, the frame's
// width and height, and the texture's index. By default a 4 by 2 part sits at the corner of a 6 by
// 3 frame.
std::vector<uint8_t> BackgroundContainer(std::vector<std::optional<Pack::Background>> backgrounds,
                                         Pack::TexturePage page = {0, 0, 4, 2, 0, 0, 4, 2, 6, 3, 0})
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddRaw("DAFL", {});
    w.AddBackgrounds(backgrounds);
    // This is the only page entry, so a background's page must be 0 to refer to it.
    w.AddTexturePages({page});
    w.AddTextures({{0, Png(8, 8)}});
    w.AddRaw("CODE", {});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    w.AddStrings({});
    return w.Finish();
}

// Gives each test a device, an empty background list to start from and a private folder with one
// good and one undecodable picture.
class Backgrounds : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        DeviceRunnerFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before anything uses the device.
        if (IsSkipped()) return;
        Fixture::MakeTexturesOnTheDevice();
        // The process id keeps test processes running side by side out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("backgrounds-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // From here on, bare names such as "sky.png" are found in this folder.
        Run_SetSaveDirectory((folder.string() + "/").c_str());
        ASSERT_TRUE(Fixture::WriteFile((folder / "sky.png").string(), Png(12, 5)));
        // Five bytes that match no picture format: the file exists and can be read, but cannot be
        // decoded.
        ASSERT_TRUE(Fixture::WriteFile((folder / "noise.png").string(), {1, 2, 3, 4, 5}));
    }
    void TearDown() override
    {
        // Takes the head until the list is empty, so a request left by a failed test cannot be
        // mistaken for the next test's own.
        while (g_pHttpRequests != nullptr)
            HttpRequest_Remove(g_pHttpRequests);
        // The container and the backgrounds go first, while the device that the base TearDown ends
        // is still there.
        loaded.reset();
        Background_FreeAll();
        // The hook table is global, so a hook left set would carry over into tests that do not use
        // this fixture.
        g_LoadGameHooks.Texture_CreateFromImage = nullptr;
        Run_SetSaveDirectory("");
        std::filesystem::remove_all(folder);
        DeviceRunnerFixture::TearDown();
    }
    std::filesystem::path folder;
    // Held by the fixture and not by the test body, so it outlives an ASSERT that returns early
    // and is released in TearDown at a fixed point.
    std::unique_ptr<Fixture::CLoadedContainer> loaded;
};
} // namespace

TEST_F(Backgrounds, TheChunkGivesEntriesSizesAndNames)
{
    Pack::Background b;
    b.name = "bg_sky";
    b.page = 0;
    // The missing entry comes first, to show that it keeps its index and the real background stays
    // at 1.
    loaded = std::make_unique<Fixture::CLoadedContainer>(BackgroundContainer({std::nullopt, b}));
    ASSERT_TRUE(loaded->fullPass) << loaded->log;
    EXPECT_EQ(Background_Count(), 2);
    EXPECT_FALSE(Background_Exists(0));
    EXPECT_STREQ(Background_GetName(0), "<undefined>");
    EXPECT_EQ(Background_Find("bg_sky"), 1);
    const CBackground* sky = Background_Data(1);
    EXPECT_EQ(sky->GetWidth(), 6) << "the entry's frame size";
    EXPECT_EQ(sky->GetHeight(), 3);
    // A background drawn from a page has the handle base plus the index of its page entry, here 0.
    EXPECT_EQ(sky->GetTexture(), TPAGE_HANDLE_BASE + 0);

    const int32_t copy = Background_Duplicate(1);
    ASSERT_GE(copy, 0);
    // The copy no longer refers to the page entry: it owns a bitmap and a texture made from that.
    EXPECT_EQ(Background_Data(copy)->m_pEntry, nullptr);
    ASSERT_NE(Background_Data(copy)->m_pBitmap, nullptr);
    // Pixels are ARGB with red in bits 16 to 23. The shift binds tighter than the mask, so this
    // reads the red of pixel (1, 0), which Png set to 1.
    EXPECT_EQ(Background_Data(copy)->m_pBitmap->At(1, 0) >> 16 & 0xFF, 1u) << "read back from the page";
    EXPECT_GE(Background_Data(copy)->GetTexture(), 0);
}

// An entry that keeps only part of the picture (its source placed at an offset inside the frame): a copy
// read back from the page is the whole frame, the part at its place and clear round it.
TEST_F(Backgrounds, ACopyOfATrimmedEntryIsTheWholeFrame)
{
    Pack::Background b;
    b.name = "bg_sky";
    b.page = 0;
    // The 4 by 2 part is placed at (1, 1) in a 7 by 5 frame, so it covers x 1 to 4 and y 1 to 2.
    loaded = std::make_unique<Fixture::CLoadedContainer>(
        BackgroundContainer({b}, {0, 0, 4, 2, 1, 1, 4, 2, 7, 5, 0}));
    ASSERT_TRUE(loaded->fullPass) << loaded->log;
    const int32_t copy = Background_Duplicate(0);
    ASSERT_GE(copy, 0);
    const CBackground* c = Background_Data(copy);
    ASSERT_NE(c->m_pBitmap, nullptr);
    EXPECT_EQ(c->GetWidth(), 7);
    EXPECT_EQ(c->GetHeight(), 5);
    ASSERT_EQ(c->m_pBitmap->GetWidth(), 7);
    ASSERT_EQ(c->m_pBitmap->GetHeight(), 5);
    EXPECT_EQ(c->m_pBitmap->At(0, 0), 0u) << "clear outside the part";
    // The first pixel diagonally past the part's far corner (4, 2), which catches a part copied
    // too large.
    EXPECT_EQ(c->m_pBitmap->At(5, 3), 0u);
    EXPECT_EQ(c->m_pBitmap->At(1, 1) >> 16 & 0xFF, 0u) << "the page's first pixel at the offset";
    EXPECT_EQ(c->m_pBitmap->At(2, 1) >> 16 & 0xFF, 1u);
    // Frame pixel (1, 2) is page pixel (0, 1). On a page 8 wide that is index 8, so a copy using
    // the part's width of 4 as the row length would show here.
    EXPECT_EQ(c->m_pBitmap->At(1, 2) >> 16 & 0xFF, 8u) << "the page's second row";
}

// A picture with nothing opaque is trimmed to no pixels on its page: its copy owns a clear picture of the frame's
// size, as a copy of any other picture owns its pixels.
TEST_F(Backgrounds, ACopyOfAnEntryTrimmedToNothingOwnsAClearPicture)
{
    Pack::Background b;
    b.name = "bg_clear";
    b.page = 0;
    // Source and target are both 0 by 0, and only the frame size of 6 by 3 is left to size the
    // copy.
    loaded = std::make_unique<Fixture::CLoadedContainer>(BackgroundContainer({b}, {4, 0, 0, 0, 0, 0, 0, 0, 6, 3, 0}));
    ASSERT_TRUE(loaded->fullPass) << loaded->log;
    const int32_t copy = Background_Duplicate(0);
    ASSERT_GE(copy, 0);
    const CBackground* c = Background_Data(copy);
    EXPECT_EQ(c->m_pEntry, nullptr);
    ASSERT_NE(c->m_pBitmap, nullptr);
    ASSERT_EQ(c->m_pBitmap->GetWidth(), 6);
    ASSERT_EQ(c->m_pBitmap->GetHeight(), 3);
    EXPECT_EQ(c->m_pBitmap->At(0, 0), 0u);
    EXPECT_EQ(c->m_pBitmap->At(5, 2), 0u);
    EXPECT_GE(c->GetTexture(), 0);
}

// An entry whose frame is larger than any image may be (a damaged record) cannot be read back into pixels:
// the copy draws from the entry as its source does, and keeps no picture that could not be made.
TEST_F(Backgrounds, ACopyOfAnEntryLargerThanAnyImageKeepsDrawingFromTheEntry)
{
    Pack::Background b;
    b.name = "bg_huge";
    b.page = 0;
    // At four bytes a pixel, a frame of 30000 by 30000 needs 3.6 billion bytes, more than a signed
    // 32-bit size can hold.
    loaded = std::make_unique<Fixture::CLoadedContainer>(
        BackgroundContainer({b}, {0, 0, 4, 2, 0, 0, 4, 2, 30000, 30000, 0}));
    ASSERT_TRUE(loaded->fullPass) << loaded->log;
    const int32_t copy = Background_Duplicate(0);
    ASSERT_GE(copy, 0);
    const CBackground* c = Background_Data(copy);
    EXPECT_EQ(c->m_pBitmap, nullptr);
    // Sharing the entry is what lets the copy draw, since it has no bitmap. The equal texture
    // handle below follows from it.
    EXPECT_EQ(c->m_pEntry, Background_Data(0)->m_pEntry);
    EXPECT_EQ(c->GetTexture(), Background_Data(0)->GetTexture());
}

TEST_F(Backgrounds, DamagedRecordsFailTheLoad)
{
    Pack::Background b;
    b.name = "bg_sky";
    b.page = 0;
    // Byte offsets of the two words in the record that are overwritten, one in each pass on a
    // freshly built container.
    for (uint32_t field : {0u, 16u})
    {
        std::vector<uint8_t> bytes = BackgroundContainer({b});
        size_t record = 0;
        // Chunks start after the 8-byte file header, each with a 4-byte tag and a 4-byte length.
        // Reading three bytes of the length is enough while chunks stay under 16 MB. The list's
        // count follows the chunk header, so its first record offset is 12 bytes in: for a chunk
        // at 100, at 112.
        for (size_t at = 8; at + 8 <= bytes.size(); at += 8 + (bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16))
            if (std::memcmp(bytes.data() + at, "BGND", 4) == 0) std::memcpy(&record, bytes.data() + at + 12, 4);
        // Zero means the chunk was not found, and the write below would then damage the file
        // header instead of a record.
        ASSERT_NE(record, 0u);
        // Far past the end of this small container, yet still positive when read as a signed
        // number.
        const uint32_t outside = 0x7FFFFFF0u;
        std::memcpy(bytes.data() + record + field, &outside, 4);
        // A local, so each damaged load is torn down before the next pass begins.
        Fixture::CLoadedContainer damaged(bytes);
        EXPECT_FALSE(damaged.fullPass) << "field " << field;
        EXPECT_NE(damaged.log.find("Corrupt game data"), std::string::npos);
        // A failed load must not leave half-read backgrounds in the global list.
        EXPECT_EQ(Background_Count(), 0);
    }
}

// Every entry of a list of 100,000 pointed at one record named by a megabyte: a chunk of under half a megabyte
// asking for 100 GB of names.
TEST(BackgroundChunk, ARecordSharedFarMoreOftenThanTheContainerHoldsFailsTheLoad)
{
    // Only entry 0 gets a record and a name; the others cost one list word each until they are
    // pointed at it. A loader that copied the name for each entry would need 100,000 times 1 MB.
    std::vector<std::optional<Pack::Background>> backgrounds(100000);
    backgrounds[0] = Pack::Background{};
    backgrounds[0]->name = std::string(1 << 20, 'n');
    std::vector<uint8_t> bytes = BackgroundContainer(backgrounds);
    ASSERT_TRUE(Fixture::ShareFirstEntry(bytes, "BGND"));
    const std::string error = Fixture::CappedLoadError(bytes);
    EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
}

TEST_F(Backgrounds, FilesThatDoNotDecodeAreRefusedLikeMissingOnes)
{
    const int32_t sky = Background_Add("sky.png", false, false, true);
    ASSERT_GE(sky, 0);
    EXPECT_EQ(Background_Data(sky)->GetWidth(), 12);
    EXPECT_EQ(Background_Data(sky)->GetHeight(), 5);
    // A background added at run time is named after its own index.
    EXPECT_STREQ(Background_GetName(sky), ("__newbackground" + std::to_string(sky)).c_str());
    testing::internal::CaptureStdout();
    // The refusal is a return value of -1 plus a logged line, which is why the output is captured
    // around this call alone.
    EXPECT_EQ(Background_Add("noise.png", false, false, true), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Failed to decode background data in noise.png"), std::string::npos) << out;
    EXPECT_EQ(Background_Add("missing.png", false, false, true), -1);
    EXPECT_FALSE(Background_Replace(sky, "noise.png", false, false, true));
    // Neither refused add may lengthen the list, so sky is still its last index.
    EXPECT_EQ(Background_Count(), sky + 1) << "no slot is left behind";

    EXPECT_TRUE(Background_Delete(sky));
    EXPECT_FALSE(Background_Exists(sky));
    // Deleting empties the slot but does not shorten the list, so the new background goes to the
    // end and old indices never come to mean another picture.
    EXPECT_EQ(Background_Add("sky.png", false, false, true), sky + 1) << "adding never reuses a deleted slot";
}

// A replace that is refused (a file that does not decode, or holds nothing) leaves the background drawing what
// it drew before, as a missing file does.
TEST_F(Backgrounds, ARefusedReplaceLeavesTheBackgroundAsItWas)
{
    ASSERT_TRUE(Fixture::WriteFile((folder / "empty.png").string(), {}));
    const int32_t sky = Background_Add("sky.png", false, false, true);
    ASSERT_GE(sky, 0);
    // The handle is kept to compare after each refusal. An equal number alone would not show that
    // the texture is still alive, so Texture_Exists is asked as well.
    const int64_t texture = Background_Data(sky)->GetTexture();
    ASSERT_TRUE(Texture_Exists(int32_t(texture)));
    // Three ways to fail: bytes that do not decode, a file of no bytes and no file at all. The
    // same background goes through all of them, so damage from one would show in the next.
    for (const char* file : {"noise.png", "empty.png", "missing.png"})
    {
        EXPECT_FALSE(Background_Replace(sky, file, false, false, true)) << file;
        const CBackground* background = Background_Data(sky);
        EXPECT_EQ(background->GetTexture(), texture) << file;
        EXPECT_TRUE(Texture_Exists(int32_t(background->GetTexture()))) << file;
        EXPECT_EQ(background->GetWidth(), 12) << file;
        EXPECT_EQ(background->GetHeight(), 5) << file;
    }
    // The add passed false for transparency and this call passes true, so the flag read below
    // proves that the replace took effect though the picture is the same.
    EXPECT_TRUE(Background_Replace(sky, "sky.png", true, false, true)) << "a file that decodes still replaces it";
    EXPECT_TRUE(Background_Data(sky)->GetTransparent());
}

TEST_F(Backgrounds, UrlsGiveTheirSlotAtOnceAndFillItLater)
{
    const int32_t index = Background_Add("https://ads.example/sky.gif", false, false, true);
    ASSERT_GE(index, 0);
    // The index is valid at once, but the width stays 0 until the download is handled.
    EXPECT_EQ(Background_Data(index)->GetWidth(), 0);
    EXPECT_FALSE(Background_Replace(index, "https://ads.example/other.png", false, false, true))
        << "a replacement by URL answers false even though it will happen";
    // The test plays the part of the HTTP layer: it puts bytes, size and status into the request
    // and then calls the result callback.
    HTTP_REQ_CONTEXT* r = g_pHttpRequests;
    ASSERT_NE(r, nullptr);
    const std::vector<uint8_t> body = Png(3, 2);
    // The request owns its received bytes in engine memory.
    r->m_pData = static_cast<uint8_t*>(MemoryManager::Alloc(body.size(), __FILE__, __LINE__, false));
    std::memcpy(r->m_pData, body.data(), body.size());
    r->m_ReceivedSize = int32_t(body.size());
    r->m_HttpStatus = 200;
    // The callback writes the index of a new map here, and the test has to destroy that map.
    int32_t map = -1;
    EXPECT_EQ(r->m_pResult(r, r->m_pContext, &map), 60);
    EXPECT_EQ(Background_Data(index)->GetWidth(), 3);
    DsMap_Destroy(map);
}

TEST_F(Backgrounds, TheImageLoadedMapTellsTheOutcomeOfEachDownload)
{
    struct Case
    {
        const char* name;
        const char* url;
        int32_t httpStatus;
        std::vector<uint8_t> body;
        // The map's status follows whether bytes arrived, not the HTTP status: 0 even for the 404
        // with a body, -1 when nothing came.
        double mapStatus;
        int32_t width;
        // The exact output expected from the callback, so an empty string also demands that
        // nothing is printed.
        const char* log;
    } cases[] = {
        {"PNG bytes are decoded whatever the URL's extension", "https://ads.example/a.gif", 200, Png(3, 2), 0, 3, ""},
        {"bytes of no known kind", "http://ads.example/b.png", 200, {'G', 'I', 'F'}, 0, 0,
         "Failed to decode data in Sprite_Add http://ads.example/b.png\n"},
        {"a 404 with a body counts as received but is not decoded", "http://ads.example/c.png", 404, Png(3, 2), 0, 0,
         ""},
        {"nothing received", "http://ads.example/d.png", 0, {}, -1, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t index = Background_Add(c.url, false, false, true);
        ASSERT_GE(index, 0);
        HTTP_REQ_CONTEXT* r = g_pHttpRequests;
        ASSERT_NE(r, nullptr);
        // Without a body no buffer is allocated, and the received size of 0 tells the callback
        // that nothing came.
        if (!c.body.empty())
        {
            r->m_pData = static_cast<uint8_t*>(MemoryManager::Alloc(c.body.size(), __FILE__, __LINE__, false));
            std::memcpy(r->m_pData, c.body.data(), c.body.size());
        }
        r->m_ReceivedSize = int32_t(c.body.size());
        r->m_HttpStatus = c.httpStatus;
        int32_t map = -1;
        testing::internal::CaptureStdout();
        EXPECT_EQ(r->m_pResult(r, r->m_pContext, &map), 60) << "the Image Loaded event";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log);
        CDS_Map* m = DsMap_FromIndex(map);
        ASSERT_NE(m, nullptr);
        // The key is needed only for the lookup and is released at once. The entry returned
        // belongs to the map, so it must not be used after DsMap_Destroy.
        auto entry = [&](const char* key)
        {
            RValue k = Fixture::String(key);
            const DsMapEntry* e = m->Find(&k);
            RValueRelease(&k);
            return e;
        };
        ASSERT_NE(entry("filename"), nullptr);
        EXPECT_STREQ(RValueStringPtr(&entry("filename")->m_Value), c.url);
        EXPECT_EQ(entry("id")->m_Value.val, double(index));
        EXPECT_EQ(entry("http_status")->m_Value.val, double(c.httpStatus));
        EXPECT_EQ(entry("status")->m_Value.val, c.mapStatus);
        EXPECT_EQ(Background_Data(index)->GetWidth(), c.width);
        DsMap_Destroy(map);
        // Removing the request leaves the list free for the next case, which takes its own request
        // from the head.
        HttpRequest_Remove(r);
    }
}

// Through the real HTTP layer: an image that arrives whole fills the slot; one whose transfer broke off is a
// failed download, though what came before the break would decode.
TEST_F(Backgrounds, DownloadsFromALoopbackServerFillTheSlotOnlyWhenTheImageCameWhole)
{
    const Fixture::LiveHttpServer server;
    // Without a working python3 there is no server to ask, so the test is skipped and not failed.
    if (server.port <= 0) GTEST_SKIP() << "python3 could not start the loopback server";
    // The width is also the verdict: 0 marks the transfer that breaks off, and the expected map
    // status below is worked out from it.
    const std::pair<const char*, int32_t> cases[] = {{"/strip.png", 10}, {"/cut.png", 0}};
    for (const auto& [path, width] : cases)
    {
        SCOPED_TRACE(path);
        const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + path;
        const int32_t index = Background_Add(url.c_str(), false, false, true);
        ASSERT_GE(index, 0);
        ASSERT_NE(g_pHttpRequests, nullptr);
        // The request is looked up again by its id once it has finished; null means that the wait
        // ran out.
        HTTP_REQ_CONTEXT* r = Fixture::AwaitHttpRequest(g_pHttpRequests->m_ID);
        ASSERT_NE(r, nullptr) << "the download did not finish";
        int32_t map = -1;
        testing::internal::CaptureStdout();
        EXPECT_EQ(r->m_pResult(r, r->m_pContext, &map), 60);
        // The broken transfer is reported only through the map's status, without a decode message.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        const CDS_Map* m = DsMap_FromIndex(map);
        ASSERT_NE(m, nullptr);
        RValue key = Fixture::String("status");
        // Find is not a const method, hence the cast; the lookup is only read from.
        const DsMapEntry* status = const_cast<CDS_Map*>(m)->Find(&key);
        RValueRelease(&key);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->m_Value.val, width > 0 ? 0.0 : -1.0);
        EXPECT_EQ(Background_Data(index)->GetWidth(), width);
        DsMap_Destroy(map);
        HttpRequest_Remove(r);
    }
}

TEST_F(Backgrounds, AnImageLargerThanTheDeviceAllowsBecomesBlue)
{
    // The limit is asked from the device, so the picture is one pixel too wide on whatever
    // hardware runs the test.
    const int32_t largest = DeviceTexture_GetMaxSize();
    ASSERT_TRUE(Fixture::WriteFile((folder / "wide.png").string(), Png(largest + 1, 2)));
    testing::internal::CaptureStdout();
    const int32_t index = Background_Add("wide.png", false, false, false);
    const std::string out = testing::internal::GetCapturedStdout();
    // The picture is too large, yet the add succeeds: the caller gets a usable background and a
    // logged message.
    ASSERT_GE(index, 0);
    EXPECT_NE(out.find("Error creating background: image width or height exceeds maximum texture size of " +
                       std::to_string(largest) + "\n"),
              std::string::npos)
        << out;
    const CBackground* wide = Background_Data(index);
    // The width is cut down to the limit, while the height of 2 was within it and stays.
    EXPECT_EQ(wide->GetWidth(), largest);
    EXPECT_EQ(wide->GetHeight(), 2);
    ASSERT_NE(wide->m_pBitmap, nullptr);
    // The last pixel of the last row, so the blue must reach the far corner. In ARGB the value is
    // full alpha, no red, no green and full blue.
    EXPECT_EQ(wide->m_pBitmap->At(largest - 1, 1), 0xFF0000FFu) << "opaque blue";

    // Alpha from another background needs pixels on both sides.
    const int32_t sky = Background_Add("sky.png", false, false, false);
    // This background is given a slot but no picture, so the call below has to stop at its
    // message.
    const int32_t page = Background_AddEmpty();
    testing::internal::CaptureStdout();
    Background_Data(sky)->SetAlphaFromBackground(Background_Data(page));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Both bitmaps need to be duplicated first\n");
}
