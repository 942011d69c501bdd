// What the debugger reads of the game besides instances and structures: arrays by the handles their values
// were shown with, images of textures and surfaces, the game structure's code of objects, rooms and time
// lines, and the instance picked with the mouse. Packets go straight to the dispatcher; its replies are read
// from the reply buffer.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Container.h"
#include "Files/Base/RValue.h"
#include "Files/Base/VariableList.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "tests/Debug/DebugPacketBytes.h"
#include "Files/Graphics_API/Primitives.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Files/javascript/JS_Runtime.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_List.h"
#include "Files/Support/DS_Map.h"
#include "Files/Support/DS_Sequences.h"
#include "tests/Graphics_API/DeviceRunnerFixture.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/SpriteFixtures.h"
#include "tests/fixtures/TestLink.h"
#include "tests/fixtures/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// Reads a reply field by field.
struct Reader
{
    Bytes bytes;
    size_t at = 0;
    uint32_t U32()
    {
        uint32_t v = 0;
        if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
        at += 4;
        return v;
    }
    uint64_t U64()
    {
        const uint64_t low = U32();
        return low | (uint64_t(U32()) << 32);
    }
    double F64()
    {
        double v = 0;
        if (at + 8 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 8);
        at += 8;
        return v;
    }
    std::string Text()
    {
        const uint32_t n = U32();
        std::string text;
        if (n > 0 && at + n <= bytes.size()) text.assign(reinterpret_cast<const char*>(bytes.data() + at), n - 1);
        at += n;
        return text;
    }
    void Skip(size_t n) { at += n; }
};

// Sends one request to the dispatcher and answers the reply's bytes (empty when it wrote none).
class DebuggerPackets
{
public:
    DebuggerPackets() { m_Reply = Buffer_Create(131072, BUFFER_GROW, 1); }
    ~DebuggerPackets() { Buffer_Delete(m_Reply); }
    Reader Send(uint32_t command, const Bytes& fields)
    {
        Bytes packet;
        Put(packet, 0xBE11C0DEu);
        Put(packet, 44);
        Put(packet, uint32_t(16 + fields.size()));
        Put(packet, command);
        packet.insert(packet.end(), fields.begin(), fields.end());
        IBuffer* reply = Buffer_GetFromIndex(m_Reply);
        reply->Seek(0, 0);
        reply->m_UsedSize = 0;
        ProcessDebugPacket(nullptr, reply, packet.data(), int32_t(packet.size()));
        Reader r;
        uint32_t length = 0;
        if (reply->m_Position >= 8) std::memcpy(&length, reply->m_pData + 4, 4);
        if (length >= 12 && int64_t(length) == reply->m_Position)
            r.bytes.assign(reply->m_pData, reply->m_pData + length);
        r.at = 12;
        return r;
    }

private:
    int32_t m_Reply = -1;
};
} // namespace

TEST(DebuggerArrays, AnArrayIsReadByTheHandleItsValueWasShownWith)
{
    DebuggerPackets link;
    // An array of 25 rows, row r holding r, kept in a list the debugger reads.
    RValue array;
    RValue_SetUndefined(&array);
    array.kind = VALUE_ARRAY;
    array.pRefArray = RefArray_Create(&array);
    for (int32_t r = 0; r < 25; ++r)
    {
        const RValue v = Fixture::Real(r);
        RefArray_SetElement(&array, &v, r * ARRAY_ROW_STRIDE);
    }
    const int32_t list = g_DsLists.Allocate();
    g_DsLists.Store(list, new CDS_List());
    g_DsLists.Find(list)->Add(&array);

    Bytes fields;
    Put(fields, 1);
    Put(fields, 0); // a list
    Put(fields, uint32_t(list));
    Put(fields, 0);
    Reader items = link.Send(13, fields);
    ASSERT_FALSE(items.bytes.empty());
    items.Skip(4 * 4 + 4 * 2); // count, kind, id, start, size, items sent
    EXPECT_EQ(items.U32(), uint32_t(VALUE_ARRAY));
    const uint64_t handle = items.U64();
    EXPECT_NE(handle, 0u);
    EXPECT_LT(handle, 0x100000000ull) << "a small number, not an address";

    struct Case
    {
        int32_t first;
        uint32_t sentFirst, sent;
    };
    for (const Case& c : {Case{-1, 0, 0}, Case{20, 20, 5}, Case{0, 0, 10}, Case{30, 30, 0}})
    {
        Bytes ask;
        Put(ask, 1);
        Put64(ask, handle);
        Put(ask, uint32_t(c.first));
        Reader rows = link.Send(12, ask);
        EXPECT_EQ(rows.U32(), 1u);
        EXPECT_EQ(rows.U64(), handle);
        EXPECT_EQ(rows.U32(), 25u) << "rows";
        EXPECT_EQ(rows.U32(), c.sentFirst) << c.first;
        ASSERT_EQ(rows.U32(), c.sent) << c.first;
        for (uint32_t r = 0; r < c.sent; ++r)
        {
            EXPECT_EQ(rows.U32(), 1u) << "one element";
            EXPECT_EQ(rows.U32(), uint32_t(VALUE_REAL));
            EXPECT_EQ(rows.F64(), double(c.sentFirst + r));
        }
        EXPECT_EQ(rows.at, rows.bytes.size());
    }

    // Once the array is gone its handle, like one never given, names nothing.
    delete g_DsLists.Take(list);
    RValueRelease(&array);
    for (uint64_t name : {handle, uint64_t(0x00007F0012345678ull)})
    {
        Bytes ask;
        Put(ask, 1);
        Put64(ask, name);
        Put(ask, 0);
        Reader rows = link.Send(12, ask);
        rows.Skip(4 + 8);
        EXPECT_EQ(rows.U32(), 0u) << "no rows";
        EXPECT_EQ(rows.U32(), 0u);
        EXPECT_EQ(rows.U32(), 0u) << "none sent";
    }
}

namespace
{
class DebuggerPick : public testing::Test
{
protected:
    // A window as large as the room, without letterbox: window and room positions agree.
    void SetUp() override
    {
        m_Saved = {g_ClientWidth, g_ClientHeight, g_KeepAspect};
        g_ClientWidth = g_ClientHeight = 200;
        g_KeepAspect = false;
        m_Room.m_Width = m_Room.m_Height = 200;
    }
    void TearDown() override
    {
        g_ClientWidth = m_Saved.width;
        g_ClientHeight = m_Saved.height;
        g_KeepAspect = m_Saved.keepAspect;
        IO_OnMouseUp(1, 0, 0);
        Debug_PickInstance();
        for (auto& instance : m_Instances)
            m_Room.m_Active.Remove(instance.get());
        m_Instances.clear();
        Run_SetCurrentRoom(nullptr);
        Sprite_FreeAll();
    }
    // An instance of a 10 × 10 sprite at (x, y); with a hole, its mask is empty in the right half.
    CInstance* Add(float x, float y, int32_t id, bool hole = false)
    {
        int32_t sprite = -1;
        CSprite* s = Fixture_NewSprite(10, 10, 1, 0, 0, &sprite);
        s->m_Precise = 1;
        Fixture_SetMasks(s, 1, [hole](int32_t, int32_t px, int32_t) { return !hole || px < 5; });
        m_Instances.push_back(std::make_unique<CInstance>(x, y, id, 5000, false));
        CInstance* instance = m_Instances.back().get();
        instance->SetSpriteIndex(sprite);
        m_Room.m_Active.Append(instance);
        return instance;
    }
    // The left button goes down at the window position, and the link looks.
    void Click(int32_t x, int32_t y)
    {
        IO_SetPendingMousePosition(x, y);
        IO_OnMouseDown(1, x, y);
        Debug_PickInstance();
        IO_OnMouseUp(1, x, y);
        Debug_PickInstance();
    }
    CRoom m_Room;
    std::vector<std::unique_ptr<CInstance>> m_Instances;
    struct
    {
        int32_t width, height;
        bool keepAspect;
    } m_Saved{};
};
} // namespace

TEST_F(DebuggerPick, TheFirstLiveInstanceUnderTheMouseIsPicked)
{
    Run_SetCurrentRoom(&m_Room);
    CInstance* marked = Add(0, 0, 100001);
    marked->m_Marked = 1;
    Add(2, 2, 100002, true); // its box holds (8, 8), its mask does not
    Add(4, 4, 100003);
    Add(6, 6, 100004);
    Click(8, 8);
    EXPECT_EQ(Debug_PickedInstance(), 100003);
    DebuggerPackets link;
    Reader reply = link.Send(15, {});
    EXPECT_EQ(reply.U32(), 100003u) << "command 15 sends it";

    // Only a press picks: holding the button over another instance changes nothing.
    IO_SetPendingMousePosition(15, 15);
    IO_OnMouseDown(1, 15, 15);
    Debug_PickInstance();
    EXPECT_EQ(Debug_PickedInstance(), 100004);
    IO_SetPendingMousePosition(100, 100);
    Debug_PickInstance();
    EXPECT_EQ(Debug_PickedInstance(), 100004);
    IO_OnMouseUp(1, 100, 100);
    Debug_PickInstance();
    // A press on nothing clears the pick.
    Click(100, 100);
    EXPECT_EQ(Debug_PickedInstance(), -1);
}

namespace
{
class DebuggerImages : public DeviceRunnerFixture
{
protected:
    void TearDown() override
    {
        while (Surface_ResetTarget())
        {
        }
        Surface_FreeAll();
        DeviceRunnerFixture::TearDown();
    }
};
} // namespace

TEST_F(DebuggerImages, TexturesAndSurfacesAreSentWithTheirPixels)
{
    ASSERT_TRUE(Graphics_BeginFrame());
    const uint32_t pixels[4] = {0xFF102030u, 0xFF405060u, 0x80708090u, 0x00A0B0C0u};
    const int32_t texture = Texture_CreateFromPixels(2, 2, pixels, sizeof pixels);
    ASSERT_GE(texture, 0);
    const int32_t surface = Surface_Create(4, 3, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    Draw_ClearAlpha(0x0000FF, 1.0);
    ASSERT_TRUE(Surface_ResetTarget());

    DebuggerPackets link;
    Bytes fields;
    Put(fields, 4);
    Put(fields, uint32_t(texture));
    Put(fields, 1);
    Put(fields, uint32_t(surface));
    Put(fields, 0);
    Put(fields, 4000); // no such texture
    Put(fields, 1);
    Put(fields, 4000); // no such surface
    Put(fields, 0);
    Reader reply = link.Send(18, fields);
    ASSERT_FALSE(reply.bytes.empty());
    EXPECT_EQ(reply.U32(), 4u);

    EXPECT_EQ(reply.U32(), uint32_t(texture));
    EXPECT_EQ(reply.U32(), 0xFFFFFFFFu) << "a texture has no surface";
    EXPECT_EQ(reply.U32(), 2u);
    EXPECT_EQ(reply.U32(), 2u);
    ASSERT_EQ(reply.U32(), 16u);
    for (uint32_t p : pixels)
        EXPECT_EQ(reply.U32(), p);

    reply.U32(); // the surface's texture slot
    EXPECT_EQ(reply.U32(), uint32_t(surface));
    const uint32_t width = reply.U32(), height = reply.U32();
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 3u);
    ASSERT_EQ(reply.U32(), width * height * 4);
    for (uint32_t i = 0; i < width * height; ++i)
        EXPECT_EQ(reply.U32(), 0xFFFF0000u) << i;

    EXPECT_EQ(reply.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(reply.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(reply.at, reply.bytes.size());
    Texture_Free(texture);
}

namespace
{
void NoCode(CInstance*, CInstance*) {}
CodeTableEntry s_CodeTable[] = {{"obj_a_Create_0", NoCode}, {"obj_a_Step_2", NoCode},
                                {"obj_a_Other_10", NoCode}};
} // namespace

TEST(DebuggerStructure, ObjectsListTheirEventsWithTheirCode)
{
    Object_Init();
    ObjectLists_Free();
    CompiledGameLink* game = TestLink_Install();
    game->pCodeTable = s_CodeTable;
    game->codeCount = 3;
    Pack::Object object;
    object.name = "obj_a";
    object.events[EVENT_CREATE].push_back({0, 0});
    object.events[EVENT_STEP].push_back({2, 1});
    object.events[EVENT_OTHER].push_back({10, 2});
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddObjects({object});
    w.AddStrings({});
    {
        Fixture::CLoadedContainer loaded(w.Finish());
        ASSERT_TRUE(loaded.fullPass) << loaded.log;
        DebuggerPackets link;
        testing::internal::CaptureStdout();
        Reader reply = link.Send(2, {});
        testing::internal::GetCapturedStdout();
        ASSERT_FALSE(reply.bytes.empty());
        ASSERT_EQ(reply.U32(), 0x5645525Fu);
        reply.Skip(8);
        ASSERT_EQ(reply.U32(), 0x434F4445u);
        const uint32_t codes = reply.U32();
        for (uint32_t i = 0; i < codes; ++i)
        {
            reply.U32();
            reply.Text();
            reply.Skip((reply.U32() + 3) & ~3u);
        }
        ASSERT_EQ(reply.U32(), 0x4F424A5Fu);
        ASSERT_EQ(reply.U32(), 1u);
        EXPECT_EQ(reply.U32(), 0u) << "object index";
        reply.Skip(5 * 4);
        EXPECT_EQ(reply.Text(), "obj_a");
        std::vector<std::string> events;
        for (int32_t kind = 0; kind < 11; ++kind)
        {
            const uint32_t count = reply.U32();
            for (uint32_t e = 0; e < count; ++e)
            {
                const uint32_t number = reply.U32(), index = reply.U32();
                const uint64_t address = reply.U64();
                events.push_back(std::to_string(kind) + "/" + std::to_string(number) + " code " +
                                 std::to_string(index) + " at " + std::to_string(address >> 32) + ":" +
                                 std::to_string(address & 0xFFFFFFFFu) + " " + reply.Text());
            }
        }
        const std::vector<std::string> expected = {"0/0 code 0 at 0:0 obj_a_Create_0",
                                                   "3/2 code 1 at 1:0 obj_a_Step_2",
                                                   "7/10 code 2 at 2:0 obj_a_Other_10"};
        EXPECT_EQ(events, expected);
        EXPECT_EQ(reply.U32(), 0x53435254u) << "the scripts follow";
    }
    Object_ClearAll();
    ObjectLists_Free();
    TestLink_Uninstall();
    Room_Shutdown();
}

// A read request whose reply grows past the reply limit takes no more of its entries and is not answered, alone
// or in a batch: a request of many entries of large things (pages, images, arrays) holds neither the memory nor
// the time of all of them. Below the limit it is answered whole.
TEST(DebuggerReplies, ARequestWhoseReplyPassesTheLimitIsNotAnswered)
{
    const int32_t savedLimit = g_DebugReplyLimit;
    g_DebugReplyLimit = 64 * 1024;
    const int32_t buffer = Buffer_Create(1024, BUFFER_FIXED, 1);
    const auto pages = [buffer](uint32_t count)
    {
        Bytes fields;
        Put(fields, count);
        for (uint32_t i = 0; i < count; ++i)
        {
            Put(fields, uint32_t(buffer));
            Put(fields, 0);
        }
        return fields;
    };
    Bytes batch;
    Put(batch, 2);
    for (int part = 0; part < 2; ++part)
    {
        Put(batch, 16);
        const Bytes request = pages(40);
        batch.insert(batch.end(), request.begin(), request.end());
    }
    DebuggerPackets link;
    testing::internal::CaptureStdout();
    const size_t small = link.Send(16, pages(10)).bytes.size();
    const size_t large = link.Send(16, pages(100)).bytes.size();
    const size_t batched = link.Send(19, batch).bytes.size();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_GT(small, 10u * 1024);
    EXPECT_EQ(large, 0u);
    EXPECT_EQ(batched, 0u);
    EXPECT_NE(log.find("ProcessDebugPacket: the reply to command 16 passes 65536 bytes and is not sent"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ProcessDebugPacket: the reply to command 19 passes 65536 bytes and is not sent"),
              std::string::npos)
        << log;
    Buffer_Delete(buffer);
    g_DebugReplyLimit = savedLimit;
}

namespace
{
int32_t s_WatchRuns = 0;
void CountWatchRun(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_WatchRuns;
    ZVSetReal(result, 0);
}
} // namespace

// Each watch may run a million instructions; one request holds all its watches, in a batch or not, to ten
// million, so that a request of thousands of endless watches holds the game for no longer than ten of them. The
// watches past the request's share answer that they cannot be evaluated, without running.
TEST(DebuggerWatches, ARequestOfEndlessWatchesIsHeldToOneShareOfInstructions)
{
    int32_t count = -1;
    if (!Code_Function_Find("debugger_count_run", &count)) Function_Add("debugger_count_run", CountWatchRun, 0, false);
    ASSERT_TRUE(Code_Function_Find("debugger_count_run", &count));
    // call.i debugger_count_run 0, then a branch to itself.
    const uint32_t code[] = {0xD9020000u, uint32_t(count), 0xB6000000u};
    constexpr uint32_t kWatches = 30;
    Bytes watches;
    Put(watches, kWatches);
    for (uint32_t w = 0; w < kWatches; ++w)
    {
        Put(watches, w);
        Put(watches, 2);
        watches.push_back('w');
        watches.push_back(0);
        Put(watches, sizeof code);
        for (uint32_t word : code)
            Put(watches, word);
        for (int table = 0; table < 4; ++table)
            Put(watches, 0);
    }
    // Alone, and as two requests of a batch.
    Bytes batch;
    Put(batch, 2);
    for (int part = 0; part < 2; ++part)
    {
        Put(batch, 10);
        batch.insert(batch.end(), watches.begin(), watches.end());
    }
    DebuggerPackets link;
    for (const auto& [command, fields, answers] :
         {std::tuple{10u, watches, kWatches}, std::tuple{19u, batch, 2 * kWatches}})
    {
        s_WatchRuns = 0;
        testing::internal::CaptureStdout();
        Reader reply = link.Send(command, fields);
        testing::internal::GetCapturedStdout();
        ASSERT_FALSE(reply.bytes.empty()) << command;
        EXPECT_GE(s_WatchRuns, 1) << command;
        EXPECT_LE(s_WatchRuns, 10) << command;
        // Every watch is answered, and none could be evaluated.
        if (command == 19) reply.Skip(8);
        uint32_t unable = 0;
        for (uint32_t part = 0; part < (command == 19 ? 2u : 1u); ++part)
        {
            if (part > 0) reply.Skip(4);
            const uint32_t n = reply.U32();
            for (uint32_t w = 0; w < n; ++w)
            {
                reply.U32();
                if (reply.U32() == uint32_t(VALUE_STRING) && reply.Text() == "Unable to evaluate") ++unable;
            }
        }
        EXPECT_EQ(unable, answers) << command;
    }
}

// The game structure names the slots of a game that names its slots, global slot j as j and instance slot j as
// 100000 + j, and carries the game's strings by index, so that the debugger can name what the state reads send
// by slot and the strings its code pushes.
TEST(DebuggerStructure, SlotNamesAndStringsFollowTheBuiltins)
{
    Object_Init();
    ObjectLists_Free();
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    w.Add(Pack::Options{});
    w.AddRaw("DAFL", {});
    w.AddCode({});
    w.AddVariables({Pack::Variable{"debugger_gold", TARGET_GLOBAL, 0, 0, {}},
                    Pack::Variable{"debugger_facing", TARGET_SELF, 1, 0, {}}},
                   2, 2);
    w.AddFunctions({});
    w.AddStrings({"hello", "world"});
    Fixture::CLoadedContainer loaded(w.Finish());
    ASSERT_TRUE(loaded.fullPass) << loaded.log;
    DebuggerPackets link;
    testing::internal::CaptureStdout();
    Reader reply = link.Send(2, {});
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(reply.bytes.empty());
    reply.Skip(12);
    ASSERT_EQ(reply.U32(), 0x434F4445u);
    for (uint32_t i = 0, codes = reply.U32(); i < codes; ++i)
    {
        reply.U32();
        reply.Text();
        reply.Skip((reply.U32() + 3) & ~3u);
    }
    ASSERT_EQ(reply.U32(), 0x4F424A5Fu);
    ASSERT_EQ(reply.U32(), 0u) << "no objects";
    ASSERT_EQ(reply.U32(), 0x53435254u);
    ASSERT_EQ(reply.U32(), 0u) << "no scripts";
    ASSERT_EQ(reply.U32(), 0x46554E43u);
    for (int list = 0; list < 2; ++list)
        for (uint32_t i = 0, names = reply.U32(); i < names; ++i)
            reply.Text();
    std::vector<std::string> tables;
    for (int table = 0; table < 3; ++table)
        for (uint32_t i = 0, names = reply.U32(); i < names; ++i)
        {
            const int32_t id = int32_t(reply.U32());
            tables.push_back(std::to_string(table) + ":" + std::to_string(id) + " " + reply.Text());
        }
    const std::vector<std::string> expected = {"0:0 debugger_gold", "0:1 <null>", "1:100000 <null>",
                                               "1:100001 debugger_facing"};
    EXPECT_EQ(tables, expected);
    EXPECT_EQ(reply.U64(), 0u) << "the strings are named by no address";
    std::vector<std::string> strings;
    for (uint32_t i = 0, count = reply.U32(); i < count; ++i)
        strings.push_back(reply.Text());
    // The writer adds the names it keeps to the game's own two.
    ASSERT_EQ(strings.size(), size_t(g_LoadGame.stringCount));
    ASSERT_GE(strings.size(), 2u);
    EXPECT_EQ(strings[0], "hello");
    EXPECT_EQ(strings[1], "world");
    EXPECT_EQ(reply.U32(), 0x43434F44u) << "the rooms follow";
    // The next game of the process may keep one list of names.
    Variable_ResetSlotNames();
    Object_ClearAll();
    ObjectLists_Free();
    Room_Shutdown();
}

// Running, the machine-state read answers the globals (flag bit 3), the structure counts and the instance list
// (bit 0); paused, the memory figure and the whole machine state, which names no machine outside code.
TEST(DebuggerMachineState, TheReplyFollowsThePauseAndTheFlags)
{
    const bool made = GlobalInstance == nullptr;
    if (made) GlobalInstance_Create(2, 2);
    ASSERT_GE(GlobalInstance->m_SlotCount, 2);
    const RValue saved = GlobalInstance->m_pSlots[1];
    GlobalInstance->m_pSlots[1] = Fixture::Real(5);
    DebuggerPackets link;
    const auto ask = [&](uint32_t flags) {
        Bytes fields;
        Put(fields, flags);
        return link.Send(11, fields);
    };
    const auto readCounts = [](Reader& r) {
        for (int i = 0; i < 6; ++i)
            r.U32();
    };

    Reader globals = ask(1u << 3);
    ASSERT_FALSE(globals.bytes.empty());
    EXPECT_EQ(globals.U32(), 0u) << "running";
    ASSERT_GE(globals.U32(), 1u) << "the globals are included with bit 3";
    EXPECT_EQ(globals.U32(), 1u);
    EXPECT_EQ(globals.U32(), uint32_t(VALUE_REAL));
    EXPECT_EQ(globals.F64(), 5.0);

    Reader instances = ask(1u << 0);
    EXPECT_EQ(instances.U32(), 0u);
    EXPECT_EQ(instances.U32(), 0u) << "bit 0 asks for instances, not globals";
    readCounts(instances);
    EXPECT_EQ(instances.U32(), 0u) << "no room, no instances";
    EXPECT_EQ(instances.at, instances.bytes.size());

    Debug_SetPaused(true);
    Reader paused = ask(0);
    Debug_SetPaused(false);
    EXPECT_EQ(paused.U32(), 1u) << "paused";
    paused.U32(); // memory in use
    EXPECT_EQ(paused.U64(), 0u);
    EXPECT_EQ(paused.U64(), ~uint64_t(0)) << "no machine is running";
    EXPECT_EQ(paused.U32(), 0u) << "globals left out";
    EXPECT_EQ(paused.Text(), "") << "the output text";
    readCounts(paused);
    EXPECT_EQ(paused.U32(), 0u) << "instance list";
    EXPECT_EQ(paused.U32(), 0u) << "drawing state left out";
    EXPECT_EQ(paused.U32(), 0u) << "texture summary left out";
    EXPECT_EQ(paused.Text(), "") << "pending text";
    EXPECT_EQ(paused.at, paused.bytes.size());

    GlobalInstance->m_pSlots[1] = saved;
    if (made) GlobalInstance_Free();
}

// Priority queues are read in windows like the other structures, and maps and priority queues take edits.
TEST(DebuggerStructures, PriorityQueuesAreReadAndMapsAndPriorityQueuesEdited)
{
    DebuggerPackets link;
    const int32_t queueId = g_DsPriorities.Allocate();
    auto* queue = new CDS_Priority();
    for (double d : {5.0, 6.0})
    {
        const RValue value = Fixture::Real(d), priority = Fixture::Real(d + 0.5);
        queue->Add(&value, &priority);
    }
    g_DsPriorities.Store(queueId, queue);
    const int32_t mapId = g_DsMaps.Allocate();
    auto* map = new CDS_Map();
    const RValue key = Fixture::Real(1), old = Fixture::Real(10);
    map->Add(&key, &old);
    g_DsMaps.Store(mapId, map);

    Bytes fields;
    Put(fields, 1);
    Put(fields, 4); // a priority queue
    Put(fields, uint32_t(queueId));
    Put(fields, 0);
    Reader items = link.Send(13, fields);
    ASSERT_FALSE(items.bytes.empty());
    items.Skip(4 * 4);
    EXPECT_EQ(items.U32(), 2u) << "size";
    ASSERT_EQ(items.U32(), 2u) << "items sent";
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(items.U32(), uint32_t(VALUE_REAL));
        EXPECT_EQ(items.F64(), queue->m_pValues[i].val);
        EXPECT_EQ(items.F64(), queue->m_pPriorities[i].val);
    }
    EXPECT_EQ(items.at, items.bytes.size());

    const auto edit = [&](uint32_t kind, int32_t id, uint32_t index) {
        Bytes e;
        Put(e, kind);
        Put(e, uint32_t(id));
        Put(e, index);
        Put(e, 0); // a real
        Put64(e, 0x401C000000000000ull); // 7.0
        return link.Send(17, e).U32();
    };
    EXPECT_EQ(edit(4, queueId, 1), 1u);
    EXPECT_EQ(queue->m_pValues[1].val, 7.0);
    EXPECT_EQ(queue->m_pPriorities[1].val, 6.5) << "the priority stays";
    EXPECT_EQ(edit(1, mapId, 0), 1u);
    EXPECT_EQ(map->FindFirst()->m_Value.val, 7.0);
    EXPECT_EQ(edit(1, mapId, 1), 0u) << "no second pair";
    delete g_DsPriorities.Take(queueId);
    delete g_DsMaps.Take(mapId);
}

// An instance's built-in state comes in the fixed order of the state dump, its named variables with their
// names.
TEST(DebuggerInstances, BuiltinStateAndNamedVariablesOfALiveInstance)
{
    if (g_BuiltinVariableCount == 0) BuiltinVariables_Init();
    DebuggerPackets link;
    auto instance = std::make_unique<CInstance>(3.0f, 4.0f, 123456, 5000, false);
    g_InstanceIdMap.Insert(instance->m_ID, instance.get());
    instance->AddRealProperty("named", 2.5, 7);

    Bytes ids;
    Put(ids, 1);
    Put(ids, 123456);
    Reader builtins = link.Send(7, ids);
    EXPECT_EQ(builtins.U32(), 1u);
    EXPECT_EQ(builtins.U32(), 123456u);
    ASSERT_EQ(builtins.U32(), 1u) << "it exists";
    EXPECT_EQ(builtins.U32(), 123456u) << "id";
    EXPECT_EQ(builtins.U32(), 5000u) << "object_index";
    float x = 0, y = 0;
    std::memcpy(&x, builtins.bytes.data() + builtins.at, 4);
    std::memcpy(&y, builtins.bytes.data() + builtins.at + 4, 4);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 4.0f);

    Bytes named;
    Put(named, 1);
    Put64(named, 123456);
    Reader variables = link.Send(8, named);
    EXPECT_EQ(variables.U32(), 1u);
    EXPECT_EQ(variables.U64(), 123456u);
    ASSERT_EQ(variables.U32(), 1u);
    ASSERT_EQ(variables.U32(), 1u) << "one named variable";
    EXPECT_EQ(variables.Text(), "named");
    EXPECT_EQ(variables.U32(), uint32_t(VALUE_REAL));
    EXPECT_EQ(variables.F64(), 2.5);
    EXPECT_EQ(variables.at, variables.bytes.size());
    g_InstanceIdMap.Remove(instance->m_ID);
}

// The named variables of an instance are named as the property iteration names them: an entry kept by variable
// id by that variable's name, one that the object runtime keyed by a number by the number's text, never by the
// name of whatever variable id the number would truncate to.
TEST(DebuggerInstances, EntriesKeyedByNumbersAreNamedByTheirText)
{
    if (g_BuiltinVariableCount == 0) BuiltinVariables_Init();
    // Ids named by the one list of names.
    const bool slotNames = g_VariableNameTables;
    g_VariableNameTables = false;
    const int32_t hp = UserVariable_FindOrAdd("debugger_hp");
    DebuggerPackets link;
    auto instance = std::make_unique<CInstance>(0.0f, 0.0f, 123457, 5000, false);
    g_InstanceIdMap.Insert(instance->m_ID, instance.get());
    instance->AddRealProperty("named", 1.0, 7);
    // Keyed by the variable's id, then by numbers: the first near that id, the others no id at all.
    const struct
    {
        bool byId;
        double key;
        const char* name;
    } entries[] = {
        {true, double(hp), "debugger_hp"},
        {false, double(hp) + 0.5, nullptr},
        {false, std::nan(""), "NaN"},
        {false, 1e20, nullptr},
    };
    std::map<std::string, double> expected = {{"named", 1.0}};
    double value = 2.0;
    for (const auto& entry : entries)
    {
        const RValue key = Fixture::Real(entry.key);
        RVariable* node = entry.byId ? VariableMap_NewIdNode(hp) : VariableMap_NewValueNode(&key);
        node->m_Value = Fixture::Real(value);
        VariableMap_Insert(instance->m_pVariables, node);
        char text[64];
        JS_NumberToText(entry.key, text);
        expected[entry.name != nullptr ? entry.name : text] = value;
        value += 1.0;
    }

    Bytes named;
    Put(named, 1);
    Put64(named, 123457);
    Reader variables = link.Send(8, named);
    ASSERT_EQ(variables.U32(), 1u);
    EXPECT_EQ(variables.U64(), 123457u);
    ASSERT_EQ(variables.U32(), 1u) << "it exists";
    const uint32_t count = variables.U32();
    std::map<std::string, double> seen;
    for (uint32_t i = 0; i < count; ++i)
    {
        const std::string name = variables.Text();
        EXPECT_EQ(variables.U32(), uint32_t(VALUE_REAL)) << name;
        seen[name] = variables.F64();
    }
    EXPECT_EQ(seen, expected);
    g_InstanceIdMap.Remove(instance->m_ID);
    g_VariableNameTables = slotNames;
}
