// The command world: its container, recording events and built-in calls.
#include "CommandTestSupport.h"

#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Platform/Console.h"
#include "tests/fixtures/ContainerFixtures.h"
#include "tests/fixtures/TestLink.h"

#include <utility>
#include <vector>

namespace CommandTest
{

// The log is one static string shared by the whole test program, so entries from one test would
// reach the next if SetUp did not clear it.
std::string& EventLog()
{
    static std::string log;
    return log;
}

// The hook runs inside the destroy event and may capture a test's locals by reference. SetUp and
// TearDown both empty it so that it can't outlive them.
std::function<void(CInstance*)>& DestroyHook()
{
    static std::function<void(CInstance*)> hook;
    return hook;
}

namespace
{
// The values are indexes into s_CodeTable, and MakeObject stores them in the events. Reordering
// one without the other runs the wrong handler.
enum Code : int32_t
{
    CODE_CREATE = 0,
    CODE_DESTROY,
    CODE_NO_LIVES,
    CODE_NO_HEALTH,
    CODE_USER0,
    CODE_COUNT
};

// An instance with id 7 adds "D7 " on destroy. The trailing space separates entries, so expected
// logs end in one too.
void Record(char tag, CInstance* self)
{
    EventLog() += tag + std::to_string(self->m_ID) + " ";
}

void OnCreate(CInstance* self, CInstance*)
{
    Record('C', self);
}

void OnDestroy(CInstance* self, CInstance*)
{
    Record('D', self);
    // The entry is written before the hook runs, so whatever the hook triggers is logged after it.
    if (DestroyHook()) DestroyHook()(self);
}

void OnNoMoreLives(CInstance* self, CInstance*)
{
    Record('L', self);
}

void OnNoMoreHealth(CInstance* self, CInstance*)
{
    Record('H', self);
}

// Sets hspeed to 3 through the action, as an event of drag-and-drop code would.
void OnUser0(CInstance* self, CInstance*)
{
    int32_t id = -1;
    if (!Code_Function_Find("action_set_hspeed", &id)) return;
    RValue three{};
    three.kind = VALUE_REAL;
    three.val = 3;
    RValue* arguments[] = {&three};
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    ZVCallBuiltin(self, self, &result, 1, id, arguments);
}

CodeTableEntry s_CodeTable[CODE_COUNT] = {
    {"obj_events_Create_0", OnCreate},
    {"obj_events_Destroy_0", OnDestroy},
    {"obj_events_Other_6", OnNoMoreLives},
    {"obj_events_Other_9", OnNoMoreHealth},
    {"obj_events_Other_10", OnUser0},
};

Pack::Object MakeObject(const char* name, bool solid, int32_t parent, bool events)
{
    Pack::Object object;
    object.name = name;
    object.solid = solid;
    object.parent = parent;
    if (events)
    {
        // Each pair is an event's subtype and its code index. Create and destroy use subtype 0,
        // while the EVENT_OTHER entries are told apart by theirs.
        object.events[size_t(EVENT_CREATE)].push_back({0, CODE_CREATE});
        object.events[size_t(EVENT_DESTROY)].push_back({0, CODE_DESTROY});
        object.events[size_t(EVENT_OTHER)].push_back({EVENT_OTHER_NO_MORE_LIVES, CODE_NO_LIVES});
        object.events[size_t(EVENT_OTHER)].push_back({EVENT_OTHER_NO_MORE_HEALTH, CODE_NO_HEALTH});
        object.events[size_t(EVENT_OTHER)].push_back({EVENT_OTHER_USER0, CODE_USER0});
    }
    return object;
}

std::vector<uint8_t> WorldContainer()
{
    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    header.roomOrder = {0, 1, 2};
    w.Add(header);
    w.Add(Pack::Options{});
    // An object's index is its position here, so the order must agree with the OBJ_ constants. The
    // two events objects share the same handlers, and the log distinguishes their instances only
    // by id.
    w.AddObjects({MakeObject("obj_wall", true, -1, false), MakeObject("obj_parent", false, -1, false),
                  MakeObject("obj_child", false, OBJ_PARENT, false), MakeObject("obj_plain", false, -1, false),
                  MakeObject("obj_events", false, -1, true), MakeObject("obj_events_b", false, -1, true)});
    std::vector<std::optional<Pack::Room>> rooms(3);
    for (size_t i = 0; i < rooms.size(); ++i)
    {
        // A sized vector of optionals starts empty, so each slot needs a room before its name can
        // be set.
        rooms[i] = Pack::Room{};
        rooms[i]->name = "rm_" + std::to_string(i);
    }
    w.AddRooms(rooms);
    w.AddStrings({});
    return w.Finish();
}
} // namespace

void CommandWorld::SetUp()
{
    Console_SetQuiet(true);
    g_HeadlessNoDialogs = true;
    EventLog().clear();
    DestroyHook() = nullptr;
    Object_Init();
    ObjectLists_Free();
    ForgetErrors();
    // The container's events refer to code by index, so the table behind those indexes is
    // installed before loading.
    CompiledGameLink* link = TestLink_Install();
    link->pCodeTable = s_CodeTable;
    link->codeCount = CODE_COUNT;
    m_Loaded = std::make_unique<Fixture::CLoadedContainer>(WorldContainer());
    // A failure here leaves SetUp at once. The test body is then skipped, but TearDown still runs.
    ASSERT_TRUE(m_Loaded->fullPass) << m_Loaded->log;
    Run_SetCurrentRoom(&m_Room);
    Function_Free();
    Run_Command_Init();
    // With this box an instance spawned at x 50 covers 50 to 65.
    m_Box = AddSprite(16, 16, 0, 0, false);
}

void CommandWorld::TearDown()
{
    DestroyHook() = nullptr;
    // The queues hold plain pointers to instances, so they are emptied before the room deletes
    // what they point to.
    g_ActivationQueue.Clear();
    g_ObjectChangeQueue.Clear();
    g_DepthChangeQueue.Clear();
    m_Room.DeleteAllActive();
    m_Room.DeleteAllInactive();
    Run_SetCurrentRoom(nullptr);
    Function_Free();
    m_Loaded.reset();
    Object_ClearAll();
    ObjectLists_Free();
    Room_Shutdown();
    TestLink_Uninstall();
    ForgetErrors();
    g_HeadlessNoDialogs = false;
    Console_SetQuiet(false);
    InstanceFixture::TearDown();
}

// A sprite of -2 selects m_Box, and other values pass through, so -1 gives an instance without a
// sprite. The room owns the result, and TearDown deletes it there.
CInstance* CommandWorld::Spawn(int32_t object, float x, float y, int32_t sprite)
{
    CInstance* instance = m_Room.CreateInstance(x, y, object);
    instance->SetSpriteIndex(sprite == -2 ? m_Box : sprite);
    return instance;
}

// Object changes are applied before activation. Depth changes are dropped unapplied, so a test
// that depends on reordering by depth has to call Run_ProcessQueues instead.
void CommandWorld::ApplyQueues()
{
    for (int32_t i = 0; i < g_ObjectChangeQueue.m_Count; ++i)
        g_ObjectChangeQueue.m_pItems[i]->ApplyObjectChange();
    g_ObjectChangeQueue.Clear();
    g_DepthChangeQueue.Clear();
    if (g_ActivationQueue.m_Count > 0) m_Room.ProcessActivation();
    g_ActivationQueue.Clear();
}

// Every argument is passed as a real, including ids and object indexes. Other kinds of value go
// through CallWith.
RValue CommandWorld::Call(const char* name, CInstance* self, std::initializer_list<double> args, CInstance* other)
{
    std::vector<RValue> values;
    for (double a : args)
    {
        RValue value{};
        value.kind = VALUE_REAL;
        value.val = a;
        values.push_back(value);
    }
    return CallWith(name, self, std::move(values), other);
}

RValue CommandWorld::CallWith(const char* name, CInstance* self, std::vector<RValue> args, CInstance* other)
{
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    // The pointers refer to this function's own copy of the arguments. They are collected once
    // that vector has its final size, because growing it later would leave them dangling.
    std::vector<RValue*> pointers;
    for (RValue& value : args)
        pointers.push_back(&value);
    RValue result{};
    // Starting as undefined lets Real notice a built-in that never set a result.
    result.kind = VALUE_UNDEFINED;
    ZVCallBuiltin(self, other, &result, int32_t(pointers.size()), id, pointers.data());
    return result;
}

double CommandWorld::Real(const char* name, CInstance* self, std::initializer_list<double> args, CInstance* other)
{
    RValue result = Call(name, self, args, other);
    EXPECT_EQ(result.Kind(), VALUE_REAL) << name << " gave no real";
    return result.val;
}

// Gives an empty string when there is no error or it has no text. The result is a copy, so it
// stays valid after ForgetErrors releases the original.
std::string CommandWorld::LastError() const
{
    if (g_pLastErrorText == nullptr || g_pLastErrorText->m_pText == nullptr) return "";
    return g_pLastErrorText->m_pText;
}

void CommandWorld::ForgetErrors()
{
    g_ErrorAborting = false;
    g_ErrorOccurred = false;
    RoomRequest = ROOM_REQUEST_NONE;
    if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
    // SetUp and TearDown both come through here, and the null keeps the second call from releasing
    // the same text again.
    g_pLastErrorText = nullptr;
}

} // namespace CommandTest
