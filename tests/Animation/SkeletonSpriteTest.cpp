// Skeleton sprites in a loaded game: the pose following image_index at room speed, the Animation Update
// event, flipping, copies, attachments from sprite frames, pixels of drawn skeletons, and collisions
// through the runner's instance tests.
#include "Files/Animation/Skeleton.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Textures.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Font/Font_Main.h"
#include "Files/Font/Graphics_Text.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Skeleton.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Readback.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Host/Skeleton/Skeleton.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "tests/Animation/SkeletonTrio.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/Graphics_API/TextureDrawFixture.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/SpriteFixtures.h"
#include "tests/fixtures/TestLink.h"
#include "tests/fixtures/ValueOfObject.h"
#include "tests/fixtures/Values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <variant>

namespace
{
constexpr uint32_t kBlack = 0xFF000000u;
int32_t g_AnimationUpdates = 0;
// What the game does in its Animation Update event, when anything.
void (*g_OnAnimationUpdate)() = nullptr;

void CountAnimationUpdate(CInstance*, CInstance*)
{
    ++g_AnimationUpdates;
    if (g_OnAnimationUpdate != nullptr) g_OnAnimationUpdate();
}

CodeTableEntry s_CodeTable[] = {{"obj_trio_Other_58", CountAnimationUpdate}};

// Sprite 0 is the trio; object 0 shows it and counts its Animation Update events.
std::vector<uint8_t> TrioGame()
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddRaw("DAFL", {});
    w.AddSprites({Trio::Sprite()});
    Pack::Object object;
    object.name = "obj_trio";
    object.parent = -1;
    object.sprite = 0;
    object.events[7].push_back({58, 0});
    w.AddObjects({object});
    w.AddRaw("CODE", {});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    w.AddStrings({});
    return w.Finish();
}

class SkeletonSprite : public DeviceRunnerFixture
{
protected:
    void SetUp() override
    {
        DeviceRunnerFixture::SetUp();
        if (IsSkipped()) return;
        CompiledGameLink* link = TestLink_Install();
        link->pCodeTable = s_CodeTable;
        link->codeCount = 1;
        Object_Init();
        ObjectLists_Free();
        m_Loaded = std::make_unique<Fixture::CLoadedContainer>(TrioGame());
        ASSERT_TRUE(m_Loaded->fullPass) << m_Loaded->log;
        m_Room.m_Speed = 60;
        Run_SetCurrentRoom(&m_Room);
        g_AnimationUpdates = 0;
        ASSERT_TRUE(Graphics_BeginFrame());
        Graphics_SetViewport(0, 0, kWidth, kHeight);
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        FlushVertexBatch();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        Draw_SetAlpha(1.0);
    }
    void TearDown() override
    {
        g_CurrentDrawInstance = nullptr;
        g_OnAnimationUpdate = nullptr;
        for (CInstance* instance : m_Instances)
            delete instance;
        m_Instances.clear();
        Run_SetCurrentRoom(nullptr);
        m_Loaded.reset();
        Object_ClearAll();
        ObjectLists_Free();
        TestLink_Uninstall();
        DeviceRunnerFixture::TearDown();
    }

    CInstance* Spawn(float x, float y)
    {
        auto* instance = new CInstance(x, y, 100001 + int32_t(m_Instances.size()), 0, false);
        instance->SetSpriteIndex(0);
        m_Instances.push_back(instance);
        return instance;
    }
    // Default drawing of the instance's own sprite, as the screen draw does it.
    void DrawSelf(CInstance* instance)
    {
        g_CurrentDrawInstance = instance;
        Sprite_Data(0)->Draw(int32_t(instance->m_ImageIndex), instance->m_X, instance->m_Y,
                             instance->m_ImageXScale, instance->m_ImageYScale, instance->m_ImageAngle, 0xFFFFFF, 1);
        g_CurrentDrawInstance = nullptr;
    }
    float TrackTime(CSkeletonInstance* state, int32_t track = 0)
    {
        const SkTrackEntry* entry = state->m_pState->GetCurrent(track);
        return entry != nullptr ? entry->time : -1.0f;
    }

    std::unique_ptr<Fixture::CLoadedContainer> m_Loaded;
    CRoom m_Room;
    std::vector<CInstance*> m_Instances;
};
} // namespace

TEST_F(SkeletonSprite, TheBlockLoadsAsAValidSkeletonWithItsPageTexture)
{
    CSprite* sprite = Sprite_Data(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_Kind, SPRITE_KIND_SKELETAL);
    ASSERT_NE(sprite->m_pSkeletonSprite, nullptr) << SkeletonSprite_LastError();
    ASSERT_TRUE(sprite->m_pSkeletonSprite->IsValid()) << SkeletonSprite_LastError();
    const SkAtlasPage* page = sprite->m_pSkeletonSprite->m_pAtlas->pages[0].get();
    EXPECT_EQ(page->width, 64);
    EXPECT_EQ(page->rendererObject, -1) << "the page's texture is made when it is first drawn";
    CInstance* instance = Spawn(40, 60);
    DrawSelf(instance);
    EXPECT_GE(page->rendererObject, 0);
    EXPECT_TRUE(page->image.empty());

    // A block whose lengths run past the record, or whose JSON is damaged, gives no usable skeleton.
    std::vector<uint8_t> block = Trio::Block();
    EXPECT_EQ(SkeletonSprite_LoadFromBlock(block.data(), uint32_t(block.size() - 1)), nullptr);
    block = Pack::SkeletonBlock("{\"bones\": [}", Trio::kAtlas, Trio::Png(), 64, 16);
    CSkeletonSprite* broken = SkeletonSprite_LoadFromBlock(block.data(), uint32_t(block.size()));
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->IsValid());
    EXPECT_NE(std::string(SkeletonSprite_LastError()).find("Error parsing skeleton JSON"), std::string::npos);
    CSkeletonInstance state(broken);
    state.Pose(3, 0, 0, 1, 1, 0, nullptr); // a state without skeleton does nothing
    EXPECT_EQ(state.GetFrameCount(), 0);
    SkeletonSprite_Delete(broken);
}

TEST_F(SkeletonSprite, TheAnimationFollowsImageIndexAtRoomSpeed)
{
    CInstance* instance = Spawn(40, 60);
    CSkeletonInstance* state = instance->GetSkeletonInstance();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(instance->GetImageNumber(), 120) << "2 seconds at 60 frames a second";

    DrawSelf(instance);
    DrawSelf(instance);
    EXPECT_EQ(g_AnimationUpdates, 2) << "frame 0 twice: Animation Update both times";
    EXPECT_FLOAT_EQ(TrackTime(state), 0) << "frame 0 twice: no advance";

    state->Pose(118, 40, 60, 1, 1, 0, nullptr);
    const float before = TrackTime(state);
    state->Pose(3, 40, 60, 1, 1, 0, nullptr);
    EXPECT_NEAR(TrackTime(state) - before, 5.0f / 120.0f * 2.0f, 1e-5) << "118 to 3 wraps forward 5 frames";

    Run_SetCurrentRoom(nullptr);
    EXPECT_EQ(instance->GetImageNumber(), 60) << "without a room the speed is 30";
    Run_SetCurrentRoom(&m_Room);

    state->SetAnimation("idle");
    EXPECT_EQ(instance->GetImageNumber(), 0);
    state->Pose(7, 40, 60, 1, 1, 0, nullptr);
    EXPECT_EQ(state->m_LastFrame, 7);
    EXPECT_FLOAT_EQ(TrackTime(state), 0) << "an animation of no length never advances";

    state->Pose(8, 40, 60, -2, 1, 0, nullptr);
    EXPECT_TRUE(state->m_pSkeleton->flipX);
    EXPECT_FALSE(state->m_pSkeleton->flipY);
    EXPECT_FLOAT_EQ(state->m_pSkeleton->RootBone()->scaleX, 2) << "the root keeps a positive scale";
}

TEST_F(SkeletonSprite, AnUnposedStateHasNoBoxAndTheInstanceKeepsItsSpriteBox)
{
    CInstance* instance = Spawn(40, 60);
    CollisionRect box{};
    EXPECT_FALSE(instance->GetSkeletonInstance()->GetBoundingBox(&box, 0, 40, 60, 1, 1, 0));
    DrawSelf(instance);
    ASSERT_TRUE(instance->GetSkeletonInstance()->GetBoundingBox(&box, 0, 40, 60, 1, 1, 0));
    EXPECT_EQ(box.left, 30);
    EXPECT_EQ(box.right, 50);
    EXPECT_EQ(box.top, 50);
    EXPECT_EQ(box.bottom, 70);
    // A pose that takes the last polygon away leaves no box either, where it gave one at the room's origin.
    instance->GetSkeletonInstance()->SetAttachment("hitbox", nullptr);
    instance->m_ImageIndex = 1;
    instance->m_BBoxDirty = 1;
    EXPECT_FALSE(instance->CollidesWithPoint(0, 0, false)) << "the sprite's box about (40, 60) is the instance's";
    EXPECT_FALSE(instance->GetSkeletonInstance()->GetBoundingBox(&box, 2, 40, 60, 1, 1, 0));
}

TEST_F(SkeletonSprite, CopiesCarryAttachmentsMixesAndTheLastFrame)
{
    int32_t plainIndex = -1;
    CSprite* plain = Fixture_NewSprite(8, 8, 1, 0, 0, &plainIndex);
    testing::internal::CaptureStdout();
    CInstance* source = Spawn(40, 60);
    CSkeletonInstance* state = source->GetSkeletonInstance();
    state->CreateAttachmentFromSprite("patch", plain, 0, 0, 0, 1, 1, 0);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("is not valid for use as an attachment"), std::string::npos) << console;
    EXPECT_TRUE(state->m_CreatedAttachments.empty()) << "a sprite without frame entries makes nothing";

    state->SetMix("walk", "wave", 0.25f);
    state->SetAttachment("body", "cape");
    EXPECT_STREQ(state->GetAttachmentName("body"), "body") << "cape is not an attachment of the body slot";
    state->SetSkin("gold");
    EXPECT_STREQ(state->GetSkinName(), "gold");
    state->SetAttachment("body", nullptr);
    EXPECT_EQ(state->GetAttachmentName("body"), nullptr);
    state->Pose(30, 40, 60, 1, 1, 0, nullptr);

    CInstance* copy = Spawn(0, 0);
    copy->CopyFrom(source, false);
    CSkeletonInstance* copied = copy->GetSkeletonInstance();
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied, state);
    EXPECT_EQ(copied->m_LastFrame, 30);
    EXPECT_STREQ(copied->GetSkinName(), "gold");
    EXPECT_EQ(copied->GetAttachmentName("body"), nullptr) << "the emptied slot stays empty";
    EXPECT_FLOAT_EQ(copied->m_pStateData->GetMix(copied->m_pSkeletonData->FindAnimation("walk"),
                                                 copied->m_pSkeletonData->FindAnimation("wave")),
                    0.25f);
    EXPECT_FLOAT_EQ(copied->m_pSkeleton->x, 40);
    EXPECT_NEAR(TrackTime(copied), TrackTime(state), 1e-5);
}

TEST_F(SkeletonSprite, PixelsShowTheRegionsWhereTheAnimationPutsThem)
{
    // Red at half colour and half alpha over black.
    auto QuarterRed = [](uint32_t argb) { return std::abs(int((argb >> 16) & 0xFF) - 0x3F) <= 2 && (argb & 0xFFFF) == 0; };
    CInstance* instance = Spawn(40, 60);
    DrawSelf(instance);
    std::vector<uint32_t> p = Pixels();
    // The red body is 16 square, centred on the root; walk moves the root 10 to the right per second.
    EXPECT_EQ(Pixel(p, 33, 60), 0xFFFF0000u);
    EXPECT_EQ(Pixel(p, 31, 60), kBlack);
    EXPECT_EQ(Pixel(p, 46, 53), 0xFFFF0000u);
    // The cape mesh (half transparent green) has its right angle at (60, 40) on screen.
    EXPECT_NEAR(int((Pixel(p, 62, 38) >> 8) & 0xFF), 0x80, 3);
    // The weighted blob (blue) spans from (10, 90) to (50, 60).
    EXPECT_EQ(Pixel(p, 32, 78), 0xFF0000FFu);

    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    instance->m_ImageIndex = 60;
    DrawSelf(instance);
    p = Pixels();
    EXPECT_EQ(Pixel(p, 33, 60), kBlack) << "a second later the body has moved";
    // Walk also fades the body's slot colour: half way at 1 s.
    EXPECT_TRUE(QuarterRed(Pixel(p, 43, 60))) << std::hex << Pixel(p, 43, 60);
    EXPECT_TRUE(QuarterRed(Pixel(p, 57, 60))) << std::hex << Pixel(p, 57, 60);

    // draw_skeleton_time at 1 s on a state of its own shows the same place.
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    Sprite_Data(0)->m_pSkeletonSprite->DrawTime("walk", nullptr, 1.0f, 100, 60, 1, 1, 0, 0xFFFFFF, 1);
    p = Pixels();
    EXPECT_EQ(Pixel(p, 93, 60), kBlack);
    EXPECT_TRUE(QuarterRed(Pixel(p, 103, 60))) << std::hex << Pixel(p, 103, 60);

    // Draw colour red at half alpha: the vertex colour is alpha 127, red 255.
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    Sprite_Data(0)->m_pSkeletonSprite->DrawAnimation("idle", nullptr, 0, 40, 60, 1, 1, 0, 0x0000FF, 0.5f, nullptr);
    p = Pixels();
    EXPECT_NEAR(int((Pixel(p, 40, 60) >> 16) & 0xFF), 127, 2);

    // Collision outlines in the draw colour: the box's left edge at x 30.
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    Draw_SetColour(0x00FF00);
    Sprite_Data(0)->m_pSkeletonSprite->DrawCollision(nullptr, 0, 40, 60, 1, 1, 0);
    p = Pixels();
    EXPECT_TRUE(Pixel(p, 30, 60) == 0xFF00FF00u || Pixel(p, 29, 60) == 0xFF00FF00u);
    EXPECT_EQ(Pixel(p, 40, 60), kBlack);
}

TEST_F(SkeletonSprite, APageOfAnySizeIsDrawnWholeInsideItsPaddedTexture)
{
    // The trio's squares on a 48 × 24 page, four rows down: the device pads the page to 64 × 32, and the
    // regions must still address the page's own pixels.
    std::string atlas = Trio::kAtlas;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"size: 64,16", "size: 48,24"},
                                   {"xy: 0, 0", "xy: 0, 4"}, {"xy: 16, 0", "xy: 16, 4"}, {"xy: 32, 0", "xy: 32, 4"}})
        atlas.replace(atlas.find(from), from.size(), to);
    std::vector<uint8_t> rgba(48 * 24 * 4, 0);
    for (int y = 4; y < 20; ++y)
        for (int x = 0; x < 48; ++x)
        {
            uint8_t* p = &rgba[size_t(y * 48 + x) * 4];
            p[x / 16] = 255;
            p[3] = 255;
        }
    const std::vector<uint8_t> block = Pack::SkeletonBlock(Trio::Json(), atlas, Pack::MakePng(48, 24, rgba), 48, 24);
    std::unique_ptr<CSkeletonSprite, void (*)(CSkeletonSprite*)> skeleton(
        SkeletonSprite_LoadFromBlock(block.data(), uint32_t(block.size())), SkeletonSprite_Delete);
    ASSERT_TRUE(skeleton != nullptr && skeleton->IsValid()) << SkeletonSprite_LastError();

    skeleton->DrawAnimation("idle", nullptr, 0, 40, 60, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    const std::vector<uint32_t> p = Pixels();
    const int32_t slot = int32_t(skeleton->m_pAtlas->pages[0]->rendererObject);
    ASSERT_GE(slot, 0);
    ASSERT_LT(Texture_GetUsedWidth(slot), 1.0f) << "the device is expected to pad this page";
    struct Case
    {
        const char* where;
        int32_t x, y;
        uint32_t rgb;
    };
    const Case cases[] = {
        // The red body, 16 square around (40, 60): red to every corner.
        {"body, top left", 33, 53, 0xFF0000},
        {"body, top right", 46, 53, 0xFF0000},
        {"body, bottom left", 33, 66, 0xFF0000},
        {"body, bottom right", 46, 66, 0xFF0000},
        {"just above the body", 40, 50, 0x000000},
        // The cape mesh, half transparent green, from (60, 24) down to (60, 40) and (76, 40): green to its
        // far corners.
        {"cape near its right angle", 62, 38, 0x008000},
        {"cape near its right corner", 70, 38, 0x008000},
        {"cape near its top corner", 61, 28, 0x008000},
        // The weighted blob, blue.
        {"blob", 32, 78, 0x0000FF},
    };
    for (const Case& c : cases)
    {
        const uint32_t got = Pixel(p, c.x, c.y);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.rgb >> shift) & 0xFF), 3)
                << c.where << ": " << std::hex << got;
    }

    // An attachment made from a 6 × 6 frame (padded to 8 × 8) whose last column is clear: its coordinates
    // already address the frame's texture, so the clear column lands at x 42 and nothing more is cut off.
    std::vector<uint32_t> patch(6 * 6, 0xFFFFFFFFu);
    for (int y = 0; y < 6; ++y)
        patch[size_t(y * 6 + 5)] = 0;
    const int32_t patchIndex = Sprite_AddEmpty();
    Sprite_Data(patchIndex)->LoadFromImage(patch.data(), 6, 6, 1, false, false, false, 0, 0, 1);
    CSkeletonInstance state(skeleton.get());
    state.CreateAttachmentFromSprite("patch", Sprite_Data(patchIndex), 0, 0, 0, 1, 1, 0);
    state.SetAttachment("body", "patch");
    ASSERT_STREQ(state.GetAttachmentName("body"), "patch");
    state.Pose(0, 40, 60, 1, 1, 0, nullptr);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    CSkeletonSprite::DrawSlots(state.m_pSkeleton.get(), 0xFFFFFF, 1);
    const std::vector<uint32_t> q = Pixels();
    EXPECT_EQ(Pixel(q, 37, 60), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(q, 41, 60), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(q, 42, 60), kBlack) << "the frame's clear last column";
}

// The batch takes at most Batch_GetMaxVertices vertices a request: a mesh with more triangle corners than that
// is drawn in whole triangles over several requests, every triangle of it, and draws as a smaller one does.
TEST_F(SkeletonSprite, AMeshOfMoreCornersThanOneBatchHoldsIsDrawnWhole)
{
    const int32_t triangles = Batch_GetMaxVertices() / 3 + 2;
    std::string corners = "0, 1, 2";
    corners.reserve(size_t(triangles) * 9);
    for (int32_t i = 1; i < triangles; ++i)
        corners += ", 0, 1, 2";
    std::string json = Trio::Json();
    const std::string cape = R"("uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],)";
    const size_t at = json.find(cape);
    ASSERT_NE(at, std::string::npos);
    json.replace(at, cape.size(), R"("uvs": [0, 0, 1, 0, 0, 1], "triangles": [)" + corners + "],");
    const std::vector<uint8_t> block = Pack::SkeletonBlock(json, Trio::kAtlas, Trio::Png(), 64, 16);
    std::unique_ptr<CSkeletonSprite, void (*)(CSkeletonSprite*)> skeleton(
        SkeletonSprite_LoadFromBlock(block.data(), uint32_t(block.size())), SkeletonSprite_Delete);
    ASSERT_TRUE(skeleton != nullptr && skeleton->IsValid()) << SkeletonSprite_LastError();

    skeleton->DrawAnimation("idle", nullptr, 0, 40, 60, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    const std::vector<uint32_t> p = Pixels();
    // The cape, half transparent green drawn over itself thousands of times, is green where one draw of it is.
    EXPECT_GE(int((Pixel(p, 62, 38) >> 8) & 0xFF), 0xF0) << std::hex << Pixel(p, 62, 38);
    EXPECT_EQ(Pixel(p, 62, 38) & 0xFF00FF, 0u) << std::hex << Pixel(p, 62, 38);
    // The rest of the skeleton is drawn as ever: the red body.
    EXPECT_EQ(Pixel(p, 33, 60), 0xFFFF0000u);
}

TEST_F(SkeletonSprite, SpriteDrawFormsNeverCullASkeletonAndDrawNothingWhereTheyTakeNone)
{
    CSprite* sprite = Sprite_Data(0);
    CInstance* instance = Spawn(-500, 60);
    auto triangles = [] {
        FlushVertexBatch();
        return Batch_GetTriangles();
    };
    struct Case
    {
        const char* form;
        void (*draw)(CSprite*);
        bool drawn;
    };
    // Far left of the view, well past the sprite's culling radius.
    const Case cases[] = {
        {"simple", [](CSprite* s) { s->DrawSimple(0, -500, 60); }, true},
        {"ext", [](CSprite* s) { s->Draw(0, -500, 60, 1, 1, 0, 0xFFFFFF, 1); }, true},
        {"stretched", [](CSprite* s) { s->DrawStretched(0, 10, 10, 32, 32, 0xFFFFFF, 1); }, false},
        {"part", [](CSprite* s) { s->DrawPart(0, 0, 0, 16, 16, 10, 10, 1, 1, 0xFFFFFF, 1); }, false},
        {"general",
         [](CSprite* s) { s->DrawGeneral(0, 0, 0, 16, 16, 10, 10, 1, 1, 0, ~0u, ~0u, ~0u, ~0u, 1); }, false},
        {"tiled", [](CSprite* s) { s->DrawTiled(0, 10, 10, 1, 1, true, true, 0, 0, 160, 120, 0xFFFFFF, 1); }, false},
        {"pos", [](CSprite* s) { s->DrawPos(0, 0, 0, 16, 0, 16, 16, 0, 16, 0xFFFFFF, 1); }, false},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases)
    {
        g_CurrentDrawInstance = c.drawn ? instance : nullptr;
        const int32_t before = triangles();
        c.draw(sprite);
        EXPECT_EQ(triangles() > before, c.drawn) << c.form;
        g_CurrentDrawInstance = nullptr;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing is reported";
}

TEST_F(SkeletonSprite, AnInstanceKeepsItsSkeletonWhenTheSpriteGoesUnderIt)
{
    CInstance* instance = Spawn(40, 60);
    CInstance* other = Spawn(80, 60);
    DrawSelf(instance);
    DrawSelf(other);
    // The game deletes the sprite in the Animation Update event of the draw that is posing it.
    g_OnAnimationUpdate = [] { Sprite_Delete(0); };
    FlushVertexBatch();
    const int32_t before = Batch_GetTriangles();
    DrawSelf(instance);
    g_OnAnimationUpdate = nullptr;
    FlushVertexBatch();
    EXPECT_GT(Batch_GetTriangles(), before) << "the posed state is drawn from the skeleton it was made from";
    ASSERT_FALSE(Sprite_Exists(0));
    for (CInstance* shown : {instance, other})
    {
        CSkeletonInstance* state = shown->m_pSkeleton;
        ASSERT_NE(state, nullptr);
        state->SetAnimation("wave");
        EXPECT_STREQ(state->GetAnimationName(0), "wave");
        EXPECT_STREQ(state->GetSkinName(), "default");
        CollisionRect box{};
        state->Pose(12, shown->m_X, shown->m_Y, 1, 1, 0, nullptr);
        EXPECT_TRUE(state->GetBoundingBox(&box, 12, shown->m_X, shown->m_Y, 1, 1, 0));
        EXPECT_GT(state->GetFrameCount(), 0);
    }
    CInstance* copy = Spawn(0, 0);
    copy->CopyFrom(other, false);
    ASSERT_NE(copy->m_pSkeleton, nullptr);
    EXPECT_STREQ(copy->m_pSkeleton->GetAnimationName(0), "wave") << "a copy shares the kept skeleton";
}

TEST_F(SkeletonSprite, ParticlesDrawnWithASkeletonSpriteLeaveTheDrawingInstanceAlone)
{
    CInstance* instance = Spawn(40, 60);
    DrawSelf(instance);
    CSkeletonInstance* state = instance->GetSkeletonInstance();
    const int32_t frameBefore = state->m_LastFrame;
    const int32_t updatesBefore = g_AnimationUpdates;
    static int32_t s_System = -1;
    s_System = ParticleSystem_Create();
    const int32_t type = ParticleType_Create();
    ParticleType_SetSprite(type, 0, true, false, false);
    ParticleType_SetLife(type, 100, 100);
    Particles_Create(s_System, 20, 30, type, 3);
    // An Animation Update event that destroys the system would pull it from under its own drawing.
    g_OnAnimationUpdate = [] { ParticleSystem_Destroy(s_System); };
    FlushVertexBatch();
    const int32_t before = Batch_GetTriangles();
    g_CurrentDrawInstance = instance; // the system is drawn from the instance's Draw event
    ParticleSystem_Draw(s_System);
    g_CurrentDrawInstance = nullptr;
    g_OnAnimationUpdate = nullptr;
    FlushVertexBatch();
    EXPECT_GT(Batch_GetTriangles(), before) << "the particles are drawn";
    EXPECT_EQ(g_AnimationUpdates, updatesBefore) << "a particle is not the instance: no Animation Update";
    EXPECT_EQ(state->m_LastFrame, frameBefore) << "nor is the instance's skeleton posed";
    ParticleSystem_Destroy(s_System);
    ParticleType_Destroy(type);
}

TEST_F(SkeletonSprite, TextInAFontMadeFromASkeletonSpriteLeavesTheDrawingInstanceAlone)
{
    CInstance* instance = Spawn(40, 60);
    DrawSelf(instance);
    const int32_t updatesBefore = g_AnimationUpdates;
    static int32_t s_Font = -1;
    s_Font = Font_AddSpriteExt(0, "AB", false, 0);
    ASSERT_GE(s_Font, 0);
    Draw_SetFont(s_Font);
    // An Animation Update event that deletes the font would pull it from under its own drawing.
    g_OnAnimationUpdate = [] { Font_Delete(s_Font); };
    g_CurrentDrawInstance = instance; // the text is drawn from the instance's Draw event
    Text_Draw(10, 10, "ABAB", -1, -1);
    g_CurrentDrawInstance = nullptr;
    g_OnAnimationUpdate = nullptr;
    EXPECT_EQ(g_AnimationUpdates, updatesBefore) << "a glyph is not the instance: no Animation Update";
    Draw_SetFont(-1);
    Font_Delete(s_Font);
}

TEST_F(SkeletonSprite, ASkeletonWithoutAnimationsOrBonesDrawsAndAnswersQuietly)
{
    std::string noAnimations = Trio::Json();
    noAnimations = noAnimations.substr(0, noAnimations.find("\"events\":")) + "\"animations\": {}\n}";
    const std::string noBones = R"({"bones": [], "slots": [], "skins": {}, "animations": {"walk": {}}})";
    for (const std::string& json : {noAnimations, noBones})
    {
        SCOPED_TRACE(json.substr(0, 40));
        const std::vector<uint8_t> block = Pack::SkeletonBlock(json, Trio::kAtlas, Trio::Png(), 64, 16);
        CSkeletonSprite* skeleton = SkeletonSprite_LoadFromBlock(block.data(), uint32_t(block.size()));
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->IsValid(), json == noAnimations) << SkeletonSprite_LastError();
        CSprite* sprite = Sprite_Data(0);
        std::swap(sprite->m_pSkeletonSprite, skeleton);
        CInstance* instance = Spawn(40, 60);
        CSkeletonInstance* state = instance->GetSkeletonInstance();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(instance->GetImageNumber(), 0);
        DrawSelf(instance);
        state->SetAnimation("walk");
        state->SetAnimation(nullptr);
        state->SetAnimationOnTrack("walk", 2);
        state->SetAnimationOnTrack(nullptr, 1);
        state->ClearTrack(3);
        state->SetMix("walk", "wave", 0.5f);
        state->SetSkin("gold");
        state->SetAttachment("body", "body");
        EXPECT_EQ(state->GetAnimationName(0), nullptr);
        CollisionRect box{};
        state->GetBoundingBox(&box, 5, 40, 60, 1, 1, 0);
        testing::internal::CaptureStdout();
        state->GetAnimationDuration("walk");
        testing::internal::GetCapturedStdout();
        sprite->m_pSkeletonSprite->DrawAnimation("walk", "gold", 3, 40, 60, 1, 1, 0, 0xFFFFFF, 1, instance);
        sprite->m_pSkeletonSprite->DrawTime("walk", nullptr, 0.5f, 40, 60, 1, 1, 0, 0xFFFFFF, 1);
        sprite->m_pSkeletonSprite->DrawCollision(nullptr, 3, 40, 60, 1, 1, 0);
        std::swap(sprite->m_pSkeletonSprite, skeleton);
        SkeletonSprite_Delete(skeleton);
        instance->SetSpriteIndex(0);
    }
}

TEST_F(SkeletonSprite, AnAnimationUpdateEventThatDrawsTheInstanceDoesNotFireItselfAgain)
{
    static CInstance* s_Instance = nullptr;
    static int32_t s_Depth = 0, s_Deepest = 0;
    s_Instance = Spawn(40, 60);
    s_Depth = s_Deepest = 0;
    // The event draws the instance again (as draw_self would); a limit keeps a runaway chain finite here.
    g_OnAnimationUpdate = []
    {
        s_Deepest = std::max(s_Deepest, ++s_Depth);
        if (s_Depth < 20)
        {
            CInstance* const drawing = g_CurrentDrawInstance;
            g_CurrentDrawInstance = s_Instance;
            Sprite_Data(0)->Draw(3, s_Instance->m_X, s_Instance->m_Y, 1, 1, 0, 0xFFFFFF, 1);
            g_CurrentDrawInstance = drawing;
        }
        --s_Depth;
    };
    FlushVertexBatch();
    const int32_t before = Batch_GetTriangles();
    DrawSelf(s_Instance);
    g_OnAnimationUpdate = nullptr;
    FlushVertexBatch();
    EXPECT_EQ(s_Deepest, 1) << "the draw inside the event poses and draws without firing it again";
    EXPECT_GT(Batch_GetTriangles(), before);
    DrawSelf(s_Instance);
    EXPECT_EQ(s_Deepest, 1);
    EXPECT_GE(g_AnimationUpdates, 2) << "the next draw fires the event again";
}

TEST_F(SkeletonSprite, InstanceCollisionsUseTheBoundingPolygons)
{
    CInstance* a = Spawn(40, 60);
    DrawSelf(a);
    struct Case
    {
        const char* name;
        bool (*test)(CInstance*);
        bool expected;
    };
    const Case cases[] = {
        {"point inside", [](CInstance* i) { return i->CollidesWithPoint(45, 65, true); }, true},
        {"point outside", [](CInstance* i) { return i->CollidesWithPoint(52, 65, true); }, false},
        {"line across", [](CInstance* i) { return i->CollidesWithLine(0, 60, 100, 60, true); }, true},
        {"line past", [](CInstance* i) { return i->CollidesWithLine(0, 80, 100, 80, true); }, false},
        {"rectangle overlapping", [](CInstance* i) { return i->CollidesWithRectangle(45, 45, 60, 55, true); }, true},
        {"rectangle apart", [](CInstance* i) { return i->CollidesWithRectangle(55, 45, 60, 55, true); }, false},
        {"ellipse overlapping", [](CInstance* i) { return i->CollidesWithEllipse(44, 56, 64, 76, true); }, true},
        {"ellipse apart", [](CInstance* i) { return i->CollidesWithEllipse(52, 72, 70, 90, true); }, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.test(a), c.expected) << c.name;

    CInstance* b = Spawn(55, 60);
    DrawSelf(b);
    EXPECT_TRUE(a->CollidesWithInstance(b, true)) << "two skeletons whose squares overlap";
    b->SetPosition(75, 60);
    DrawSelf(b);
    EXPECT_FALSE(a->CollidesWithInstance(b, true));

    int32_t spriteIndex = -1;
    CSprite* dot = Fixture_NewSprite(4, 4, 1, 0, 0, &spriteIndex);
    dot->m_Precise = 1;
    Fixture_SetMasks(dot, 1, [](int32_t, int32_t x, int32_t y) { return x == 3 && y == 3; });
    auto* plain = new CInstance(46, 52, 200001, 0, false);
    m_Instances.push_back(plain);
    plain->SetSpriteIndex(spriteIndex);
    EXPECT_TRUE(a->CollidesWithInstance(plain, true)) << "the sprite's one solid pixel (49, 55) is inside";
    plain->SetPosition(48, 52);
    EXPECT_FALSE(a->CollidesWithInstance(plain, true)) << "now at (51, 55), outside the square";
}

namespace
{
TRoutine Builtin(const char* name)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int32_t i = 0; i < g_FunctionCount; ++i)
            if (std::strcmp(g_pFunctions[i].m_Name, name) == 0) return g_pFunctions[i].m_pFunction;
        Graphics_AddSkeletonFunctions();
    }
    return nullptr;
}

using Arg = std::variant<double, const char*>;

RValue Call(const char* name, CInstance* self, std::initializer_list<Arg> arguments)
{
    std::vector<RValue> args;
    for (const Arg& a : arguments)
    {
        RValue v{};
        if (std::holds_alternative<double>(a))
        {
            v.val = std::get<double>(a);
            v.kind = VALUE_REAL;
        }
        else
            ZVCreateString(&v, std::get<const char*>(a));
        args.push_back(v);
    }
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    TRoutine f = Builtin(name);
    EXPECT_NE(f, nullptr) << name;
    if (f != nullptr) f(&result, self, self, int32_t(args.size()), args.data());
    for (RValue& v : args)
        RValueRelease(&v);
    return result;
}

std::string Text(RValue v)
{
    std::string t = v.Kind() == VALUE_STRING ? RValueStringPtr(&v) : "<not a string>";
    RValueRelease(&v);
    return t;
}

double Real(const RValue& v)
{
    return v.Kind() == VALUE_REAL ? v.val : -999;
}

std::string LastError()
{
    std::string text = g_pLastErrorText != nullptr && g_pLastErrorText->m_pText != nullptr ? g_pLastErrorText->m_pText : "";
    if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
    g_pLastErrorText = nullptr;
    g_ErrorOccurred = false;
    return text;
}

bool MapHas(int32_t map, const char* key)
{
    RValue k{};
    ZVCreateString(&k, key);
    const bool has = g_DsMaps.Find(map)->Find(&k) != nullptr;
    RValueRelease(&k);
    return has;
}
} // namespace

// A sprite named by NaN or an infinity is none: the skeleton built-ins that take a sprite draw, list and attach
// nothing of it, where the getter read it as 0 and reached the game's first sprite (here the trio).
TEST_F(SkeletonSprite, ASpriteNamedByANumberThatIsNoWholeNumberOf32BitsIsNone)
{
    CInstance* skeleton = Spawn(40, 60);
    DrawSelf(skeleton);
    ASSERT_NE(skeleton->m_pSkeleton, nullptr);
    const int32_t list = g_DsLists.Allocate();
    g_DsLists.Store(list, new CDS_List());
    LastError();
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)})
    {
        SCOPED_TRACE(bad);
        FlushVertexBatch();
        const int32_t before = Batch_GetTriangles();
        Call("draw_skeleton", skeleton, {bad, "walk", "default", 0.0, 40.0, 60.0, 1.0, 1.0, 0.0, 16777215.0, 1.0});
        Call("draw_skeleton_time", skeleton, {bad, "walk", "default", 0.0, 40.0, 60.0, 1.0, 1.0, 0.0, 16777215.0, 1.0});
        FlushVertexBatch();
        EXPECT_EQ(Batch_GetTriangles(), before) << "nothing drawn";
        Call("skeleton_animation_list", nullptr, {bad, double(list)});
        EXPECT_NE(LastError().find("skeleton_animation_list: Sprite is not a Skeleton"), std::string::npos);
        EXPECT_EQ(g_DsLists.Find(list)->Size(), 0);
        EXPECT_EQ(Real(Call("skeleton_attachment_create", skeleton, {"p", bad, 0.0})), -1);
        Call("skeleton_attachment_set", skeleton, {"body", "body"});
        ASSERT_EQ(Text(Call("skeleton_attachment_get", skeleton, {"body"})), "body");
        Call("skeleton_attachment_set", skeleton, {"body", bad});
        EXPECT_EQ(Text(Call("skeleton_attachment_get", skeleton, {"body"})), "") << "no sprite: the slot is cleared";
    }
    EXPECT_EQ(LastError(), "");
}

TEST_F(SkeletonSprite, BuiltinsAnswerAsTheirTableSays)
{
    CInstance* skeleton = Spawn(40, 60);
    int32_t plainIndex = -1;
    Fixture_NewSprite(8, 8, 1, 0, 0, &plainIndex);
    auto* plain = new CInstance(0, 0, 300001, 0, false);
    m_Instances.push_back(plain);
    plain->SetSpriteIndex(plainIndex);
    plain->m_ImageIndex = 5;
    skeleton->m_ImageIndex = 9;

    // A sprite with a frame entry to make an attachment from.
    std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
    const int32_t patchIndex = Sprite_AddEmpty();
    Sprite_Data(patchIndex)->LoadFromImage(white.data(), 4, 4, 1, false, false, false, 0, 0, 1);
    const char* patchName = Sprite_GetName(patchIndex);
    ASSERT_NE(patchName, nullptr);

    const int32_t list = g_DsLists.Allocate();
    g_DsLists.Store(list, new CDS_List());
    const int32_t map = CreateDsMapFromPairs(0);

    testing::internal::CaptureStdout();
    struct Case
    {
        const char* what;
        RValue result;
        double expected;
    };
    const Case reals[] = {
        {"animation_set without a state", Call("skeleton_animation_set", plain, {"walk"}), 0},
        {"animation_set", Call("skeleton_animation_set", skeleton, {"wave"}), 1},
        {"animation_set_ext without a state", Call("skeleton_animation_set_ext", plain, {"walk", 1.0}), -1},
        {"animation_set_ext on track 1", Call("skeleton_animation_set_ext", skeleton, {"walk", 1.0}), 1},
        {"duration", Call("skeleton_animation_get_duration", skeleton, {"walk"}), 2},
        {"duration of a missing animation", Call("skeleton_animation_get_duration", skeleton, {"nope"}), 0},
        {"duration without a state", Call("skeleton_animation_get_duration", plain, {"walk"}), 0},
        {"mix", Call("skeleton_animation_mix", skeleton, {"walk", "wave", 0.5}), 1},
        {"mix of an unknown name is harmless", Call("skeleton_animation_mix", skeleton, {"walk", "dash", 0.5}), 1},
        {"mix without a state", Call("skeleton_animation_mix", plain, {"walk", "wave", 0.5}), -1},
        {"skin_set", Call("skeleton_skin_set", skeleton, {"gold"}), 1},
        {"skin_set without a state", Call("skeleton_skin_set", plain, {"gold"}), -1},
        {"attachment_create with sub-image -1", Call("skeleton_attachment_create", skeleton,
                                                     {"p", double(patchIndex), -1.0, 0.0, 0.0, 1.0, 1.0, 0.0}), -1},
        {"attachment_create with only a name", Call("skeleton_attachment_create", skeleton, {"p"}), -1},
        {"attachment_create of a missing sprite", Call("skeleton_attachment_create", skeleton,
                                                       {"p", 999.0, 0.0}), -1},
        {"attachment_create", Call("skeleton_attachment_create", skeleton,
                                   {patchName, double(patchIndex), 0.0, 0.0, 0.0, 1.0, 1.0, 0.0}), 1},
        {"attachment_set by sprite index", Call("skeleton_attachment_set", skeleton, {"body", double(patchIndex)}), 1},
        {"attachment_set without a state", Call("skeleton_attachment_set", plain, {"body", "x"}), -1},
        {"collision_draw_set", Call("skeleton_collision_draw_set", skeleton, {1.0}), 1},
        {"collision_draw_set without a state", Call("skeleton_collision_draw_set", plain, {1.0}), -1},
        {"bone_data_get of the root", Call("skeleton_bone_data_get", skeleton, {"root", double(map)}), 1},
        {"bone_data_get of a missing bone", Call("skeleton_bone_data_get", skeleton, {"ghost", double(map)}), 0},
        {"bone_data_get into a missing map", Call("skeleton_bone_data_get", skeleton, {"root", 9999.0}), 0},
        {"bone_data_get without a state", Call("skeleton_bone_data_get", plain, {"root", double(map)}), -1},
        {"bone_state_set", Call("skeleton_bone_state_set", skeleton, {"arm", double(map)}), 1},
        {"bone_state_get", Call("skeleton_bone_state_get", skeleton, {"hand", double(map)}), 1},
        {"bone_data_set", Call("skeleton_bone_data_set", skeleton, {"ghost", double(map)}), 0},
        {"animation_clear", Call("skeleton_animation_clear", skeleton, {5.0}), 0},
        {"draw_skeleton of a plain sprite", Call("draw_skeleton", skeleton, {double(plainIndex), "walk", "default",
                                                 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 16777215.0, 1.0}), -1},
        {"draw_skeleton", Call("draw_skeleton", skeleton, {0.0, "walk", "default", 0.0, 40.0, 60.0, 1.0, 1.0, 0.0,
                                                          16777215.0, 1.0}), -1},
    };
    const std::string console = testing::internal::GetCapturedStdout();
    for (const Case& c : reals)
        EXPECT_EQ(Real(c.result), c.expected) << c.what;
    EXPECT_EQ(plain->m_ImageIndex, 5) << "a plain sprite keeps its image_index";
    EXPECT_EQ(skeleton->m_ImageIndex, 0);
    EXPECT_NE(console.find("WARNING: Could not find animation \"nope\""), std::string::npos) << console;
    EXPECT_EQ(LastError(), "") << "none of these reports an error";

    EXPECT_EQ(Text(Call("skeleton_animation_get_ext", skeleton, {1.0})), "walk");
    EXPECT_EQ(Text(Call("skeleton_animation_get_ext", skeleton, {2.0})), "") << "an empty track";
    EXPECT_EQ(Text(Call("skeleton_animation_get", skeleton, {})), "walk") << "draw_skeleton set walk on track 0";
    EXPECT_EQ(Text(Call("skeleton_animation_get", plain, {})), "");
    EXPECT_EQ(Text(Call("skeleton_skin_get", skeleton, {})), "default") << "draw_skeleton set the default skin";
    EXPECT_EQ(Text(Call("skeleton_attachment_get", skeleton, {"body"})), "body")
        << "the default skin's setup attachment came back with it";
    Call("skeleton_attachment_set", skeleton, {"body", double(patchIndex)});
    EXPECT_EQ(Text(Call("skeleton_attachment_get", skeleton, {"body"})), patchName);
    Call("skeleton_attachment_set", skeleton, {"body", -1.0});
    EXPECT_EQ(Text(Call("skeleton_attachment_get", skeleton, {"body"})), "") << "-1 empties the slot";
    EXPECT_EQ(Text(Call("skeleton_attachment_get", plain, {"body"})), "");

    const int32_t rootMap = CreateDsMapFromPairs(0);
    Call("skeleton_bone_data_get", skeleton, {"root", double(rootMap)});
    EXPECT_FALSE(MapHas(rootMap, "parent")) << "the root has no parent";
    EXPECT_TRUE(MapHas(rootMap, "length"));
    Call("skeleton_bone_data_get", skeleton, {"arm", double(map)});
    EXPECT_TRUE(MapHas(map, "parent"));
    EXPECT_TRUE(MapHas(map, "worldScaleY")) << "left by bone_state_get";

    struct ErrorCase
    {
        const char* builtin;
        double sprite, list;
        const char* error;
    };
    const ErrorCase errors[] = {
        {"skeleton_animation_list", double(plainIndex), double(list), "skeleton_animation_list: Sprite is not a Skeleton"},
        {"skeleton_skin_list", 999, double(list), "skeleton_skin_list: Sprite is not a Skeleton"},
        {"skeleton_slot_data", double(plainIndex), double(list), "skeleton_slot_map: Sprite is not a Skeleton"},
        {"skeleton_animation_list", 0, 77, "Data structure with index does not exist."},
        {"skeleton_slot_data", 0, -1, "Data structure with index does not exist."},
    };
    for (const ErrorCase& e : errors)
    {
        EXPECT_EQ(Real(Call(e.builtin, skeleton, {e.sprite, e.list})), -1) << e.builtin;
        EXPECT_NE(LastError().find(e.error), std::string::npos) << e.builtin << " should report " << e.error;
    }
    CDS_List* names = g_DsLists.Find(list);
    Call("skeleton_animation_list", skeleton, {0.0, double(list)});
    Call("skeleton_skin_list", skeleton, {0.0, double(list)});
    ASSERT_EQ(names->Size(), 5);
    EXPECT_STREQ(RValueStringPtr(names->GetItem(0)), "walk");
    EXPECT_STREQ(RValueStringPtr(names->GetItem(2)), "idle");
    EXPECT_STREQ(RValueStringPtr(names->GetItem(3)), "default");
    names->Clear();
    Call("skeleton_slot_data", skeleton, {0.0, double(list)});
    ASSERT_EQ(names->Size(), 4);
    const int32_t slotMap = int32_t(names->GetItem(1)->val);
    RValue key{};
    ZVCreateString(&key, "bone");
    EXPECT_STREQ(RValueStringPtr(&g_DsMaps.Find(slotMap)->Find(&key)->m_Value), "root");
    RValueRelease(&key);
    EXPECT_EQ(LastError(), "");
}

// The page texture is made when the skeleton is first drawn; a first draw into a surface lands in the surface,
// after what was already drawn there.
TEST_F(SkeletonSprite, AFirstDrawIntoASurfaceMakesThePageAndLandsInTheSurface)
{
    const int32_t surface = Surface_Create(kWidth, kHeight, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    Draw_Clear(0xFF000000u);
    Draw_SetColour(0x00FF00);
    Draw_Rectangle(100, 100, 110, 110, false);
    CInstance* instance = Spawn(40, 60);
    DrawSelf(instance);
    FlushVertexBatch();
    Surface_ResetTarget();
    auto pixel = [&](int32_t x, int32_t y) {
        uint32_t* p = static_cast<uint32_t*>(Graphics_ReadTexturePixels(
            Texture_GetDeviceTexture(Surface_Find(surface)->texture), x, y, 1, 1));
        const uint32_t v = p != nullptr ? *p : 0;
        MemoryManager::Free(p);
        return v;
    };
    EXPECT_EQ(pixel(33, 60), 0xFFFF0000u) << std::hex << pixel(33, 60);
    EXPECT_EQ(pixel(105, 105), 0xFF00FF00u) << std::hex << pixel(105, 105);
    const std::vector<uint32_t> screen = Pixels();
    EXPECT_EQ(Pixel(screen, 33, 60), kBlack) << "nothing reached the screen";
    Surface_Free(surface, true);
}

// Names that no animation, skin, slot or bone has, tracks and numbers of every sort, attachments made twice
// and the collision outlines switched both ways: each answers quietly, and the state still poses and draws.
TEST_F(SkeletonSprite, BuiltinsTakeAnyNamesAndNumbersQuietly)
{
    CInstance* skeleton = Spawn(40, 60);
    const double nan = std::nan(""), inf = HUGE_VAL;
    std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
    const int32_t patchIndex = Sprite_AddEmpty();
    Sprite_Data(patchIndex)->LoadFromImage(white.data(), 4, 4, 1, false, false, false, 0, 0, 1);
    const int32_t map = CreateDsMapFromPairs(0);
    testing::internal::CaptureStdout();
    struct Case
    {
        const char* builtin;
        std::vector<Arg> args;
    };
    const std::vector<Case> cases = {
        {"skeleton_animation_set", {"no such animation"}},
        {"skeleton_animation_set_ext", {"wave", nan}},
        {"skeleton_animation_set_ext", {"wave", -1.0}},
        {"skeleton_animation_set_ext", {"wave", 3e9}},
        {"skeleton_animation_set_ext", {"wave", 2147483647.0}},
        {"skeleton_animation_get_ext", {-5.0}},
        {"skeleton_animation_get_ext", {inf}},
        {"skeleton_animation_clear", {nan}},
        {"skeleton_animation_clear", {-1.0}},
        {"skeleton_animation_mix", {"walk", "wave", nan}},
        {"skeleton_animation_mix", {"walk", "wave", -inf}},
        {"skeleton_animation_mix", {"walk", "nothing", 1.0}},
        {"skeleton_skin_set", {"no such skin"}},
        {"skeleton_attachment_set", {"no such slot", "body"}},
        {"skeleton_attachment_set", {"body", "no such attachment"}},
        {"skeleton_attachment_set", {"body", 99999.0}},
        {"skeleton_attachment_create", {"patch", double(patchIndex), 0.0, nan, inf, 0.0, -1.0, nan}},
        {"skeleton_attachment_create", {"patch", double(patchIndex), 2147483647.0, 0.0, 0.0, 1.0, 1.0, 0.0}},
        {"skeleton_attachment_set", {"body", "patch"}},
        {"skeleton_collision_draw_set", {1.0}},
        {"skeleton_bone_state_set", {"arm", double(map)}},
        {"skeleton_bone_state_get", {"ghost", nan}},
        {"skeleton_bone_data_get", {"root", -1.0}},
        {"skeleton_animation_get_duration", {"no such animation"}},
        {"draw_skeleton", {0.0, "no such animation", "no such skin", nan, nan, inf, nan, 0.0, inf, -1.0, nan}},
        {"draw_skeleton_time", {0.0, "walk", "gold", nan, 40.0, 60.0, 1.0, 1.0, 0.0, 16777215.0, 1.0}},
        {"draw_skeleton_time", {0.0, "walk", "gold", -inf, 40.0, 60.0, 1e30, -1e30, 1e30, 16777215.0, 1.0}},
        {"draw_skeleton_collision", {0.0, "nothing", -2147483648.0, 40.0, 60.0, 0.0, 0.0, nan, 0.0}},
        {"draw_skeleton", {-1.0, "walk", "default", 0.0, 40.0, 60.0, 1.0, 1.0, 0.0, 16777215.0, 1.0}},
        {"draw_skeleton", {3e9, "walk", "default", 0.0, 40.0, 60.0, 1.0, 1.0, 0.0, 16777215.0, 1.0}},
    };
    std::vector<std::string> errors;
    for (const Case& c : cases)
    {
        std::vector<RValue> args;
        for (const Arg& a : c.args)
        {
            RValue v{};
            if (std::holds_alternative<double>(a))
            {
                v.val = std::get<double>(a);
                v.kind = VALUE_REAL;
            }
            else
                ZVCreateString(&v, std::get<const char*>(a));
            args.push_back(v);
        }
        RValue result{};
        result.kind = VALUE_UNDEFINED;
        Builtin(c.builtin)(&result, skeleton, skeleton, int32_t(args.size()), args.data());
        RValueRelease(&result);
        for (RValue& v : args)
            RValueRelease(&v);
        errors.push_back(LastError());
    }
    testing::internal::GetCapturedStdout();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(errors[i], "") << cases[i].builtin << " " << i;
    EXPECT_EQ(skeleton->GetSkeletonInstance()->m_CreatedAttachments.size(), 2u);
    // draw_skeleton with a skin put the slots back to their setup attachments.
    EXPECT_STREQ(skeleton->GetSkeletonInstance()->GetAttachmentName("body"), "body");
    Call("skeleton_attachment_set", skeleton, {"body", "patch"});
    EXPECT_STREQ(skeleton->GetSkeletonInstance()->GetAttachmentName("body"), "patch");
    FlushVertexBatch();
    const int32_t before = Batch_GetTriangles();
    DrawSelf(skeleton);
    FlushVertexBatch();
    EXPECT_GT(Batch_GetTriangles(), before) << "the state still draws";
    Call("skeleton_collision_draw_set", skeleton, {0.0});
    EXPECT_EQ(skeleton->GetSkeletonInstance()->m_DrawCollision, 0);
}

// draw_self with an image_alpha that is no number (a game's 0 / 0) draws nothing, for a skeleton and for an
// image alike, and an infinite one draws without a conversion the language leaves undefined.
TEST_F(SkeletonSprite, DrawSelfWithAnAlphaThatIsNoNumberDrawsNothing)
{
    std::vector<uint32_t> white(8 * 8, 0xFFFFFFFFu);
    const int32_t plainIndex = Sprite_AddEmpty();
    Sprite_Data(plainIndex)->LoadFromImage(white.data(), 8, 8, 1, false, false, false, 0, 0, 1);
    CInstance* skeleton = Spawn(40, 60);
    CInstance* plain = Spawn(100, 20);
    plain->SetSpriteIndex(plainIndex);
    for (CInstance* instance : {skeleton, plain})
        instance->m_ImageBlend = 0xFFFFFF;
    for (double alpha : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300})
    {
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        for (CInstance* instance : {skeleton, plain})
        {
            instance->m_ImageAlpha = float(alpha);
            Draw_Self(instance);
        }
        const std::vector<uint32_t> p = Pixels();
        if (std::isnan(alpha))
        {
            EXPECT_EQ(Pixel(p, 33, 60), kBlack) << "skeleton";
            EXPECT_EQ(Pixel(p, 104, 24), kBlack) << "image";
        }
        else if (alpha > 0)
        {
            EXPECT_EQ(Pixel(p, 104, 24), 0xFFFFFFFFu) << "an image at an alpha above 1 is opaque";
        }
    }
}

// A script object whose valueOf gives the calling instance another sprite frees its skeleton state, and one
// whose valueOf deletes the skeleton sprite frees the skeleton: the built-in converting it then does nothing.
TEST_F(SkeletonSprite, AnArgumentThatTakesTheStateOrSkeletonAwayLeavesTheCallWithNothingToDo)
{
    CInstance* instance = Spawn(40, 60);
    int32_t plainIndex = -1;
    Fixture_NewSprite(8, 8, 1, 0, 0, &plainIndex);
    const int32_t list = g_DsLists.Allocate();
    g_DsLists.Store(list, new CDS_List());
    const int32_t map = CreateDsMapFromPairs(0);
    RValue walk{};
    ZVCreateString(&walk, "walk");
    RValue root{};
    ZVCreateString(&root, "root");
    const auto call = [&](const char* name, std::vector<RValue> args)
    {
        RValue result{};
        result.kind = VALUE_UNDEFINED;
        Builtin(name)(&result, instance, instance, int32_t(args.size()), args.data());
        const double answer = result.Kind() == VALUE_REAL ? result.val : -99.0;
        RValueRelease(&result);
        return answer;
    };
    {
        Fixture::ValueOfObject regive([&] { instance->SetSpriteIndex(plainIndex); }, double(map));
        const std::vector<std::pair<const char*, std::vector<RValue>>> cases = {
            {"skeleton_animation_set_ext", {walk, regive}}, {"skeleton_animation_clear", {regive}},
            {"skeleton_bone_data_get", {root, regive}},     {"skeleton_bone_data_set", {root, regive}},
            {"skeleton_bone_state_get", {root, regive}},    {"skeleton_bone_state_set", {root, regive}},
            {"skeleton_attachment_create", {walk, Fixture::Real(plainIndex), regive}},
        };
        for (const auto& [name, args] : cases)
        {
            SCOPED_TRACE(name);
            instance->SetSpriteIndex(0);
            ASSERT_NE(instance->m_pSkeleton, nullptr);
            call(name, args);
            EXPECT_EQ(instance->m_pSkeleton, nullptr);
        }
    }
    Fixture::ValueOfObject deleting([] { Sprite_Delete(0); }, double(list));
    const std::vector<std::pair<const char*, std::vector<RValue>>> cases = {
        {"draw_skeleton",
         {Fixture::Real(0), walk, walk, deleting, Fixture::Real(40), Fixture::Real(60), Fixture::Real(1),
          Fixture::Real(1), Fixture::Real(0), Fixture::Real(0xFFFFFF), Fixture::Real(1)}},
        {"draw_skeleton_time",
         {Fixture::Real(0), walk, walk, Fixture::Real(0), Fixture::Real(40), Fixture::Real(60), Fixture::Real(1),
          Fixture::Real(1), Fixture::Real(0), deleting, Fixture::Real(1)}},
        {"draw_skeleton_collision",
         {Fixture::Real(0), walk, deleting, Fixture::Real(40), Fixture::Real(60), Fixture::Real(1), Fixture::Real(1),
          Fixture::Real(0), Fixture::Real(0)}},
        {"skeleton_animation_list", {Fixture::Real(0), deleting}},
        {"skeleton_skin_list", {Fixture::Real(0), deleting}},
        {"skeleton_slot_data", {Fixture::Real(0), deleting}},
    };
    for (const auto& [name, args] : cases)
    {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        instance = Spawn(40, 60);
        const int32_t triangles = Batch_GetTriangles();
        call(name, args);
        FlushVertexBatch();
        EXPECT_FALSE(Sprite_Exists(0));
        EXPECT_EQ(Batch_GetTriangles(), triangles) << "nothing drawn";
        EXPECT_EQ(g_DsLists.Find(list)->Size(), 0) << "nothing listed";
    }
    RValueRelease(&walk);
    RValueRelease(&root);
    delete g_DsLists.Take(list);
    delete g_DsMaps.Take(map);
}

// An attachment made from a sprite of the game's own draws from that sprite's texture; once the sprite is
// deleted or replaced the texture is gone, and a later sprite may take its slot.
TEST_F(SkeletonSprite, AnAttachmentDrawsNothingOnceTheTextureOfItsSpriteIsGone)
{
    const auto Make = [](uint32_t colour)
    {
        const std::vector<uint32_t> pixels(8 * 8, colour);
        const int32_t index = Sprite_AddEmpty();
        EXPECT_TRUE(Sprite_Data(index)->LoadFromImage(pixels.data(), 8, 8, 1, false, false, false, 4, 4, 1));
        return index;
    };
    for (const bool replace : {false, true})
    {
        SCOPED_TRACE(replace ? "replaced" : "deleted");
        CInstance* instance = Spawn(40, 60);
        CSkeletonInstance* state = instance->GetSkeletonInstance();
        const int32_t green = Make(0xFF00FF00u);
        const int32_t texture = Sprite_Data(green)->m_ppFrames[0]->texture;
        state->CreateAttachmentFromSprite("patch", Sprite_Data(green), 0, 0, 0, 1, 1, 0);
        state->SetAttachment("body", "patch");
        ASSERT_STREQ(state->GetAttachmentName("body"), "patch");
        const auto Shown = [&](CInstance* drawn)
        {
            g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
            Sprite_Data(0)->m_pSkeletonSprite->DrawAnimation("idle", "default", 0, 40, 60, 1, 1, 0, 0xFFFFFF, 1, drawn);
            return Pixel(Pixels(), 40, 60);
        };
        EXPECT_EQ(Shown(instance), 0xFF00FF00u);

        // The same texture slot now holds a white image.
        const std::vector<uint32_t> white(8 * 8, 0xFFFFFFFFu);
        if (replace)
            ASSERT_TRUE(Sprite_Data(green)->LoadFromImage(white.data(), 8, 8, 1, false, false, false, 4, 4, 1));
        else
            ASSERT_TRUE(Sprite_Delete(green));
        const int32_t other = replace ? green : Make(0xFFFFFFFFu);
        ASSERT_EQ(Sprite_Data(other)->m_ppFrames[0]->texture, texture);
        EXPECT_EQ(Shown(instance), kBlack) << "the attachment showed the image now in its sprite's old texture slot";
        CInstance* copy = Spawn(0, 0);
        copy->CopyFrom(instance, false);
        ASSERT_STREQ(copy->GetSkeletonInstance()->GetAttachmentName("body"), "patch");
        EXPECT_EQ(Shown(copy), kBlack) << "a copy made afterwards takes the slot's new image";
        instance->SetSpriteIndex(-1);
        copy->SetSpriteIndex(-1);
        Sprite_Delete(other);
    }
}

// A skeleton sent beyond the integer range, or scaled by what is no number, keeps its box within the range
// instance boxes are held in, so that the tests that add 1 to an edge stay defined, and meets nothing there.
TEST_F(SkeletonSprite, ABoxFromBoundsBeyondTheIntegerRangeStaysInTheInstanceBoxRange)
{
    const float nan = std::nanf(""), inf = HUGE_VALF;
    struct Case
    {
        const char* what;
        float CInstance::*field;
        float value;
    };
    const Case cases[] = {
        {"x far right", &CInstance::m_X, 1e30f},
        {"x at minus infinity", &CInstance::m_X, -inf},
        {"y far down", &CInstance::m_Y, 3e9f},
        {"x scale no number", &CInstance::m_ImageXScale, nan},
        {"y scale infinite", &CInstance::m_ImageYScale, inf},
    };
    constexpr int32_t kLimit = 1 << 30;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CInstance* a = Spawn(40, 60);
        CInstance* b = Spawn(45, 60);
        a->*c.field = c.value;
        a->m_BBoxDirty = 1;
        DrawSelf(a);
        DrawSelf(b);
        EXPECT_FALSE(a->CollidesWithPoint(45, 65, true));
        EXPECT_FALSE(a->CollidesWithRectangle(45, 45, 60, 55, true));
        EXPECT_FALSE(a->CollidesWithLine(0, 60, 100, 60, true));
        EXPECT_FALSE(a->CollidesWithInstance(b, true));
        for (int32_t edge : {a->m_BBoxLeft, a->m_BBoxTop, a->m_BBoxRight, a->m_BBoxBottom})
            EXPECT_TRUE(edge >= -kLimit && edge <= kLimit) << edge;
    }
}

// The bone maps are the game's: a value in them may be of any kind. Numbers of every kind (a bool among
// them) and numeric text are taken; anything else leaves the value as it was, without a report.
TEST_F(SkeletonSprite, BoneMapsTakeNumbersOfEveryKindAndPassOverOtherValues)
{
    CInstance* instance = Spawn(40, 60);
    CSkeletonInstance* state = instance->GetSkeletonInstance();
    const int32_t map = CreateDsMapFromPairs(0);
    const auto Put = [&](const char* key, RValue value)
    {
        RValue k{};
        ZVCreateString(&k, key);
        g_DsMaps.Find(map)->Replace(&k, &value);
        RValueRelease(&k);
        RValueRelease(&value);
    };
    RValue yes{};
    yes.kind = VALUE_BOOL;
    yes.val = 1;
    RValue big{};
    big.kind = VALUE_INT64;
    big.v64 = 30;
    RValue text{};
    ZVCreateString(&text, "4.5");
    RValue none{};
    none.kind = VALUE_UNDEFINED;
    Put("x", yes);
    Put("angle", big);
    Put("xscale", text);
    Put("y", none);
    const SkBone* arm = state->m_pSkeleton->FindBone("arm");
    const float y = arm->y, yscale = arm->scaleY;
    for (const char* builtin : {"skeleton_bone_state_set", "skeleton_bone_data_set"})
    {
        SCOPED_TRACE(builtin);
        Put("yscale", none);
        EXPECT_EQ(Real(Call(builtin, instance, {"arm", double(map)})), 1);
        EXPECT_EQ(LastError(), "");
    }
    EXPECT_FLOAT_EQ(arm->x, 1);
    EXPECT_FLOAT_EQ(arm->rotation, 30);
    EXPECT_FLOAT_EQ(arm->scaleX, 4.5f);
    EXPECT_FLOAT_EQ(arm->y, y);
    EXPECT_FLOAT_EQ(arm->scaleY, yscale);
    EXPECT_FLOAT_EQ(arm->data->x, 1);
    EXPECT_FLOAT_EQ(arm->data->rotation, 30);
    delete g_DsMaps.Take(map);
}

// A map, list or track named by a number that is no whole number of 32 bits (NaN, an infinity, a 64-bit integer
// past 32 bits) names none, as for the data-structure built-ins: it must not reach map or list 0, or track 0 by
// the low bits of 2^32.
TEST_F(SkeletonSprite, AMapListOrTrackNamedByANumberThatIsNoWholeNumberOf32BitsIsNone)
{
    CInstance* instance = Spawn(40, 60);
    DrawSelf(instance);
    CSkeletonInstance* state = instance->GetSkeletonInstance();
    ASSERT_NE(state, nullptr);
    if (g_DsMaps.Find(0) == nullptr)
    {
        ASSERT_EQ(CreateDsMapFromPairs(0), 0);
    }
    if (g_DsLists.Find(0) == nullptr)
    {
        ASSERT_EQ(g_DsLists.Allocate(), 0);
        g_DsLists.Store(0, new CDS_List());
    }
    g_DsMaps.Find(0)->Clear();
    g_DsLists.Find(0)->Clear();
    const auto call = [&](const char* name, std::vector<RValue> args)
    {
        RValue result{};
        result.kind = VALUE_UNDEFINED;
        Builtin(name)(&result, instance, instance, int32_t(args.size()), args.data());
        for (RValue& v : args)
            RValueRelease(&v);
        return result;
    };
    LastError();
    const RValue bads[] = {Fixture::Real(std::nan("")), Fixture::Real(HUGE_VAL), Fixture::Kind(VALUE_INT64, 1LL << 32)};
    for (const RValue& bad : bads)
    {
        SCOPED_TRACE(bad.Kind() == VALUE_INT64 ? "2^32 as a 64-bit integer" : std::to_string(bad.val));
        for (const char* bone : {"skeleton_bone_data_get", "skeleton_bone_state_get"})
        {
            const RValue answer = call(bone, {Fixture::String("arm"), bad});
            EXPECT_EQ(Real(answer), 0) << bone;
            EXPECT_FALSE(MapHas(0, "x")) << bone << " wrote into map 0";
        }
        for (const char* list : {"skeleton_animation_list", "skeleton_skin_list", "skeleton_slot_data"})
        {
            call(list, {Fixture::Real(0), bad});
            EXPECT_EQ(g_DsLists.Find(0)->Size(), 0) << list << " appended to list 0";
            EXPECT_NE(LastError().find("Data structure with index does not exist."), std::string::npos) << list;
        }
        RValue got = call("skeleton_animation_set_ext", {Fixture::String("wave"), bad});
        RValueRelease(&got);
        EXPECT_STREQ(state->GetAnimationName(0), "walk") << "track 0 replaced";
        EXPECT_EQ(Text(call("skeleton_animation_get_ext", {bad})), "") << "track 0 read";
        got = call("skeleton_animation_clear", {bad});
        RValueRelease(&got);
        EXPECT_STREQ(state->GetAnimationName(0), "walk") << "track 0 cleared";
    }
}

// A bone value beyond the single-precision range is as infinite in the pose as an infinity is, and is passed
// over as one.
TEST_F(SkeletonSprite, ABoneValueBeyondTheSinglePrecisionRangeLeavesTheBoneAsItWas)
{
    CInstance* instance = Spawn(40, 60);
    CSkeletonInstance* state = instance->GetSkeletonInstance();
    const int32_t map = CreateDsMapFromPairs(2, "x", 1e300, static_cast<const char*>(nullptr), "angle", -1e39,
                                             static_cast<const char*>(nullptr));
    const SkBone* arm = state->m_pSkeleton->FindBone("arm");
    const float x = arm->x, angle = arm->rotation, setupX = arm->data->x, setupAngle = arm->data->rotation;
    EXPECT_EQ(Real(Call("skeleton_bone_state_set", instance, {"arm", double(map)})), 1);
    EXPECT_EQ(Real(Call("skeleton_bone_data_set", instance, {"arm", double(map)})), 1);
    EXPECT_EQ(arm->x, x);
    EXPECT_EQ(arm->rotation, angle);
    EXPECT_EQ(arm->data->x, setupX);
    EXPECT_EQ(arm->data->rotation, setupAngle);
    delete g_DsMaps.Take(map);
}

// Bytecode passes number literals as integers: a sprite given to skeleton_attachment_set as a 32- or 64-bit
// integer names the attachment after that sprite as a real does, and -1 clears the slot, where the integer was
// taken for a name and stopped the game with a fatal "incorrect type" error.
TEST_F(SkeletonSprite, AttachmentSetTakesASpriteGivenAsAnIntegerAsItTakesAReal)
{
    CInstance* instance = Spawn(40, 60);
    CSkeletonInstance* state = instance->GetSkeletonInstance();
    const std::vector<uint32_t> pixels(8 * 8, 0xFF00FF00u);
    const int32_t patch = Sprite_AddEmpty();
    ASSERT_TRUE(Sprite_Data(patch)->LoadFromImage(pixels.data(), 8, 8, 1, false, false, false, 4, 4, 1));
    const std::string name = Sprite_GetName(patch);
    state->CreateAttachmentFromSprite(name.c_str(), Sprite_Data(patch), 0, 0, 0, 1, 1, 0);
    LastError();
    for (const uint32_t kind : {uint32_t(VALUE_INT32), uint32_t(VALUE_INT64)})
    {
        SCOPED_TRACE(kind == VALUE_INT32 ? "32-bit" : "64-bit");
        std::vector<RValue> args = {Fixture::String("body"), Fixture::Kind(kind, patch)};
        if (kind == VALUE_INT32) args[1].v32 = patch;
        RValue result{};
        result.kind = VALUE_UNDEFINED;
        Builtin("skeleton_attachment_set")(&result, instance, instance, 2, args.data());
        EXPECT_EQ(LastError(), "");
        EXPECT_EQ(Real(result), 1);
        EXPECT_STREQ(state->GetAttachmentName("body"), name.c_str());
        args[1] = Fixture::Kind(kind, -1);
        if (kind == VALUE_INT32) args[1].v32 = -1;
        Builtin("skeleton_attachment_set")(&result, instance, instance, 2, args.data());
        EXPECT_EQ(LastError(), "");
        EXPECT_EQ(state->GetAttachmentName("body"), nullptr) << "-1 names no sprite and clears the slot";
        state->SetAttachment("body", "body");
        RValueRelease(&args[0]);
    }
    Sprite_Delete(patch);
}

// The area tests of a skeleton (an ellipse, a sprite) go by the runs of each row that lie inside its polygons,
// so a skeleton scaled up far, turned so that its box holds wide corners outside its polygon, answers at once
// where the walk of every point of the overlap took hours.
TEST_F(SkeletonSprite, AreaTestsOfASkeletonScaledUpFarEndAtOnce)
{
    constexpr float kScale = 20000;
    // The 20 × 20 square turned by 45°: a diamond reaching h from its centre at the origin.
    const float h = 14.142f * kScale;
    CInstance* skeleton = Spawn(0, 0);
    skeleton->m_ImageXScale = skeleton->m_ImageYScale = kScale;
    skeleton->m_ImageAngle = 45;
    skeleton->m_BBoxDirty = 1;
    DrawSelf(skeleton);
    EXPECT_FALSE(skeleton->CollidesWithEllipse(-h, -h, -0.5f * h, -0.5f * h, true)) << "in the box's corner";
    EXPECT_TRUE(skeleton->CollidesWithEllipse(-0.6f * h, -0.6f * h, -0.2f * h, -0.2f * h, true));

    const std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
    const int32_t blockIndex = Sprite_AddEmpty();
    ASSERT_TRUE(Sprite_Data(blockIndex)->LoadFromImage(white.data(), 4, 4, 1, true, false, false, 0, 0, 1));
    auto* block = new CInstance(-h, -h, 300001, 0, false);
    m_Instances.push_back(block);
    block->SetSpriteIndex(blockIndex);
    block->m_ImageXScale = block->m_ImageYScale = 0.1f * h;
    block->m_BBoxDirty = 1;
    EXPECT_FALSE(skeleton->CollidesWithInstance(block, true)) << "a solid block filling the box's corner";
    block->SetPosition(-0.6f * h, -0.6f * h);
    EXPECT_TRUE(skeleton->CollidesWithInstance(block, true)) << "the block over the diamond's edge";
    block->SetPosition(-h, -h);
    block->m_ImageAngle = 30;
    block->m_BBoxDirty = 1;
    EXPECT_FALSE(skeleton->CollidesWithInstance(block, true)) << "turned, still in the corner";
}

// An Animation Update event that gives the instance another sprite and then its own again frees the state
// being posed and makes a new one, which the allocator may put at the freed one's address: the draw sees that
// the state was replaced all the same and leaves the new one to the next draw, where it drew the new, unposed
// state at the room's origin.
TEST_F(SkeletonSprite, AStateReplacedAtTheSameAddressInItsAnimationUpdateIsNotDrawnUnposed)
{
    static int32_t s_Plain = -1;
    Fixture_NewSprite(8, 8, 1, 0, 0, &s_Plain);
    static CInstance* s_Instance = nullptr;
    s_Instance = Spawn(40, 60);
    DrawSelf(s_Instance);
    const CSkeletonInstance* before = s_Instance->m_pSkeleton;
    g_OnAnimationUpdate = []
    {
        s_Instance->SetSpriteIndex(s_Plain);
        s_Instance->SetSpriteIndex(0);
    };
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    DrawSelf(s_Instance);
    g_OnAnimationUpdate = nullptr;
    FlushVertexBatch();
    const std::vector<uint32_t> p = Pixels();
    SCOPED_TRACE(s_Instance->m_pSkeleton == before ? "the new state took the old one's address" : "a new address");
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(Pixel(p, x, y), kBlack) << "drawn at the origin, at " << x << ", " << y;
    DrawSelf(s_Instance);
    FlushVertexBatch();
    EXPECT_NE(Pixel(Pixels(), 40, 60), kBlack) << "the new state is drawn posed at the next draw";
}

// A page the device cannot hold (wider than its largest texture, made at first use) or whose image does not
// decode has no texture to show: its attachments draw nothing, where each drew as an untextured rectangle in
// its slot's colour.
TEST_F(SkeletonSprite, AttachmentsOnAPageWithoutATextureDrawNothing)
{
    std::vector<uint8_t> garbage(64, 0x5A);
    std::memcpy(garbage.data(), "\x89PNG\r\n\x1a\n", 8);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> image;
        int32_t largestSide;
    };
    const Case cases[] = {
        {"a page the device refuses", Trio::Png(), 32},
        {"a page whose image does not decode", garbage, 4096},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> block = Pack::SkeletonBlock(Trio::Json(), Trio::kAtlas, c.image, 64, 16);
        std::unique_ptr<CSkeletonSprite, void (*)(CSkeletonSprite*)> skeleton(
            SkeletonSprite_LoadFromBlock(block.data(), uint32_t(block.size())), SkeletonSprite_Delete);
        ASSERT_TRUE(skeleton != nullptr && skeleton->IsValid()) << SkeletonSprite_LastError();
        g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        Batch_ResetFrame();
        {
            // Reading the target back takes a texture of the screen's size.
            const OnDemandTexturesUpTo onDemand(c.largestSide);
            skeleton->DrawAnimation("idle", nullptr, 0, 40, 60, 1, 1, 0, 0xFFFFFF, 1, nullptr);
            FlushVertexBatch();
        }
        const std::vector<uint32_t> p = Pixels();
        EXPECT_EQ(Batch_GetTriangles(), 0);
        for (const auto& [x, y] : {std::pair{40, 60}, std::pair{62, 38}, std::pair{32, 78}})
            EXPECT_EQ(Pixel(p, x, y), kBlack) << x << ", " << y;
    }
}

// The gold skin's body attachment is named "body" as the default skin's is: a copy that took the source's
// attachments by name showed the default skin's red body on a gold instance.
TEST_F(SkeletonSprite, ACopyShowsTheVeryAttachmentsOfItsSourceWhereSkinsShareAName)
{
    CInstance* source = Spawn(40, 60);
    CSkeletonInstance* state = source->GetSkeletonInstance();
    state->SetSkin("gold");
    const SkAttachment* shown = state->m_pSkeleton->FindSlot("body")->attachment;
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown, state->m_pSkeletonData->defaultSkin->GetAttachment(0, "body"));
    CInstance* copy = Spawn(0, 0);
    copy->CopyFrom(source, false);
    ASSERT_NE(copy->m_pSkeleton, nullptr);
    EXPECT_STREQ(copy->m_pSkeleton->GetSkinName(), "gold");
    EXPECT_EQ(copy->m_pSkeleton->m_pSkeleton->FindSlot("body")->attachment, shown) << "the gold body, not the red";
}

// The hitbox of an instance at (40, 60) is the square 30..50 × 50..70. A shape wholly inside another crosses none
// of its edges: the tests by crossings alone missed a line, a rectangle or a smaller skeleton inside the square,
// and a rectangle that holds the square off its diagonal.
TEST_F(SkeletonSprite, AShapeWhollyInsideTheOtherCollides)
{
    CInstance* a = Spawn(40, 60);
    DrawSelf(a);
    struct Case
    {
        const char* name;
        bool (*test)(CInstance*);
    };
    const Case cases[] = {
        {"line inside", [](CInstance* i) { return i->CollidesWithLine(38, 58, 42, 62, true); }},
        {"rectangle inside", [](CInstance* i) { return i->CollidesWithRectangle(35, 55, 45, 65, true); }},
        {"rectangle holding the square", [](CInstance* i) { return i->CollidesWithRectangle(20, 40, 200, 75, true); }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.test(a)) << c.name;

    CInstance* small = Spawn(40, 60);
    small->m_ImageXScale = small->m_ImageYScale = 0.2f;
    small->m_BBoxDirty = 1;
    DrawSelf(small);
    EXPECT_TRUE(a->CollidesWithInstance(small, true)) << "the small square inside the large";
    EXPECT_TRUE(small->CollidesWithInstance(a, true)) << "the large square round the small";
    small->SetPosition(100, 60);
    DrawSelf(small);
    EXPECT_FALSE(a->CollidesWithInstance(small, true));
    EXPECT_FALSE(small->CollidesWithInstance(a, true));
}

// An instance that turns round where it stands, on the frame it shows, keeps the root's positive scale: the
// pose counted that as no change and went on drawing, and colliding, on the side it faced before.
TEST_F(SkeletonSprite, AnInstanceTurnedRoundWhereItStandsIsMirrored)
{
    CInstance* instance = Spawn(40, 60);
    instance->m_ImageIndex = 5;
    DrawSelf(instance);
    const SkSkeleton* skeleton = instance->m_pSkeleton->m_pSkeleton.get();
    const float armX = skeleton->FindBone("arm")->worldX;
    ASSERT_GT(armX, 0);
    instance->m_ImageXScale = -1;
    DrawSelf(instance);
    EXPECT_TRUE(skeleton->flipX);
    EXPECT_FLOAT_EQ(skeleton->FindBone("arm")->worldX, -armX) << "the arm on the other side";
    instance->m_ImageYScale = -1;
    instance->CollidesWithPoint(40, 60, true);
    EXPECT_TRUE(skeleton->flipY) << "posed for a collision test";
    instance->m_ImageXScale = instance->m_ImageYScale = 1;
    DrawSelf(instance);
    EXPECT_FALSE(skeleton->flipX || skeleton->flipY);
    EXPECT_FLOAT_EQ(skeleton->FindBone("arm")->worldX, armX);
}

// place_meeting moves the instance for its test and back. Done in the Animation Update event of a draw, its
// test posed the skeleton at the place ahead, and the draw went on from there: the instance was drawn 100
// pixels ahead of itself, and its box lay there until its next change of pose.
TEST_F(SkeletonSprite, AnAnimationUpdateEventThatTestsAPlaceAheadLeavesTheDrawWhereTheInstanceIs)
{
    static CInstance* s_Instance = nullptr;
    s_Instance = Spawn(40, 60);
    DrawSelf(s_Instance);
    g_OnAnimationUpdate = []
    {
        const float x = s_Instance->m_X;
        s_Instance->SetPosition(x + 100, s_Instance->m_Y);
        s_Instance->CollidesWithPoint(140, 60, true);
        s_Instance->SetPosition(x, s_Instance->m_Y);
    };
    s_Instance->m_ImageIndex = 1;
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    DrawSelf(s_Instance);
    g_OnAnimationUpdate = nullptr;
    FlushVertexBatch();
    const std::vector<uint32_t> p = Pixels();
    EXPECT_NE(Pixel(p, 40, 60), kBlack) << "the body where the instance is";
    EXPECT_EQ(Pixel(p, 140, 60), kBlack) << "and not where the test looked";
    EXPECT_NEAR(s_Instance->m_pSkeleton->m_pBounds->minX, 30, 1) << "the box about the instance";
    EXPECT_TRUE(s_Instance->CollidesWithPoint(40, 60, true));
    EXPECT_FALSE(s_Instance->CollidesWithPoint(140, 60, true));
}

// The hitbox of an instance at (40, 60) is the square 30..50 × 50..70; the trio sprite's own box lies from the
// instance's place down and to the right. Once a pose takes the last polygon away the sprite's box applies:
// the square stayed the instance's box, met by tests that are not precise, while the instance stood still.
TEST_F(SkeletonSprite, ABoxLeftByPolygonsThatAreGoneIsTheSpritesAgain)
{
    CInstance* instance = Spawn(40, 60);
    DrawSelf(instance);
    ASSERT_TRUE(instance->CollidesWithPoint(35, 55, false));
    instance->GetSkeletonInstance()->SetAttachment("hitbox", nullptr);
    instance->m_ImageIndex = 1;
    EXPECT_FALSE(instance->CollidesWithPoint(35, 55, false)) << "outside the sprite's box";
    EXPECT_TRUE(instance->CollidesWithPoint(52, 72, false)) << "inside it";
    EXPECT_EQ(instance->m_BBoxLeft, 40);
    EXPECT_EQ(instance->m_BBoxTop, 60);
}

TEST_F(SkeletonSprite, AStatePosedFirstAtTheOriginStandsInItsPose)
{
    // At frame 0, unscaled and unturned at (0, 0), a new state stands where it was made: its first pose still
    // places the bones and finds the polygons.
    CSkeletonInstance fresh(Sprite_Data(0)->m_pSkeletonSprite);
    fresh.Pose(0, 0, 0, 1, 1, 0, nullptr);
    const SkBone* arm = fresh.m_pSkeleton->FindBone("arm");
    EXPECT_FLOAT_EQ(arm->worldX, 10) << "the arm lies 10 along the root";
    EXPECT_NEAR(arm->worldRotation, 90, 1e-4);
    EXPECT_EQ(fresh.m_pBounds->polygons.size(), 1u);

    // The outline of the hit box drawn there: its right edge at x 10.
    Draw_SetColour(0x00FF00);
    Sprite_Data(0)->m_pSkeletonSprite->DrawCollision(nullptr, 0, 0, 0, 1, 1, 0);
    std::vector<uint32_t> p = Pixels();
    EXPECT_TRUE(Pixel(p, 10, 5) == 0xFF00FF00u || Pixel(p, 9, 5) == 0xFF00FF00u);

    // An instance there that draw_skeleton draws first.
    CInstance* instance = Spawn(0, 0);
    RValue args[11];
    ZVCreateString(&args[1], "walk");
    RValue_SetUndefined(&args[2]);
    for (int i : {0, 3, 4, 5, 8}) ZVSetReal(&args[i], 0);
    for (int i : {6, 7, 10}) ZVSetReal(&args[i], 1);
    ZVSetReal(&args[9], 0xFFFFFF);
    RValue result{};
    Builtin("draw_skeleton")(&result, instance, instance, 11, args);
    RValueRelease(&args[1]);
    EXPECT_FLOAT_EQ(instance->GetSkeletonInstance()->m_pSkeleton->FindBone("arm")->worldX, 10);
}

TEST_F(SkeletonSprite, AnAnimationSetOnTheFrameShownIsShownAtOnce)
{
    // Standing on frame 0 (image_speed 0), the instance is given another animation: its first pose shows, as
    // skeleton_animation_get says, where the pose of the animation before stayed until the frame moved.
    CInstance* instance = Spawn(40, 60);
    instance->m_ImageSpeed = 0;
    DrawSelf(instance);
    CSkeletonInstance* state = instance->GetSkeletonInstance();
    EXPECT_NEAR(state->m_pSkeleton->FindBone("arm")->worldRotation, 90, 1e-4) << "walk starts with the arm as set up";
    RValue name{}, result{};
    ZVCreateString(&name, "wave");
    Builtin("skeleton_animation_set")(&result, instance, instance, 1, &name);
    RValueRelease(&name);
    DrawSelf(instance);
    EXPECT_NEAR(state->m_pSkeleton->FindBone("arm")->worldRotation, 120, 1e-4) << "wave turns the arm 30 more";
}

TEST_F(SkeletonSprite, AnAnimationPlayedForDaysStepsAsOnItsFirstLoop)
{
    // After six days of loops, frame by frame, the walk moves the arm as it did in its first half second.
    CSkeletonInstance fresh(Sprite_Data(0)->m_pSkeletonSprite), old(Sprite_Data(0)->m_pSkeletonSprite);
    old.Pose(0, 40, 60, 1, 1, 0, nullptr);
    SkTrackEntry* entry = old.m_pState->GetCurrent(0);
    entry->time = entry->lastTime = 524288; // a whole number of its 2-second loops
    for (int32_t frame = 1; frame <= 30; ++frame)
    {
        fresh.Pose(frame, 40, 60, 1, 1, 0, nullptr);
        old.Pose(frame, 40, 60, 1, 1, 0, nullptr);
    }
    const float expected = fresh.m_pSkeleton->FindBone("arm")->worldRotation;
    EXPECT_NEAR(expected, 135, 0.01) << "half way to the walk's quarter turn";
    EXPECT_NEAR(old.m_pSkeleton->FindBone("arm")->worldRotation, expected, 0.01);
}

// A skeleton's hit box follows what the game does to it in the step it does it: a collision test after
// skeleton_attachment_set, skeleton_skin_set or skeleton_bone_state_set sees the slot, skin or bone as set, as the
// next draw shows them, where the polygons of the last draw stood until the instance moved or its frame changed
// (for good on one standing still on one frame and not drawn).
TEST_F(SkeletonSprite, ACollisionTestAfterAnAttachmentSkinOrBoneChangeSeesTheChange)
{
    CInstance* instance = Spawn(40, 60);
    DrawSelf(instance);
    ASSERT_TRUE(instance->CollidesWithPoint(45, 65, true));
    EXPECT_EQ(Real(Call("skeleton_attachment_set", instance, {"hitbox", -1.0})), 1);
    EXPECT_FALSE(instance->CollidesWithPoint(45, 65, true)) << "the hit box was taken off";
    EXPECT_EQ(Real(Call("skeleton_attachment_set", instance, {"hitbox", "hitbox"})), 1);
    EXPECT_TRUE(instance->CollidesWithPoint(45, 65, true)) << "and put back";
    CollisionRect box{};
    ASSERT_TRUE(instance->GetSkeletonInstance()->GetBoundingBox(&box, 0, 40, 60, 1, 1, 0));
    EXPECT_EQ(box.left, 30);

    EXPECT_EQ(Real(Call("skeleton_attachment_set", instance, {"hitbox", -1.0})), 1);
    EXPECT_EQ(Real(Call("skeleton_skin_set", instance, {"gold"})), 1);
    EXPECT_TRUE(instance->CollidesWithPoint(45, 65, true)) << "a skin sets the slots to their setup attachments";

    const int32_t map = CreateDsMapFromPairs(0);
    RValue k{}, v{};
    ZVCreateString(&k, "x");
    v.kind = VALUE_REAL;
    v.val = 30;
    g_DsMaps.Find(map)->Replace(&k, &v);
    RValueRelease(&k);
    EXPECT_EQ(Real(Call("skeleton_bone_state_set", instance, {"root", double(map)})), 1);
    delete g_DsMaps.Take(map);
    EXPECT_FALSE(instance->CollidesWithPoint(45, 65, true)) << "the root bone moved the box 30 to the right";
    EXPECT_TRUE(instance->CollidesWithPoint(75, 65, true));
    EXPECT_TRUE(instance->CollidesWithRectangle(72, 62, 78, 68, true));
}

// The area tests of a skeleton scaled up so far that its box spans most of the integer range walk only the rows
// where its polygons meet the ellipse or the other sprite: an ellipse or a block in a corner of the box that no
// polygon reaches answers at once, where the walk of every row of the overlap took minutes.
TEST_F(SkeletonSprite, AreaTestsOfASkeletonScaledUpToTheIntegerRangeWalkOnlyTheRowsItsPolygonsReach)
{
    const std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
    const int32_t blockIndex = Sprite_AddEmpty();
    ASSERT_TRUE(Sprite_Data(blockIndex)->LoadFromImage(white.data(), 4, 4, 1, true, false, false, 0, 0, 1));
    struct Case
    {
        const char* name;
        float xscale, yscale;
        // The ellipse's box, and where the 4 × 4 block stands and how far it is scaled: (x, y, scale).
        float x1, y1, x2, y2, bx, by, bscale;
        bool hits;
    };
    // The 20 × 20 square turned by 45° and scaled by 5e7: a diamond reaching h = 7.07e8 from the origin.
    const float h = 14.142f * 5e7f;
    // Scaled by 1e9 one way only, the square is a needle along a diagonal of a box held to ±2^30.
    const float q = float(1 << 29);
    const Case cases[] = {
        {"a corner of the diamond's box", 5e7f, 5e7f, 0.6f * h, 0.6f * h, h, h, 0.6f * h, 0.6f * h, 0.1f * h, false},
        {"over the diamond", 5e7f, 5e7f, 0.3f * h, 0.3f * h, 0.6f * h, 0.6f * h, 0.3f * h, 0.3f * h, 0.1f * h, true},
        {"a corner off the needle", 1e9f, 1, q, q, 2 * q - 2, 2 * q - 2, q, q, 0.25f * q, false},
        {"the other corner off it", 1e9f, 1, -2 * q, -2 * q, -q, -q, -2 * q, -2 * q, 0.25f * q, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CInstance* skeleton = Spawn(0, 0);
        skeleton->m_ImageXScale = c.xscale;
        skeleton->m_ImageYScale = c.yscale;
        skeleton->m_ImageAngle = 45;
        skeleton->m_BBoxDirty = 1;
        DrawSelf(skeleton);
        EXPECT_EQ(skeleton->CollidesWithEllipse(c.x1, c.y1, c.x2, c.y2, true), c.hits);
        auto* block = new CInstance(c.bx, c.by, 300001 + int32_t(m_Instances.size()), 0, false);
        m_Instances.push_back(block);
        block->SetSpriteIndex(blockIndex);
        block->m_ImageXScale = block->m_ImageYScale = c.bscale;
        block->m_BBoxDirty = 1;
        EXPECT_EQ(skeleton->CollidesWithInstance(block, true), c.hits);
    }
}
