// The skeleton runtime on the test trio: world transforms against values worked out by hand, key
// interpolation, crossfades, tracks, skins, events, the bounds' point and segment tests, and the reader's
// refusal of damaged input.
#include "Host/Skeleton/Skeleton.h"
#include "tests/Animation/SkeletonTrio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// Checks the skeleton runtime against numbers small enough to work out on paper. The fixture
// builds the chain anew for each test, from atlas to skeleton data to skeleton, with state data
// and animation state beside it, and Step drives time through it. Its tests set animations, skins
// or bones and read bones, slots, events or bounds back. The SkeletonReader tests need no pose:
// they feed text to the atlas and JSON readers and expect either data or an error with a given
// phrase in it.
class SkeletonRuntime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The page callbacks and the y direction are set through free functions and outlive a
        // fixture, so both are put into a known state before anything is read.
        SkAtlas_SetPageCallbacks(nullptr, nullptr);
        SkBone_SetYDown(false);
        std::string error;
        atlas.reset(SkAtlas::CreateFromText(Trio::kAtlas, std::strlen(Trio::kAtlas), "", &error));
        // A fatal failure here ends SetUp, and Google Test then skips the test body, so the tests
        // can use the pointers unchecked.
        ASSERT_NE(atlas, nullptr) << error;
        // The reader may go once the data is made. The atlas has to stay, because region
        // attachments point at its regions.
        SkSkeletonJson reader(atlas.get());
        const std::string json = Trio::Json();
        data.reset(reader.ReadSkeletonData(json.data(), json.size()));
        ASSERT_NE(data, nullptr) << reader.Error();
        skeleton = std::make_unique<SkSkeleton>(data.get());
        // The skin goes in before the slots are reset, so that the reset finds their attachments
        // with the skin in place.
        skeleton->SetSkin(data->defaultSkin);
        skeleton->SetSlotsToSetupPose();
        stateData = std::make_unique<SkAnimationStateData>(data.get());
        state = std::make_unique<SkAnimationState>(stateData.get());
    }
    // A test may leave y pointing down, which would turn the results of whatever runs next in this
    // process.
    void TearDown() override { SkBone_SetYDown(false); }

    // Advances the state, poses the skeleton from the setup pose and updates its world transform.
    void Step(float seconds)
    {
        // The order is fixed: first the time, then the local values of the keys, then the world
        // values computed from them. Seconds add up over calls, so Step(0.5f) and Step(1.0f) leave
        // a track at 1.5 s.
        state->Update(seconds);
        state->Apply(skeleton.get());
        skeleton->UpdateWorldTransform();
    }
    SkBone* Bone(const char* name) { return skeleton->FindBone(name); }

    // Members are destroyed in reverse order, so the state goes first and the atlas last, and each
    // object goes before the one it was built on.
    std::unique_ptr<SkAtlas> atlas;
    std::unique_ptr<SkSkeletonData> data;
    std::unique_ptr<SkSkeleton> skeleton;
    std::unique_ptr<SkAnimationStateData> stateData;
    std::unique_ptr<SkAnimationState> state;
};

// Global because the listener is a plain function and cannot capture the test. It holds copies, to
// be read after the callback has returned, and it outlives a test, so a test that listens has to
// clear it first.
std::vector<SkEvent> g_Heard;
void Listen(SkAnimationState*, int32_t, SkEventType type, const SkEvent* event, int32_t)
{
    // The type is tested before the pointer is followed, so event is not touched for other kinds
    // of notice.
    if (type == SK_EVENT_EVENT) g_Heard.push_back(*event);
}
} // namespace

TEST_F(SkeletonRuntime, ReadsTheTrioWithDefaultSkinFirstAndDurationsFromTheLastKey)
{
    ASSERT_EQ(data->bones.size(), 3u);
    // A parent is an index into the same list, so the third bone hangs on the second.
    EXPECT_EQ(data->bones[2].parent, 1);
    ASSERT_EQ(data->skins.size(), 2u);
    EXPECT_EQ(data->skins[0]->name, "default");
    EXPECT_EQ(data->defaultSkin, data->skins[0].get());
    EXPECT_FLOAT_EQ(data->FindAnimation("walk")->duration, 2.0f);
    EXPECT_FLOAT_EQ(data->FindAnimation("wave")->duration, 1.0f);
    // An animation with no key after 0 lasts 0 s.
    EXPECT_FLOAT_EQ(data->FindAnimation("idle")->duration, 0.0f);
    // A colour byte is divided by 255, not 256: 0x80 is 128, which gives about 0.502.
    EXPECT_FLOAT_EQ(data->slots[2].a, float(0x80) / 255.0f);
    const auto* body = static_cast<SkRegionAttachment*>(data->defaultSkin->GetAttachment(0, "body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->region->name, "red");
    EXPECT_FLOAT_EQ(body->uvs[4], 0.25f) << "upper right u of the first 16 pixels of a 64-wide page";
}

TEST_F(SkeletonRuntime, WorldTransformsMatchHandComputedValuesInBothYDirections)
{
    skeleton->UpdateWorldTransform();
    // The arm is 10 along the root, turned 90°; the hand 20 along the arm, so straight "up" from it.
    EXPECT_NEAR(Bone("arm")->worldX, 10, 1e-4);
    EXPECT_NEAR(Bone("arm")->worldY, 0, 1e-4);
    EXPECT_NEAR(Bone("hand")->worldX, 10, 1e-4);
    // The arm's 90° turn the hand's offset of 20 along x into (20 cos 90°, 20 sin 90°) = (0, 20),
    // which is added to the arm's (10, 0).
    EXPECT_NEAR(Bone("hand")->worldY, 20, 1e-4);
    EXPECT_FLOAT_EQ(Bone("hand")->worldRotation, 90);

    SkBone_SetYDown(true);
    // The y direction takes effect when world transforms are computed, so each change of it needs
    // a new update before the bones are read.
    skeleton->UpdateWorldTransform();
    EXPECT_NEAR(Bone("hand")->worldX, 10, 1e-4);
    EXPECT_NEAR(Bone("hand")->worldY, -20, 1e-4) << "up on screen is negative y";

    skeleton->flipX = true;
    skeleton->UpdateWorldTransform();
    EXPECT_NEAR(Bone("arm")->worldX, -10, 1e-4);

    // A weighted vertex half on the root and half on the arm lies between the two placements.
    SkBone_SetYDown(false);
    skeleton->flipX = false;
    // This moves the skeleton and not its root bone. The position is handed to
    // ComputeWorldVertices separately, so a resulting x of 70 lies 30 to the left of the
    // skeleton's origin.
    skeleton->x = 100;
    skeleton->UpdateWorldTransform();
    const auto* blob = static_cast<SkSkinnedMeshAttachment*>(skeleton->FindSlot("blob")->attachment);
    // Room for three vertices as x, y pairs; the caller has to provide it.
    float world[6];
    blob->ComputeWorldVertices(skeleton->x, skeleton->y, skeleton->bones, world);
    EXPECT_NEAR(world[0], 70, 1e-4);
    EXPECT_NEAR(world[1], -30, 1e-4);
    EXPECT_NEAR(world[2], 95, 1e-4);
    EXPECT_NEAR(world[3], -25, 1e-4);
    EXPECT_NEAR(world[4], 110, 1e-4);
    EXPECT_NEAR(world[5], 0, 1e-4);
}

TEST_F(SkeletonRuntime, KeysInterpolateLinearlyHeldOrEased)
{
    state->SetAnimationByName(0, "walk", true);
    // Walk turns the arm by 90 during the first second and back during the next, so 0.5 s and 1.5
    // s both give 90 + 45 = 135.
    Step(0.5f);
    EXPECT_NEAR(Bone("arm")->rotation, 135, 1e-3) << "setup 90 plus half of 90";
    EXPECT_NEAR(Bone("root")->x, 5, 1e-4);
    Step(1.0f);
    EXPECT_NEAR(Bone("arm")->rotation, 135, 1e-3) << "on the way back at 1.5 s";
    EXPECT_NEAR(skeleton->slots[0]->r, 0.25f, 1e-4);
    Step(1.0f);
    EXPECT_NEAR(Bone("arm")->rotation, 135, 1e-3) << "a looping animation wraps: 2.5 s is 0.5 s";

    // The hand's key at 0 is held until the next key.
    state->SetAnimationByName(0, "wave", false);
    Step(0.9f);
    EXPECT_NEAR(Bone("hand")->rotation, 0, 1e-4);
    EXPECT_NEAR(Bone("hand")->scaleX, 2, 1e-4);
    // 0.9 + 0.2 = 1.1 s, beyond wave's 1 s. Wrapped to 0.1 s the hand would still be at the held
    // 0, so 45 shows that the time did not wrap.
    Step(0.2f);
    EXPECT_NEAR(Bone("hand")->rotation, 45, 1e-4) << "past the end a non-looping animation keeps its last key";
}

TEST_F(SkeletonRuntime, ACrossfadeBlendsTheOutgoingAnimationOverItsMix)
{
    // The mix has to be known before the change from walk to wave that is to use it.
    stateData->SetMixByName("walk", "wave", 0.5f);
    state->SetAnimationByName(0, "walk", true);
    Step(1.0f);
    EXPECT_NEAR(Bone("arm")->rotation, 180, 1e-3);
    state->SetAnimationByName(0, "wave", true);
    // The outgoing walk keeps running during the mix: at 1.25 s it is a quarter of the way back,
    // 180 - 22.5 = 157.5. The weight is 0.25 / 0.5 = 0.5, so the arm stands at 157.5 + (120 -
    // 157.5) x 0.5 = 138.75.
    Step(0.25f);
    // Walk at 1.25 s gives 157.5, wave gives 120; half way through the mix.
    EXPECT_NEAR(Bone("arm")->rotation, 138.75, 1e-3);
    // Now 0.5 of 0.5 s has passed, the weight is 1 and nothing of walk is left in the arm.
    Step(0.25f);
    EXPECT_NEAR(Bone("arm")->rotation, 120, 1e-3);
    EXPECT_EQ(state->GetCurrent(0)->previous, nullptr) << "a finished mix lets the old animation go";
    EXPECT_FALSE(stateData->SetMixByName("walk", "missing", 1)) << "a mix of an unknown animation is refused";
}

TEST_F(SkeletonRuntime, TrackOneOverridesTrackZeroUntilCleared)
{
    state->SetAnimationByName(0, "walk", true);
    state->SetAnimationByName(1, "wave", true);
    Step(0.5f);
    EXPECT_NEAR(Bone("arm")->rotation, 120, 1e-3) << "track 1 keys the arm after track 0";
    EXPECT_NEAR(Bone("root")->x, 5, 1e-4) << "what track 1 does not key follows track 0";
    EXPECT_EQ(skeleton->FindSlot("body")->attachment, nullptr) << "wave empties the body slot at 0.5 s";
    EXPECT_EQ(state->TrackCount(), 2);
    // Track 0 has kept running underneath, so after another 0.5 s it stands at 1 s and the arm
    // shows walk's full 90 + 90 = 180.
    state->ClearTrack(1);
    Step(0.5f);
    EXPECT_NEAR(Bone("arm")->rotation, 180, 1e-3);
    EXPECT_EQ(state->GetCurrent(1), nullptr);
    // Tracks run from 0 to kMaxTracks - 1. An index on either side of that, like an unknown
    // animation, gives null.
    EXPECT_EQ(state->SetAnimationByName(SkAnimationState::kMaxTracks, "walk", true), nullptr);
    EXPECT_EQ(state->SetAnimationByName(-1, "walk", true), nullptr);
    EXPECT_EQ(state->SetAnimationByName(0, "missing", true), nullptr);
}

TEST_F(SkeletonRuntime, EventsReachTheListenerOnceWhenTheirKeyIsPassed)
{
    g_Heard.clear();
    state->listener = Listen;
    state->SetAnimationByName(0, "walk", true);
    // The key lies at 1 s and the track goes to 0.5, 1.1, 1.6 and 3.1 s. An event is heard in the
    // step that carries the time over its key, however far past it the step ends.
    Step(0.5f);
    EXPECT_TRUE(g_Heard.empty());
    Step(0.6f);
    ASSERT_EQ(g_Heard.size(), 1u);
    EXPECT_EQ(g_Heard[0].data->name, "step");
    EXPECT_EQ(g_Heard[0].intValue, 7);
    EXPECT_EQ(g_Heard[0].stringValue, "left");
    // From 1.1 to 1.6 s the key is already behind, so nothing new may be heard.
    Step(0.5f);
    EXPECT_EQ(g_Heard.size(), 1u);
    Step(1.5f); // wraps past 2 s and passes 1 s again
    EXPECT_EQ(g_Heard.size(), 2u);
}

TEST_F(SkeletonRuntime, SkinsSwapAttachmentsAndFallBackToTheDefaultSkin)
{
    // A second skeleton on the same data: the data is shared, while skin and slots are its own and
    // start without the fixture's choice of skin.
    SkSkeleton fresh(data.get());
    ASSERT_NE(fresh.FindSlot("body")->attachment, nullptr) << "without a skin the default skin's serve";
    ASSERT_TRUE(fresh.SetSkinByName("gold"));
    // Coming from no skin, the slots are reset to pick up the gold attachments. The fixture's
    // skeleton below already wears the default skin, and there SetSkinByName alone has to replace
    // the attachment.
    fresh.SetSlotsToSetupPose();
    const auto* body = static_cast<SkRegionAttachment*>(fresh.FindSlot("body")->attachment);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->region->name, "blue");
    EXPECT_NE(fresh.FindSlot("hitbox")->attachment, nullptr) << "gold has no hit box: the default skin's serves";
    ASSERT_TRUE(skeleton->SetSkinByName("gold"));
    EXPECT_EQ(static_cast<SkRegionAttachment*>(skeleton->FindSlot("body")->attachment)->region->name, "blue");
    EXPECT_FALSE(skeleton->SetSkinByName("silver"));
    EXPECT_TRUE(skeleton->SetAttachment("body", ""));
    EXPECT_EQ(skeleton->FindSlot("body")->attachment, nullptr);
    // Unknown names are answered with false, first for the attachment and then for the slot.
    EXPECT_FALSE(skeleton->SetAttachment("body", "nothing"));
    EXPECT_FALSE(skeleton->SetAttachment("nowhere", "body"));
}

TEST_F(SkeletonRuntime, BoundsAnswerPointAndSegmentTestsInWorldSpace)
{
    // The hit box reaches 10 to each side of the root, so at (100, 50) it spans 90 to 110 across
    // and 40 to 60 in height.
    skeleton->x = 100;
    skeleton->y = 50;
    skeleton->UpdateWorldTransform();
    SkSkeletonBounds bounds;
    // The polygons are taken in world space from the current pose, so this has to follow
    // UpdateWorldTransform and be repeated after a change of pose.
    bounds.Update(skeleton.get(), true);
    ASSERT_EQ(bounds.polygons.size(), 1u);
    EXPECT_FLOAT_EQ(bounds.minX, 90);
    EXPECT_FLOAT_EQ(bounds.maxY, 60);
    struct Case
    {
        float x1, y1, x2, y2;
        bool crosses;
    };
    // The segment test looks for a crossed edge, not for overlap. A segment from (95, 50) to (105,
    // 50) is therefore a miss, while one that merely ends on the corner (90, 40) is a hit.
    const Case segments[] = {
        {80, 50, 120, 50, true},   // straight through
        {80, 30, 120, 30, false},  // above
        {100, 20, 100, 55, true},  // vertical, ending inside
        {95, 50, 105, 50, false},  // wholly inside crosses no edge
        {80, 40, 90, 40, true},    // touching a corner
        {111, 0, 111, 100, false}, // just right of it
    };
    for (const Case& c : segments)
        EXPECT_EQ(bounds.IntersectsSegment(c.x1, c.y1, c.x2, c.y2) != nullptr, c.crosses)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    EXPECT_NE(bounds.ContainsPoint(100, 50), nullptr);
    // One unit inside the corner (110, 60). The same point is asked again after the turn below.
    EXPECT_NE(bounds.ContainsPoint(109, 59), nullptr);
    EXPECT_EQ(bounds.ContainsPoint(111, 50), nullptr);
    EXPECT_EQ(bounds.ContainsPoint(100, 61), nullptr);

    // Turning the root 45° turns the square into a diamond: its corner reaches past 110.
    Bone("root")->rotation = 45;
    skeleton->UpdateWorldTransform();
    bounds.Update(skeleton.get(), true);
    // Half the diagonal is 10 x 1.414, so the diamond reaches to about 114.14. The point (109, 59)
    // is 9 off the centre both ways, and 9 + 9 = 18 is more than 14.14: it lies outside the
    // diamond though still inside its bounding box, so the polygon itself must decide.
    EXPECT_NEAR(bounds.maxX, 100 + 10 * std::sqrt(2.0f), 1e-3);
    EXPECT_EQ(bounds.ContainsPoint(109, 59), nullptr);
}

TEST(SkeletonReader, DamagedSkeletonsAreRefusedWithTheReadersError)
{
    SkAtlas_SetPageCallbacks(nullptr, nullptr);
    std::string error;
    std::unique_ptr<SkAtlas> atlas(SkAtlas::CreateFromText(Trio::kAtlas, std::strlen(Trio::kAtlas), "", &error));
    ASSERT_NE(atlas, nullptr);
    // Two sound bones to start the later cases with, so that what follows them is the part that
    // fails.
    const std::string bones = R"("bones": [{"name": "root"}, {"name": "b", "parent": "root"}])";
    struct Case
    {
        std::string json;
        // A phrase the reader's message has to contain, not the whole message.
        const char* error;
    };
    // Parents are sought among the bones already read, so two bones naming each other fail at the
    // first, and a bone cannot be its own parent. Three vertices allow triangle indices 0 to 2, so
    // 3 is refused, as is bone 5 where there are two. The weights [1, 0, 0, 0, 1, 9] hold one
    // whole vertex and then announce 9 bones with no numbers left.
    const Case cases[] = {
        {"{\"bones\": [", "Error parsing skeleton JSON"},
        {"[1, 2]", "root is not an object"},
        {"{}", "no bones"},
        {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]})", "parent bone not found: b"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "b"}]})", "parent bone not found: b"},
        {R"({"bones": [{"name": "a", "x": "far"}]})", "not a number: x"},
        {R"({"bones": [{"name": "a", "x": 1e300}]})", "number out of range: x"},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "nobody"}]})", "slot bone not found: nobody"},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "b", "color": "zz00zz00"}]})", "not a colour"},
        {"{" + bones + R"(, "skins": {"default": {"ghost": {}}}})", "skin slot not found: ghost"},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "b"}], "skins": {"default": {"s": {"a": {"path": "gold"}}}}})",
         "region not found in atlas: gold"},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "b"}], "skins": {"default": {"s": {"m": {"type": "mesh",
          "path": "red", "uvs": [0,0,1,0,0,1], "vertices": [0,0,1,0,0,1], "triangles": [0, 1, 3]}}}}})",
         "mesh triangle index out of range"},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "b"}], "skins": {"default": {"s": {"m": {"type": "skinnedmesh",
          "path": "red", "uvs": [0,0,1,0,0,1], "vertices": [1, 5, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1],
          "triangles": [0, 1, 2]}}}}})",
         "weighted mesh bone index out of range"},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "b"}], "skins": {"default": {"s": {"m": {"type": "skinnedmesh",
          "path": "red", "uvs": [0,0,1,0,0,1], "vertices": [1, 0, 0, 0, 1, 9], "triangles": [0, 1, 2]}}}}})",
         "weighted mesh"},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "b"}], "skins": {"default": {"s": {"h": {"type": "boundingbox",
          "vertices": [0, 0, 1, 1]}}}}})",
         "bounding box needs three"},
        {"{" + bones + R"(, "animations": {"a": {"bones": {"b": {"rotate": [{"time": 200000, "angle": 1}]}}}}})",
         "key time out of range"},
        {"{" + bones + R"(, "animations": {"a": {"bones": {"b": {"rotate": [{"time": 2}, {"time": 1}]}}}}})",
         "keys out of order"},
        {"{" + bones + R"(, "animations": {"a": {"bones": {"ghost": {"rotate": []}}}}})", "animation bone not found"},
        {"{" + bones + R"(, "animations": {"a": {"events": [{"time": 0, "name": "boo"}]}}})", "event not found: boo"},
    };
    for (const Case& c : cases)
    {
        // A new reader for each case, so that an error left by an earlier one cannot satisfy the
        // check.
        SkSkeletonJson reader(atlas.get());
        // Owns the result, so the data is freed even if a damaged text is accepted and the check
        // below fails.
        std::unique_ptr<SkSkeletonData> data(reader.ReadSkeletonData(c.json.data(), c.json.size()));
        EXPECT_EQ(data, nullptr) << c.json;
        EXPECT_NE(reader.Error().find(c.error), std::string::npos) << "expected \"" << c.error << "\", got \""
                                                                    << reader.Error() << "\" for " << c.json;
    }
    SkSkeletonJson reader(atlas.get());
    // Null with a length of 0 has to be refused too, without being read from.
    EXPECT_EQ(reader.ReadSkeletonData(nullptr, 0), nullptr);
}

TEST(SkeletonReader, DamagedAtlasesAreRefusedAndOddOnesRead)
{
    SkAtlas_SetPageCallbacks(nullptr, nullptr);
    struct Case
    {
        const char* text;
        const char* error; // null: reads
    };
    // The cases with an error break one value each, or give a value with no page to hold it. The
    // two without show what is tolerated: a page that states no size, and blank lines at the
    // start, CRLF line ends and an unknown key.
    const Case cases[] = {
        {"size: 4,4\n", "a value before any page"},
        {"page.png\nsize: 4,x\n", "bad page size"},
        {"page.png\nsize: 4,4\nr\n  xy: -1, 0\n", "bad region position"},
        {"page.png\nsize: 4,4\nr\n  rotate: maybe\n", "bad rotate"},
        {"page.png\nsize: 4,4\nr\n  size: 99999999, 1\n", "bad region size"},
        {"page.png\nr\n  xy: 0, 0\n  size: 2, 2\n", nullptr}, // a page of unknown size maps to no texels
        {"\n\n\npage.png\r\nsize: 4,4\r\nr\r\n  xy: 2, 2\r\n  size: 2, 2\r\n  newKey: 1\r\n", nullptr},
    };
    for (const Case& c : cases)
    {
        std::string error;
        std::unique_ptr<SkAtlas> atlas(SkAtlas::CreateFromText(c.text, std::strlen(c.text), "", &error));
        if (c.error == nullptr)
        {
            ASSERT_NE(atlas, nullptr) << error;
            ASSERT_EQ(atlas->regions.size(), 1u);
            // Neither text gives an original size, so the region's own width of 2 has to serve for
            // it.
            EXPECT_EQ(atlas->regions[0]->originalWidth, 2);
        }
        else
        {
            EXPECT_EQ(atlas, nullptr) << c.text;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    std::string error;
    const char* text = "\npage.png\nsize: 4,4\nr\n  xy: 2, 2\n  size: 2, 2\n";
    std::unique_ptr<SkAtlas> atlas(SkAtlas::CreateFromText(text, std::strlen(text), "", &error));
    ASSERT_NE(atlas, nullptr);
    // Texture coordinates are texels over the page size: u = 2 / 4 = 0.5 and v2 = (2 + 2) / 4 = 1,
    // the page's far edge.
    EXPECT_FLOAT_EQ(atlas->regions[0]->u, 0.5f);
    EXPECT_FLOAT_EQ(atlas->regions[0]->v2, 1.0f);
}

// Every bone names its parent, every slot its bone, every attachment its region, every key of an animation its
// bone, slot or event: the names are found through tables made as they are read (a walk of the names read so far
// took half a minute for a chain of 100,000 bones with a slot and a region each).
TEST(SkeletonReader, AChainOfManyBonesAndSlotsFindsEveryNameItRefersTo)
{
    SkAtlas_SetPageCallbacks(nullptr, nullptr);
    constexpr int kCount = 5000;
    const auto bone = [](int i) { return "bone_of_the_long_chain_" + std::to_string(i); };
    std::string json = R"({"bones": [{"name": ")" + bone(0) + "\"}";
    // Each bone names the one just before it, so a parent has been read by the time it is looked
    // up.
    for (int i = 1; i < kCount; ++i)
        json += ",{\"name\":\"" + bone(i) + "\",\"parent\":\"" + bone(i - 1) + "\"}";
    json += "], \"slots\": [";
    for (int i = 0; i < kCount; ++i)
        json += std::string(i > 0 ? "," : "") + "{\"name\":\"slot_" + std::to_string(i) + "\",\"bone\":\"" + bone(i) + "\"}";
    // A region for each slot's attachment.
    std::string atlasText = "page.png\nsize: 64,64\n";
    json += R"(], "skins": {"default": {)";
    // Slot i gets one attachment, named "a" in all slots, whose path is region r plus i. The
    // regions share the same texels; only their names tell them apart here.
    for (int i = 0; i < kCount; ++i)
    {
        atlasText += "r" + std::to_string(i) + "\n  xy: 0, 0\n  size: 4, 4\n";
        json += std::string(i > 0 ? "," : "") + "\"slot_" + std::to_string(i) + "\":{\"a\":{\"path\":\"r" +
                std::to_string(i) + "\"}}";
    }
    // Only the last bone is keyed, at 1 s, and the event comes at 0.5 s, so the later key has to
    // set the duration.
    json += R"(}}, "events": {"step": {}}, "animations": {"walk": {"bones": {")" + bone(kCount - 1) +
            R"(": {"rotate": [{"time": 1, "angle": 5}]}}, "events": [{"time": 0.5, "name": "step"}]}}})";
    std::string error;
    // Declared before the data so that it is destroyed after it, since the attachments keep
    // pointers into it.
    std::unique_ptr<SkAtlas> atlas(SkAtlas::CreateFromText(atlasText.data(), atlasText.size(), "", &error));
    ASSERT_NE(atlas, nullptr) << error;
    SkSkeletonJson reader(atlas.get());
    std::unique_ptr<SkSkeletonData> data(reader.ReadSkeletonData(json.data(), json.size()));
    ASSERT_NE(data, nullptr) << reader.Error();
    ASSERT_EQ(data->bones.size(), size_t(kCount));
    // The last bone has index 4999 and its parent 4998, while the last slot sits on bone 4999
    // itself.
    EXPECT_EQ(data->bones.back().parent, kCount - 2);
    EXPECT_EQ(data->slots.back().bone, kCount - 1);
    ASSERT_NE(data->defaultSkin, nullptr);
    const auto* last = static_cast<const SkRegionAttachment*>(data->defaultSkin->GetAttachment(kCount - 1, "a"));
    ASSERT_NE(last, nullptr);
    // Compares addresses, not names: the attachment has to point at the atlas's own last region.
    EXPECT_EQ(last->region, atlas->regions.back().get());
    ASSERT_EQ(data->animations.size(), 1u);
    EXPECT_FLOAT_EQ(data->animations[0]->duration, 1.0f);
}
