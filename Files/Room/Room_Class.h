// A room: an asset read from the container, or the runtime copy of one that is being played, with its
// backgrounds, views, tiles, placed-instance definitions and its two instance lists.
#pragma once

#include "Files/Room/LayerDefinition.h"
#include "Files/Instance/Instance.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

class CCode;
class ContainerAllowance;
class IBuffer;
class CPhysicsWorld;

// Calls of a room into the code interface above it, set once at start-up (Run_InstallBaseHooks). Unset, a room
// and the instances it places have no creation code.
struct RoomCodeHooks
{
    // Makes a code entry of the container's code index and gives its place in the code list.
    int32_t (*Add)(int32_t codeIndex, int32_t flag) = nullptr;
    // The code entry at a place of the code list, null for none.
    CCode* (*GetByIndex)(int32_t position) = nullptr;
};
extern RoomCodeHooks g_RoomCodeHooks;

constexpr int32_t ROOM_BACKGROUND_COUNT = 8;
constexpr int32_t ROOM_VIEW_COUNT = 8;
constexpr int32_t ROOM_INSTANCE_RECORD_SIZE = 36;
constexpr int32_t ROOM_TILE_RECORD_SIZE = 48;
constexpr int32_t ROOM_RECORD_SIZE = 92;
// An instance definition whose creation code field holds this has no creation code.
constexpr int32_t ROOM_NO_CODE = -1;

struct RoomBackground
{
    uint8_t visible;
    uint8_t foreground;
    int32_t index;
    float x, y;
    uint8_t tileH, tileV;
    float speedH, speedV;
    float scaleX, scaleY;
    int32_t blend;
    float alpha;
};

struct RoomView
{
    uint8_t enabled;
    float viewX, viewY, viewW, viewH;
    int32_t portX, portY, portW, portH;
    float angle;
    int32_t borderH, borderV;
    int32_t speedH, speedV;
    int32_t follow;
    int32_t surfaceId;
};

// The container's records, read through these with memcpy so that alignment does not matter.
struct RoomInstanceRecord
{
    int32_t x, y, object, id, codeIndex;
    float scaleX, scaleY;
    uint32_t colour;
    float rotation;
};
static_assert(sizeof(RoomInstanceRecord) == ROOM_INSTANCE_RECORD_SIZE);

struct RoomTileRecord
{
    int32_t x, y, background, left, top, width, height, depth, id;
    float scaleX, scaleY;
    uint32_t colour;
};
static_assert(sizeof(RoomTileRecord) == ROOM_TILE_RECORD_SIZE);

// A definition list: record pointers into the container or into the room's own blocks.
struct RoomDefinitionList
{
    int32_t count = 0;
    uint8_t** records = nullptr;
};

// The room record kept for a room built at run time (room_add, room_duplicate).
struct RoomRecord
{
    uint8_t bytes[ROOM_RECORD_SIZE];
};

class CRoom
{
public:
    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    void Reset();
    // Fills an asset from its record; false when a list or text of the record lies outside the container, or
    // when what it reads runs the chunk's allowance out.
    bool LoadFromRecord(uint8_t* record, uint8_t* base, ContainerAllowance* allowance);
    void CopyFrom(const CRoom* source, bool placeInstances);
    // Appends copies of the source's layer definitions (each element with its own background or tile records).
    void CopyLayerDefinitions(const CRoom* source);

    CInstance* CreateInstance(float x, float y, int32_t objectIndex);
    void DeleteInstance(CInstance* instance);
    void DeleteAllActive();
    void DeleteAllInactive();
    void ProcessActivation();
    void ScrollBackgrounds();

    void InitEmptyDefinition();
    int32_t AddInstanceDefinition(float x, float y, int32_t objectIndex);
    int32_t AddTile(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, int32_t x, int32_t y,
                    int32_t depth, float scaleX, float scaleY, uint32_t colour);
    void ClearTileDefinitions();

    int32_t FindTileIndex(int32_t id);
    int32_t AddRuntimeTile(const RTile& tile);
    void DeleteTile(int32_t index);
    // Deepest first, ties in their order, from that index on.
    void SortTiles(int32_t from = 0);
    void HideTileLayer(float depth);
    void ShowTileLayer(float depth);
    void ShiftTileLayer(float depth, float dx, float dy);
    void SetTileLayerDepth(float depth, float newDepth);
    void DeleteTileLayer(float depth);
    void DeleteTilesAt(float depth, float x, float y);
    int32_t FindTileInLayer(float depth, float x, float y) const;
    // The layer id of each instance id that an instance layer of the definitions lists (the first layer that
    // lists it), made once for all the instances placed: a walk of the layers for each one would take the
    // product of their counts.
    std::unordered_map<int32_t, int32_t> LayersOfInstances() const;

    void Serialise(IBuffer* buffer);
    // False, leaving a room that holds what was read so far, when the stream is short or its counts
    // cannot be right.
    bool Deserialise(IBuffer* buffer, bool isCurrentRoom);

    int32_t GetSpeed() const { return m_Speed; }
    const RoomInstanceRecord InstanceDefinition(int32_t i) const;
    const RoomTileRecord TileDefinition(int32_t i) const;

    int32_t m_LastTile = -1;
    char* m_pCaption = nullptr;
    int32_t m_Speed = 30;
    int32_t m_Width = 640;
    int32_t m_Height = 480;
    uint8_t m_Persistent = 0;
    int32_t m_Colour = 0xC0C0C0;
    uint8_t m_ShowColour = 1;
    RoomBackground* m_pBackgrounds[ROOM_BACKGROUND_COUNT] = {};
    uint8_t m_EnableViews = 0;
    uint8_t m_ClearDisplay = 0;
    uint8_t m_ClearViewBackground = 0;
    RoomView* m_pViews[ROOM_VIEW_COUNT] = {};
    char* m_pCode = nullptr;
    CCode* m_pCCode = nullptr;
    uint8_t m_PhysicsWorld = 0;
    int32_t m_PhysicsGravityX = 0;
    int32_t m_PhysicsGravityY = 0;
    float m_PhysicsScale = 0.1f;
    InstanceList m_Active;   // by ascending depth, earlier insertions first
    InstanceList m_Deactive; // in the order of deactivation
    int32_t* m_pCreationOrder = nullptr;
    int32_t m_CreationOrderCount = 0;
    uint8_t* m_pDefinition = nullptr;
    uint8_t* m_pDefinitionBase = nullptr;
    std::unique_ptr<CPhysicsWorld> m_pPhysicsWorld;
    int32_t m_TileCount = 0;
    int32_t m_TileCapacity = 0;
    RTile* m_pTiles = nullptr;
    // The index of the next tile of a walk under way (the screen draw's), or null: a deletion before it moves
    // it back, so that a Draw event deleting tiles already drawn leaves the walk on the tile it was to draw.
    int32_t* m_pTileWalk = nullptr;
    // A tile was added or given a new depth since the tiles were last sorted: the walk sorts the tiles still to
    // come again after each Draw event that did so.
    uint8_t m_TilesReordered = 0;
    RoomDefinitionList m_TileDefinitions;
    RoomDefinitionList m_InstanceDefinitions;
    uint8_t m_OwnsDefinitions = 0;
    CLayerDefinitionList m_LayerDefinitions;

private:
    void AppendTile(const RTile& tile);
    void FreeLayerDefinitions();
    void FreeOwnedDefinitions();
    // A room whose definitions lie in the container takes copies of its own before one is added.
    void AdoptDefinitions();
    void ResetBackgroundsAndViews();
};

// Deletes every instance of the room's active list that is marked for deletion.
void Run_DeleteMarkedInstances(CRoom* room);
// Deletes one instance of the room at once, without events, and the depth, object and activation changes queued
// for it.
void Run_DeleteInstance(CRoom* room, CInstance* instance);

// Reading room records rewrites words of the container (the placed instances' code positions); these give them
// back to the container while it is still loaded, or forget them when the container is another.
void Room_GiveBackContainerWords();
void Room_ForgetContainerWords();
