// Run-time layers of the current room: which backgrounds, tiles and instances belong to which layer. Layers
// and their element nodes come from pools that grow in batches and never shrink.
#pragma once

#include "Files/Base/ObjectBase.h"
#include "Files/Room/LayerDefinition.h"

#include <cstdint>

class CInstance;
class CRoom;

// Every element node begins with these fields.
struct CLayerElement
{
    int32_t m_Kind; // LayerKind
    CLayerElement* m_pNext;
    CLayerElement* m_pPrev;
};

struct CLayerBackgroundElement : CLayerElement
{
    void* m_pBackground; // the room's background record for the layer
};

struct CLayerInstanceElement : CLayerElement
{
    int32_t m_InstanceID;
    CInstance* m_pInstance;
};

struct CLayerTileElement : CLayerElement
{
    CLayerTileList* m_pTileList; // the definition's tile list
    int32_t m_TileCount;
    int32_t m_TileCapacity; // the same count
    RTile* m_pTiles;        // the first of its records in the tile-record array
};

// In the order the elements were added.
struct CLayerElementList
{
    void Append(CLayerElement* element);
    void Unlink(CLayerElement* element);

    CLayerElement* m_pFirst = nullptr;
    CLayerElement* m_pLast = nullptr;
    int32_t m_Count = 0;
};

class CLayer : public ZVObjectBase
{
public:
    CLayer();
    ~CLayer() override;

    int32_t m_ID;    // -1 in a pooled layer
    int32_t m_Depth; // 0 in a pooled layer
    CLayerElementList m_Elements;
    int32_t m_ElementDisposal; // 1: destroying the layer frees its element nodes
    CLayer* m_pNext;
    CLayer* m_pPrev;
};

// The current room's layers, by ascending depth; equal depths keep the order of their definitions.
struct CLayerList
{
    CLayer* m_pFirst = nullptr;
    CLayer* m_pLast = nullptr;
    int32_t m_Count = 0;
};
extern CLayerList g_Layers;

// The tile-record array that tile elements point into; it grows by doubling.
extern RTile* g_pLayerTiles;
extern int32_t g_LayerTileCount;
extern int32_t g_LayerTileCapacity;

// Once per run: the pools' first batches and the tile-record array.
void Layer_InitPools();
// Builds the room's layers from its definitions and places the room's instances of the instance id map.
void Layer_BuildRoom(CRoom* room);
// Empties every layer and returns layers and nodes to their pools; instances keep their layer ids.
void Layer_ClearRoom();
// Adds the instance to the layer named by its layer id (the first layer for -1).
void Layer_AddInstanceToItsLayer(CInstance* instance);
void Layer_AddInstance(CLayer* layer, CInstance* instance);
void Layer_RemoveInstance(CInstance* instance);
// The next count records of the tile-record array.
RTile* Layer_TakeTileRecords(int32_t count);
// The layer of the current room with that id, null when there is none.
CLayer* Layer_Find(int32_t id);
