// The run-time layers through room changes: each room's instances on the layers of its definitions, and
// persistent instances on the layer of their id in every room they travel to.
#include "Files/Instance/Instance.h"
#include "Files/Room/Layer.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_RoomChange.h"
#include "tests/Frame/FrameWorld.h"
#include "tests/fixtures/TestLink.h"

using namespace FrameScene;

namespace
{
// The id of the layer whose elements hold the instance, -1 when none does.
int32_t LayerHolding(const CInstance* instance)
{
    for (const CLayer* layer = g_Layers.m_pFirst; layer != nullptr; layer = layer->m_pNext)
        for (const CLayerElement* e = layer->m_Elements.m_pFirst; e != nullptr; e = e->m_pNext)
            if (e->m_Kind == LAYER_KIND_INSTANCES && static_cast<const CLayerInstanceElement*>(e)->m_pInstance == instance)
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
