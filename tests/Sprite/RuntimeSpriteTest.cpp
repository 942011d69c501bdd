// Sprites made at run time: strips from image files in the save area, missing files, deletion, copies of
// container sprites read back from their texture page, merges, and downloads: finished through the
// asynchronous request list by hand, and fetched from a loopback server through the real HTTP layer.
#include "Files/Animation/Skeleton.h"
#include "Files/Background/Background_Main.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/FunctionServices.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/TBitmap.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/IO/Http.h"
#include "Files/Instance/Instance.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Run/Run_Stages.h"
#include "Files/Runner/ChunkReaders.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Runtime/Paths.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/DS_Map.h"
#include "Platform/MemoryManager.h"
#include "tests/Animation/SkeletonTrio.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/LoopbackHttp.h"
#include "tests/fixtures/Values.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace
{
// Column x of the image has red x, so frames can be told apart by their first column.
std::vector<uint8_t> StripPng(int32_t w, int32_t h)
{
    // Rows are appended top to bottom as RGBA bytes with full alpha. Red is x cut to eight bits,
    // so columns stay distinct only up to a width of 256. The widest strip here is 100.
    std::vector<uint8_t> rgba;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {uint8_t(x), 0, 200, 255});
    return Pack::MakePng(w, h, rgba);
}

// The request owns its received bytes in engine memory.
uint8_t* Received(const std::vector<uint8_t>& bytes)
{
    // Empty input becomes a null pointer, which is how a request that received nothing is set up;
    // the caller sets the matching size of 0 itself.
    if (bytes.empty()) return nullptr;
    auto* data = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size(), __FILE__, __LINE__, false));
    std::memcpy(data, bytes.data(), bytes.size());
    return data;
}

// The entry of a map under a text key, or null.
DsMapEntry* MapEntry(CDS_Map* map, const char* key)
{
    // The key is a temporary engine string made for this one lookup. It has to be released here,
    // after Find has finished with it, while the entry handed back still belongs to the map and
    // must not be used once the map is destroyed.
    RValue k = Fixture::String(key);
    DsMapEntry* e = map->Find(&k);
    RValueRelease(&k);
    return e;
}

std::string LastError()
{
    // With no error recorded the result is an empty string, so a caller's search for the message
    // fails as an ordinary expectation instead of reading through null.
    return g_pLastErrorText != nullptr ? g_pLastErrorText->m_pText : "";
}

// Gives each test a scratch save folder holding strip.png, 100 × 20 pixels, on top of the graphics
// device of the base fixture. Sprites, pending requests and the loaded container are global engine
// state, so TearDown clears them and a test may leave its sprites behind.
class RuntimeSprite : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        // The base may skip the test when it sets up. A skip only leaves the function that raised
        // it, so IsSkipped has to be asked here before anything else is built.
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        // The sprite built-ins tell the instances of a sprite that a download changed it.
        static const bool registered = [] {
            Function_Resource_Init();
            return true;
        }();
        (void)registered;
        // The process id in the name keeps test processes running side by side out of each other's
        // folders. The save directory is handed over with a closing slash, which the path's own
        // string does not have.
        folder = std::filesystem::temp_directory_path() / ("runtime-sprite-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Run_SetSaveDirectory((folder.string() + "/").c_str());
        ASSERT_TRUE(Fixture::WriteFile((folder / "strip.png").string(), StripPng(100, 20)));
    }
    void TearDown() override
    {
        // HttpRequest_Remove takes the head off the list, so the loop ends when the list is empty.
        // This covers tests that stop early with a download still waiting.
        while (g_pHttpRequests != nullptr)
            HttpRequest_Remove(g_pHttpRequests);
        // The container goes before the sprites are freed, and the texture hook that
        // LoadContainerSprite installed is cleared so that it does not carry over into another
        // test. The folder is deleted only after the save directory no longer points to it.
        loaded.reset();
        g_LoadGameHooks.Texture_CreateFromImage = nullptr;
        Sprite_FreeAll();
        Run_SetSaveDirectory("");
        std::filesystem::remove_all(folder);
        DeviceRunnerFixture::TearDown();
    }

    // A container whose sprite 0 draws its two frames from an 8 × 8 texture page. The second frame may be
    // trimmed to nothing on the page (a blank frame), or lie on a texture that is not there to be read.
    enum SecondFrame
    {
        kSecondOnPage,
        kSecondEmpty,
        kSecondUnreadable,
        kSecondHuge,     // on the page, in a frame larger than any image may be
        kSecondHugeBlank // trimmed to nothing, in such a frame
    };
    // Builds a whole small container in memory and loads it, leaving the sprite at index 0. With
    // masks given, the sprite is also marked precise. The side is only the size recorded for the
    // sprite: the page entries keep their own sizes, so a test can make the two disagree.
    void LoadContainerSprite(SecondFrame second = kSecondOnPage, const std::vector<std::vector<uint8_t>>& masks = {},
                             int32_t transparent = 1, int32_t side = 4)
    {
        // The loader reaches textures through a hook whose signature differs from the real
        // function, so this adapter narrows the limit and turns the flag into 1 or 0. It captures
        // nothing, which lets it be stored as a plain function pointer.
        g_LoadGameHooks.Texture_CreateFromImage = [](const uint8_t* image, uint32_t limit, int32_t, bool bit0)
        { return Texture_CreateFromImage(image, static_cast<int32_t>(limit), bit0 ? 1 : 0); };
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        w.Add(Pack::Options{});
        w.AddRaw("DAFL", {});
        Pack::Sprite s;
        s.name = "spr_page";
        s.width = s.height = side;
        s.frames = {0, 1};
        s.masks = masks;
        s.precise = masks.empty() ? 0 : 1;
        s.transparent = transparent;
        w.AddSprites({s});
        // The first four numbers place the frame on the page, the ninth and tenth are the size of
        // the full frame, and the last is the texture index. Frame 0 takes columns 0 to 3 and the
        // second frame starts at column 4. The unreadable variant names texture 1000, while only
        // one texture is written.
        const Pack::TexturePage first{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0};
        if (second == kSecondEmpty)
            w.AddTexturePages({first, {4, 0, 0, 0, 0, 0, 0, 0, 4, 4, 0}});
        else if (second == kSecondUnreadable)
            w.AddTexturePages({first, {4, 0, 4, 4, 0, 0, 4, 4, 4, 4, 1000}});
        else if (second == kSecondHuge)
            w.AddTexturePages({first, {4, 0, 4, 4, 0, 0, 4, 4, 30000, 30000, 0}});
        else if (second == kSecondHugeBlank)
            w.AddTexturePages({first, {4, 0, 0, 0, 0, 0, 0, 0, 30000, 30000, 0}});
        else
            w.AddTexturePages({first, {4, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0}});
        // The page is itself a strip, so a pixel read back from column x has red x. That is how a
        // test can tell frame 1, whose first pixel has red 4, from frame 0, whose first pixel has
        // red 0.
        w.AddTextures({{0, StripPng(8, 8)}});
        w.AddRaw("CODE", {});
        w.AddRaw("VARI", {});
        w.AddRaw("FUNC", {});
        w.AddStrings({});
        // The fixture member keeps the loaded container alive after this helper returns, because
        // sprite 0 goes on drawing from it until a test resets the member or TearDown does.
        loaded = std::make_unique<Fixture::CLoadedContainer>(w.Finish());
        ASSERT_TRUE(loaded->fullPass) << loaded->log;
    }

    // Finishes the oldest waiting request with these bytes and status, then runs the asynchronous stage.
    static void Finish(const std::vector<uint8_t>& bytes, int32_t status)
    {
        // New requests are put at the head of the list, so the oldest one is at the tail. With two
        // downloads waiting, the first call finishes the one asked for first and the next call
        // finishes the other.
        HTTP_REQ_CONTEXT* r = g_pHttpRequests;
        while (r != nullptr && r->m_pNext != nullptr)
            r = r->m_pNext;
        ASSERT_NE(r, nullptr);
        // The fields are filled in as a completed transfer would leave them, before the dispatch
        // looks at the list. The dispatch then runs the request's result callback and takes the
        // request off the list.
        r->m_pData = Received(bytes);
        r->m_ReceivedSize = int32_t(bytes.size());
        r->m_HttpStatus = status;
        r->m_Active = true;
        r->m_Status = 7;
        Event_DispatchAsync();
    }

    std::filesystem::path folder;
    std::unique_ptr<Fixture::CLoadedContainer> loaded;
};
} // namespace

TEST_F(RuntimeSprite, AStripOfThreeDropsTheRemainderColumns)
{
    // 100 columns over 3 frames gives 33 each, and the one column left over is dropped. Frame 2
    // then starts at 2 × 33 = 66, which is the red value expected of its first pixel below.
    const int32_t three = Sprite_Add("strip.png", 3, false, false, false, true, 1, 2);
    ASSERT_GE(three, 0);
    const CSprite* s = Sprite_Data(three);
    EXPECT_EQ(s->m_NumFrames, 3);
    EXPECT_EQ(s->m_Width, 33);
    EXPECT_EQ(s->m_Height, 20);
    EXPECT_EQ(s->m_XOrigin, 1);
    EXPECT_EQ(s->m_YOrigin, 2);
    EXPECT_STREQ(Sprite_GetName(three), ("__newsprite" + std::to_string(three)).c_str());
    EXPECT_EQ(s->m_ppBitmaps[2]->At(0, 0) >> 16 & 0xFF, 66u) << "frame 2 starts at column 66";
    EXPECT_GE(s->GetTexture(2), 0) << "own frames have own texture slots";

    // A frame count of 0 is taken as 1, so the sprite keeps the full width of 100 rather than
    // dividing by zero.
    const int32_t whole = Sprite_Add("strip.png", 0, false, false, false, true, 0, 0);
    EXPECT_EQ(Sprite_Data(whole)->m_NumFrames, 1);
    EXPECT_EQ(Sprite_Data(whole)->m_Width, 100);
}

TEST_F(RuntimeSprite, MissingFilesGiveMinusOneAndLeaveNoSlot)
{
    const int32_t first = Sprite_Add("strip.png", 1, false, false, false, true, 0, 0);
    EXPECT_EQ(Sprite_Add("missing.png", 1, false, false, false, true, 0, 0), -1);
    // The file begins like a PNG and then stops making sense, so it is found and read but fails to
    // decode. That is a different way to fail from the missing file above.
    ASSERT_TRUE(Fixture::WriteFile((folder / "broken.png").string(), {0x89, 'P', 'N', 'G', 1, 2, 3}));
    EXPECT_EQ(Sprite_Add("broken.png", 1, false, false, false, true, 0, 0), -1);
    EXPECT_EQ(Sprite_Add("../outside.png", 1, false, false, false, true, 0, 0), -1);
    // Three failed adds came between the two good ones. The new index is still first + 1, so each
    // failure gave back the slot it had taken.
    EXPECT_EQ(Sprite_Add("strip.png", 1, false, false, false, true, 0, 0), first + 1) << "the index is reused";
    // A failed replace reports false but leaves the sprite in place, which is why the delete that
    // follows still succeeds. The second delete finds the slot empty and reports false.
    EXPECT_FALSE(Sprite_Replace(first, "missing.png", 1, false, false, false, true, 0, 0));
    EXPECT_TRUE(Sprite_Delete(first));
    EXPECT_FALSE(Sprite_Delete(first));
    EXPECT_EQ(Sprite_Count(), first + 2) << "a deleted slot stays";
}

TEST_F(RuntimeSprite, ImageFilesAreFoundWhereEveryFileReaderFindsThem)
{
    // The file outside the save folder is a valid 8 × 8 PNG, so when it is refused the reason is
    // where it lies and not what it holds. The symlink has a name inside the folder but leads to
    // this same file.
    const std::filesystem::path outside =
        std::filesystem::temp_directory_path() / ("outside-sprite-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(Fixture::WriteFile(outside.string(), StripPng(8, 8)));
    std::filesystem::create_symlink(outside, folder / "linked.png");
    // Opening a named pipe for reading normally blocks until something opens it for writing. A
    // reader that did not check the file type first could hang the test here instead of failing
    // it.
    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    const std::string full = (folder / "strip.png").string();
    struct Case
    {
        std::string name;
        bool found;
    } cases[] = {
        {"strip.png", true},
        {full, true},
        {(folder / "sub" / ".." / "strip.png").string(), true},
        {outside.string(), false},
        {"linked.png", false},
        {"pipe.png", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t size = 0;
        // The plain file reader is asked first with the same name, and the sprite and background
        // calls below must agree with it. The caller owns the returned block; for the cases that
        // are not found, the free is given null.
        void* bytes = LoadSave_ReadFile(c.name.c_str(), &size);
        EXPECT_EQ(bytes != nullptr, c.found) << "the file reader";
        MemoryManager::Free(bytes);
        testing::internal::CaptureStdout();
        const int32_t sprite = Sprite_Add(c.name.c_str(), 2, false, false, false, true, 0, 0);
        const int32_t background = Background_Add(c.name.c_str(), false, false, true);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(sprite >= 0, c.found) << "sprite_add";
        EXPECT_EQ(background >= 0, c.found) << "background_add";
        if (sprite >= 0)
        {
            // 100 columns in the two frames asked for above make 50 each.
            EXPECT_EQ(Sprite_Data(sprite)->m_Width, 50);
        }
        // The replace goes into a fresh empty slot, so its result depends on the file alone and
        // not on whether the add above worked.
        const int32_t replaced = Sprite_AddEmpty();
        EXPECT_EQ(Sprite_Replace(replaced, c.name.c_str(), 1, false, false, false, true, 0, 0), c.found)
            << "sprite_replace";
    }
    // TearDown frees sprites but not backgrounds, and deletes only the scratch folder, so the
    // backgrounds and the outside file are cleaned up here.
    Background_FreeAll();
    std::filesystem::remove(outside);
}

TEST_F(RuntimeSprite, AJsonFileInAnyCaseIsTriedAsASkeletonBeforeAnImage)
{
    auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    ASSERT_TRUE(Fixture::WriteFile((folder / "hero.atlas").string(), bytes(Trio::kAtlas)));
    ASSERT_TRUE(Fixture::WriteFile((folder / "hero.json").string(), bytes(Trio::Json())));
    ASSERT_TRUE(Fixture::WriteFile((folder / "trio.png").string(), Trio::Png()));
    // Image bytes under a skeleton's name, with no atlas beside them.
    ASSERT_TRUE(Fixture::WriteFile((folder / "strip.json").string(), StripPng(100, 20)));
    struct Case
    {
        const char* path;
        int32_t kind;
        const char* console;
    };
    // The disk holds hero.json in lower case, so on a case-sensitive file system the first row
    // needs the name matched without regard to case when the file is opened too, not just when the
    // extension is tested. The second row prints an error from the skeleton attempt and then loads
    // as an image.
    const Case cases[] = {
        {"hero.JSON", SPRITE_KIND_SKELETAL,
         "First region name: red, x: 0, y: 0\nFirst page name: trio.png, size: 64, 16\nDefault skin name: default\n"},
        {"strip.json", SPRITE_KIND_BITMAP, "Error: "},
    };
    for (const Case& c : cases)
    {
        CSprite* sprite = Sprite_Data(Sprite_AddEmpty());
        testing::internal::CaptureStdout();
        const bool loaded = sprite->LoadFromFile(c.path, 1, false, false, false, true, 0, 0, 1);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(loaded) << c.path;
        EXPECT_EQ(sprite->m_Kind, c.kind) << c.path;
        // Searching backwards from position 0 can only match at the start, so this checks a
        // prefix. Output after the expected text is allowed.
        EXPECT_EQ(console.rfind(c.console, 0), 0u) << c.path << " printed: " << console;
        if (c.kind == SPRITE_KIND_SKELETAL)
        {
            // A skeleton has no fixed number of frames, so the count is the largest int32_t. Code
            // that loops up to m_NumFrames must check the kind of the sprite first.
            EXPECT_EQ(sprite->m_NumFrames, 2147483647);
            ASSERT_NE(sprite->m_pSkeletonSprite, nullptr);
            EXPECT_TRUE(sprite->m_pSkeletonSprite->IsValid());
        }
        else
            EXPECT_EQ(sprite->m_Width, 100) << "read as the image it is";
    }
}

// An instance's skeleton state belongs to the skeleton its sprite had when the state was made: once the sprite
// is replaced or deleted, the instance animates and collides as what the sprite is now.
TEST_F(RuntimeSprite, AnInstanceDropsTheSkeletonOfASpriteReplacedOrDeletedUnderIt)
{
    auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    ASSERT_TRUE(Fixture::WriteFile((folder / "hero.atlas").string(), bytes(Trio::kAtlas)));
    ASSERT_TRUE(Fixture::WriteFile((folder / "hero.json").string(), bytes(Trio::Json())));
    ASSERT_TRUE(Fixture::WriteFile((folder / "trio.png").string(), Trio::Png()));
    enum Change
    {
        kAnotherSkeleton,
        kImage,
        kDeleted
    };
    for (const Change change : {kAnotherSkeleton, kImage, kDeleted})
    {
        SCOPED_TRACE(change);
        testing::internal::CaptureStdout();
        const int32_t s = Sprite_Add("hero.json", 1, false, false, false, true, 0, 0);
        ASSERT_GE(s, 0);
        ASSERT_EQ(Sprite_Data(s)->m_Kind, SPRITE_KIND_SKELETAL);
        CInstance instance(500.0f, 500.0f, 100001, 5000, false);
        instance.SetSpriteIndex(s);
        // Asking for the state makes it and keeps it in the instance. Without this call before the
        // change, there would be no old state to drop and the checks below would prove nothing.
        ASSERT_NE(instance.GetSkeletonInstance(), nullptr);
        if (change == kAnotherSkeleton)
            EXPECT_TRUE(Sprite_Replace(s, "hero.json", 1, false, false, false, true, 0, 0));
        else if (change == kImage)
            EXPECT_TRUE(Sprite_Replace(s, "strip.png", 1, false, false, false, true, 0, 0));
        else
            EXPECT_TRUE(Sprite_Delete(s));
        testing::internal::GetCapturedStdout();
        // The state is asked for again after the change, because the one seen earlier belonged to
        // a skeleton that no longer exists.
        CSkeletonInstance* state = instance.GetSkeletonInstance();
        if (change == kAnotherSkeleton)
        {
            ASSERT_NE(state, nullptr);
            EXPECT_TRUE(state->MadeFrom(Sprite_Data(s)->m_pSkeletonSprite)) << "a state of the new skeleton";
        }
        else
            EXPECT_EQ(state, nullptr) << "no skeleton left to pose or collide with";
        if (change == kImage)
        {
            // The box is marked for a fresh calculation before the query. The instance stands at
            // 500, 500 and the image is 100 × 20 with its origin at 0, 0, so it covers x 500 to
            // 599 and y 500 to 519. The point 590, 510 lies near its right end.
            instance.MarkBBoxDirty();
            EXPECT_TRUE(instance.CollidesWithPoint(590, 510, false)) << "collides as the 100 x 20 image";
        }
    }
}

// A sprite replaced by a skeleton is the skeleton alone, as one added from the same file is: the frames, textures
// and masks of the image it held go with it, so nothing walks them as the skeleton's endless frames.
TEST_F(RuntimeSprite, ASpriteReplacedByASkeletonKeepsNothingOfTheImageItHeld)
{
    auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    ASSERT_TRUE(Fixture::WriteFile((folder / "hero.atlas").string(), bytes(Trio::kAtlas)));
    ASSERT_TRUE(Fixture::WriteFile((folder / "hero.json").string(), bytes(Trio::Json())));
    ASSERT_TRUE(Fixture::WriteFile((folder / "trio.png").string(), Trio::Png()));
    enum Held
    {
        kContainerFrames,
        kOwnFrames
    };
    // The two rounds start from the two ways a sprite can hold an image: frames borrowed from the
    // container's texture page, and bitmaps with textures of its own. Each has different things to
    // let go of when the skeleton takes over.
    for (const Held held : {kContainerFrames, kOwnFrames})
    {
        SCOPED_TRACE(held);
        int32_t s = 0;
        if (held == kContainerFrames)
            LoadContainerSprite();
        else
            s = Sprite_Add("strip.png", 2, true, true, false, true, 0, 0);
        ASSERT_GE(s, 0);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(Sprite_Replace(s, "hero.json", 1, true, true, false, true, 0, 0));
        testing::internal::GetCapturedStdout();
        CSprite* sprite = Sprite_Data(s);
        ASSERT_EQ(sprite->m_Kind, SPRITE_KIND_SKELETAL);
        EXPECT_EQ(sprite->m_ppFrames, nullptr);
        EXPECT_EQ(sprite->m_BitmapCount, 0);
        EXPECT_FALSE(sprite->m_MasksPresent) << "no mask of the image to collide by";
        EXPECT_EQ(sprite->GetTexture(0), -1);
        // No expectation is attached to these two calls. Returning from them is the check, since a
        // recalculation that walked 2147483647 frames would run far past the end of anything the
        // sprite holds.
        sprite->SetBoundingBoxMode(1);
        sprite->SetBoundingBoxMode(0);
        // The image held two frames, so 0 was one of them, 2 is just past them and 5000 is far
        // beyond. All three have to give an empty rectangle, which the caller then frees.
        for (int32_t frame : {0, 2, 5000})
        {
            BitmapRect* bounds = sprite->GetFrameBounds(frame);
            EXPECT_EQ(bounds->right - bounds->left, 0) << "frame " << frame;
            MemoryManager::Free(bounds);
        }
        // The next round must start without the sprite or container of this one, so both are
        // released in the order TearDown uses.
        loaded.reset();
        Sprite_FreeAll();
    }
}

TEST_F(RuntimeSprite, ADuplicateOfAContainerSpriteOwnsItsPixelsAndTakesMerges)
{
    LoadContainerSprite();
    const int32_t extra = Sprite_Add("strip.png", 2, false, false, false, true, 0, 0);
    testing::internal::CaptureStdout();
    // Sprite 0 still draws from the container, so it has no bitmaps for the merged frames to be
    // added to. The merge reports an error and leaves the two frames as they were.
    Sprite_Data(0)->Merge(Sprite_Data(extra));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(LastError().find("sprite_merge() requires the destination sprite to have been duplicated"),
              std::string::npos);
    EXPECT_EQ(Sprite_Data(0)->m_NumFrames, 2) << "unchanged";

    const int32_t copy = Sprite_Duplicate(0);
    ASSERT_GE(copy, 0);
    CSprite* c = Sprite_Data(copy);
    ASSERT_EQ(c->m_BitmapCount, 2);
    EXPECT_FALSE(c->UsesContainerFrames());
    EXPECT_EQ(c->m_ppBitmaps[1]->At(0, 0) >> 16 & 0xFF, 4u) << "frame 1 read back from column 4 of the page";
    // The source frames are 50 × 20 and the copy's are 4 × 4. The merge appends 2 frames to the
    // existing 2, scaling or cutting them to the size of the copy, so index 3 is the last merged
    // frame and is 4 wide.
    c->Merge(Sprite_Data(extra));
    EXPECT_EQ(c->m_NumFrames, 4);
    EXPECT_EQ(c->m_ppBitmaps[3]->GetWidth(), 4) << "merged frames take the destination's size";
}

TEST_F(RuntimeSprite, ADuplicateOfAContainerSpriteCollidesByTheStoredMasks)
{
    // The page is opaque everywhere; the stored masks are solid in the left column alone.
    std::vector<uint8_t> left(16, 0);
    for (int32_t y = 0; y < 4; ++y)
        left[size_t(y * 4)] = 1;
    // Masks rebuilt from the opaque pixels would be solid in all four columns and would hit at
    // column 3. Both settings of the transparent flag are tried, because neither may lead the copy
    // to throw away the stored masks for such rebuilt ones.
    for (int32_t transparent : {1, 0})
    {
        LoadContainerSprite(kSecondOnPage, {left}, transparent);
        const int32_t copy = Sprite_Duplicate(0);
        ASSERT_GE(copy, 0);
        const CSprite* c = Sprite_Data(copy);
        EXPECT_FALSE(c->UsesContainerFrames()) << "the frames were read back";
        ASSERT_TRUE(c->m_MasksPresent) << "transparent " << transparent;
        const SpritePlacement at{1, {0, 0, 3, 3}, 0, 0, 1, 1, 0};
        EXPECT_TRUE(c->CollidePoint(at, 0, 2)) << "transparent " << transparent;
        EXPECT_FALSE(c->CollidePoint(at, 3, 2)) << "transparent " << transparent << ": opaque, but not in the mask";
        loaded.reset();
        Sprite_FreeAll();
    }
}

TEST_F(RuntimeSprite, ADuplicateOfAContainerSpriteWithABlankFrameOwnsItsPixelsAndTakesMerges)
{
    LoadContainerSprite(kSecondEmpty);
    const int32_t extra = Sprite_Add("strip.png", 2, false, false, false, true, 0, 0);
    const int32_t copy = Sprite_Duplicate(0);
    ASSERT_GE(copy, 0);
    CSprite* c = Sprite_Data(copy);
    EXPECT_FALSE(c->UsesContainerFrames()) << "a frame trimmed to nothing reads back as a clear frame";
    ASSERT_EQ(c->m_BitmapCount, 2);
    EXPECT_EQ(c->m_ppBitmaps[1]->GetWidth(), 4);
    // A pixel value of 0 has zero alpha as well as zero colour, so the frame is truly clear and
    // not opaque black.
    EXPECT_EQ(c->m_ppBitmaps[1]->At(2, 2), 0u);
    c->Merge(Sprite_Data(extra));
    EXPECT_EQ(c->m_NumFrames, 4);
    const int32_t before = Sprite_Data(0)->m_NumFrames;
    // GetFrameBitmap hands over a new bitmap that the caller must delete, hence the unique_ptr.
    // AddFromBitmap is then given it on loan.
    std::unique_ptr<TBitmap> frame(c->GetFrameBitmap(0));
    ASSERT_NE(frame, nullptr);
    // A container sprite can take a new frame only once its existing frames have been read back
    // into bitmaps. The blank second frame must not stop that, so the count goes from 2 to 3.
    Sprite_Data(0)->AddFromBitmap(frame.get(), false, false, 1);
    EXPECT_EQ(Sprite_Data(0)->m_NumFrames, before + 1) << "a frame added to the container sprite itself";
}

TEST_F(RuntimeSprite, AFrameLargerThanAnyImageFailsTheReadBackInsteadOfWritingNowhere)
{
    // At four bytes a pixel, 30000 × 30000 comes to 3,600,000,000 bytes, more than an int32_t can
    // hold. The blank variant has no pixels to copy, but its clear frame would still need a bitmap
    // of that size.
    for (SecondFrame second : {kSecondHuge, kSecondHugeBlank})
    {
        LoadContainerSprite(second);
        const int32_t copy = Sprite_Duplicate(0);
        ASSERT_GE(copy, 0);
        // Duplication still succeeds. The copy falls back to sharing the container's frames, as it
        // would when a texture cannot be read.
        EXPECT_TRUE(Sprite_Data(copy)->UsesContainerFrames()) << "second frame " << second;
        CSprite* source = Sprite_Data(0);
        // The bitmap to be added is an ordinary opaque 4 × 4 image, so nothing about it can cause
        // the refusal. Only reading back the sprite's own oversized frame can.
        const std::vector<uint32_t> pixels(16, 0xFF000000u);
        CSprite* small = Sprite_Data(Sprite_AddEmpty());
        ASSERT_TRUE(small->LoadFromImage(pixels.data(), 4, 4, 1, false, true, false, 0, 0, 1));
        std::unique_ptr<TBitmap> added(small->GetFrameBitmap(0));
        ASSERT_NE(added, nullptr);
        source->AddFromBitmap(added.get(), false, false, 1);
        EXPECT_EQ(source->m_NumFrames, 2) << "second frame " << second << ": no frame added";
        loaded.reset();
        Sprite_FreeAll();
    }
}

TEST_F(RuntimeSprite, ACopyOfASpriteRecordedLargerThanAnyImageMakesNoMasks)
{
    // The record claims 20000 × 20000 for frames of 4 × 4: a mask of that size would take 400 MB a frame.
    LoadContainerSprite(kSecondOnPage, {}, 1, 20000);
    // The helper writes a sprite without masks as not precise, so the flag is set by hand.
    // Otherwise the copy would have no reason to build masks and the test would pass without
    // reaching the size limit.
    Sprite_Data(0)->m_Precise = 1;
    const int32_t copy = Sprite_Duplicate(0);
    ASSERT_GE(copy, 0);
    CSprite* c = Sprite_Data(copy);
    ASSERT_FALSE(c->UsesContainerFrames());
    EXPECT_FALSE(c->m_MasksPresent);
    // Here masks are asked for outright instead of being made during the copy, and the size
    // recorded for the sprite must stop this path as well.
    c->SetCollisionMask(true, 0, {0, 0, 0, 0}, 1, 0);
    EXPECT_FALSE(c->m_MasksPresent);
    EXPECT_EQ(c->m_MaskCount, 0);
}

// A copy whose frames could not all be read back still draws the container's frames: frames merged into it
// would have no entry to be drawn from.
TEST_F(RuntimeSprite, AMergeIntoACopyStillDrawnFromTheContainerIsRefused)
{
    LoadContainerSprite(kSecondUnreadable);
    const int32_t extra = Sprite_Add("strip.png", 2, false, false, false, true, 0, 0);
    const int32_t copy = Sprite_Duplicate(0);
    ASSERT_GE(copy, 0);
    CSprite* c = Sprite_Data(copy);
    // The premise depends on the second texture being unreadable. If every frame came back after
    // all, the copy would own its pixels, the merge would be allowed, and there would be nothing
    // to test.
    if (!c->UsesContainerFrames()) GTEST_SKIP() << "every frame was read back";
    testing::internal::CaptureStdout();
    c->Merge(Sprite_Data(extra));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(LastError().find("sprite_merge() requires the destination sprite to have been duplicated"),
              std::string::npos);
    EXPECT_EQ(c->m_NumFrames, 2) << "unchanged";
}

TEST_F(RuntimeSprite, ADownloadFillsTheSlotWhenItsImageLoadedEventComes)
{
    // For a web address the add returns a valid index at once and queues a request. A caller can
    // store the index but has to wait for the event before relying on the size or frames.
    const int32_t index = Sprite_Add("https://ads.example/banner.png", 2, false, false, false, true, 0, 0);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Sprite_Data(index)->m_NumFrames, 0) << "empty until the download completes";
    ASSERT_NE(g_pHttpRequests, nullptr);
    EXPECT_STREQ(g_pHttpRequests->m_pURL, "https://ads.example/banner.png");
    // The frame count of 2 given to Sprite_Add is kept with the request and applied on arrival, so
    // the 10 × 4 image becomes two frames of 5 × 4.
    Finish(StripPng(10, 4), 200);
    EXPECT_EQ(Sprite_Data(index)->m_NumFrames, 2);
    EXPECT_EQ(Sprite_Data(index)->m_Width, 5);
    EXPECT_EQ(g_pHttpRequests, nullptr);
}

// An instance that worked its box out from the sprite before the image came works it out again from the image.
TEST_F(RuntimeSprite, AnInstanceShowingASpriteCollidesWithTheImageItsDownloadBrings)
{
    const int32_t index = Sprite_Add("strip.png", 10, false, false, false, true, 0, 0); // frames 10 × 20
    ASSERT_GE(index, 0);
    CRoom room;
    Run_SetCurrentRoom(&room);
    CInstance instance(0.0f, 0.0f, 100001, 5000, false);
    // A sprite change reaches instances through the rooms, so the instance has to be in the active
    // list of the current room to hear about the download.
    room.m_Active.Append(&instance);
    instance.SetSpriteIndex(index);
    // The first query does more than show a miss at 30, 30: it makes the instance work out and
    // keep a box for the 10 × 20 frame. The box is not marked dirty by hand afterwards, so only
    // the arrival of the image can refresh it.
    EXPECT_FALSE(instance.CollidesWithPoint(30, 30, false));
    // Replacing from a web address returns false even though the download is under way, because
    // nothing has been loaded yet. False alone therefore does not mean the request failed.
    EXPECT_FALSE(Sprite_Replace(index, "https://ads.example/wide.png", 1, false, false, false, true, 0, 0));
    Finish(StripPng(40, 40), 200);
    ASSERT_EQ(Sprite_Data(index)->m_Width, 40);
    EXPECT_TRUE(instance.CollidesWithPoint(30, 30, false));
    // Room and instance are locals, so the instance is unlinked and the current room cleared
    // before they go out of scope.
    room.m_Active.Remove(&instance);
    Run_SetCurrentRoom(nullptr);
}

TEST_F(RuntimeSprite, ADownloadFinishingAfterItsSlotWasReusedLeavesTheSlotAlone)
{
    const int32_t source = Sprite_Add("strip.png", 4, false, false, false, true, 0, 0); // frames 25 wide
    ASSERT_GE(source, 0);
    // At 10 × 4 this image differs in width from the 25 wide frames and the 100 wide file, so the
    // width alone shows whether a late download overwrote the slot.
    const std::vector<uint8_t> image = StripPng(10, 4);

    const int32_t deleted = Sprite_Add("http://ads.example/a.png", 1, false, false, false, true, 0, 0);
    ASSERT_TRUE(Sprite_Delete(deleted));
    // Sprite_Assign puts a copy of the source into the very index that was deleted. The index is
    // in use again when the download ends, so checking that the slot exists would not be enough to
    // tell that the request is out of date.
    ASSERT_TRUE(Sprite_Assign(deleted, source));
    Finish(image, 200);
    EXPECT_EQ(Sprite_Data(deleted)->m_Width, 25) << "deleted and assigned again: the copy stays";
    EXPECT_EQ(Sprite_Data(deleted)->m_NumFrames, 4);

    const int32_t reloaded = Sprite_Add("http://ads.example/b.png", 1, false, false, false, true, 0, 0);
    ASSERT_TRUE(Sprite_Replace(reloaded, "strip.png", 1, false, false, false, true, 0, 0));
    Finish(image, 200);
    EXPECT_EQ(Sprite_Data(reloaded)->m_Width, 100) << "replaced from a file: the file's image stays";

    const int32_t twice = Sprite_Add("http://ads.example/c.png", 1, false, false, false, true, 0, 0);
    // Two requests now aim at the same slot. They differ in frame count, 1 against 2, so the final
    // count of 2 shows that the later request was the one applied.
    EXPECT_FALSE(Sprite_Replace(twice, "http://ads.example/d.png", 2, false, false, false, true, 0, 0));
    Finish(image, 200);
    EXPECT_EQ(Sprite_Data(twice)->m_NumFrames, 0) << "the older of two downloads into one slot is dropped";
    Finish(image, 200);
    EXPECT_EQ(Sprite_Data(twice)->m_NumFrames, 2) << "the latest one loads";

    const int32_t gone = Sprite_Add("http://ads.example/e.png", 1, false, false, false, true, 0, 0);
    ASSERT_TRUE(Sprite_Delete(gone));
    Finish(image, 200);
    EXPECT_FALSE(Sprite_Exists(gone)) << "a deleted slot stays empty";

    const int32_t background = Background_Add("http://ads.example/f.png", false, false, true);
    ASSERT_GE(background, 0);
    const int32_t backgroundSource = Background_Add("strip.png", false, false, true);
    ASSERT_TRUE(Background_Delete(background));
    ASSERT_TRUE(Background_Assign(background, backgroundSource));
    Finish(image, 200);
    EXPECT_EQ(Background_Data(background)->GetWidth(), 100) << "a background reused the same way stays";
    Background_FreeAll();
    // Requests whose result was dropped must leave the list as well, not just those that filled a
    // slot.
    EXPECT_EQ(g_pHttpRequests, nullptr);
}

// The status entry follows the transfer and not the HTTP code: a 404 that brought two bytes gives
// 0, and a request that brought none gives -1. The HTTP code has its own entry.
TEST_F(RuntimeSprite, TheImageLoadedMapTellsTheOutcome)
{
    struct Case
    {
        const char* name;
        int32_t status;
        std::vector<uint8_t> body;
        double mapStatus;
        int32_t frames;
    } cases[] = {
        {"a finished download", 200, StripPng(4, 4), 0, 1},
        {"a 404 with a body still counts as received", 404, {'n', 'o'}, 0, 0},
        {"nothing received", 0, {}, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t index = Sprite_Add("http://ads.example/x.png", 1, false, false, false, true, 0, 0);
        HTTP_REQ_CONTEXT* r = g_pHttpRequests;
        r->m_pData = Received(c.body);
        r->m_ReceivedSize = int32_t(c.body.size());
        r->m_HttpStatus = c.status;
        int32_t map = -1;
        testing::internal::CaptureStdout();
        // The result callback is called directly instead of through the dispatch, so the map it
        // creates can be examined. In return the test has to destroy the map and remove the
        // request itself.
        EXPECT_EQ(r->m_pResult(r, r->m_pContext, &map), 60);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing is logged";
        CDS_Map* m = DsMap_FromIndex(map);
        ASSERT_NE(m, nullptr);
        auto real = [&](const char* key)
        {
            const DsMapEntry* e = MapEntry(m, key);
            // The fallback of -99 matches none of the expected values, so a missing key cannot
            // pass for a status of 0 or -1.
            return e != nullptr ? e->m_Value.val : -99.0;
        };
        EXPECT_EQ(real("id"), double(index));
        EXPECT_EQ(real("http_status"), double(c.status));
        EXPECT_EQ(real("status"), c.mapStatus);
        EXPECT_EQ(Sprite_Data(index)->m_NumFrames, c.frames);
        DsMap_Destroy(map);
        HttpRequest_Remove(r);
    }
}

TEST_F(RuntimeSprite, DownloadsFromALoopbackServerFillTheSlotOrLeaveItEmpty)
{
    const Fixture::LiveHttpServer server;
    // A port of 0 or less means the server never started, so the test is skipped where python3 is
    // not available instead of failing.
    if (server.port <= 0) GTEST_SKIP() << "python3 could not start the loopback server";
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port);
    struct Case
    {
        const char* name;
        const char* path;
        int32_t images;
        double httpStatus, status;
        int32_t frames, width;
        bool logged;
    } cases[] = {
        {"a PNG strip of two", "/strip.png", 2, 200, 0, 2, 5, false},
        {"a 404 with a body", "/missing", 1, 404, 0, 0, 1, false},
        {"bytes that do not decode", "/garbled.png", 1, 200, 0, 0, 1, true},
        // What came before the break decodes, but it is not the image that was sent.
        {"an image whose transfer broke off", "/cut.png", 2, 200, -1, 0, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string url = base + c.path;
        const int32_t index = Sprite_Add(url.c_str(), c.images, false, false, false, true, 0, 0);
        ASSERT_GE(index, 0);
        EXPECT_EQ(Sprite_Data(index)->m_NumFrames, 0) << "empty until the Image Loaded event";
        ASSERT_NE(g_pHttpRequests, nullptr);
        // The request is looked up again by its id once the transfer has ended, and from there the
        // test takes over the work of the dispatch: it runs the callback and cleans up.
        HTTP_REQ_CONTEXT* r = Fixture::AwaitHttpRequest(g_pHttpRequests->m_ID);
        ASSERT_NE(r, nullptr) << "the download did not finish";
        int32_t map = -1;
        testing::internal::CaptureStdout();
        EXPECT_EQ(r->m_pResult(r, r->m_pContext, &map), 60);
        const std::string log = testing::internal::GetCapturedStdout();
        const std::string line = "Failed to decode data in Sprite_Add " + url + "\n";
        // Only the tail of the log is compared, so the decoder may print its own messages first. A
        // 404 body that is no image stays silent; bad bytes under a 200 are reported.
        if (c.logged) EXPECT_TRUE(log.ends_with(line)) << log;
        else EXPECT_EQ(log, "");
        CDS_Map* m = DsMap_FromIndex(map);
        ASSERT_NE(m, nullptr);
        auto entry = [&](const char* key) { return MapEntry(m, key); };
        ASSERT_NE(entry("filename"), nullptr);
        EXPECT_STREQ(RValueStringPtr(&entry("filename")->m_Value), url.c_str());
        EXPECT_EQ(entry("id")->m_Value.val, double(index));
        EXPECT_EQ(entry("http_status")->m_Value.val, c.httpStatus);
        EXPECT_EQ(entry("status")->m_Value.val, c.status);
        const CSprite* s = Sprite_Data(index);
        EXPECT_EQ(s->m_NumFrames, c.frames);
        if (c.frames > 0)
        {
            EXPECT_EQ(s->m_Width, c.width);
            // Frame 1 begins at the column equal to the frame width, so its red value is that
            // width. A new row that expects frames needs at least two of them, or this index would
            // be out of range.
            EXPECT_EQ(s->m_ppBitmaps[1]->At(0, 0) >> 16 & 0xFF, uint32_t(c.width)) << "frame 1 starts at column 5";
        }
        DsMap_Destroy(map);
        HttpRequest_Remove(r);
    }
}

// A sprite filled in by its download is a changed sprite: instances showing it, in the room being played and
// in a kept room, collide with the image that arrived rather than with the empty sprite they started with.
TEST_F(RuntimeSprite, InstancesShowingADownloadedSpriteCollideWithTheImageThatArrived)
{
    CRoom current, kept;
    // The engine's table of kept rooms is pointed at this local array, so it has to be put back to
    // null and 0 at the end, before the array and the rooms are gone.
    CRoom* rooms[2] = {&current, &kept};
    Run_RuntimeRooms = rooms;
    Run_RuntimeRoomCount = 2;
    Run_SetCurrentRoom(&current);
    const int32_t index = Sprite_Add("http://ads.example/late.png", 1, false, false, false, true, 0, 0);
    CInstance here(0.0f, 0.0f, 100001, 5000, false), away(0.0f, 0.0f, 100002, 5000, false);
    current.m_Active.Append(&here);
    kept.m_Active.Append(&away);
    for (CInstance* instance : {&here, &away})
    {
        instance->SetSpriteIndex(index);
        // Besides checking the miss, this makes both instances work out a box from the empty
        // sprite. Each of them then holds an outdated result that the download has to replace.
        EXPECT_FALSE(instance->CollidesWithPoint(5, 5, false)) << "nothing to collide with yet";
    }
    HTTP_REQ_CONTEXT* r = g_pHttpRequests;
    const std::vector<uint8_t> png = StripPng(30, 10);
    r->m_pData = Received(png);
    r->m_ReceivedSize = int32_t(png.size());
    r->m_HttpStatus = 200;
    int32_t map = -1;
    EXPECT_EQ(r->m_pResult(r, r->m_pContext, &map), 60);
    DsMap_Destroy(map);
    HttpRequest_Remove(r);
    // The image is 30 × 10 and both instances stand at 0, 0, so the point 5, 5 is inside it.
    // Neither instance was touched by the test since the miss above.
    EXPECT_TRUE(here.CollidesWithPoint(5, 5, false));
    EXPECT_TRUE(away.CollidesWithPoint(5, 5, false)) << "an instance of a kept room";
    current.m_Active.Remove(&here);
    kept.m_Active.Remove(&away);
    Run_SetCurrentRoom(nullptr);
    Run_RuntimeRooms = nullptr;
    Run_RuntimeRoomCount = 0;
}
