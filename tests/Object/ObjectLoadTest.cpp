// Reading the OBJT chunk through the loader: fields in every header-version form, events bound to code,
// and corrupt records refused with an error instead of a stray read.
#include "Files/Base/Container.h"
#include "Files/Code/Code_Main.h"
#include "ObjectTestSupport.h"

#include <cstring>
#include <functional>

namespace ObjectTest
{
namespace
{

// Builds OBJT containers in memory, loads them, and checks both the object table that results and
// the refusal of damaged data. Object descriptions become container bytes, the loader turns those
// into global objects and events, and the tests read them back through lookups such as FindObject
// and GetEvent. The corruption tests step in between: they find the chunk, overwrite chosen words,
// then load the bytes and examine the reported error. Because the object table is global, the
// version and corruption loops rebuild the world or clear the table between cases.
class ObjectLoad : public ObjectWorld
{
};

TEST_F(ObjectLoad, FieldsPhysicsAndParentsInEveryHeaderVersionForm)
{
    Pack::Object parent = MakeObject("obj_parent", -1, {});
    Pack::Object child = MakeObject("obj_child", 0, {{EVENT_STEP, EVENT_STEP_NORMAL, CODE_A}});
    // Each value here differs from what a reader would leave by default, so a field that is
    // skipped or read from its neighbour's place shows up in the checks below.
    child.sprite = 4;
    child.visible = false;
    child.solid = true;
    child.depth = -20;
    child.persistent = true;
    child.mask = 6;
    child.usesPhysics = 1;
    child.isSensor = 1;
    child.shape = 2;
    child.density = 0.75f;
    child.restitution = 0.25f;
    child.group = 3;
    child.linearDamping = 0.3f;
    child.angularDamping = 0.4f;
    child.friction = 0.6f;
    child.awake = 0;
    child.kinematic = 1;
    child.points = {{1, 2}, {3, 4}};

    // What the loaded child must hold for a header version. The friction, awake and kinematic
    // columns are separate from the physics flag because a version can carry the physics block
    // without those three.
    struct Case
    {
        uint8_t version;
        bool physics;
        float friction;
        uint8_t awake, kinematic;
    };
    // The same child is written each time. Version 5 has no physics block, so everything in it
    // reads as zero. Version 8 has the block but not the last three fields, so the child gets 0.2,
    // 1 and 0 instead of its own 0.6, 0 and 1. Version 15 returns all the values given above.
    for (const Case& c : {Case{5, false, 0.0f, 0, 0}, Case{8, true, 0.2f, 1, 0}, Case{15, true, 0.6f, 0, 1}})
    {
        SCOPED_TRACE(testing::Message() << "version " << int(c.version));
        Load({parent, std::nullopt, child}, c.version);
        EXPECT_EQ(g_ObjectCount, 3);
        EXPECT_FALSE(Object_Exists(1)) << "an offset of 0 leaves the index empty";
        CObject* object = FindObject(2);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->m_pName, "obj_child");
        EXPECT_EQ(object->m_SpriteIndex, 4);
        EXPECT_EQ(object->m_Flags, OBJECT_FLAG_SOLID | OBJECT_FLAG_PERSISTENT) << "not visible";
        EXPECT_EQ(object->m_Depth, -20);
        EXPECT_EQ(object->m_MaskIndex, 6);
        EXPECT_EQ(object->m_ParentIndex, 0);
        EXPECT_EQ(object->m_pParent, FindObject(0)) << "parents are linked after loading";
        EXPECT_EQ(object->m_UsesPhysics, c.physics ? 1 : 0);
        EXPECT_EQ(object->m_IsSensor, c.physics ? 1 : 0);
        EXPECT_EQ(object->m_CollisionShape, c.physics ? 2 : 0);
        EXPECT_EQ(object->m_Group, c.physics ? 3 : 0);
        EXPECT_FLOAT_EQ(object->m_Density, c.physics ? 0.75f : 0.0f);
        EXPECT_FLOAT_EQ(object->m_Restitution, c.physics ? 0.25f : 0.0f);
        EXPECT_FLOAT_EQ(object->m_LinearDamping, c.physics ? 0.3f : 0.0f);
        EXPECT_FLOAT_EQ(object->m_AngularDamping, c.physics ? 0.4f : 0.0f);
        EXPECT_FLOAT_EQ(object->m_Friction, c.friction);
        EXPECT_EQ(object->m_Awake, c.awake);
        EXPECT_EQ(object->m_Kinematic, c.kinematic);
        ASSERT_EQ(object->m_PointCount, c.physics ? 2 : 0);
        if (c.physics)
        {
            // Points are stored flat as x, y pairs, so indices 2 and 3 are the second point, (3,
            // 4).
            EXPECT_EQ(object->m_pShapePoints[2], 3.0f);
            EXPECT_EQ(object->m_pShapePoints[3], 4.0f);
        }
        CEvent* step = object->GetEvent(EVENT_STEP, EVENT_STEP_NORMAL);
        ASSERT_NE(step, nullptr) << "the events after the physics block are found in every form";
        EXPECT_EQ(step->m_pCode->m_CodeIndex, CODE_A);
        // The framework sets the world up once per test, so the loop rebuilds it by hand for the
        // next version. The final SetUp leaves a live world for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(ObjectLoad, SpriteWordHighBitIsAMarkUnlessOtherHighBitsAreSet)
{
    Pack::Object marked = MakeObject("obj_marked", -1, {});
    // Only the top bit is set beside the small value 7, so it is taken off the index and collected
    // in g_ObjectSpriteMarks. In -1, which is 0xFFFFFFFF, the other high bits are set too, and the
    // word is kept whole.
    marked.sprite = int32_t(0x80000007u);
    Pack::Object negative = MakeObject("obj_negative", -1, {});
    negative.sprite = -1;
    // The marks are a global, so they are zeroed before the load to see this load alone, and again
    // at the end to leave nothing for later tests.
    g_ObjectSpriteMarks = 0;
    Load({marked, negative});
    EXPECT_EQ(FindObject(0)->m_SpriteIndex, 7);
    EXPECT_EQ(FindObject(1)->m_SpriteIndex, -1) << "-1 has the guard bits set and keeps its high bit";
    EXPECT_EQ(g_ObjectSpriteMarks, 0x80000000u);
    g_ObjectSpriteMarks = 0;
}

TEST_F(ObjectLoad, EventsHaveNoCodeWithoutACompiledGameOrBytecode)
{
    // Loads the container directly instead of through Load, so this test links no code for the
    // event to bind to.
    m_Loaded = std::make_unique<Fixture::CLoadedContainer>(
        ObjectContainer({MakeObject("obj_a", -1, {{EVENT_STEP, EVENT_STEP_NORMAL, CODE_A}})}));
    ASSERT_TRUE(m_Loaded->fullPass) << m_Loaded->log;
    ASSERT_EQ(FindObject(0)->m_Events[EVENT_STEP].Length(), 1) << "the event record exists";
    EXPECT_EQ(FindObject(0)->GetEvent(EVENT_STEP, EVENT_STEP_NORMAL), nullptr) << "but it has no code";
}

TEST_F(ObjectLoad, PrepareListsEveryObjectOnTheRunnerConsole)
{
    Load({MakeObject("obj_first", -1, {}), std::nullopt, MakeObject("obj_third", -1, {})});
    Console_SetQuiet(false);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Object_Prepare());
    std::string out = testing::internal::GetCapturedStdout();
    // The heading counts indices, including the empty one, while the lines below it name only
    // objects that exist. Index 1 is therefore counted but not listed.
    EXPECT_EQ(out, "Preparing 3 objects:\n\tObjects 0: obj_first\n\tObjects 2: obj_third\n");
}

// The OBJT chunk data inside a container, found by walking the chunks.
uint32_t ChunkData(const std::vector<uint8_t>& bytes, const char* tag)
{
    // The first 8 bytes are the container's own tag and size. After them each chunk is a 4-byte
    // tag, a 4-byte size and its data: a chunk at 8 with size 20 has its data at 16 and the next
    // chunk at 36.
    for (size_t at = 8; at + 8 <= bytes.size();)
    {
        uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, tag, 4) == 0) return uint32_t(at + 8);
        at += 8 + size_t(size);
    }
    // A function that returns a value cannot use the fatal FAIL, so the failure is recorded and 0
    // is returned.
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
}

// Reads and writes 32-bit words of a container in place. It holds a reference, so the vector must
// outlive it, and a patch changes the very bytes that are loaded afterwards.
struct Bytes
{
    std::vector<uint8_t>& b;
    uint32_t U(uint32_t at) const
    {
        uint32_t v = 0;
        // The sum is made in 64 bits so that an offset near 0xFFFFFFFF cannot wrap round and pass
        // the check. A word outside the container reads as 0.
        if (uint64_t(at) + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    // There is no range check here: the caller must pass an offset with four bytes left after it.
    void Set(uint32_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
};

TEST_F(ObjectLoad, CorruptCountsAndOffsetsAreRefusedWithAnError)
{
    // One object (version 15, two shape points) with one Step event; the patches below are relative to it.
    Pack::Object object = MakeObject("obj_only", -1, {{EVENT_STEP, 0, CODE_A}});
    // The kinds helper below counts on exactly two points; change both together.
    object.points = {{1, 2}, {3, 4}};
    struct Case
    {
        const char* what;
        std::function<void(Bytes&, uint32_t data)> patch;
    };
    // Word 0 of the chunk data is the object count and word 1 the first record's offset. Offsets
    // count from the start of the container, so they index the bytes directly.
    auto record = [](Bytes& r, uint32_t d) { return r.U(d + 4); };
    // The event kind count follows 20 fixed words and two points of 8 bytes: 80 + 16 = 96 bytes
    // into the record. The shape point count is word 16 of those fixed words.
    auto kinds = [&](Bytes& r, uint32_t d) { return record(r, d) + 4 * (8 + 9 + 3) + 8 * 2; };
    // Follows two offsets: the table after the kind count gives the Step list, and the word after
    // that list's own count gives its first entry. An entry holds the event number, the action
    // count, then the action offsets.
    auto stepEntry = [&](Bytes& r, uint32_t d)
    {
        uint32_t list = r.U(kinds(r, d) + 4 + 4 * EVENT_STEP);
        return r.U(list + 4);
    };
    // Each patch damages one field. Several counts are chosen so that 32-bit arithmetic would hide
    // them: 0x20000000 points of 8 bytes make 2^32, which wraps to 0, and 0x80000001 offsets of 4
    // bytes wrap to 4, the size of a single one. Other offsets start inside the container but
    // leave too few bytes for what they name.
    const Case cases[] = {
        {"object count past the chunk", [](Bytes& r, uint32_t d) { r.Set(d, 0x10000); }},
        {"object count of the sign bit", [](Bytes& r, uint32_t d) { r.Set(d, 0x80000001u); }},
        {"record offset past the container", [](Bytes& r, uint32_t d) { r.Set(d + 4, uint32_t(r.b.size()) - 8); }},
        {"name offset past the container", [&](Bytes& r, uint32_t d) { r.Set(record(r, d), 0xFFFFFFF0u); }},
        {"shape point count past the container",
         [&](Bytes& r, uint32_t d) { r.Set(record(r, d) + 4 * 16, 0x20000000u); }},
        {"negative shape point count", [&](Bytes& r, uint32_t d) { r.Set(record(r, d) + 4 * 16, 0xFFFFFFFFu); }},
        {"event kind count past the container", [&](Bytes& r, uint32_t d) { r.Set(kinds(r, d), 0x3FFFFFFFu); }},
        {"event list offset past the container",
         [&](Bytes& r, uint32_t d) { r.Set(kinds(r, d) + 4 + 4 * EVENT_STEP, 0xFFFFFF00u); }},
        {"event entry offset past the container",
         [&](Bytes& r, uint32_t d) { r.Set(r.U(kinds(r, d) + 4 + 4 * EVENT_STEP) + 4, uint32_t(r.b.size())); }},
        {"event number past the key codes", [&](Bytes& r, uint32_t d) { r.Set(stepEntry(r, d), 256); }},
        {"negative event number", [&](Bytes& r, uint32_t d) { r.Set(stepEntry(r, d), 0xFFFFFFFFu); }},
        {"huge event number", [&](Bytes& r, uint32_t d) { r.Set(stepEntry(r, d), 0x7FFFFFFFu); }},
        {"action count past the container", [&](Bytes& r, uint32_t d) { r.Set(stepEntry(r, d) + 4, 0x3FFFFFFFu); }},
        {"action offset past the container",
         [&](Bytes& r, uint32_t d) { r.Set(stepEntry(r, d) + 8, uint32_t(r.b.size()) - 20); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Built afresh for each case, since the patch alters the bytes.
        std::vector<uint8_t> bytes = ObjectContainer({object});
        Bytes r{bytes};
        c.patch(r, ChunkData(bytes, "OBJT"));
        CompiledGameLink* link = TestLink_Install();
        link->codeCount = CODE_COUNT;
        Fixture::CLoadedContainer loaded(bytes);
        EXPECT_FALSE(loaded.fullPass);
        // A std::string must not be built from a null pointer. With no error reported, the empty
        // text fails the check below instead.
        const std::string error = Container_FirstError() != nullptr ? Container_FirstError() : "";
        EXPECT_TRUE(error.find("object") != std::string::npos || error.find("event") != std::string::npos)
            << "the object reader reports the corrupt record: " << error;
        // Drops whatever a refused load had already made, so the next case starts from an empty
        // table.
        Object_ClearAll();
    }
}

TEST_F(ObjectLoad, CollisionEventsMayNameAnyObjectIndex)
{
    std::vector<std::optional<Pack::Object>> objects;
    // Only objects 0 to 4 exist, so the event names an object that is not defined. This is also
    // the counterpart of the shared-record test: a few objects with the highest index must still
    // load.
    for (int32_t i = 0; i < 5; ++i)
        objects.push_back(MakeObject("obj_" + std::to_string(i), -1, {{EVENT_COLLISION, OBJECT_INDEX_MAX, CODE_A}}));
    Load(objects);
    ASSERT_EQ(Container_FirstError(), nullptr) << Container_FirstError();
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NE(FindObject(i)->GetEvent(EVENT_COLLISION, OBJECT_INDEX_MAX), nullptr) << i;
}

TEST_F(ObjectLoad, ObjectChunkIsResetAtTheStartOfEveryFullPass)
{
    Load({MakeObject("obj_a", -1, {}), MakeObject("obj_b", -1, {})});
    m_Loaded.reset();
    Load({MakeObject("obj_only", -1, {})});
    EXPECT_EQ(g_ObjectCount, 1);
    EXPECT_EQ(g_pObjectMap->Count(), 1) << "objects of the previous game are gone";
    EXPECT_EQ(Object_Find("obj_b"), -1);
}

// Every object of a list of 100,000 (mostly empty) pointed at the first object's record: a few hundred
// kilobytes of chunk describing a hundred thousand objects.
std::vector<uint8_t> SharedObjectContainer(const Pack::Object& object)
{
    std::vector<std::optional<Pack::Object>> objects(OBJECT_INDEX_MAX + 1);
    objects[0] = object;
    std::vector<uint8_t> bytes = ObjectContainer(objects);
    Bytes r{bytes};
    const uint32_t data = ChunkData(bytes, "OBJT");
    // Copies the first entry of the offset table over the others, which were 0 for the empty
    // objects.
    for (uint32_t i = 1; i <= uint32_t(OBJECT_INDEX_MAX); ++i)
        r.Set(data + 4 + 4 * i, r.U(data + 4));
    return bytes;
}

TEST_F(ObjectLoad, SharedRecordsThatAskForFarMoreThanTheChunkHoldsAreRefused)
{
    Pack::Object keys = MakeObject("obj_keys", -1, {});
    for (int32_t key = 0; key < 256; ++key)
        keys.events[EVENT_KEYPRESS].push_back({key, CODE_A});
    struct Case
    {
        const char* what;
        Pack::Object object;
    };
    // The record itself is well formed; repeating it 100,000 times makes the cost. One collision
    // event with index 99,999 needs 100,000 slots, at 8 bytes each 800 KB per object, and so 80 GB
    // in all.
    const Case cases[] = {
        {"a collision event with the last object (80 GB of event slots)",
         MakeObject("obj_collide", -1, {{EVENT_COLLISION, OBJECT_INDEX_MAX, CODE_A}})},
        {"an event for each key (25 million events)", keys},
        {"a name of a megabyte (100 GB of names)", MakeObject(std::string(1 << 20, 'n'), -1, {})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string error = Fixture::CappedLoadError(SharedObjectContainer(c.object));
        // Matching the wording makes sure the load was refused for its total size and not for some
        // other error.
        EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
    }
}

TEST_F(ObjectLoad, ObjectAddStopsAtTheLastObjectIndex)
{
    // Indices from 100000 up name instances wherever an object or an instance may be named.
    g_ObjectCount = OBJECT_INDEX_MAX;
    // Setting the count directly saves adding 99,999 objects first. The first call takes the last
    // index and raises the count to 100,000; the second must return -1 and leave the count alone.
    EXPECT_EQ(Object_Add(), OBJECT_INDEX_MAX);
    EXPECT_EQ(Object_Add(), -1);
    EXPECT_EQ(g_ObjectCount, OBJECT_INDEX_MAX + 1);
    EXPECT_FALSE(Object_Exists(OBJECT_INDEX_MAX + 1));
}

} // namespace
} // namespace ObjectTest
