// The run-time layers through room changes and loaded games: each room's instances on the layers of its
// definitions and none of another room's, persistent instances on the layer of their id in every room they
// travel to, and a loaded game on the layers of the room it was saved in.
#include "Files/Buffer/IBuffer.h"
#include "Files/Instance/Instance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "tests/Frame/FrameWorld.h"
#include "tests/fixtures/TestLink.h"

#include <sstream>
#include <string>
#include <vector>

using namespace FrameScene;

namespace
{
// The id of the layer whose elements hold the instance, -1 when none does.
int32_t LayerHolding(const CInstance* instance)
{
    for (const CLayer* layer = g_Layers.m_pFirst; layer != nullptr; layer = layer->m_pNext)
        for (const CLayerElement* e = layer->m_Elements.m_pFirst; e != nullptr; e = e->m_pNext)
            if (e->m_Kind == LAYER_KIND_INSTANCES &&
                static_cast<const CLayerInstanceElement*>(e)->m_pInstance == instance)
                return layer->m_ID;
    return -1;
}

Pack::RoomLayer InstanceLayer(int32_t id, int32_t depthIndex, std::vector<int32_t> ids)
{
    Pack::RoomLayer layer;
    layer.id = id;
    layer.kind = LAYER_KIND_INSTANCES;
    layer.depthIndex = depthIndex;
    layer.instanceIds = std::move(ids);
    return layer;
}

std::vector<int32_t> LayerIds()
{
    std::vector<int32_t> ids;
    for (const CLayer* layer = g_Layers.m_pFirst; layer != nullptr; layer = layer->m_pNext)
        ids.push_back(layer->m_ID);
    return ids;
}

// Every element names an instance of the room being played, at most once, and every instance of that room is
// flagged on a layer exactly when an element names it.
std::string LayerFaults()
{
    std::ostringstream out;
    std::vector<const CInstance*> named;
    for (const CLayer* layer = g_Layers.m_pFirst; layer != nullptr; layer = layer->m_pNext)
        for (const CLayerElement* e = layer->m_Elements.m_pFirst; e != nullptr; e = e->m_pNext)
        {
            if (e->m_Kind != LAYER_KIND_INSTANCES) continue;
            const auto* node = static_cast<const CLayerInstanceElement*>(e);
            bool ours = false;
            for (const InstanceList* list : {&Run_Room->m_Active, &Run_Room->m_Deactive})
                for (const CInstance* i = list->m_pFirst; i != nullptr; i = i->m_pNext)
                    ours = ours || i == node->m_pInstance;
            if (!ours)
            {
                out << "layer " << layer->m_ID << " holds #" << node->m_InstanceID << " of no instance of the room\n";
                continue;
            }
            for (const CInstance* seen : named)
                if (seen == node->m_pInstance) out << "#" << node->m_InstanceID << " is held twice\n";
            named.push_back(node->m_pInstance);
            if (node->m_pInstance->m_LayerID != layer->m_ID)
                out << "#" << node->m_InstanceID << " on layer " << layer->m_ID << " names layer "
                    << node->m_pInstance->m_LayerID << '\n';
        }
    for (const InstanceList* list : {&Run_Room->m_Active, &Run_Room->m_Deactive})
        for (const CInstance* i = list->m_pFirst; i != nullptr; i = i->m_pNext)
            if ((i->m_OnLayer != 0) != (LayerHolding(i) != -1))
                out << "#" << i->m_ID << " is flagged " << int(i->m_OnLayer) << " but held by layer " << LayerHolding(i)
                    << '\n';
    return out.str();
}

class LayersAcrossLoad : public FrameWorld
{
protected:
    // The fixture ends a test without ending its room: what that room built is emptied here.
    void SetUp() override
    {
        FrameWorld::SetUp();
        Layer_ClearRoom();
    }
    void TearDown() override
    {
        Layer_ClearRoom();
        if (m_Buffer >= 0) Buffer_Delete(m_Buffer);
        FrameWorld::TearDown();
    }

    void Save()
    {
        if (m_Buffer < 0) m_Buffer = Buffer_Create(1024, BUFFER_GROW, 1);
        Buffer_GetFromIndex(m_Buffer)->Seek(0, 0);
        ASSERT_TRUE(SaveGame_ToBuffer(m_Buffer));
    }
    void Load()
    {
        Buffer_GetFromIndex(m_Buffer)->Seek(0, 0);
        ASSERT_TRUE(LoadGame_QueueBuffer(m_Buffer));
        ASSERT_TRUE(LoadGame_Apply());
    }

    int32_t m_Buffer = -1;
};

// Room 0 puts its two instances on two layers; room 1 has layers of other ids.
std::vector<Pack::Room> TwoRooms(bool firstKept)
{
    Pack::Room first = Room("rm_first", {Place(0, 100001), Place(0, 100002)}, firstKept);
    first.layers = std::vector<Pack::RoomLayer>{InstanceLayer(10, 0, {100001}), InstanceLayer(20, 1, {100002})};
    Pack::Room second = Room("rm_second", {Place(0, 100003)});
    second.layers = std::vector<Pack::RoomLayer>{InstanceLayer(5, 0, {100003})};
    return {first, second};
}
} // namespace

// Layer 20 lies below the first layer of both rooms, so an instance that lost its layer id would join the
// first one instead.
TEST_F(FrameWorld, APersistentInstanceJoinsTheLayerOfItsIdInEachRoomItTravelsTo)
{
    Pack::Room first = Room("rm_first", {Place(0, 100001), Place(1, 100002)});
    first.layers = std::vector<Pack::RoomLayer>{InstanceLayer(10, 0, {100001}), InstanceLayer(20, 1, {100002})};
    Pack::Room second = Room("rm_second", {Place(0, 100003)});
    second.layers = std::vector<Pack::RoomLayer>{InstanceLayer(5, 0, {100003}), InstanceLayer(20, 1, {100009})};
    Start({Object("obj_plain", {}), Object("obj_kept", {}, true)}, {first, second});
    ASSERT_EQ(LayerHolding(Instance(100001)), 10);
    ASSERT_EQ(LayerHolding(Instance(100002)), 20);

    for (const int32_t room : {1, 0})
    {
        Run_GotoRoom(room);
        CInstance* kept = Instance(100002);
        ASSERT_NE(kept, nullptr) << "room " << room;
        EXPECT_EQ(kept->m_LayerID, 20) << "room " << room;
        EXPECT_TRUE(kept->m_OnLayer) << "room " << room;
        EXPECT_EQ(LayerHolding(kept), 20) << "room " << room;
    }
    EXPECT_EQ(LayerHolding(Instance(100001)), 10) << "the placed instance of the room entered again";
}

// A kept room's deactivated instance keeps its id in the map while another room runs: it is not that room's.
TEST_F(LayersAcrossLoad, AnotherRoomsLayersHoldNoneOfAKeptRoomsSleepingInstances)
{
    Pack::Room kept = Room("rm_kept", {Place(0, 100001), Place(0, 100002)}, true);
    kept.layers = std::vector<Pack::RoomLayer>{InstanceLayer(10, 0, {100001, 100002})};
    Pack::Room other = Room("rm_other", {Place(0, 100003)});
    other.layers = std::vector<Pack::RoomLayer>{InstanceLayer(10, 0, {100003})};
    Start({Object("obj_a", {})}, {kept, other});
    CInstance* sleeping = Instance(100002);
    Command_DeactivateObject(nullptr, nullptr, 100002);
    Run_ProcessQueues();
    Run_GotoRoom(1);
    ASSERT_EQ(FindInstance(100002), sleeping);
    EXPECT_EQ(LayerHolding(sleeping), -1);
    EXPECT_EQ(LayerFaults(), "");
    Run_GotoRoom(0);
    EXPECT_EQ(LayerHolding(sleeping), 10);
    EXPECT_EQ(LayerFaults(), "");
}

// A room assigned at run time holds instances with the ids of the kept room's; they are in the id map before
// the kept room's own. The kept room's instances must still be on their layers each time it is entered.
TEST_F(LayersAcrossLoad, AKeptRoomsInstancesSharingIdsWithAnAssignedRoomStayOnTheirLayers)
{
    Pack::Room first = Room("rm", {});
    Pack::Room kept = Room("rm_kept", {Place(0, 100002)}, true);
    kept.layers = std::vector<Pack::RoomLayer>{InstanceLayer(10, 0, {100002})};
    Start({Object("obj_a", {})}, {first, kept, Room("rm3", {})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    for (int32_t visit = 0; visit < 3; ++visit)
    {
        SCOPED_TRACE(visit);
        Run_GotoRoom(1);
        EXPECT_EQ(LayerHolding(g_InstanceIdMap.FindInList(100002, &Run_Room->m_Active)), 10);
        EXPECT_EQ(LayerFaults(), "");
        Run_GotoRoom(2);
    }
}

// Entering an assigned copy of a kept room places the source's definitions on their layer. Asleep, the instance
// stays in the id map while the room is left; leaving must take it off its layer, so that it joins it again when
// the room is entered again.
TEST_F(LayersAcrossLoad, ASleepingInstanceOfAnAssignedKeptRoomRejoinsItsLayer)
{
    Pack::Room kept = Room("rm_kept", {Place(0, 100002)}, true);
    kept.layers = std::vector<Pack::RoomLayer>{InstanceLayer(10, 0, {100002})};
    Start({Object("obj_a", {})}, {Room("rm", {}), kept, Room("rm3", {})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    Run_GotoRoom(copy);
    ASSERT_EQ(Run_Room->m_Active.m_Count, 1);
    Command_DeactivateObject(nullptr, nullptr, 0);
    Run_ProcessQueues();
    ASSERT_EQ(Run_Room->m_Deactive.m_Count, 1);
    for (int32_t visit = 0; visit < 3; ++visit)
    {
        SCOPED_TRACE(visit);
        for (const CInstance* i = Run_Room->m_Deactive.m_pFirst; i != nullptr; i = i->m_pNext)
            EXPECT_EQ(LayerHolding(i), 10);
        EXPECT_EQ(LayerFaults(), "");
        Run_GotoRoom(2);
        Run_GotoRoom(copy);
    }
}

TEST_F(LayersAcrossLoad, AGameLoadedInItsOwnRoomPutsEachInstanceBackOnItsLayer)
{
    Start({Object("obj_a", {})}, TwoRooms(false));
    Save();
    Load();
    EXPECT_EQ(LayerIds(), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(LayerHolding(Instance(100001)), 10);
    EXPECT_EQ(LayerHolding(Instance(100002)), 20);
    EXPECT_EQ(LayerFaults(), "");
}

TEST_F(LayersAcrossLoad, AGameLoadedInAnotherRoomBringsTheLayersOfItsOwnRoom)
{
    Start({Object("obj_a", {})}, TwoRooms(false));
    Save();
    Run_GotoRoom(1);
    ASSERT_EQ(LayerIds(), std::vector<int32_t>{5});
    Load();
    EXPECT_EQ(LayerIds(), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(LayerHolding(Instance(100001)), 10);
    EXPECT_EQ(LayerHolding(Instance(100002)), 20);
    EXPECT_EQ(LayerFaults(), "");
    Run_GotoRoom(1);
    EXPECT_EQ(LayerIds(), std::vector<int32_t>{5});
    EXPECT_EQ(LayerFaults(), "");
}

TEST_F(LayersAcrossLoad, AKeptRoomBroughtBackByALoadHasItsLayersWhenEnteredAgain)
{
    Start({Object("obj_a", {})}, TwoRooms(true));
    Run_GotoRoom(1);
    Save();
    Load();
    Run_GotoRoom(0);
    EXPECT_EQ(LayerIds(), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(LayerHolding(g_InstanceIdMap.FindInList(100001, &Run_Room->m_Active)), 10);
    EXPECT_EQ(LayerHolding(g_InstanceIdMap.FindInList(100002, &Run_Room->m_Active)), 20);
    EXPECT_EQ(LayerFaults(), "");
}

// A kept room's sleeping instance stays in the id map while another room runs, behind an assigned room's
// instance of the same id. A load replaces the kept room: its instance must leave the map, not stay there to be
// destroyed a second time when the map is emptied; the loaded one joins the map and its layer when the room is
// entered again.
TEST_F(LayersAcrossLoad, ALoadDestroysAKeptRoomsSleepingInstanceOnceWhenAnAssignedRoomSharesItsId)
{
    Pack::Room kept = Room("rm_kept", {Place(0, 100002)}, true);
    kept.layers = std::vector<Pack::RoomLayer>{InstanceLayer(10, 0, {100002})};
    Start({Object("obj_a", {})}, {Room("rm", {}), kept, Room("rm3", {})});
    const int32_t copy = Room_Add();
    ASSERT_TRUE(Room_Assign(copy, 1));
    CInstance* assigned = g_InstanceIdMap.FindInList(100002, &Room_Data(copy)->m_Active);
    Run_GotoRoom(1);
    Command_DeactivateObject(nullptr, nullptr, 0);
    Run_ProcessQueues();
    ASSERT_EQ(Run_Room->m_Deactive.m_Count, 1);
    Run_GotoRoom(2);
    Save();
    Load();
    EXPECT_EQ(FindInstance(100002), assigned);
    ASSERT_NE(Run_RuntimeRooms[1], nullptr);
    EXPECT_EQ(Run_RuntimeRooms[1]->m_Deactive.m_Count, 1);
    Run_GotoRoom(1);
    CInstance* sleeping = g_InstanceIdMap.FindInList(100002, &Run_Room->m_Deactive);
    ASSERT_NE(sleeping, nullptr) << "found by id again once its room is entered";
    EXPECT_EQ(LayerHolding(sleeping), 10);
    EXPECT_EQ(LayerFaults(), "");
}

// Room changes, kept and assigned rooms, persistent instances, creation, copies, destruction, deactivation and
// loaded games meet in one long walk in a fixed pseudo-random order: after every step each instance of the room
// being played is held by the layer its id names, when the room has that layer, and by no other.
TEST_F(LayersAcrossLoad, EveryInstanceStaysOnTheLayerOfItsIdThroughAMixOfRoomAndInstanceChanges)
{
    Pack::Room kept = Room("rm_kept", {Place(0, 100001), Place(1, 100002), Place(0, 100003)}, true);
    kept.layers = std::vector<Pack::RoomLayer>{InstanceLayer(10, 0, {100001}), InstanceLayer(20, 1, {100002}),
                                               InstanceLayer(30, 2, {100003})};
    Pack::Room plain = Room("rm_plain", {Place(0, 100004), Place(1, 100005)});
    plain.layers = std::vector<Pack::RoomLayer>{InstanceLayer(20, 0, {100004}), InstanceLayer(5, 1, {100005})};
    Pack::Room other = Room("rm_other", {Place(0, 100006)}, true);
    other.layers = std::vector<Pack::RoomLayer>{InstanceLayer(30, 0, {100006})};
    Start({Object("obj_a", {}), Object("obj_kept", {}, true)}, {kept, plain, other});
    uint32_t random = 12345;
    const auto next = [&random](uint32_t n)
    {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % n;
    };
    bool saved = false;
    for (int32_t step = 0; step < 1500; ++step)
    {
        std::vector<CInstance*> active;
        for (CInstance* i = Run_Room->m_Active.m_pFirst; i != nullptr; i = i->m_pNext)
            active.push_back(i);
        CInstance* pick = active.empty() ? nullptr : active[next(uint32_t(active.size()))];
        const uint32_t op = step % 100 == 99 ? 9 : next(9);
        switch (op)
        {
        case 0:
            Run_GotoRoom(int32_t(next(3)));
            break;
        case 1:
            Command_CreateInstance(int32_t(next(2)), 0, 0);
            break;
        case 2:
            if (pick != nullptr) Command_DestroyInstance(pick);
            Run_DeleteMarkedInstances(Run_Room);
            break;
        case 3:
            if (pick != nullptr) Command_DeactivateObject(nullptr, nullptr, pick->m_ID);
            Run_ProcessQueues();
            break;
        case 4:
            Command_ActivateAll();
            Run_ProcessQueues();
            break;
        case 5:
            if (pick != nullptr) Command_CopyInstance(pick, true);
            Run_ProcessQueues();
            break;
        case 6:
            if (pick != nullptr) pick->m_Persistent = !pick->m_Persistent;
            break;
        case 7:
            Save();
            saved = true;
            break;
        case 8:
            if (saved) Load();
            break;
        default:
        {
            const int32_t copy = Room_Add();
            ASSERT_TRUE(Room_Assign(copy, int32_t(next(3))));
            Run_GotoRoom(copy);
            break;
        }
        }
        ASSERT_NE(Run_Room, nullptr) << "step " << step;
        ASSERT_EQ(LayerFaults(), "") << "step " << step << ", operation " << op;
        for (const InstanceList* list : {&Run_Room->m_Active, &Run_Room->m_Deactive})
            for (const CInstance* i = list->m_pFirst; i != nullptr; i = i->m_pNext)
                ASSERT_EQ(LayerHolding(i), Layer_Find(i->m_LayerID) != nullptr ? i->m_LayerID : -1)
                    << "step " << step << ", operation " << op << ": #" << i->m_ID << " of layer id " << i->m_LayerID;
    }
}
