// The recording event functions and the object world fixture.
#include "ObjectTestSupport.h"

#include "Files/Instance/InstanceQueue.h"
#include "Files/Object/Object_Function.h"

namespace ObjectTest
{

// The log is built on the first call and shared by the whole process. ObjectWorld::SetUp empties
// it, since its entries hold raw pointers to instances that TearDown deletes.
std::vector<Ran>& Log()
{
    static std::vector<Ran> log;
    return log;
}

std::string Tags()
{
    std::string tags;
    for (const Ran& ran : Log())
        tags += ran.tag;
    return tags;
}

namespace
{
void Record(char tag, CInstance* self, CInstance* other)
{
    // Copies the event globals as they stand during the call, so events performed later, nested
    // ones included, can't alter an entry.
    Log().push_back({tag, self, other, g_EventType, g_EventNumber, g_EventObject, g_PerformEventDepth});
}

template <char Tag> void Recording(CInstance* self, CInstance* other)
{
    Record(Tag, self, other);
}

// Records before it calls the parent's event, so the child's tag comes first: CODE_A_INHERITED
// over a parent with CODE_B logs "aB".
template <char Tag> void RecordingInherited(CInstance* self, CInstance* other)
{
    Record(Tag, self, other);
    RValue result{};
    F_EventInherited(&result, self, other, 0, nullptr);
}

void Recurse(CInstance* self, CInstance* other)
{
    Record('R', self, other);
    PerformInstanceEvent(self, other, EVENT_OTHER, EVENT_OTHER_USER0);
}

// A recursion that branches: without an end it would run 2^32 times before the nesting limit let it return.
void Branch(CInstance* self, CInstance* other)
{
    Record('T', self, other);
    // The size is tested before each call and each run adds one entry, so a full log also ends the
    // loops still pending in outer calls.
    for (int32_t i = 0; i < 2 && Log().size() < 4096; ++i)
        PerformInstanceEvent(self, other, EVENT_OTHER, EVENT_OTHER_USER0);
}

// Rows must follow the order of the Code enum, whose values index this table.
CodeTableEntry s_CodeTable[CODE_COUNT] = {
    {"obj_Event_A", Recording<'A'>},
    {"obj_Event_B", Recording<'B'>},
    {"obj_Event_C", Recording<'C'>},
    {"obj_Event_A_inherited", RecordingInherited<'a'>},
    {"obj_Event_B_inherited", RecordingInherited<'b'>},
    {"obj_Event_recurse", Recurse},
    {"obj_Event_branch", Branch},
};
} // namespace

Pack::Object MakeObject(const std::string& name, int32_t parent, std::initializer_list<Ev> events)
{
    Pack::Object object;
    object.name = name;
    object.parent = parent;
    // Events of one kind keep the order given. The kind indexes the array directly, so it must be
    // a valid one.
    for (const Ev& ev : events)
        object.events[size_t(ev.kind)].push_back({ev.number, ev.code});
    return object;
}

std::vector<uint8_t> ObjectContainer(const std::vector<std::optional<Pack::Object>>& objects, uint8_t version)
{
    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    header.version = version;
    w.Add(header);
    w.Add(Pack::Options{});
    w.AddObjects(objects);
    w.AddStrings({});
    return w.Finish();
}

void ObjectWorld::SetUp()
{
    Console_SetQuiet(true);
    Log().clear();
    Object_Init();
    ObjectLists_Free();
    ForgetErrors();
    Run_SetCurrentRoom(&m_Room);
}

void ObjectWorld::TearDown()
{
    // A change, depth change or activation a test left queued names instances that go now.
    g_ActivationQueue.Clear();
    g_ObjectChangeQueue.Clear();
    g_DepthChangeQueue.Clear();
    // The id map and the room's active list must let go of an instance before it is deleted; its
    // id is still read here.
    for (CInstance* instance : m_Instances)
    {
        g_InstanceIdMap.Remove(instance->m_ID);
        m_Room.m_Active.Remove(instance);
        delete instance;
    }
    m_Instances.clear();
    // m_Room dies with the fixture, so it must not stay the current room.
    Run_SetCurrentRoom(nullptr);
    m_Loaded.reset();
    Object_ClearAll();
    ObjectLists_Free();
    TestLink_Uninstall();
    ForgetErrors();
    g_PerformEventDepth = 0;
    g_EventType = g_EventNumber = g_EventObject = 0;
    Console_SetQuiet(false);
}

void ObjectWorld::Load(const std::vector<std::optional<Pack::Object>>& objects, uint8_t version)
{
    // The code table is installed before the container loads, so that the events' code indexes
    // have functions to refer to.
    CompiledGameLink* link = TestLink_Install();
    link->pCodeTable = s_CodeTable;
    link->codeCount = CODE_COUNT;
    m_Loaded = std::make_unique<Fixture::CLoadedContainer>(ObjectContainer(objects, version));
    // A failed assertion returns from Load only; the calling test goes on.
    ASSERT_TRUE(m_Loaded->fullPass) << m_Loaded->log;
}

CInstance* ObjectWorld::Spawn(int32_t objectIndex)
{
    // Ids count up from 100001 in each test, as every test gets a new fixture.
    auto* instance = new CInstance(0, 0, m_NextId++, objectIndex, true);
    g_InstanceIdMap.Insert(instance->m_ID, instance);
    m_Room.m_Active.InsertByDepth(instance);
    m_Instances.push_back(instance);
    return instance;
}

std::string ObjectWorld::LastError() const
{
    if (g_pLastErrorText == nullptr || g_pLastErrorText->m_pText == nullptr) return "";
    return g_pLastErrorText->m_pText;
}

void ObjectWorld::ForgetErrors()
{
    g_ErrorAborting = false;
    g_ErrorOccurred = false;
    RoomRequest = ROOM_REQUEST_NONE;
    // Gives up the global's reference; the pointer is then nulled so that a second call does not
    // release it again.
    if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
    g_pLastErrorText = nullptr;
}

} // namespace ObjectTest
