// A room's layer definitions, as the room reader builds them from the room record, and the run-time tile
// record that rooms and layers share. The layer module turns the definitions into run-time layers.
#pragma once

#include <cstdint>

// A run-time tile.
struct RTile
{
    float x;
    float y;
    int32_t background;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    float depth;
    int32_t id;
    float xscale;
    float yscale;
    int32_t blend; // 24 bits
    float alpha;
    uint8_t visible;
};

// A tile definition: 12 little-endian words {x, y, background, source left, source top, width, height, depth,
// id, x scale (f32), y scale (f32), colour (ARGB)}.
constexpr uint32_t TILE_DEFINITION_SIZE = 48;

enum LayerKind : int32_t
{
    LAYER_KIND_BACKGROUND = 1,
    LAYER_KIND_INSTANCES = 2,
    LAYER_KIND_TILES = 3,
};

// The tiles of a kind-3 element: pointers to tile definitions (in the container or built at run time); the
// pointer array is engine memory.
struct CLayerTileList
{
    int32_t m_Count;
    const uint8_t** m_ppTiles;
};

struct CLayerElementDefinition
{
    int32_t m_Kind;
    CLayerElementDefinition* m_pNext;
    CLayerElementDefinition* m_pPrev;
    union
    {
        void* m_pBackground;      // kind 1: the room's background record for the layer
        int32_t m_InstanceID;     // kind 2
        CLayerTileList* m_pTiles; // kind 3
    };
};

// Disposal 1: clearing the list deletes its nodes and the tile lists of its elements; background records
// belong to the room.
struct CLayerElementDefinitionList
{
    CLayerElementDefinitionList() = default;
    ~CLayerElementDefinitionList() { Clear(); }
    CLayerElementDefinitionList(const CLayerElementDefinitionList&) = delete;
    CLayerElementDefinitionList& operator=(const CLayerElementDefinitionList&) = delete;

    void Append(CLayerElementDefinition* element);
    void Clear();

    CLayerElementDefinition* m_pFirst = nullptr;
    CLayerElementDefinition* m_pLast = nullptr;
    int32_t m_Count = 0;
    int32_t m_Disposal = 1;
};

struct CLayerDefinition
{
    int32_t m_ID = 0;
    int32_t m_Kind = 0;
    int32_t m_Depth = 0;
    CLayerElementDefinitionList m_Elements;
    CLayerDefinition* m_pNext = nullptr;
    CLayerDefinition* m_pPrev = nullptr;
};

struct CLayerDefinitionList
{
    CLayerDefinitionList() = default;
    ~CLayerDefinitionList() { Clear(); }
    CLayerDefinitionList(const CLayerDefinitionList&) = delete;
    CLayerDefinitionList& operator=(const CLayerDefinitionList&) = delete;

    void Append(CLayerDefinition* definition);
    void Clear();

    CLayerDefinition* m_pFirst = nullptr;
    CLayerDefinition* m_pLast = nullptr;
    int32_t m_Count = 0;
    int32_t m_Disposal = 1;
};
