// The collision grid against the plain walk: the same randomised rooms run for many frames with the grid on
// and off must give the same event order, the same positions and the same answer to every search, while
// instances move, change sprite, mask, scale, angle and object, are created, destroyed, deactivated and
// reactivated, and the current room changes.
#include "Files/Base/Code_Targets.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Timing.h"
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Instance/CollisionGrid.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "tests/fixtures/SpriteFixtures.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Objects: a parent with a Step event, two children that inherit it, a loner with its own Step event and a
// visitor that only the second room holds (its instances never change object).
enum
{
    OBJ_BASE,
    OBJ_CHILD_A,
    OBJ_CHILD_B,
    OBJ_LONER,
    OBJ_VISITOR,
    OBJ_COUNT
};

struct Run
{
    std::mt19937 rng;
    std::string log;
    std::vector<int32_t> sprites;
    std::vector<int32_t> targets; // what the searches of the current phase may name
};
Run* s_Run = nullptr;

int32_t Pick(int32_t n)
{
    return int32_t(s_Run->rng() % uint32_t(n));
}

float Coordinate()
{
    return float(Pick(700) - 50) + float(Pick(4)) * 0.25f;
}

void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Note(const char* format, ...)
{
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    s_Run->log += line;
}

int32_t IdOf(const CInstance* instance)
{
    return instance != nullptr ? instance->m_ID : -4;
}

void Change(CInstance* self)
{
    static const float kScales[] = {1.0f, 2.0f, -1.0f, 0.5f, 3.0f, -2.5f};
    switch (Pick(18))
    {
    case 0:
    case 1:
        self->SetPosition(Coordinate(), Coordinate());
        break;
    case 2:
        self->SetHSpeed(float(Pick(13) - 6) * 0.75f);
        self->SetVSpeed(float(Pick(13) - 6) * 0.75f);
        break;
    case 3:
        if (Pick(5) == 0)
            self->SetSpriteIndex(-1);
        else
            Command_SetInstanceSprite(self, s_Run->sprites[size_t(Pick(int32_t(s_Run->sprites.size())))]);
        break;
    case 4:
        self->SetMaskIndex(Pick(3) == 0 ? -1 : s_Run->sprites[size_t(Pick(int32_t(s_Run->sprites.size())))]);
        break;
    case 5:
        self->SetImageXScale(kScales[Pick(6)]);
        self->SetImageYScale(kScales[Pick(6)]);
        break;
    case 6:
        self->SetImageAngle(float(Pick(8) * 45 + Pick(2) * 10));
        break;
    case 7:
        if (self->m_ObjectIndex != OBJ_VISITOR) Command_ChangeInstance(self, OBJ_BASE + Pick(4), false);
        break;
    case 8:
        Command_CreateInstance(self->m_ObjectIndex, Coordinate(), Coordinate());
        break;
    case 9:
        if (Pick(2) == 0) Command_DestroyInstance(self);
        break;
    case 10:
        Command_DeactivateRegion(self, Coordinate(), Coordinate(), float(Pick(80)), float(Pick(80)), true, true);
        break;
    case 11:
        Command_ActivateRegion(Coordinate(), Coordinate(), float(Pick(600)), float(Pick(600)), true);
        break;
    case 12:
        self->SetPosition(self->m_X + float(Pick(9) - 4), self->m_Y + float(Pick(9) - 4));
        break;
    default:
        break;
    }
}

void Ask(CInstance* self)
{
    const int32_t target = s_Run->targets[size_t(Pick(int32_t(s_Run->targets.size())))];
    const float x = self->m_X + float(Pick(41) - 20), y = self->m_Y + float(Pick(41) - 20);
    const float x2 = Coordinate(), y2 = Coordinate();
    const float near2 = x + float(Pick(120) - 60), nearY2 = y + float(Pick(120) - 60);
    const bool precise = Pick(2) == 0, notme = Pick(2) == 0;
    Note(" t%d meet%d place%d free%d empty%d pos%d pt%d rect%d rectfar%d ell%d line%d linefar%d", target,
         Command_PlaceMeeting(self, target, x, y) ? 1 : 0, IdOf(Command_InstancePlace(self, x, y, target)),
         Command_PlaceFree(self, x, y) ? 1 : 0, Command_PlaceEmpty(self, x, y) ? 1 : 0,
         IdOf(Command_InstancePosition(x, y, target)), IdOf(Command_CollisionPoint(self, x, y, target, precise, notme)),
         IdOf(Command_CollisionRectangle(self, x, y, near2, nearY2, target, precise, notme)),
         IdOf(Command_CollisionRectangle(self, x, y, x2, y2, target, precise, notme)),
         IdOf(Command_CollisionEllipse(self, near2, nearY2, x, y, target, precise, notme)),
         IdOf(Command_CollisionLine(self, x, y, near2, nearY2, target, precise, notme)),
         IdOf(Command_CollisionLine(self, x2, y2, x, y, target, precise, notme)));
}

void StepEvent(CInstance* self, CInstance*)
{
    Note("\nstep %d:", self->m_ID);
    Change(self);
    Ask(self);
}

CodeTableEntry s_Table[] = {{"vtl_Object_base_Step_0", StepEvent}, {"vtl_Object_loner_Step_0", StepEvent}};

void GiveStep(int32_t object, int32_t code)
{
    auto* event = new CEvent();
    event->m_pCode = new CCode(code, 0);
    event->m_pMarker = "";
    FindObject(object)->m_Events[EVENT_STEP].SetLength(1);
    FindObject(object)->m_Events[EVENT_STEP][0] = event;
}

void NoteRoom(const CRoom& room)
{
    Note("\nroom:");
    for (const CInstance* i = room.m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
        Note(" %d/%d/%d@%g,%g%s", i->m_ID, i->m_ObjectIndex, i->m_SpriteIndex, double(i->m_X), double(i->m_Y),
             i->m_Deactivated ? "d" : "");
    Note(" | inactive:");
    for (const CInstance* i = room.m_Deactive.m_pFirst; i != nullptr; i = i->m_pNext)
        Note(" %d", i->m_ID);
}

void Populate(CRoom& room, int32_t count, int32_t firstObject, int32_t objects)
{
    for (int32_t i = 0; i < count; ++i)
    {
        CInstance* instance = room.CreateInstance(Coordinate(), Coordinate(), firstObject + Pick(objects));
        if (Pick(4) == 0) instance->SetImageAngle(float(Pick(360)));
    }
}

// Everything a run writes, for one seed, with the grid switched as given.
std::string RunRooms(uint32_t seed, bool grid)
{
    Run run;
    run.rng.seed(seed);
    s_Run = &run;
    g_CollisionGridEnabled = grid;
    g_InstanceLastId = 100000;
    Timing_Init();
    CompiledGameLink link = {};
    link.codeCount = 2;
    link.pCodeTable = s_Table;
    g_pCompiledGameLink = &link;

    run.sprites.push_back(-1);
    Fixture_SetMasks(Fixture_NewSprite(16, 16, 1, 0, 0, &run.sprites.back()), 1,
                     [](int32_t, int32_t, int32_t) { return true; });
    run.sprites.push_back(-1);
    CSprite* ring = Fixture_NewSprite(24, 12, 2, 12, 6, &run.sprites.back());
    ring->m_Precise = 1;
    Fixture_SetMasks(ring, 2, [](int32_t m, int32_t x, int32_t y) { return (x + y + m) % 3 != 0; });
    run.sprites.push_back(-1);
    Fixture_SetMasks(Fixture_NewSprite(8, 40, 1, 4, 20, &run.sprites.back()), 1,
                     [](int32_t, int32_t, int32_t) { return true; });
    run.sprites.push_back(-1);
    CSprite* wall = Fixture_NewSprite(200, 150, 1, 100, 0, &run.sprites.back());
    wall->m_Precise = 1;
    Fixture_SetMasks(wall, 1, [](int32_t, int32_t x, int32_t y) { return (x / 20 + y / 20) % 2 == 0; });

    Object_Init();
    for (int32_t o = 0; o < OBJ_COUNT; ++o)
    {
        Object_Add();
        FindObject(o)->m_SpriteIndex = run.sprites[size_t(o % 3)];
    }
    FindObject(OBJ_LONER)->m_SpriteIndex = run.sprites[3];
    FindObject(OBJ_LONER)->m_Flags |= OBJECT_FLAG_SOLID;
    for (int32_t child : {OBJ_CHILD_A, OBJ_CHILD_B})
    {
        FindObject(child)->m_ParentIndex = OBJ_BASE;
        FindObject(child)->m_pParent = FindObject(OBJ_BASE);
    }
    GiveStep(OBJ_BASE, 0);
    GiveStep(OBJ_LONER, 1);
    GiveStep(OBJ_VISITOR, 1);
    Object_LinkParents();
    ObjectLists_Build();

    CRoom first, second;
    first.m_Width = second.m_Width = 1000;
    first.m_Height = second.m_Height = 1000;
    Run_SetCurrentRoom(&first);
    g_AutomaticDraw = 0;
    RoomRequest = ROOM_REQUEST_NONE;
    Populate(first, 110, OBJ_BASE, 4);

    run.targets = {TARGET_ALL, OBJ_BASE, OBJ_CHILD_A, OBJ_CHILD_B, OBJ_LONER, 100005, 100050};
    for (int32_t frame = 0; frame < 40; ++frame)
    {
        if (frame == 20)
        {
            // Into a second room, the first kept as a persistent room is: its instances leave the object lists.
            for (CInstance* i = first.m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
                if (i->m_pObject != nullptr) i->m_pObject->RemoveInstance(i);
            Run_SetCurrentRoom(&second);
            Populate(second, 40, OBJ_VISITOR, 1);
            run.targets = {TARGET_ALL, OBJ_VISITOR, OBJ_BASE};
        }
        if (frame == 27)
        {
            second.DeleteAllActive();
            second.DeleteAllInactive();
            Run_SetCurrentRoom(&first);
            for (CInstance* i = first.m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
                if (i->m_pObject != nullptr) i->m_pObject->AddInstance(i);
            run.targets = {TARGET_ALL, OBJ_BASE, OBJ_CHILD_A, OBJ_LONER};
        }
        Note("\nframe %d", frame);
        Run_DoFrame();
        NoteRoom(*Run_Room);
    }

    second.DeleteAllActive();
    first.DeleteAllActive();
    first.DeleteAllInactive();
    g_ActivationQueue.Clear();
    g_ObjectChangeQueue.Clear();
    g_DepthChangeQueue.Clear();
    Run_SetCurrentRoom(nullptr);
    ObjectLists_Free();
    Object_ClearAll();
    Sprite_FreeAll();
    g_pCompiledGameLink = nullptr;
    g_CollisionGridEnabled = true;
    s_Run = nullptr;
    return run.log;
}

// The first line where the two logs part, with its number.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream la(a), lb(b);
    std::string x, y;
    for (int32_t line = 1;; ++line)
    {
        const bool moreA = bool(std::getline(la, x)), moreB = bool(std::getline(lb, y));
        if (!moreA && !moreB) return "";
        if (x != y || moreA != moreB) return "line " + std::to_string(line) + "\n  grid: " + x + "\n  walk: " + y;
    }
}
} // namespace

TEST(CollisionGrid, RandomRoomsAnswerAsThePlainWalkDoes)
{
    for (uint32_t seed : {1u, 12345u, 99991u})
    {
        const std::string withGrid = RunRooms(seed, true);
        const std::string withWalk = RunRooms(seed, false);
        EXPECT_EQ(FirstDifference(withGrid, withWalk), "") << "seed " << seed;
        // The run did what it is meant to: searches hit and every frame ran.
        EXPECT_NE(withGrid.find(" meet1"), std::string::npos);
        EXPECT_NE(withGrid.find(" place1"), std::string::npos);
        EXPECT_NE(withGrid.find(" pos1"), std::string::npos);
        EXPECT_NE(withGrid.find("frame 39"), std::string::npos);
    }
}

// The stamps that mark an instance as gathered by a search, and as hit by it, do not come round: a mark left
// 2^32 searches before the next one neither hides the instance from that search nor makes it a hit.
TEST(CollisionGrid, AMarkFromTwoToThe32SearchesBeforeIsStale)
{
    g_InstanceLastId = 100000;
    int32_t sprite = -1;
    Fixture_SetMasks(Fixture_NewSprite(16, 16, 1, 0, 0, &sprite), 1, [](int32_t, int32_t, int32_t) { return true; });
    Object_Init();
    Object_Add();
    FindObject(0)->m_SpriteIndex = sprite;
    Object_LinkParents();
    ObjectLists_Build();
    CRoom room;
    room.m_Width = room.m_Height = 1000;
    Run_SetCurrentRoom(&room);
    // First in the list, far from the searches; then two that both meet the searched box.
    CInstance* far = room.CreateInstance(500, 500, 0);
    CInstance* a = room.CreateInstance(10, 10, 0);
    room.CreateInstance(12, 12, 0);
    CInstance* const* found = nullptr;
    int32_t count = 0;
    ASSERT_TRUE(CollisionGrid_Gather(0, 0, 40, 40, &found, &count));
    ASSERT_EQ(count, 2);
    // The next gathering's stamp, less 2^32: what a mark from that long before holds in the stamp's own width.
    using Visit = decltype(a->m_Grid.visit);
    a->m_Grid.visit = Visit(uint64_t(a->m_Grid.visit) + 1 - (uint64_t(1) << 32));
    ASSERT_TRUE(CollisionGrid_Gather(0, 0, 40, 40, &found, &count));
    EXPECT_EQ(count, 2) << "the old mark does not count as taken by this gathering";

    EXPECT_EQ(Command_CollisionRectangle(nullptr, 0, 0, 40, 40, TARGET_ALL, false, false), a);
    using Hit = decltype(a->m_Grid.hit);
    far->m_Grid.hit = Hit(uint64_t(a->m_Grid.hit) + 1 - (uint64_t(1) << 32));
    EXPECT_EQ(Command_CollisionRectangle(nullptr, 0, 0, 40, 40, TARGET_ALL, false, false), a)
        << "the far instance's old mark is no hit of this search";

    room.DeleteAllActive();
    g_ActivationQueue.Clear();
    g_ObjectChangeQueue.Clear();
    g_DepthChangeQueue.Clear();
    Run_SetCurrentRoom(nullptr);
    ObjectLists_Free();
    Object_ClearAll();
    Sprite_FreeAll();
}
