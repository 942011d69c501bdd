// The in-process physics room fixture.
#include "tests/Physics/PhysicsRoom.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Code/Code_Variable.h"
#include "Files/IO/AsyncRequest.h"
#include "Files/Instance/InstanceQueue.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/PhysicsFixture.h"
#include "Files/Physics/PhysicsServices.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/BuiltinVariable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/Console.h"
#include "tests/fixtures/SpriteFixtures.h"
#include "tests/fixtures/Values.h"

#include <box2d/box2d.h>

#include <sstream>

namespace PhysicsScene
{
// Builds a small game container in memory from plain descriptions, loads it as a real one would be
// and enters its first room, after which tests run frames and call built-ins by name. Load must
// come first, as instances and the world exist from the room's start on. SetUp and TearDown
// bracket this because rooms, objects, sprites, fixture definitions and the last error are globals
// of the process. Errors travel through one shared text, which LastError reads and ClearError
// drops together with the abort state.
Pack::Object Object(const std::string& name, std::initializer_list<Ev> events, int32_t parent)
{
    Pack::Object object;
    object.name = name;
    object.parent = parent;
    // The kind picks one of the object's event lists and must be a valid index; events of one kind
    // keep the order they were given in.
    for (const Ev& ev : events)
        object.events[size_t(ev.kind)].push_back({ev.number, ev.code});
    return object;
}

// The object is a position in the list passed to Start: 0 means the first object there.
Pack::RoomInstance Place(int32_t object, int32_t id, int32_t x, int32_t y)
{
    Pack::RoomInstance instance;
    instance.object = object;
    instance.id = id;
    instance.x = x;
    instance.y = y;
    return instance;
}

// Gravity is vertical only. The scale is metres per pixel: at 0.1, an x of 100 pixels lies at 10
// metres in the world.
Pack::Room Room(std::vector<Pack::RoomInstance> instances, int32_t speed, float gravityY, float scale, bool physics)
{
    Pack::Room room;
    room.name = "rm_physics";
    room.speed = speed;
    room.physics = physics ? 1 : 0;
    room.gravityX = 0.0f;
    room.gravityY = gravityY;
    room.pixelsToMetres = scale;
    room.instances = std::move(instances);
    return room;
}
} // namespace PhysicsScene

void PhysicsRoom::SetUp()
{
    // Tests look for console lines such as "ERROR: ..." in the captured output, so the console has
    // to write them.
    Console_SetQuiet(false);
    RoomRequest = ROOM_REQUEST_NONE;
    g_FrameCount = 0;
    m_SavedExitChain = g_ExitChain;
    // Fatal errors report and return instead of ending the process.
    g_ExitChain = true;
    // A static initialiser runs once per process, so the built-ins are registered by the first
    // test and not again by later ones.
    static const bool registered = (Physics_RegisterFunctions(), true);
    (void)registered;
    // Starts fixture ids at 1 again, which tests that name "fixture 1" rely on.
    PhysicsFixture_FreeAll();
    ClearError();
}

void PhysicsRoom::TearDown()
{
    // A change of object, depth or activation left queued would reach the next test's instances.
    Run_ClearQueues();
    RuntimeRooms_SetLength(0);
    CarryList_Free();
    // The rooms are gone by now, so the pointer to the current one must not outlive them.
    Run_SetCurrentRoom(nullptr);
    Async_ClearAll();
    Sprite_FreeAll();
    Room_Shutdown();
    Object_ClearAll();
    ObjectLists_Free();
    PhysicsFixture_FreeAll();
    // Dropped after the rooms, sprites and objects that were made from the container.
    m_Loaded.reset();
    TestLink_Uninstall();
    BuiltinVariables_Clear();
    ClearError();
    g_ExitChain = m_SavedExitChain;
}

void PhysicsRoom::Start(const std::vector<Pack::Object>& objects, const Pack::Room& room,
                        const std::vector<Pack::Path>& paths)
{
    Load(objects, {room}, paths);
}

void PhysicsRoom::StartRooms(const std::vector<Pack::Object>& objects, const std::vector<Pack::Room>& rooms)
{
    Load(objects, rooms, {});
}

// Shared by both ways to start. It is void because the ASSERT macros return from the function they
// stand in.
void PhysicsRoom::Load(const std::vector<Pack::Object>& objects, const std::vector<Pack::Room>& rooms,
                       const std::vector<Pack::Path>& paths)
{
    TestLink_Install();
    // Emptied before it is filled, so a second load in one process starts from a clean table.
    BuiltinVariables_Clear();
    BuiltinVariables_Init();
    Pack::CContainerWriter w;
    Pack::Header header = Fixture::MinimalHeader();
    // Lies above the ids that tests give to placed instances, which count up from 100001.
    header.lastInstanceId = 100010;
    header.roomOrder.clear();
    // Rooms play in the order of the list, so room 0, entered below, is the first one passed in.
    for (int32_t i = 0; i < int32_t(rooms.size()); ++i)
        header.roomOrder.push_back(i);
    w.Add(header);
    w.Add(Pack::Options{});
    w.AddRaw("DAFL", {});
    std::vector<std::optional<Pack::Path>> pathSlots(paths.begin(), paths.end());
    w.AddPaths(pathSlots);
    w.AddTimeLines({});
    // A slot may be empty in this format; filling each one keeps an object's index equal to its
    // place in the list.
    std::vector<std::optional<Pack::Object>> objectSlots(objects.begin(), objects.end());
    w.AddObjects(objectSlots);
    w.AddRooms(std::vector<std::optional<Pack::Room>>(rooms.begin(), rooms.end()));
    // The code chunks are present but empty: event code comes from the test link instead.
    w.AddRaw("CODE", {});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    w.AddStrings({});
    m_Loaded = std::make_unique<Fixture::CLoadedContainer>(w.Finish());
    // On failure this leaves Load and no room is entered.
    ASSERT_TRUE(m_Loaded->fullPass) << m_Loaded->log;
    ObjectLists_Build();
    // Needs the loaded room count, and the slots must exist before a room is started.
    RuntimeRooms_SetLength(Room_Count());
    // Made before the room starts, so instances whose object names sprite 0 find it.
    if (m_WithSprite) Fixture_NewSprite(16, 16, 1);
    // Takes the output of entering the room out of the way; it is discarded.
    testing::internal::CaptureStdout();
    Run_StartRoom(0, true);
    testing::internal::GetCapturedStdout();
}

// Keeps lines that begin with "event " or "WARNING"; others, such as "ERROR: ...", are dropped. It
// must not be called inside another capture, as the test library allows one at a time.
std::vector<std::string> PhysicsRoom::Frames(int32_t count)
{
    testing::internal::CaptureStdout();
    for (int32_t i = 0; i < count; ++i)
        Run_DoFrame();
    std::istringstream in(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("event ", 0) == 0 || line.rfind("WARNING", 0) == 0) lines.push_back(line);
    return lines;
}

// Answers 0.0 both for an unknown name, which also fails the test, and for a result that is not a
// real.
double PhysicsRoom::Call(const char* name, CInstance* self, const std::vector<double>& arguments)
{
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    if (id < 0) return 0.0;
    std::vector<RValue> values = Fixture::Reals(arguments);
    RValue result;
    // Set before the call, so a kind still undefined afterwards shows that the built-in left its
    // result alone.
    RValue_SetUndefined(&result);
    g_pCurrentFunction = &g_pFunctions[id];
    g_pFunctions[id].m_pFunction(&result, self, nullptr, int32_t(values.size()), values.data());
    m_LastKind = result.Kind();
    // Copied out before the result is released.
    const double answer = result.Kind() == VALUE_REAL ? result.val : 0.0;
    RValueRelease(&result);
    return answer;
}

// When the variable cannot be read, the caller's value stays untouched, so Get answers its initial
// 0.0.
bool PhysicsRoom::TryGet(CInstance* self, const char* variable, int32_t index, double* value)
{
    const int32_t id = BuiltinVariable_Find(variable);
    EXPECT_GE(id, 0) << variable;
    RValue result{};
    if (!Variable_GetValue(self, id, index, &result)) return false;
    *value = result.val;
    RValueRelease(&result);
    return true;
}

double PhysicsRoom::Get(CInstance* self, const char* variable, int32_t index)
{
    double value = 0.0;
    EXPECT_TRUE(TryGet(self, variable, index, &value)) << variable;
    return value;
}

void PhysicsRoom::Set(CInstance* self, const char* variable, double value)
{
    RValue v{};
    v.val = value;
    v.kind = VALUE_REAL;
    EXPECT_TRUE(Variable_SetValue(self, BuiltinVariable_Find(variable), ARRAY_INDEX_NONE, &v)) << variable;
}

// Returns a copy, so the text survives a later ClearError.
std::string PhysicsRoom::LastError() const
{
    if (g_pLastErrorText == nullptr || g_pLastErrorText->m_pText == nullptr) return "";
    return g_pLastErrorText->m_pText;
}

void PhysicsRoom::ClearError()
{
    g_ErrorAborting = false;
    // Takes back just the requests an error makes; a pending change to another room stays.
    if (RoomRequest == ROOM_REQUEST_ABORT || RoomRequest == ROOM_REQUEST_END_GAME) RoomRequest = ROOM_REQUEST_NONE;
    // The global owns a reference to its text, which must be released before the pointer is
    // cleared.
    if (g_pLastErrorText != nullptr) RefStringRelease(g_pLastErrorText);
    g_pLastErrorText = nullptr;
}

// The room keeps ownership, so the pointer is good for as long as that room has its world.
CPhysicsWorld* PhysicsRoom::World() const
{
    return Run_Room != nullptr ? Run_Room->m_pPhysicsWorld.get() : nullptr;
}

// Null for an unknown id as well as for an instance without a body, so callers check it before
// use.
b2Body* PhysicsRoom::Body(int32_t id) const
{
    CInstance* instance = Instance(id);
    return instance != nullptr && instance->m_pPhysicsObject != nullptr ? instance->m_pPhysicsObject->m_pBody : nullptr;
}

// Half extents of 8 and 8 make a box of 16 by 16 pixels. The definition is not bound yet; the
// caller passes the returned id to the bind.
double PhysicsRoom::BoxFixture(CInstance* self, double halfWidth, double halfHeight, double density)
{
    const double fixture = Call("physics_fixture_create", self, {});
    Call("physics_fixture_set_box_shape", self, {fixture, halfWidth, halfHeight});
    Call("physics_fixture_set_density", self, {fixture, density});
    return fixture;
}
