// Run-time layers: built from the room's definitions when a room starts, emptied when it ends, with every
// layer and element node taken from a pool so that room changes allocate nothing in the steady state.
#include "Files/Room/Layer.h"

#include "Files/Base/RunConfig.h"
#include "Files/Instance/Instance.h"
#include "Files/Room/Room_Class.h"
#include "Platform/MemoryManager.h"

#include <cstring>

// Turns a room's layer definitions into a depth-ordered list of layers whose elements are
// backgrounds, tile blocks and instances. Layer_BuildRoom first makes the layers and then hangs
// the room's instances on them; Layer_ClearRoom takes it all apart and hands the nodes back. Tile
// records live in one shared array, so tile elements hold pointers that are corrected whenever
// that array moves. An instance's m_OnLayer and m_LayerID tell the add and remove functions
// whether and where it has an element, so they must stay in step with the lists.
CLayerList g_Layers;
RTile* g_pLayerTiles = nullptr;
int32_t g_LayerTileCount = 0;
int32_t g_LayerTileCapacity = 0;

namespace
{
const char* const kSource = "Files/Room/Layer";
constexpr int32_t TILE_RECORDS_FIRST = 1024;

// A free list of objects linked through their m_pNext; an empty pool makes a batch and doubles the next one.
template <typename T> struct Pool
{
    // With a first batch of 32 the pool makes 32 objects, then 64 when those are all in use, then
    // 128.
    void Fill()
    {
        for (int32_t i = 0; i < m_Batch; ++i)
            Give(new T());
        m_Batch *= 2;
    }
    T* Take()
    {
        if (m_pFree == nullptr) Fill();
        T* item = m_pFree;
        m_pFree = static_cast<T*>(item->m_pNext);
        // Only the links are cleared. Other fields keep what the last user left, so whoever takes
        // an object sets them.
        item->m_pNext = nullptr;
        item->m_pPrev = nullptr;
        return item;
    }
    void Give(T* item)
    {
        item->m_pPrev = nullptr;
        item->m_pNext = m_pFree;
        m_pFree = item;
    }
    // Deletes the objects waiting in the pool; those handed out are not on this list and are freed
    // by their holder.
    void Free()
    {
        while (m_pFree != nullptr)
        {
            T* next = static_cast<T*>(m_pFree->m_pNext);
            delete m_pFree;
            m_pFree = next;
        }
    }

    T* m_pFree = nullptr;
    int32_t m_Batch;
};

bool s_PoolsExist = false;
Pool<CLayer> s_Layers{nullptr, 32};
Pool<CLayerBackgroundElement> s_Backgrounds{nullptr, 32};
Pool<CLayerInstanceElement> s_InstanceNodes{nullptr, 256};
Pool<CLayerTileElement> s_TileNodes{nullptr, 32};
// The layer being built: not in the list yet, but its tile nodes point into the tile-record array too.
CLayer* s_pBuilding = nullptr;

// CLayerElement has no virtual destructor, so the node is cast to the type it was made as before
// it is deleted. The default case takes the tile nodes.
void DeleteElement(CLayerElement* element)
{
    switch (element->m_Kind)
    {
    case LAYER_KIND_BACKGROUND:
        delete static_cast<CLayerBackgroundElement*>(element);
        break;
    case LAYER_KIND_INSTANCES:
        delete static_cast<CLayerInstanceElement*>(element);
        break;
    default:
        delete static_cast<CLayerTileElement*>(element);
        break;
    }
}

// A node must go back to the pool of its own type, since Take casts what it finds to that type.
void ReturnElement(CLayerElement* element)
{
    switch (element->m_Kind)
    {
    case LAYER_KIND_BACKGROUND:
        s_Backgrounds.Give(static_cast<CLayerBackgroundElement*>(element));
        break;
    case LAYER_KIND_INSTANCES:
        s_InstanceNodes.Give(static_cast<CLayerInstanceElement*>(element));
        break;
    default:
        s_TileNodes.Give(static_cast<CLayerTileElement*>(element));
        break;
    }
}

// Carries the tile pointers of one layer over by index: a pointer 40 records into from becomes to
// + 40. Elements that have no records yet hold null and are passed over.
void Rebase(CLayer* layer, const RTile* from, RTile* to)
{
    for (CLayerElement* e = layer->m_Elements.m_pFirst; e != nullptr; e = e->m_pNext)
    {
        if (e->m_Kind != LAYER_KIND_TILES) continue;
        auto* tiles = static_cast<CLayerTileElement*>(e);
        if (tiles->m_pTiles != nullptr) tiles->m_pTiles = to + (tiles->m_pTiles - from);
    }
}

void FillTile(RTile& tile, const uint8_t* definition)
{
    // Copied into local words first, as a byte pointer need not be aligned for 32-bit reads.
    int32_t w[12];
    std::memcpy(w, definition, sizeof(w));
    tile.x = float(w[0]);
    tile.y = float(w[1]);
    tile.background = w[2];
    tile.left = w[3];
    tile.top = w[4];
    tile.width = w[5];
    tile.height = w[6];
    tile.depth = float(w[7]);
    tile.id = w[8];
    // Words 9 and 10 hold the bits of floats, so they are copied and not converted like the
    // integer words.
    std::memcpy(&tile.xscale, &w[9], 4);
    std::memcpy(&tile.yscale, &w[10], 4);
    // The top byte is the alpha and the low 24 bits are the blend: 0x80FF0000 gives blend 0xFF0000
    // and alpha 128 / 255, about 0.5.
    const uint32_t colour = uint32_t(w[11]);
    tile.blend = int32_t(colour & 0xFFFFFFu);
    tile.alpha = float(colour >> 24) / 255.0f;
    tile.visible = 1;
}

void AddTiles(CLayer* layer, CLayerTileList* list)
{
    CLayerTileElement* node = s_TileNodes.Take();
    node->m_Kind = LAYER_KIND_TILES;
    node->m_pTileList = list;
    // A null list or a negative count gives an element with no records.
    const int32_t count = list != nullptr && list->m_Count > 0 ? list->m_Count : 0;
    node->m_TileCount = count;
    node->m_TileCapacity = count;
    // Appended before the records are taken, so that a move of the array rebases this node as well.
    node->m_pTiles = nullptr;
    layer->m_Elements.Append(node);
    // This call may move the array and free the old one, so the node's pointer is taken from its
    // result, which lies in the array as it is after the move.
    RTile* records = Layer_TakeTileRecords(count);
    node->m_pTiles = records;
    for (int32_t i = 0; i < count; ++i)
    {
        // A null definition leaves the record zeroed, with visible 0, so the other records keep
        // their places.
        records[i] = RTile{};
        if (list->m_ppTiles[i] != nullptr) FillTile(records[i], list->m_ppTiles[i]);
    }
}

// Stops at the first layer deeper than the new one: among depths 0, 100, 100, 200 a new 100 goes
// just before the 200, behind its equals. A null stop means the end of the list.
void InsertByDepth(CLayer* layer)
{
    CLayer* before = g_Layers.m_pFirst;
    while (before != nullptr && before->m_Depth <= layer->m_Depth)
        before = before->m_pNext;
    layer->m_pNext = before;
    layer->m_pPrev = before != nullptr ? before->m_pPrev : g_Layers.m_pLast;
    if (layer->m_pPrev != nullptr)
        layer->m_pPrev->m_pNext = layer;
    else
        g_Layers.m_pFirst = layer;
    if (before != nullptr)
        before->m_pPrev = layer;
    else
        g_Layers.m_pLast = layer;
    ++g_Layers.m_Count;
}

// At process exit: everything is freed without looking at instances, which may be gone already.
struct LayerExit
{
    ~LayerExit()
    {
        // Each layer's destructor deletes its element nodes, so what is left for the pools below
        // is only what had been given back.
        for (CLayer* layer = g_Layers.m_pFirst; layer != nullptr;)
        {
            CLayer* next = layer->m_pNext;
            delete layer;
            layer = next;
        }
        g_Layers = {};
        s_Layers.Free();
        s_Backgrounds.Free();
        s_InstanceNodes.Free();
        s_TileNodes.Free();
        MemoryManager::Free(g_pLayerTiles);
        g_pLayerTiles = nullptr;
    }
} s_LayerExit;
} // namespace

void CLayerElementList::Append(CLayerElement* element)
{
    element->m_pNext = nullptr;
    element->m_pPrev = m_pLast;
    if (m_pLast != nullptr)
        m_pLast->m_pNext = element;
    else
        m_pFirst = element;
    m_pLast = element;
    ++m_Count;
}

// The element must be on this list, which is not checked. It is not freed: the caller returns it
// to its pool.
void CLayerElementList::Unlink(CLayerElement* element)
{
    if (element->m_pPrev != nullptr)
        element->m_pPrev->m_pNext = element->m_pNext;
    else
        m_pFirst = element->m_pNext;
    if (element->m_pNext != nullptr)
        element->m_pNext->m_pPrev = element->m_pPrev;
    else
        m_pLast = element->m_pPrev;
    element->m_pNext = nullptr;
    element->m_pPrev = nullptr;
    --m_Count;
}

CLayer::CLayer()
    : ZVObjectBase(0, VALUE_UNSET), m_ID(-1), m_Depth(0), m_ElementDisposal(1), m_pNext(nullptr), m_pPrev(nullptr)
{
}

CLayer::~CLayer()
{
    if (m_ElementDisposal != 1) return;
    for (CLayerElement* element = m_Elements.m_pFirst; element != nullptr;)
    {
        CLayerElement* next = element->m_pNext;
        DeleteElement(element);
        element = next;
    }
    m_Elements = {};
}

void Layer_InitPools()
{
    // Later calls do nothing, so a function that needs the pools or the tile array can call this
    // first.
    if (s_PoolsExist) return;
    s_PoolsExist = true;
    s_Layers.Fill();
    s_Backgrounds.Fill();
    s_InstanceNodes.Fill();
    s_TileNodes.Fill();
    g_LayerTileCapacity = TILE_RECORDS_FIRST;
    g_LayerTileCount = 0;
    g_pLayerTiles =
        static_cast<RTile*>(MemoryManager::Alloc(sizeof(RTile) * size_t(g_LayerTileCapacity), kSource, __LINE__, true));
}

// The records are contiguous, but they stay at this address only until a later call grows the
// array. Pointers to them belong in tile elements, where Rebase finds them.
RTile* Layer_TakeTileRecords(int32_t count)
{
    if (!s_PoolsExist) Layer_InitPools();
    if (count < 0) count = 0;
    const int64_t needed = int64_t(g_LayerTileCount) + count;
    if (needed > g_LayerTileCapacity)
    {
        // Doubles until the request fits: with 1000 of 1024 records used, asking for 100 needs
        // 1100 and gives 2048.
        int64_t capacity = g_LayerTileCapacity > 0 ? g_LayerTileCapacity : TILE_RECORDS_FIRST;
        while (capacity < needed)
            capacity *= 2;
        RTile* old = g_pLayerTiles;
        auto* grown =
            static_cast<RTile*>(MemoryManager::Alloc(sizeof(RTile) * size_t(capacity), kSource, __LINE__, true));
        if (g_LayerTileCount > 0) std::memcpy(grown, old, sizeof(RTile) * size_t(g_LayerTileCount));
        // Rebase measures each pointer against the old array, so that array is freed only after
        // the listed layers and the one being built are done.
        for (CLayer* layer = g_Layers.m_pFirst; layer != nullptr; layer = layer->m_pNext)
            Rebase(layer, old, grown);
        if (s_pBuilding != nullptr) Rebase(s_pBuilding, old, grown);
        MemoryManager::Free(old);
        g_pLayerTiles = grown;
        g_LayerTileCapacity = int32_t(capacity);
    }
    RTile* records = g_pLayerTiles + g_LayerTileCount;
    g_LayerTileCount += count;
    return records;
}

void Layer_BuildRoom(CRoom* room)
{
    if (!s_PoolsExist) Layer_InitPools();
    if (room != nullptr)
    {
        for (CLayerDefinition* definition = room->m_LayerDefinitions.m_pFirst; definition != nullptr;
             definition = definition->m_pNext)
        {
            // A definition without elements gets no run-time layer, so an instance that names its
            // id finds none.
            if (definition->m_Elements.m_Count <= 0) continue;
            CLayer* layer = s_Layers.Take();
            layer->m_ID = definition->m_ID;
            layer->m_Depth = definition->m_Depth;
            s_pBuilding = layer;
            for (CLayerElementDefinition* element = definition->m_Elements.m_pFirst; element != nullptr;
                 element = element->m_pNext)
            {
                // Instance definitions make no node here. The instances are added after this loop
                // by their own layer ids, because an id of -1 means the first layer by depth,
                // which is known only when all layers are in the list.
                if (element->m_Kind == LAYER_KIND_BACKGROUND)
                {
                    CLayerBackgroundElement* node = s_Backgrounds.Take();
                    node->m_Kind = LAYER_KIND_BACKGROUND;
                    node->m_pBackground = element->m_pBackground;
                    layer->m_Elements.Append(node);
                }
                else if (element->m_Kind == LAYER_KIND_TILES)
                {
                    AddTiles(layer, element->m_pTiles);
                }
            }
            s_pBuilding = nullptr;
            InsertByDepth(layer);
        }
    }
    if (room == nullptr) return;
    // The id map also holds instances of other rooms: a kept room's sleeping ones and those of rooms assigned
    // at run time, which may share ids with this room's. Only the room's own go on its layers.
    HashIterator<CInstance> it;
    for (CInstance* instance = it.Begin(&g_InstanceIdMap.m_Map); instance != nullptr; instance = it.Next())
        if (instance->m_pList == &room->m_Active || instance->m_pList == &room->m_Deactive)
            Layer_AddInstanceToItsLayer(instance);
}

void Layer_ClearRoom()
{
    while (CLayer* layer = g_Layers.m_pFirst)
    {
        while (CLayerElement* element = layer->m_Elements.m_pFirst)
        {
            layer->m_Elements.Unlink(element);
            if (element->m_Kind == LAYER_KIND_INSTANCES)
            {
                // The element's own instance, which another of the same id may stand before in the map; one
                // the map no longer holds is not touched.
                const auto* node = static_cast<CLayerInstanceElement*>(element);
                if (g_InstanceIdMap.Holds(node->m_InstanceID, node->m_pInstance)) node->m_pInstance->m_OnLayer = 0;
            }
            ReturnElement(element);
        }
        // The tail and the count are out of date while the loop runs; the reset behind it puts
        // them right.
        g_Layers.m_pFirst = layer->m_pNext;
        if (g_Layers.m_pFirst != nullptr) g_Layers.m_pFirst->m_pPrev = nullptr;
        layer->m_ID = -1;
        layer->m_Depth = 0;
        s_Layers.Give(layer);
    }
    g_Layers = {};
    // No tile node is left, so the next room's tiles reuse the records from the start.
    g_LayerTileCount = 0;
}

CLayer* Layer_Find(int32_t id)
{
    for (CLayer* layer = g_Layers.m_pFirst; layer != nullptr; layer = layer->m_pNext)
        if (layer->m_ID == id) return layer;
    return nullptr;
}

void Layer_AddInstanceToItsLayer(CInstance* instance)
{
    if (instance == nullptr || instance->m_OnLayer) return;
    // The -1 is replaced for good by the id of the layer of least depth. With no layers it stays
    // -1 and nothing is added.
    if (instance->m_LayerID == -1 && g_Layers.m_pFirst != nullptr) instance->m_LayerID = g_Layers.m_pFirst->m_ID;
    CLayer* layer = Layer_Find(instance->m_LayerID);
    if (layer != nullptr) Layer_AddInstance(layer, instance);
}

void Layer_AddInstance(CLayer* layer, CInstance* instance)
{
    if (layer == nullptr || instance == nullptr || instance->m_OnLayer) return;
    CLayerInstanceElement* node = s_InstanceNodes.Take();
    node->m_Kind = LAYER_KIND_INSTANCES;
    // The pointer is kept beside the id because instances of other rooms may share the id.
    node->m_InstanceID = instance->m_ID;
    node->m_pInstance = instance;
    instance->m_LayerID = layer->m_ID;
    instance->m_OnLayer = 1;
    layer->m_Elements.Append(node);
}

void Layer_RemoveInstance(CInstance* instance)
{
    if (instance == nullptr || !instance->m_OnLayer) return;
    CLayer* layer = Layer_Find(instance->m_LayerID);
    // The layer is gone and its node with it, so only the flag is left to clear.
    if (layer == nullptr)
    {
        instance->m_OnLayer = 0;
        return;
    }
    for (CLayerElement* element = layer->m_Elements.m_pFirst; element != nullptr; element = element->m_pNext)
    {
        if (element->m_Kind != LAYER_KIND_INSTANCES ||
            static_cast<CLayerInstanceElement*>(element)->m_pInstance != instance)
            continue;
        // Unlink clears the node's links, so the walk has to end here and cannot go on from it.
        layer->m_Elements.Unlink(element);
        ReturnElement(element);
        instance->m_OnLayer = 0;
        return;
    }
}
