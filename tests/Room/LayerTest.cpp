// Run-time layers: building them from a room's definitions in depth order, placing instances by layer id,
// tiles in the shared record array across its growth, and emptying everything at room end.
#include "Files/Room/Layer.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Room.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <memory>
#include <set>
#include <vector>

namespace
{

using TileWords = std::array<uint32_t, 12>;
// The records are handed over as raw bytes, so twelve 32-bit words must match the definition size
// exactly.
static_assert(sizeof(TileWords) == TILE_DEFINITION_SIZE);

// Builds one raw tile record: x, y, background, left, top, width, height, depth, id, the two
// scales as float bits, and the colour. In the colour 0x80112233 the top byte is the alpha, 128 of
// 255, and the lower three are the blend. Apart from x and id, the values are fixed so that tests
// can expect them literally.
TileWords Tile(int32_t x, int32_t id)
{
    return {uint32_t(x),
            7,
            3,
            16,
            32,
            8,
            4,
            uint32_t(-100),
            uint32_t(id),
            std::bit_cast<uint32_t>(2.0f),
            std::bit_cast<uint32_t>(0.5f),
            0x80112233u};
}

// Holds one room and everything a test puts in it. The layers themselves live in the global
// g_Layers, so a test adds definitions and instances first, calls Layer_BuildRoom, and then
// inspects the global list.
class Layers : public ::testing::Test
{
protected:
    // The layers are emptied first, while the instances whose m_OnLayer they reset still exist.
    // Each instance then leaves the room's active list and the id map before it is deleted,
    // because m_Room is destroyed only after this and the map outlives the test.
    void TearDown() override
    {
        Layer_ClearRoom();
        for (CInstance* instance : m_Instances)
        {
            m_Room.m_Active.Remove(instance);
            g_InstanceIdMap.Remove(instance->m_ID);
            delete instance;
        }
        for (TileWords* tiles : m_TileBlocks)
            delete[] tiles;
    }

    // Definitions are kept in call order, which decides the order of layers with equal depth.
    CLayerDefinition* Define(int32_t id, int32_t depth, int32_t kind = LAYER_KIND_INSTANCES)
    {
        auto* definition = new CLayerDefinition();
        definition->m_ID = id;
        definition->m_Kind = kind;
        definition->m_Depth = depth;
        m_Room.m_LayerDefinitions.Append(definition);
        return definition;
    }
    // The element refers to an instance by id alone. An id that no instance has, such as 0, is
    // enough to keep a definition from being empty.
    void AddInstanceId(CLayerDefinition* definition, int32_t id)
    {
        auto* element = new CLayerElementDefinition{};
        element->m_Kind = LAYER_KIND_INSTANCES;
        element->m_InstanceID = id;
        definition->m_Elements.Append(element);
    }
    void AddBackground(CLayerDefinition* definition, void* background)
    {
        auto* element = new CLayerElementDefinition{};
        element->m_Kind = LAYER_KIND_BACKGROUND;
        element->m_pBackground = background;
        definition->m_Elements.Append(element);
    }
    // n tiles with x = 0 .. n-1 and ids from firstId.
    void AddTiles(CLayerDefinition* definition, int32_t n, int32_t firstId)
    {
        // The list below only points at these records, so the fixture keeps the block for TearDown
        // to delete.
        auto* tiles = new TileWords[size_t(n)];
        m_TileBlocks.push_back(tiles);
        auto* list = new CLayerTileList();
        list->m_Count = n;
        // The table of pointers comes from MemoryManager, unlike the records it points at.
        list->m_ppTiles =
            static_cast<const uint8_t**>(MemoryManager::Alloc(sizeof(uint8_t*) * size_t(n), __FILE__, __LINE__, true));
        for (int32_t i = 0; i < n; ++i)
        {
            tiles[i] = Tile(i, firstId + i);
            list->m_ppTiles[i] = reinterpret_cast<const uint8_t*>(&tiles[i]);
        }
        auto* element = new CLayerElementDefinition{};
        element->m_Kind = LAYER_KIND_TILES;
        element->m_pTiles = list;
        definition->m_Elements.Append(element);
    }
    // Makes an instance that the room holds and the id map can find; both are needed for it to
    // join a layer. Call it before Layer_BuildRoom if the build is to place it. A layerId of -1
    // means that no layer is named.
    CInstance* Spawn(int32_t id, int32_t layerId)
    {
        auto* instance = new CInstance(0, 0, id, 0, false);
        instance->m_LayerID = layerId;
        m_Room.m_Active.Append(instance);
        g_InstanceIdMap.Insert(id, instance);
        m_Instances.push_back(instance);
        return instance;
    }
    std::vector<int32_t> Order()
    {
        std::vector<int32_t> ids;
        for (CLayer* layer = g_Layers.m_pFirst; layer != nullptr; layer = layer->m_pNext)
            ids.push_back(layer->m_ID);
        return ids;
    }
    // The instance ids on a layer, in element order.
    std::vector<int32_t> InstancesOn(int32_t layerId)
    {
        std::vector<int32_t> ids;
        CLayer* layer = Layer_Find(layerId);
        // A missing layer gives the same empty result as a layer without instances, so tests that
        // need the difference must look the layer up themselves.
        if (layer == nullptr) return ids;
        for (CLayerElement* e = layer->m_Elements.m_pFirst; e != nullptr; e = e->m_pNext)
            if (e->m_Kind == LAYER_KIND_INSTANCES) ids.push_back(static_cast<CLayerInstanceElement*>(e)->m_InstanceID);
        return ids;
    }
    // The layer must exist, as the result of Layer_Find is used unchecked. One node stands for a
    // whole list of tiles, not for a single tile.
    std::vector<CLayerTileElement*> TileNodes(int32_t layerId)
    {
        std::vector<CLayerTileElement*> nodes;
        for (CLayerElement* e = Layer_Find(layerId)->m_Elements.m_pFirst; e != nullptr; e = e->m_pNext)
            if (e->m_Kind == LAYER_KIND_TILES) nodes.push_back(static_cast<CLayerTileElement*>(e));
        return nodes;
    }

    CRoom m_Room;
    std::vector<CInstance*> m_Instances;
    std::vector<TileWords*> m_TileBlocks;
};

using V = std::vector<int32_t>;

TEST_F(Layers, LayersFollowDepthWithEqualDepthsInDefinitionOrderAndEmptyDefinitionsMakeNone)
{
    AddInstanceId(Define(1, 100), 0);
    AddInstanceId(Define(2, -50), 0);
    // At depth -80 this would come first if it made a layer, so its absence from the order is easy
    // to see.
    Define(3, -80);
    AddInstanceId(Define(4, 100), 0);
    AddInstanceId(Define(5, 100), 0);
    Layer_BuildRoom(&m_Room);
    EXPECT_EQ(Order(), V({2, 1, 4, 5})) << "the definition without elements makes no layer";
    EXPECT_EQ(g_Layers.m_Count, 4);
    // The list is checked from its end too, since Order follows only the forward links.
    EXPECT_EQ(g_Layers.m_pLast->m_ID, 5);
    EXPECT_EQ(g_Layers.m_pLast->m_pPrev->m_ID, 4);
    EXPECT_EQ(Layer_Find(1)->m_Depth, 100);
}

TEST_F(Layers, InstancesJoinTheirLayerTheFirstLayerForNoIdAndNoLayerForAnUnknownId)
{
    AddInstanceId(Define(10, 0), 100001);
    AddInstanceId(Define(20, -5), 100002);
    CInstance* named = Spawn(100001, 10);
    CInstance* unnamed = Spawn(100002, -1);
    // No definition has the id 99, and unlike -1 that does not fall back to the first layer.
    CInstance* lost = Spawn(100003, 99);
    Layer_BuildRoom(&m_Room);
    EXPECT_EQ(InstancesOn(10), V({100001}));
    EXPECT_EQ(InstancesOn(20), V({100002})) << "layer id -1 takes the layer of smallest depth";
    // Layer 20 has depth -5 and so comes before layer 10 at depth 0; the instance is given that
    // layer's id in place of -1.
    EXPECT_EQ(unnamed->m_LayerID, 20);
    EXPECT_TRUE(named->m_OnLayer);
    EXPECT_FALSE(lost->m_OnLayer);
    EXPECT_EQ(lost->m_LayerID, 99);

    // The instance is still on layer 10, so neither way of adding may move or duplicate it; moving
    // takes a removal first, as done further down.
    Layer_AddInstance(Layer_Find(20), named);
    Layer_AddInstanceToItsLayer(named);
    EXPECT_EQ(InstancesOn(20), V({100002})) << "an instance already on a layer is not added again";
    EXPECT_EQ(InstancesOn(10), V({100001}));
    Layer_RemoveInstance(lost);
    EXPECT_FALSE(lost->m_OnLayer) << "removing an instance on no layer changes nothing";

    Layer_RemoveInstance(named);
    EXPECT_FALSE(named->m_OnLayer);
    EXPECT_EQ(InstancesOn(10), V());
    Layer_AddInstance(Layer_Find(20), named);
    // A joining instance goes to the end of the layer's elements.
    EXPECT_EQ(InstancesOn(20), V({100002, 100001}));
    EXPECT_EQ(named->m_LayerID, 20) << "the instance takes the id of the layer it joins";
    // A null layer or instance is accepted by these calls and changes nothing.
    Layer_AddInstance(nullptr, lost);
    Layer_AddInstanceToItsLayer(nullptr);
    Layer_RemoveInstance(nullptr);
    EXPECT_FALSE(lost->m_OnLayer);
}

// The id map holds instances of other rooms too (a kept room's sleeping ones, an assigned room's).
TEST_F(Layers, AnInstanceOfTheIdMapThatTheRoomDoesNotHoldJoinsNoneOfItsLayers)
{
    AddInstanceId(Define(10, 0), 100001);
    CInstance* own = Spawn(100001, 10);
    CRoom elsewhere;
    // Same instance id and same layer id as the room's own instance, so only membership in the
    // room's active list tells the two apart.
    auto* foreign = new CInstance(0, 0, 100001, 0, false);
    foreign->m_LayerID = 10;
    elsewhere.m_Active.Append(foreign);
    g_InstanceIdMap.Insert(100001, foreign);
    Layer_BuildRoom(&m_Room);
    EXPECT_EQ(InstancesOn(10), V({100001}));
    EXPECT_TRUE(own->m_OnLayer);
    EXPECT_FALSE(foreign->m_OnLayer);
    // Emptied, the layer takes its own instance off, whichever instance of the id the map finds first.
    g_InstanceIdMap.RemoveInstance(100001, own);
    // Taking the room's own instance out and putting it back makes the foreign one the older entry
    // under this id.
    g_InstanceIdMap.Insert(100001, own);
    Layer_ClearRoom();
    EXPECT_FALSE(own->m_OnLayer);
}

TEST_F(Layers, ClearRoomEmptiesEveryLayerAndPersistentInstancesFindTheirLayerInTheNextRoom)
{
    AddInstanceId(Define(10, 0), 100001);
    AddTiles(Define(11, 5, LAYER_KIND_TILES), 3, 10000001);
    CInstance* kept = Spawn(100001, 10);
    CInstance* other = Spawn(100002, -1);
    Layer_BuildRoom(&m_Room);
    ASSERT_TRUE(kept->m_OnLayer);
    ASSERT_TRUE(other->m_OnLayer);
    // Kept as a set because the pool may hand the same two layers back in the other order.
    std::set<CLayer*> first = {g_Layers.m_pFirst, g_Layers.m_pLast};
    // Counted after the first build, so that whatever the pools allocated for it is already
    // included.
    const int32_t blocks = MemoryManager::LiveBlocks();

    Layer_ClearRoom();
    EXPECT_EQ(g_Layers.m_pFirst, nullptr);
    EXPECT_EQ(g_Layers.m_Count, 0);
    EXPECT_FALSE(kept->m_OnLayer);
    EXPECT_FALSE(other->m_OnLayer);
    EXPECT_EQ(kept->m_LayerID, 10) << "instances keep their layer ids";
    // This one was spawned with -1; the id it was given by the first build survives the clearing,
    // so it now asks for layer 10 by name.
    EXPECT_EQ(other->m_LayerID, 10);

    // The same room again: layers come back from the pool, nothing new is allocated.
    Layer_BuildRoom(&m_Room);
    EXPECT_EQ(Order(), V({10, 11}));
    EXPECT_EQ((std::set<CLayer*>{g_Layers.m_pFirst, g_Layers.m_pLast}), first);
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
    Layer_ClearRoom();

    // A room without layer 10: the persistent instance stays off every layer.
    m_Room.m_LayerDefinitions.Clear();
    AddInstanceId(Define(30, 0), 0);
    Layer_BuildRoom(&m_Room);
    // It still carries the layer id 10, and a named layer that is absent is not replaced by the
    // first one.
    EXPECT_FALSE(kept->m_OnLayer);
    EXPECT_EQ(InstancesOn(30), V());
}

TEST_F(Layers, TileRecordsAreFilledFromTheirDefinitions)
{
    // Only the address matters: the test compares the pointer and does not read the value.
    int background = 0;
    CLayerDefinition* definition = Define(1, 0, LAYER_KIND_TILES);
    AddBackground(definition, &background);
    AddTiles(definition, 2, 10000005);
    Layer_BuildRoom(&m_Room);
    CLayerElement* first = Layer_Find(1)->m_Elements.m_pFirst;
    ASSERT_EQ(first->m_Kind, LAYER_KIND_BACKGROUND);
    EXPECT_EQ(static_cast<CLayerBackgroundElement*>(first)->m_pBackground, &background);
    std::vector<CLayerTileElement*> nodes = TileNodes(1);
    // Two tiles in one list make one node with two records.
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_EQ(nodes[0]->m_TileCount, 2);
    EXPECT_EQ(nodes[0]->m_TileCapacity, 2);
    // The second record is used because its x and id, 1 and 10000006, differ from the first, which
    // shows that the records are stepped through correctly.
    const RTile& tile = nodes[0]->m_pTiles[1];
    EXPECT_EQ(tile.x, 1.0f);
    EXPECT_EQ(tile.y, 7.0f);
    EXPECT_EQ(tile.background, 3);
    EXPECT_EQ(tile.left, 16);
    EXPECT_EQ(tile.top, 32);
    EXPECT_EQ(tile.width, 8);
    EXPECT_EQ(tile.height, 4);
    // The definition holds the depth as an unsigned word, so it has to be read as signed before it
    // becomes a float; otherwise -100 would turn into a huge positive depth.
    EXPECT_EQ(tile.depth, -100.0f);
    EXPECT_EQ(tile.id, 10000006);
    EXPECT_EQ(tile.xscale, 2.0f);
    EXPECT_EQ(tile.yscale, 0.5f);
    EXPECT_EQ(tile.blend, 0x112233);
    EXPECT_FLOAT_EQ(tile.alpha, 128.0f / 255.0f);
    EXPECT_EQ(tile.visible, 1);
}

TEST_F(Layers, TileRecordArrayGrowsByDoublingAndEveryTileNodeFollowsIt)
{
    // The first layer's 1000 records fit; the second layer's first list fits too and its second list moves
    // the array while that layer is still being built.
    AddTiles(Define(1, -10, LAYER_KIND_TILES), 1000, 1000);
    CLayerDefinition* second = Define(2, 10, LAYER_KIND_TILES);
    AddTiles(second, 20, 5000);
    AddTiles(second, 980, 6000);
    // The pools must exist before the capacity is read, as the expected size is worked out from
    // it.
    Layer_InitPools();
    int32_t expected = g_LayerTileCapacity; // 1024 in a fresh process; an earlier test may have grown it
    // From 1024, the first 1000 records and the next 20 make 1020 and fit; the last 980 bring the
    // total to 2000, so one doubling to 2048 is expected.
    while (expected < 2000)
        expected *= 2;
    Layer_BuildRoom(&m_Room);
    EXPECT_EQ(g_LayerTileCapacity, expected);
    // The exact total relies on earlier tests having emptied their layers, which returns the
    // shared count to zero.
    EXPECT_EQ(g_LayerTileCount, 2000);
    struct Expect
    {
        int32_t layer;
        size_t node;
        int32_t firstId;
        int32_t count;
    };
    for (const Expect& e : {Expect{1, 0, 1000, 1000}, Expect{2, 0, 5000, 20}, Expect{2, 1, 6000, 980}})
    {
        SCOPED_TRACE(testing::Message() << "layer " << e.layer << " node " << e.node);
        CLayerTileElement* node = TileNodes(e.layer)[e.node];
        // A node that kept its address from before the array moved would point outside the current
        // array and fail one of these two bounds.
        ASSERT_GE(node->m_pTiles, g_pLayerTiles);
        ASSERT_LE(node->m_pTiles + node->m_TileCount, g_pLayerTiles + g_LayerTileCount);
        EXPECT_EQ(node->m_pTiles[0].id, e.firstId);
        // The last record shows that the contents moved along with the pointers: for the 20 tiles
        // from 5000 it must be 5019.
        EXPECT_EQ(node->m_pTiles[e.count - 1].id, e.firstId + e.count - 1);
    }
}

TEST_F(Layers, TakingTileRecordsOutsideARoomBuildRebasesTheLayersInTheList)
{
    AddTiles(Define(1, 0, LAYER_KIND_TILES), 100, 1);
    Layer_BuildRoom(&m_Room);
    RTile* more = Layer_TakeTileRecords(5000);
    // The new records start right after the 100 in use. The array is read after the call, since
    // taking records may have moved it.
    EXPECT_EQ(more, g_pLayerTiles + 100);
    EXPECT_GE(g_LayerTileCapacity, 5100);
    // The layer is already in the global list here, not under construction as in the test above,
    // and its node must still follow the array.
    EXPECT_EQ(TileNodes(1)[0]->m_pTiles, g_pLayerTiles);
    EXPECT_EQ(TileNodes(1)[0]->m_pTiles[99].id, 100);
}

} // namespace
