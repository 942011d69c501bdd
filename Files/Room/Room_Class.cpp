// The room class: reading a room record, runtime copies, instances and tiles of a room, and its saved form.
#include "Files/Room/Room_Class.h"

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Base/Checked.h"
#include "Files/Base/Container.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Buffer/BufferReader.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Instance/InstanceQueue.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room_Main.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

// Carries a room through its life: LoadFromRecord checks a container record and fills a room from
// it, CopyFrom makes one room from another, and Serialise and Deserialise move a room to and from
// a buffer. Instance and tile definitions are held as pointers to records, and m_OwnsDefinitions
// decides how those are freed. Live instances sit in an active or an inactive list, and may also
// be in the global id map and on a run-time layer, so deleting one must undo all of these.
// Run-time tiles form one array whose indexes change on sorting and deletion.
RoomCodeHooks g_RoomCodeHooks;

namespace
{
// Turns a code index of the container into the position that CodeAt takes; without a hook the
// answer is ROOM_NO_CODE.
int32_t AddCode(int32_t codeIndex)
{
    return g_RoomCodeHooks.Add != nullptr ? g_RoomCodeHooks.Add(codeIndex, 0) : ROOM_NO_CODE;
}

CCode* CodeAt(int32_t position)
{
    return g_RoomCodeHooks.GetByIndex != nullptr ? g_RoomCodeHooks.GetByIndex(position) : nullptr;
}

constexpr const char* FILE_NAME = "Files/Room/Room_Class";
constexpr int32_t BACKGROUND_RECORD_SIZE = 40;
constexpr int32_t VIEW_RECORD_SIZE = 56;
// Fourteen fields of four bytes, 56 in all, as Serialise writes them for one tile. Deserialise
// checks the tile count against it, so a field added to the saved tile must be counted here.
constexpr int32_t TILE_SAVED_SIZE = 14 * 4;
// The largest room side and view coordinate a container may give: every sum and rounding of them that the
// frame makes stays an exact single-precision integer well inside the 32-bit range.
constexpr int32_t kRoomLimit = 1 << 24;

// Copies the bytes instead of casting the pointer, since a record in the container need not be
// aligned for T.
template <typename T> T ReadAt(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

char* CopyText(const char* text)
{
    // Null stays null, so having no text and having an empty text remain two different things.
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MemoryManager::Alloc(n, FILE_NAME, __LINE__, false));
    std::memcpy(copy, text, n);
    return copy;
}

void FreeText(char*& text)
{
    MemoryManager::Free(text);
    text = nullptr;
}

// BackgroundFromWords writes a scale only for a stretched background, so the others rely on the
// scale of 1 set here.
void ResetBackground(RoomBackground* b)
{
    *b = RoomBackground{0, 0, -1, 0.0f, 0.0f, 1, 1, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFF, 1.0f};
}

void ResetView(RoomView* v)
{
    // The surface id is carried across, so a reset does not lose it.
    const int32_t surface = v->surfaceId;
    *v = RoomView{0, 0.0f, 0.0f, 640.0f, 480.0f, 0, 0, 640, 480, 0.0f, 32, 32, -1, -1, -1, surface};
}

// A container float as the integer the room keeps; false when it is not a number or lies outside the
// 32-bit range, where the conversion would be undefined.
bool Int32FromFloat(float f, int32_t* out)
{
    // Written as a negated range so that NaN, for which both comparisons are false, is refused.
    // The upper bound is exclusive: 2147483648 does not fit, while the nearest float below it,
    // 2147483520, does.
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return false;
    *out = int32_t(f);
    return true;
}

// The entries of a list {count, count offsets} at a container offset; -1 when the list does not fit.
int32_t ListAt(uint32_t offset, const uint8_t** entries)
{
    // The count word itself must lie inside before it is read; the count is then held against the
    // bytes from there to the end of the container. When the word lies outside, entries is not
    // written.
    const uint8_t* p = Container_At(offset, 4);
    if (p == nullptr) return -1;
    const int32_t count = Container_ListCount(p, uint64_t(g_Container.size) - offset);
    *entries = p + 4;
    return count;
}

// The record pointers of a list whose records are 'size' bytes each; false when any lies outside.
bool RecordsAt(const uint8_t* entries, int32_t count, uint32_t size, RoomDefinitionList* list)
{
    list->count = 0;
    list->records = nullptr;
    // A negative count passes as an empty list here, so callers test for it first.
    if (count <= 0) return true;
    uint8_t** records =
        static_cast<uint8_t**>(MemoryManager::Alloc(sizeof(uint8_t*) * size_t(count), FILE_NAME, __LINE__, true));
    for (int32_t i = 0; i < count; ++i)
    {
        records[i] = Container_At(Container_ReadU32(entries + 4 * size_t(i)), size);
        if (records[i] == nullptr)
        {
            // The list was set empty at the start, so after a failure the caller has nothing to
            // free.
            MemoryManager::Free(records);
            return false;
        }
    }
    list->count = count;
    list->records = records;
    return true;
}

void FreeList(RoomDefinitionList* list)
{
    MemoryManager::Free(list->records);
    list->records = nullptr;
    list->count = 0;
}

// A list whose records are copies in one owned block, the pointers following the block's records.
void OwnedList(RoomDefinitionList* list, int32_t count, int32_t size, const RoomDefinitionList* source,
               int32_t sourceCount)
{
    list->count = count;
    list->records = nullptr;
    if (count <= 0) return;
    uint8_t** records =
        static_cast<uint8_t**>(MemoryManager::Alloc(sizeof(uint8_t*) * size_t(count), FILE_NAME, __LINE__, true));
    uint8_t* block =
        static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size) * size_t(count), FILE_NAME, __LINE__, true));
    for (int32_t i = 0; i < count; ++i)
    {
        // The records stand back to back in the block: with a size of 40, record 2 starts 80 bytes
        // in. Records from sourceCount on have no source and are for the caller to fill.
        records[i] = block + size_t(size) * size_t(i);
        if (source != nullptr && i < sourceCount) std::memcpy(records[i], source->records[i], size_t(size));
    }
    list->records = records;
}

void FreeOwnedList(RoomDefinitionList* list)
{
    // Record 0 is the start of the block, so freeing it frees all the records at once. This holds
    // only for a list made by OwnedList; in a list that shares its records, this address is not
    // the room's to free.
    if (list->records != nullptr) MemoryManager::Free(list->records[0]);
    FreeList(list);
}

void BackgroundFromWords(RoomBackground* b, const uint8_t* w, int32_t roomWidth, int32_t roomHeight)
{
    b->visible = Container_ReadI32(w) != 0;
    b->foreground = Container_ReadI32(w + 4) != 0;
    b->index = Container_ReadI32(w + 8);
    b->x = float(Container_ReadI32(w + 12));
    b->y = float(Container_ReadI32(w + 16));
    b->tileH = Container_ReadI32(w + 20) != 0;
    b->tileV = Container_ReadI32(w + 24) != 0;
    b->speedH = float(Container_ReadI32(w + 28));
    b->speedV = float(Container_ReadI32(w + 32));
    // The words used here carry no colour. A layer's background has one behind them, which
    // LoadFromRecord sets after this call.
    b->blend = 0xFFFFFF;
    b->alpha = 1.0f;
    // A stretched background covers the room; its size is known once the background table is read.
    const CBackground* image = Container_ReadI32(w + 36) != 0 ? Background_Data(b->index) : nullptr;
    if (image == nullptr) return;
    // An image 320 pixels wide in a room 640 wide gets a scale of 2. An image without a size
    // leaves the scale as it was.
    if (image->GetWidth() > 0) b->scaleX = float(roomWidth) / float(image->GetWidth());
    if (image->GetHeight() > 0) b->scaleY = float(roomHeight) / float(image->GetHeight());
}

RTile TileFromDefinition(const RoomTileRecord& d)
{
    RTile t{};
    t.x = float(d.x);
    t.y = float(d.y);
    t.background = d.background;
    t.left = d.left;
    t.top = d.top;
    t.width = d.width;
    t.height = d.height;
    t.depth = float(d.depth);
    t.id = d.id;
    t.xscale = d.scaleX;
    t.yscale = d.scaleY;
    // The colour word has its alpha in the top byte: 0xFF00FF00 gives blend 0x00FF00 and alpha 1.
    t.blend = int32_t(d.colour & 0xFFFFFF);
    t.alpha = float(d.colour >> 24) / 255.0f;
    t.visible = 1;
    return t;
}

bool TileContains(const RTile& t, float px, float py)
{
    // The left and top edges belong to the tile, the right and bottom ones do not, so of two tiles
    // that meet only one holds a point on the seam. At x 0, a width of 16 and a scale of 2 cover 0
    // up to, but not including, 32. A negative scale holds no point.
    return t.x <= px && px < t.x + float(t.width) * t.xscale && t.y <= py && py < t.y + float(t.height) * t.yscale;
}

// The value travels as a double, which holds each 32-bit integer exactly, signed or unsigned.
void WriteS32(IBuffer* b, double v)
{
    RValue r{};
    r.val = v;
    r.kind = VALUE_REAL;
    b->Write(BUFFER_S32, &r);
}
void WriteU32(IBuffer* b, double v)
{
    RValue r{};
    r.val = v;
    r.kind = VALUE_REAL;
    b->Write(BUFFER_U32, &r);
}
void WriteF32(IBuffer* b, double v)
{
    RValue r{};
    r.val = v;
    r.kind = VALUE_REAL;
    b->Write(BUFFER_F32, &r);
}

// The words of the container that reading its rooms rewrote, with what they held before. The container an
// executable carries is read again from the same memory by the next pass of the restart loop: the rooms give
// the words back when they are shut down, so that pass reads the code indexes, not this pass's code positions.
struct RewrittenWord
{
    uint8_t* at;
    uint32_t was;
};
std::vector<RewrittenWord> s_RewrittenWords;
const uint8_t* s_RewrittenContainer = nullptr;

void RewriteContainerWord(uint8_t* at, int32_t value)
{
    // Addresses noted for another container mean nothing in this one, so the log starts afresh.
    if (s_RewrittenContainer != g_Container.base)
    {
        s_RewrittenWords.clear();
        s_RewrittenContainer = g_Container.base;
    }
    // The old word has to be read before it is overwritten. A word rewritten twice is noted twice.
    s_RewrittenWords.push_back({at, Container_ReadU32(at)});
    std::memcpy(at, &value, 4);
}

// A side or view field as a saved room holds it: game code may have set any value, and Deserialise refuses a
// room whose fields lie outside the range a container's may take, so the save keeps the nearest in range.
double SavedExtent(double value, double lowest)
{
    // NaN is dealt with first because clamp would hand it back. Otherwise 20000000 becomes
    // 16777216, and a width of -5 with a lowest value of 0 becomes 0.
    if (std::isnan(value)) return 0.0;
    return std::clamp(value, lowest, double(kRoomLimit));
}

} // namespace

// Drops the log and writes nothing back, so the rewritten words keep their new values.
void Room_ForgetContainerWords()
{
    s_RewrittenWords = {};
    s_RewrittenContainer = nullptr;
}

// Walks the log from last to first. A word that held 7 and became 12 and then 15 is noted as 7 and
// then 12, so the walk writes 12 and after it 7, the value it had at the start.
void Room_GiveBackContainerWords()
{
    // Only to the container that was rewritten, while it is still the one loaded.
    if (s_RewrittenContainer != nullptr && s_RewrittenContainer == g_Container.base)
        for (auto word = s_RewrittenWords.rbegin(); word != s_RewrittenWords.rend(); ++word)
            std::memcpy(word->at, &word->was, 4);
    Room_ForgetContainerWords();
}

CRoom::CRoom()
{
    for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i)
        m_pBackgrounds[i] =
            static_cast<RoomBackground*>(MemoryManager::Alloc(sizeof(RoomBackground), FILE_NAME, __LINE__, true));
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i)
    {
        m_pViews[i] = static_cast<RoomView*>(MemoryManager::Alloc(sizeof(RoomView), FILE_NAME, __LINE__, true));
        // Reset keeps whatever surface id a view has, so the id needs a value before the first
        // call.
        m_pViews[i]->surfaceId = -1;
    }
    Reset();
}

CRoom::~CRoom()
{
    // Reset frees neither the definitions nor the texts, so they are freed here. It does write to
    // the backgrounds and views, which is why those go last.
    FreeOwnedDefinitions();
    FreeText(m_pCaption);
    FreeText(m_pCode);
    Reset();
    for (RoomBackground*& b : m_pBackgrounds)
    {
        MemoryManager::Free(b);
        b = nullptr;
    }
    for (RoomView*& v : m_pViews)
    {
        MemoryManager::Free(v);
        v = nullptr;
    }
}

void CRoom::ResetBackgroundsAndViews()
{
    for (RoomBackground* b : m_pBackgrounds)
        ResetBackground(b);
    for (RoomView* v : m_pViews)
        ResetView(v);
}

// Makes this an empty room of 640 by 480, deleting its instances, run-time tiles and layer
// definitions. The caption, the creation code text and the instance and tile definitions survive,
// so a caller that replaces the room frees those itself.
void CRoom::Reset()
{
    m_Speed = 30;
    m_Width = 640;
    m_Height = 480;
    m_Persistent = 0;
    m_Colour = 0xC0C0C0;
    m_ShowColour = 1;
    ResetBackgroundsAndViews();
    m_EnableViews = 0;
    m_ClearDisplay = 0;
    m_ClearViewBackground = 0;
    m_pCCode = nullptr;
    m_PhysicsWorld = 0;
    // The world goes before the instances: it hands its bodies back to them, and a world kept past a reset
    // would belong to a room that is no longer there.
    m_pPhysicsWorld.reset();
    DeleteAllActive();
    DeleteAllInactive();
    MemoryManager::Free(m_pCreationOrder);
    m_pCreationOrder = nullptr;
    m_CreationOrderCount = 0;
    MemoryManager::Free(m_pTiles);
    m_pTiles = nullptr;
    m_TileCapacity = 0;
    m_TileCount = 0;
    FreeLayerDefinitions();
    // With -1 there is no remembered tile, and FindTileIndex goes straight to its search.
    m_LastTile = -1;
}

void CRoom::FreeLayerDefinitions()
{
    // Background records of layers that the room made belong to it; the list frees its nodes and tile lists.
    for (CLayerDefinition* layer = m_LayerDefinitions.m_pFirst; layer != nullptr; layer = layer->m_pNext)
        for (CLayerElementDefinition* e = layer->m_Elements.m_pFirst; e != nullptr; e = e->m_pNext)
            if (e->m_Kind == LAYER_KIND_BACKGROUND && MemoryManager::IsManaged(e->m_pBackground))
                MemoryManager::Free(e->m_pBackground);
    // Clear deletes the nodes that hold the background pointers, so the records had to be freed
    // before it.
    m_LayerDefinitions.Clear();
}

// An owner frees its definition record and the record blocks. A room that is no owner frees only
// its pointer arrays, as the records belong elsewhere. Either way the room ends without
// definitions and as a non-owner, so code that builds new ones sets the flag afterwards.
void CRoom::FreeOwnedDefinitions()
{
    if (m_OwnsDefinitions)
    {
        FreeOwnedList(&m_InstanceDefinitions);
        FreeOwnedList(&m_TileDefinitions);
        MemoryManager::Free(m_pDefinition);
    }
    else
    {
        FreeList(&m_InstanceDefinitions);
        FreeList(&m_TileDefinitions);
    }
    m_pDefinition = nullptr;
    m_OwnsDefinitions = 0;
}

// Returns a copy read from the record's bytes, so changing it does not change the definition. The
// index is not checked against the count.
const RoomInstanceRecord CRoom::InstanceDefinition(int32_t i) const
{
    return ReadAt<RoomInstanceRecord>(m_InstanceDefinitions.records[i]);
}

const RoomTileRecord CRoom::TileDefinition(int32_t i) const
{
    return ReadAt<RoomTileRecord>(m_TileDefinitions.records[i]);
}

// Works through the record part by part and stops at the first one that is wrong; the room is then
// left partly filled. Parts of variable size are charged to the allowance before memory is taken
// for them.
bool CRoom::LoadFromRecord(uint8_t* record, uint8_t* base, ContainerAllowance* allowance)
{
    Reset();
    FreeOwnedDefinitions();
    // The fields up to the physics scale at offset 84 take 88 bytes. Only a layout above 1 has the
    // layer word behind them, so the larger size is asked for once the layout has been read.
    if (!Container_Holds(record, 88))
    {
        Container_Error("room record lies outside the container");
        return false;
    }
    const int16_t layout = Container_ReadI16(record + 38);
    if (layout > 1 && !Container_Holds(record, ROOM_RECORD_SIZE))
    {
        Container_Error("room record lies outside the container");
        return false;
    }
    if (!allowance->Charge(layout > 1 ? ROOM_RECORD_SIZE : 88, "the room records")) return false;
    m_pDefinition = record;
    m_pDefinitionBase = base;
    FreeText(m_pCaption);
    const uint32_t captionOffset = Container_ReadU32(record + 4);
    const char* caption = captionOffset == 0 ? nullptr : Container_Text(captionOffset);
    if (captionOffset != 0 && caption == nullptr)
    {
        Container_Error("room caption at offset %u lies outside the container", captionOffset);
        return false;
    }
    if (caption != nullptr && !allowance->Charge(std::strlen(caption) + 1, "the room captions")) return false;
    m_pCaption = CopyText(caption);
    m_Width = Container_ReadI32(record + 8);
    m_Height = Container_ReadI32(record + 12);
    if (m_Width < 0 || m_Width > kRoomLimit || m_Height < 0 || m_Height > kRoomLimit)
    {
        Container_Error("room size %d x %d is not usable (0 to %d pixels each way)", m_Width, m_Height, kRoomLimit);
        return false;
    }
    m_Speed = Container_ReadI32(record + 16);
    m_Persistent = Container_ReadI32(record + 20) != 0;
    m_Colour = Container_ReadI32(record + 24);
    m_ShowColour = Container_ReadI32(record + 28) != 0;

    const int32_t codeIndex = Container_ReadI32(record + 32);
    FreeText(m_pCode);
    // The record names its creation code by index, so the text stays empty and m_pCCode leads to
    // the code. An index of -1 means none, and nothing is added for it.
    m_pCode = CopyText("");
    m_pCCode = codeIndex == -1 ? nullptr : CodeAt(AddCode(codeIndex));

    // The bit of value 4 works the other way round from the first two: flags of 3 enable the
    // views, clear the display and, as 4 is absent, set m_ClearViewBackground as well. The word
    // also contains the two bytes of the layout read above.
    const uint32_t flags = Container_ReadU32(record + 36);
    m_EnableViews = (flags & 1) != 0;
    m_ClearDisplay = (flags & 2) != 0;
    m_ClearViewBackground = (flags & 4) == 0;
    m_PhysicsWorld = 0;
    if (g_GameHeader.version >= 6)
    {
        m_PhysicsWorld = Container_ReadI32(record + 56) != 0;
        const float gravityX = Container_ReadF32(record + 76), gravityY = Container_ReadF32(record + 80);
        // Gravity is kept in whole units with the fraction dropped: 9.8 becomes 9.
        if (!Int32FromFloat(gravityX, &m_PhysicsGravityX) || !Int32FromFloat(gravityY, &m_PhysicsGravityY))
        {
            Container_Error("room physics gravity (%g, %g) is not a number within the integer range", double(gravityX),
                            double(gravityY));
            return false;
        }
        // The scale is checked only in a room that has a physics world; in others any value is let
        // through, because no world is made from it.
        m_PhysicsScale = Container_ReadF32(record + 84);
        // Every position crosses between pixels and metres by the scale and back by its reciprocal, as for
        // physics_world_create: a world at a scale of 0, below it or beyond the float range places nothing.
        if (m_PhysicsWorld && (!std::isnormal(m_PhysicsScale) || m_PhysicsScale < 0.0f))
        {
            Container_Error("room physics scale %g is not a number of metres per pixel above 0",
                            double(m_PhysicsScale));
            return false;
        }
    }
    m_pPhysicsWorld.reset();
    if (m_PhysicsWorld)
    {
        // A room of no speed runs its frames at a speed of 1: a world stepping at none would stand still for good.
        m_pPhysicsWorld = std::make_unique<CPhysicsWorld>(m_PhysicsScale, std::max(m_Speed, 1));
        m_pPhysicsWorld->SetGravity(float(m_PhysicsGravityX), float(m_PhysicsGravityY));
    }

    // Lists longer than the eight slots give their first eight records; the rest have nowhere to go.
    const uint8_t* entries = nullptr;
    int32_t count = ListAt(Container_ReadU32(record + 40), &entries);
    if (count < 0)
    {
        Container_Error("room background list lies outside the container");
        return false;
    }
    // At most eight slots are charged: a list of 20 backgrounds costs 4 + 8 * (4 + 40) = 356
    // bytes.
    if (!allowance->Charge(4 + uint64_t(std::min(count, ROOM_BACKGROUND_COUNT)) * (4 + BACKGROUND_RECORD_SIZE),
                           "the room backgrounds"))
        return false;
    for (int32_t i = 0; i < count && i < ROOM_BACKGROUND_COUNT; ++i)
    {
        const uint8_t* w = Container_At(Container_ReadU32(entries + 4 * size_t(i)), BACKGROUND_RECORD_SIZE);
        if (w == nullptr)
        {
            Container_Error("room background %d lies outside the container", i);
            return false;
        }
        // Needs the room size, which was read and checked above, to stretch a background over the
        // room.
        BackgroundFromWords(m_pBackgrounds[i], w, m_Width, m_Height);
    }

    count = ListAt(Container_ReadU32(record + 44), &entries);
    if (count < 0)
    {
        Container_Error("room view list lies outside the container");
        return false;
    }
    if (!allowance->Charge(4 + uint64_t(std::min(count, ROOM_VIEW_COUNT)) * (4 + VIEW_RECORD_SIZE), "the room views"))
        return false;
    for (int32_t i = 0; i < count && i < ROOM_VIEW_COUNT; ++i)
    {
        const uint8_t* w = Container_At(Container_ReadU32(entries + 4 * size_t(i)), VIEW_RECORD_SIZE);
        if (w == nullptr)
        {
            Container_Error("room view %d lies outside the container", i);
            return false;
        }
        // The eight words after the enabled word are x, y, width and height of the view and then
        // of the port. They are tested as integers before any is stored; within the limit of 2^24
        // each turns into a float without rounding.
        int32_t fields[8];
        for (int32_t f = 0; f < 8; ++f)
            fields[f] = Container_ReadI32(w + 4 + 4 * f);
        for (int32_t f = 0; f < 8; ++f)
            if (fields[f] < -kRoomLimit || fields[f] > kRoomLimit)
            {
                // Fields 0 to 3 are the view and 4 to 7 the port, so the message shows the whole
                // rectangle that the bad value belongs to.
                const int32_t* at = fields + (f < 4 ? 0 : 4);
                Container_Error("room view %d %s(%d, %d, %d x %d) is not usable (-%d to %d each)", i,
                                f < 4 ? "" : "port ", at[0], at[1], at[2], at[3], kRoomLimit, kRoomLimit);
                return false;
            }
        RoomView* v = m_pViews[i];
        v->enabled = Container_ReadI32(w) != 0;
        v->viewX = float(Container_ReadI32(w + 4));
        v->viewY = float(Container_ReadI32(w + 8));
        v->viewW = float(Container_ReadI32(w + 12));
        v->viewH = float(Container_ReadI32(w + 16));
        v->portX = Container_ReadI32(w + 20);
        v->portY = Container_ReadI32(w + 24);
        v->portW = Container_ReadI32(w + 28);
        v->portH = Container_ReadI32(w + 32);
        v->angle = 0.0f;
        v->borderH = Container_ReadI32(w + 36);
        v->borderV = Container_ReadI32(w + 40);
        v->speedH = Container_ReadI32(w + 44);
        v->speedV = Container_ReadI32(w + 48);
        v->follow = Container_ReadI32(w + 52);
    }

    // An instance list at offset 0 is the one an earlier read of these bytes found empty.
    const uint32_t instanceList = Container_ReadU32(record + 48);
    // With a count of 0, entries may still point into the view list; RecordsAt returns before it
    // looks at it.
    count = instanceList == 0 ? 0 : ListAt(instanceList, &entries);
    if (count > 0 && !allowance->Charge(4 + uint64_t(count) * (4 + ROOM_INSTANCE_RECORD_SIZE), "the room instances"))
        return false;
    if (count < 0 || !RecordsAt(entries, count, ROOM_INSTANCE_RECORD_SIZE, &m_InstanceDefinitions))
    {
        Container_Error("room instance list lies outside the container");
        return false;
    }
    // The zero is noted like any other rewritten word, so the true offset returns when the words
    // are given back.
    if (count == 0 && instanceList != 0) RewriteContainerWord(record + 48, 0);
    // Offset 16 of an instance record is its code index. From here on it holds what AddCode
    // returned, which CopyFrom hands to CodeAt. Reading the record again before the words are
    // given back would take that position for an index.
    for (int32_t i = 0; i < m_InstanceDefinitions.count; ++i)
        RewriteContainerWord(m_InstanceDefinitions.records[i] + 16,
                             AddCode(Container_ReadI32(m_InstanceDefinitions.records[i] + 16)));

    // Tile records carry no code, so they are left as they are and read through their pointers.
    count = ListAt(Container_ReadU32(record + 52), &entries);
    if (count > 0 && !allowance->Charge(4 + uint64_t(count) * (4 + ROOM_TILE_RECORD_SIZE), "the room tiles"))
        return false;
    if (count < 0 || !RecordsAt(entries, count, ROOM_TILE_RECORD_SIZE, &m_TileDefinitions))
    {
        Container_Error("room tile list lies outside the container");
        return false;
    }

    if (layout > 1 && Container_ReadU32(record + 88) != 0)
    {
        count = ListAt(Container_ReadU32(record + 88), &entries);
        if (count < 0)
        {
            Container_Error("room layer list lies outside the container");
            return false;
        }
        if (!allowance->Charge(4 + 4 * uint64_t(count), "the room layers")) return false;
        for (int32_t i = 0; i < count; ++i)
        {
            const uint32_t offset = Container_ReadU32(entries + 4 * size_t(i));
            // These 16 bytes are the id, the kind, the depth index and the first word of the data
            // that depends on the kind, which begins at offset 12.
            const uint8_t* l = Container_At(offset, 16);
            if (l == nullptr)
            {
                Container_Error("room layer %d lies outside the container", i);
                return false;
            }
            if (!allowance->Charge(16, "the room layers")) return false;
            CLayerDefinition* layer = new CLayerDefinition();
            layer->m_ID = Container_ReadI32(l);
            layer->m_Kind = Container_ReadI32(l + 4);
            // Appended before the depth is checked, so that the room owns the layer and frees it
            // if the read fails from here on.
            m_LayerDefinitions.Append(layer);
            // Index -1 gives depth 0 and index 0 gives 100. The product is made in 64 bits because
            // a large index would overflow; the highest that passes is 21474835, with a depth of
            // 2147483600.
            const int64_t depth = (int64_t(Container_ReadI32(l + 8)) + 1) * 100;
            if (depth < INT32_MIN || depth > INT32_MAX)
            {
                Container_Error("room layer %d depth index %d is out of range", i, Container_ReadI32(l + 8));
                return false;
            }
            layer->m_Depth = int32_t(depth);
            auto addElement = [layer](int32_t kind)
            {
                CLayerElementDefinition* e = new CLayerElementDefinition();
                e->m_Kind = kind;
                // Sets the union through its pointer member, so that a later walk finds null and
                // not a stray address.
                e->m_pBackground = nullptr;
                layer->m_Elements.Append(e);
                return e;
            };
            if (layer->m_Kind == LAYER_KIND_BACKGROUND)
            {
                // The same 40 bytes as a record of the room's background list, followed by the
                // colour word at offset 40.
                const uint8_t* w = Container_At(offset + 12, 44);
                if (w == nullptr)
                {
                    Container_Error("room layer %d lies outside the container", i);
                    return false;
                }
                if (!allowance->Charge(44, "the room layers")) return false;
                // Taken from MemoryManager because that is how FreeLayerDefinitions recognises a
                // record that it has to free.
                RoomBackground* background = static_cast<RoomBackground*>(
                    MemoryManager::Alloc(sizeof(RoomBackground), FILE_NAME, __LINE__, true));
                ResetBackground(background);
                BackgroundFromWords(background, w, m_Width, m_Height);
                const uint32_t colour = Container_ReadU32(w + 40);
                background->blend = int32_t(colour & 0xFFFFFF);
                background->alpha = float(colour >> 24) / 255.0f;
                addElement(LAYER_KIND_BACKGROUND)->m_pBackground = background;
            }
            else if (layer->m_Kind == LAYER_KIND_INSTANCES)
            {
                const uint8_t* ids = l + 12;
                // This list stands inside the layer record and not behind an offset, so the 12
                // bytes in front of it are taken off the space that is left.
                const int32_t n = Container_ListCount(ids, uint64_t(g_Container.size) - offset - 12);
                if (n < 0)
                {
                    Container_Error("room layer %d lies outside the container", i);
                    return false;
                }
                if (!allowance->Charge(4 + 4 * uint64_t(n), "the room layers' instances")) return false;
                for (int32_t k = 0; k < n; ++k)
                    addElement(LAYER_KIND_INSTANCES)->m_InstanceID = Container_ReadI32(ids + 4 + 4 * size_t(k));
            }
            else if (layer->m_Kind == LAYER_KIND_TILES)
            {
                const uint32_t listOffset = Container_ReadU32(l + 12);
                // Without a list, or with the empty one tested below, the layer keeps no elements,
                // and Layer_BuildRoom makes no run-time layer of it.
                if (listOffset == 0) continue;
                const uint8_t* tiles = nullptr;
                const int32_t n = ListAt(listOffset, &tiles);
                if (n > 0 && !allowance->Charge(4 + uint64_t(n) * (4 + ROOM_TILE_RECORD_SIZE), "the room layers' tiles"))
                    return false;
                RoomDefinitionList list;
                if (n < 0 || !RecordsAt(tiles, n, ROOM_TILE_RECORD_SIZE, &list))
                {
                    Container_Error("room layer %d tile list lies outside the container", i);
                    return false;
                }
                if (n == 0) continue;
                // The element takes over the pointer array, which is freed when the layer
                // definitions are cleared, so list must not be freed here.
                addElement(LAYER_KIND_TILES)->m_pTiles =
                    new CLayerTileList{list.count, const_cast<const uint8_t**>(list.records)};
            }
        }
    }
    return true;
}

// Gives the room a record of its own and empty definition lists. The speed is written at offset
// 16, where AdoptDefinitions looks for it.
void CRoom::InitEmptyDefinition()
{
    FreeOwnedDefinitions();
    RoomRecord* definition =
        static_cast<RoomRecord*>(MemoryManager::Alloc(sizeof(RoomRecord), FILE_NAME, __LINE__, true));
    const int32_t speed = 30;
    std::memcpy(definition->bytes + 16, &speed, 4);
    m_pDefinition = definition->bytes;
    m_OwnsDefinitions = 1;
}

// Gives a room that shares its definitions copies of its own, so that one can be added without
// touching the shared records. A room that owns its definitions already is left alone.
void CRoom::AdoptDefinitions()
{
    if (m_OwnsDefinitions) return;
    RoomDefinitionList instances, tiles;
    OwnedList(&instances, m_InstanceDefinitions.count, ROOM_INSTANCE_RECORD_SIZE, &m_InstanceDefinitions,
              m_InstanceDefinitions.count);
    OwnedList(&tiles, m_TileDefinitions.count, ROOM_TILE_RECORD_SIZE, &m_TileDefinitions, m_TileDefinitions.count);
    // The speed and the two copies are taken first, since the next call frees the pointer arrays
    // and clears m_pDefinition.
    const int32_t speed = m_pDefinition != nullptr ? ReadAt<int32_t>(m_pDefinition + 16) : m_Speed;
    FreeOwnedDefinitions();
    RoomRecord* definition =
        static_cast<RoomRecord*>(MemoryManager::Alloc(sizeof(RoomRecord), FILE_NAME, __LINE__, true));
    std::memcpy(definition->bytes + 16, &speed, 4);
    m_pDefinition = definition->bytes;
    m_OwnsDefinitions = 1;
    m_InstanceDefinitions = instances;
    m_TileDefinitions = tiles;
}

// Makes a list longer by one, copies the old records into it and writes the new one at the end, so
// each call costs a copy of the whole list. Only the definition is added: an instance comes of it
// when CopyFrom places instances. The result is the new id.
int32_t CRoom::AddInstanceDefinition(float x, float y, int32_t objectIndex)
{
    AdoptDefinitions();
    RoomDefinitionList grown;
    OwnedList(&grown, m_InstanceDefinitions.count + 1, ROOM_INSTANCE_RECORD_SIZE, &m_InstanceDefinitions,
              m_InstanceDefinitions.count);
    // Scale 1, no rotation and no code. The colour 0xFFFFFFFF is split by CopyFrom into white with
    // an alpha of 1.
    RoomInstanceRecord d{Real_ToInt32(x), Real_ToInt32(y), objectIndex, Instance_NewId(), ROOM_NO_CODE, 1.0f,
                         1.0f,            0xFFFFFFFFu,     0.0f};
    std::memcpy(grown.records[grown.count - 1], &d, sizeof d);
    FreeOwnedList(&m_InstanceDefinitions);
    m_InstanceDefinitions = grown;
    return d.id;
}

// Grows the tile definitions as AddInstanceDefinition does the instances and returns the new
// tile's id. The run-time tiles in m_pTiles stay as they are; AddRuntimeTile is what adds to
// those.
int32_t CRoom::AddTile(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, int32_t x,
                       int32_t y, int32_t depth, float scaleX, float scaleY, uint32_t colour)
{
    AdoptDefinitions();
    RoomDefinitionList grown;
    OwnedList(&grown, m_TileDefinitions.count + 1, ROOM_TILE_RECORD_SIZE, &m_TileDefinitions, m_TileDefinitions.count);
    RoomTileRecord d{x, y, background, left, top, width, height, depth, Room_NewTileId(), scaleX, scaleY, colour};
    std::memcpy(grown.records[grown.count - 1], &d, sizeof d);
    FreeOwnedList(&m_TileDefinitions);
    m_TileDefinitions = grown;
    return d.id;
}

// Frees the list in the way it was made: an owned one has a record block, a shared one only its
// pointer array. Run-time tiles made from these definitions remain.
void CRoom::ClearTileDefinitions()
{
    if (m_OwnsDefinitions)
        FreeOwnedList(&m_TileDefinitions);
    else
        FreeList(&m_TileDefinitions);
}

// The source must be another room, since this one is emptied before anything is read from it. With
// placeInstances, instances and tiles are made from the definitions. The live instances that
// source holds are copied in either case. A null source just leaves the room reset.
void CRoom::CopyFrom(const CRoom* source, bool placeInstances)
{
    Reset();
    if (source == nullptr) return;
    FreeText(m_pCaption);
    m_pCaption = CopyText(source->m_pCaption);
    m_Width = source->m_Width;
    m_Height = source->m_Height;
    m_Speed = source->m_Speed;
    m_Persistent = source->m_Persistent;
    m_Colour = source->m_Colour;
    m_ShowColour = source->m_ShowColour;
    FreeText(m_pCode);
    m_pCode = CopyText(source->m_pCode);
    m_pCCode = source->m_pCCode;
    m_PhysicsWorld = source->m_PhysicsWorld;
    m_PhysicsGravityX = source->m_PhysicsGravityX;
    m_PhysicsGravityY = source->m_PhysicsGravityY;
    m_PhysicsScale = source->m_PhysicsScale;
    // The world is in place before the instances below are told to create their bodies in this
    // room.
    if (source->m_pPhysicsWorld != nullptr)
        m_pPhysicsWorld = CPhysicsWorld::CopyConstruct(source->m_pPhysicsWorld.get());
    for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i)
        *m_pBackgrounds[i] = *source->m_pBackgrounds[i];
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i)
    {
        // Each view keeps its own surface id; the rest comes from the source.
        const int32_t surface = m_pViews[i]->surfaceId;
        *m_pViews[i] = *source->m_pViews[i];
        m_pViews[i]->surfaceId = surface;
    }
    m_EnableViews = source->m_EnableViews;
    m_ClearDisplay = source->m_ClearDisplay;
    m_ClearViewBackground = source->m_ClearViewBackground;

    // Read now because FreeOwnedDefinitions clears it. An owner stays one and gets copies of the
    // records. Any other room takes over the source's record pointers, so those records must
    // outlive it.
    const bool owns = m_OwnsDefinitions != 0;
    FreeOwnedDefinitions();
    if (owns)
    {
        RoomRecord* definition =
            static_cast<RoomRecord*>(MemoryManager::Alloc(sizeof(RoomRecord), FILE_NAME, __LINE__, true));
        std::memcpy(definition->bytes + 16, &m_Speed, 4);
        m_pDefinition = definition->bytes;
        m_OwnsDefinitions = 1;
        OwnedList(&m_InstanceDefinitions, source->m_InstanceDefinitions.count, ROOM_INSTANCE_RECORD_SIZE,
                  &source->m_InstanceDefinitions, source->m_InstanceDefinitions.count);
        OwnedList(&m_TileDefinitions, source->m_TileDefinitions.count, ROOM_TILE_RECORD_SIZE,
                  &source->m_TileDefinitions, source->m_TileDefinitions.count);
    }
    else
    {
        m_pDefinition = source->m_pDefinition;
        m_pDefinitionBase = source->m_pDefinitionBase;
        auto share = [](RoomDefinitionList* to, const RoomDefinitionList& from)
        {
            // Only the pointer array is new; both rooms then point at the same records.
            to->count = from.count;
            to->records = nullptr;
            if (from.count <= 0) return;
            to->records = static_cast<uint8_t**>(
                MemoryManager::Alloc(sizeof(uint8_t*) * size_t(from.count), FILE_NAME, __LINE__, false));
            std::memcpy(to->records, from.records, sizeof(uint8_t*) * size_t(from.count));
        };
        share(&m_InstanceDefinitions, source->m_InstanceDefinitions);
        share(&m_TileDefinitions, source->m_TileDefinitions);
    }

    CopyLayerDefinitions(source);

    if (placeInstances)
    {
        // The order array has an entry for each definition. Those with a negative object are
        // skipped, so m_CreationOrderCount can end below n.
        const int32_t n = m_InstanceDefinitions.count;
        if (n > 0)
            m_pCreationOrder =
                static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * size_t(n), FILE_NAME, __LINE__, true));
        // Built once before the loop, so that finding an instance's layer is a lookup and not a
        // walk through the layer definitions each time.
        const std::unordered_map<int32_t, int32_t> layers = LayersOfInstances();
        for (int32_t i = 0; i < n; ++i)
        {
            const RoomInstanceRecord d = InstanceDefinition(i);
            if (d.object < 0) continue;
            CInstance* instance = new CInstance(float(d.x), float(d.y), d.id, d.object, true);
            // For a record of the container this is no longer the code index but the position that
            // LoadFromRecord wrote over it.
            instance->m_pCreationCode = CodeAt(d.codeIndex);
            instance->SetImageXScale(d.scaleX);
            instance->SetImageYScale(d.scaleY);
            instance->m_ImageBlend = d.colour & 0xFFFFFF;
            instance->m_ImageAlpha = float(d.colour >> 24) / 255.0f;
            instance->SetImageAngle(d.rotation);
            instance->CreatePhysicsBody(this);
            // Only the id of the layer is set here. Layer_BuildRoom finds the instance through the
            // id map and puts it on that layer, or on the first one for -1.
            const auto layer = layers.find(d.id);
            instance->m_LayerID = layer != layers.end() ? layer->second : -1;
            m_Active.InsertByDepth(instance);
            g_InstanceIdMap.Insert(d.id, instance);
            // This keeps the order of the definitions, which the active list loses because it is
            // ordered by depth.
            m_pCreationOrder[m_CreationOrderCount++] = d.id;
        }
        for (int32_t i = 0; i < m_TileDefinitions.count; ++i)
            AppendTile(TileFromDefinition(TileDefinition(i)));
    }
    else if (!m_OwnsDefinitions)
    {
        for (int32_t i = 0; i < source->m_TileCount; ++i)
            AppendTile(source->m_pTiles[i]);
    }
    for (CInstance* from = source->m_Active.m_pFirst; from != nullptr; from = from->m_pNext)
    {
        // Made with id 0, so it enters the map only after CopyFrom, under the id it has then.
        CInstance* instance = new CInstance(0.0f, 0.0f, 0, 0, false);
        instance->CopyFrom(from, true);
        m_Active.InsertByDepth(instance);
        g_InstanceIdMap.Insert(instance->m_ID, instance);
    }
    for (CInstance* from = source->m_Deactive.m_pFirst; from != nullptr; from = from->m_pNext)
    {
        CInstance* instance = new CInstance(0.0f, 0.0f, 0, 0, false);
        instance->CopyFrom(from, false);
        // Inactive instances are not kept by depth; ProcessActivation sorts one in when it becomes
        // active.
        m_Deactive.Append(instance);
        g_InstanceIdMap.Insert(instance->m_ID, instance);
    }
}

// Copies as deep as the room frees. Background records and tile pointer arrays are made anew,
// because both rooms free their own, while the tile definitions the arrays point to are shared.
void CRoom::CopyLayerDefinitions(const CRoom* source)
{
    for (const CLayerDefinition* from = source->m_LayerDefinitions.m_pFirst; from != nullptr; from = from->m_pNext)
    {
        CLayerDefinition* layer = new CLayerDefinition();
        layer->m_ID = from->m_ID;
        layer->m_Kind = from->m_Kind;
        layer->m_Depth = from->m_Depth;
        m_LayerDefinitions.Append(layer);
        for (const CLayerElementDefinition* fe = from->m_Elements.m_pFirst; fe != nullptr; fe = fe->m_pNext)
        {
            CLayerElementDefinition* e = new CLayerElementDefinition();
            e->m_Kind = fe->m_Kind;
            e->m_pBackground = nullptr;
            if (fe->m_Kind == LAYER_KIND_INSTANCES)
                e->m_InstanceID = fe->m_InstanceID;
            else if (fe->m_Kind == LAYER_KIND_BACKGROUND && fe->m_pBackground != nullptr)
            {
                RoomBackground* background = static_cast<RoomBackground*>(
                    MemoryManager::Alloc(sizeof(RoomBackground), FILE_NAME, __LINE__, false));
                *background = *static_cast<const RoomBackground*>(fe->m_pBackground);
                e->m_pBackground = background;
            }
            else if (fe->m_Kind == LAYER_KIND_TILES && fe->m_pTiles != nullptr)
            {
                const int32_t n = fe->m_pTiles->m_Count;
                // Room for at least one pointer, so that an empty list does not ask for zero
                // bytes.
                const uint8_t** tiles = static_cast<const uint8_t**>(
                    MemoryManager::Alloc(sizeof(uint8_t*) * size_t(n > 0 ? n : 1), FILE_NAME, __LINE__, true));
                if (n > 0) std::memcpy(tiles, fe->m_pTiles->m_ppTiles, sizeof(uint8_t*) * size_t(n));
                e->m_pTiles = new CLayerTileList{n, tiles};
            }
            layer->m_Elements.Append(e);
        }
    }
}

// Enters the new instance in the three places that DeleteInstance clears again: the active list,
// the id map and a layer. The creation order is not extended.
CInstance* CRoom::CreateInstance(float x, float y, int32_t objectIndex)
{
    CInstance* instance = new CInstance(x, y, Instance_NewId(), objectIndex, true);
    instance->CreatePhysicsBody(this);
    m_Active.InsertByDepth(instance);
    g_InstanceIdMap.Insert(instance->m_ID, instance);
    Layer_AddInstanceToItsLayer(instance);
    return instance;
}

// The layer and the map are cleared while the instance can still give its layer and its id. The
// instance queues are not looked at: Run_DeleteInstance clears those before it calls this.
void CRoom::DeleteInstance(CInstance* instance)
{
    Layer_RemoveInstance(instance);
    // Removed by id and pointer, since another instance may have the same id.
    g_InstanceIdMap.RemoveInstance(instance->m_ID, instance);
    // The list that holds it, whatever its flag says: a (de)activation moves it only when the queues are applied.
    if (instance->m_pList == &m_Deactive)
        m_Deactive.Remove(instance);
    else
        m_Active.Remove(instance);
    delete instance;
}

void CRoom::DeleteAllActive()
{
    const ZVObjectForgetBatch forget;
    for (CInstance* instance = m_Active.m_pFirst; instance != nullptr;)
    {
        // The link is read before the instance is deleted. Instances are not unlinked one by one,
        // as the whole list is reset after the loop.
        CInstance* next = instance->m_pNext;
        Layer_RemoveInstance(instance);
        g_InstanceIdMap.RemoveInstance(instance->m_ID, instance);
        delete instance;
        instance = next;
    }
    m_Active = InstanceList{};
}

// Inactive instances can be in the id map and on a layer just like active ones, so both are
// cleared for them too.
void CRoom::DeleteAllInactive()
{
    const ZVObjectForgetBatch forget;
    for (CInstance* instance = m_Deactive.m_pFirst; instance != nullptr;)
    {
        CInstance* next = instance->m_pNext;
        Layer_RemoveInstance(instance);
        g_InstanceIdMap.RemoveInstance(instance->m_ID, instance);
        delete instance;
        instance = next;
    }
    m_Deactive = InstanceList{};
}

void Run_DeleteMarkedInstances(CRoom* room)
{
    const ZVObjectForgetBatch forget;
    // Stands before the null test, so it is done even without a room.
    Room_DeleteRetired();
    if (room == nullptr) return;
    // Marks are looked for on the active list only. The next instance is taken first, because
    // deleting one removes it from the list.
    for (CInstance* instance = room->m_Active.m_pFirst; instance != nullptr;)
    {
        CInstance* next = instance->m_pNext;
        if (instance->m_Marked) Run_DeleteInstance(room, instance);
        instance = next;
    }
}

// The queues hold pointers to instances until they are applied, so the instance must leave them
// before it is deleted.
void Run_DeleteInstance(CRoom* room, CInstance* instance)
{
    g_DepthChangeQueue.Remove(instance);
    g_ObjectChangeQueue.Remove(instance);
    g_ActivationQueue.Remove(instance);
    room->DeleteInstance(instance);
}

// Brings the lists into line with m_Deactivated: the flag says where an instance should be, the
// list where it is. Its object's own list is changed along with it, so an object lists only
// instances that are active here.
void CRoom::ProcessActivation()
{
    for (CInstance* instance = m_Deactive.m_pFirst; instance != nullptr;)
    {
        // Moving the instance changes its links, so the next one is read first.
        CInstance* next = instance->m_pNext;
        if (!instance->m_Deactivated)
        {
            m_Deactive.Remove(instance);
            m_Active.InsertByDepth(instance);
            // Only the object's list changes: what the game set on the instance stays as it was left.
            if (instance->m_pObject != nullptr) instance->m_pObject->AddInstance(instance);
        }
        instance = next;
    }
    // Instances that the first loop activated have a clear flag and are passed over.
    for (CInstance* instance = m_Active.m_pFirst; instance != nullptr;)
    {
        CInstance* next = instance->m_pNext;
        if (instance->m_Deactivated)
        {
            m_Active.Remove(instance);
            m_Deactive.Append(instance);
            if (instance->m_pObject != nullptr) instance->m_pObject->RemoveInstance(instance);
        }
        instance = next;
    }
}

void CRoom::ScrollBackgrounds()
{
    // Adds one step of speed per call and does not wrap the position. Only the room's own slots
    // move, not the backgrounds of its layer definitions.
    for (RoomBackground* b : m_pBackgrounds)
    {
        b->x += b->speedH;
        b->y += b->speedV;
    }
}

int32_t CRoom::FindTileIndex(int32_t id)
{
    // The last tile found is only a hint. Sorting and deleting move tiles without correcting it,
    // so it counts only while it is in range and still has the id.
    if (m_LastTile >= 0 && m_LastTile < m_TileCount && m_pTiles[m_LastTile].id == id) return m_LastTile;
    for (int32_t i = 0; i < m_TileCount; ++i)
    {
        if (m_pTiles[i].id == id)
        {
            m_LastTile = i;
            return i;
        }
    }
    return -1;
}

// The tile must not be a reference into this room's own array, which may move before the tile is
// copied.
void CRoom::AppendTile(const RTile& tile)
{
    if (m_TileCount >= m_TileCapacity)
    {
        // Grows by ten at a time: a full array of 20 tiles gets room for 30.
        m_TileCapacity = m_TileCount + 10;
        MemoryManager::SetLength(&m_pTiles, sizeof(RTile) * size_t(m_TileCapacity), FILE_NAME, __LINE__);
    }
    m_pTiles[m_TileCount++] = tile;
}

// The id inside tile is ignored and a new one given. The result is an index and not that id, and
// holds only until tiles are sorted or deleted.
int32_t CRoom::AddRuntimeTile(const RTile& tile)
{
    const int32_t id = Room_NewTileId();
    AppendTile(tile);
    m_pTiles[m_TileCount - 1].id = id;
    m_LastTile = m_TileCount - 1;
    // The new tile stands last whatever its depth, so the order has to be restored by SortTiles.
    m_TilesReordered = 1;
    return m_LastTile;
}

void CRoom::DeleteTile(int32_t index)
{
    if (index < 0 || index >= m_TileCount) return;
    // A walk over the tiles may be under way. When it stands at 5 and tile 2 goes, its tile moves
    // to 4, so the walk's index follows.
    if (m_pTileWalk != nullptr && index < *m_pTileWalk) --*m_pTileWalk;
    // Closes the gap and keeps the order of the rest; for the last tile the length is 0.
    std::memmove(m_pTiles + index, m_pTiles + index + 1, sizeof(RTile) * size_t(m_TileCount - index - 1));
    if (--m_TileCount == 0)
    {
        // With no tiles the array is given up, and the capacity of 0 makes the next AppendTile
        // allocate again.
        MemoryManager::Free(m_pTiles);
        m_pTiles = nullptr;
        m_TileCapacity = 0;
    }
}

// Puts the tiles from index from onwards in descending depth and leaves those before it in place.
// The insertion sort keeps equal depths in their order and moves little when few tiles are out of
// place. Depths 10, 30, 20, 30 become 30, 10, 20, 30, then 30, 20, 10, 30 and at last 30, 30, 20,
// 10.
void CRoom::SortTiles(int32_t from)
{
    m_TilesReordered = 0;
    if (from < 0) from = 0;
    // One pass recognises tiles that are in order already, and nothing is copied then.
    bool sorted = true;
    for (int32_t i = from + 1; i < m_TileCount && sorted; ++i)
        sorted = !(m_pTiles[i - 1].depth < m_pTiles[i].depth);
    if (sorted) return;
    for (int32_t i = from + 1; i < m_TileCount; ++i)
    {
        const RTile tile = m_pTiles[i];
        int32_t j = i - 1;
        while (j >= from && m_pTiles[j].depth < tile.depth)
        {
            m_pTiles[j + 1] = m_pTiles[j];
            --j;
        }
        m_pTiles[j + 1] = tile;
    }
}

// A tile layer here is simply the tiles whose depth equals the given one exactly. A depth that no
// tile has changes nothing.
void CRoom::HideTileLayer(float depth)
{
    for (int32_t i = 0; i < m_TileCount; ++i)
        if (m_pTiles[i].depth == depth) m_pTiles[i].visible = 0;
}

void CRoom::ShowTileLayer(float depth)
{
    for (int32_t i = 0; i < m_TileCount; ++i)
        if (m_pTiles[i].depth == depth) m_pTiles[i].visible = 1;
}

void CRoom::ShiftTileLayer(float depth, float dx, float dy)
{
    for (int32_t i = 0; i < m_TileCount; ++i)
    {
        if (m_pTiles[i].depth != depth) continue;
        // Depth is left alone, so the tiles stay sorted and need no new order.
        m_pTiles[i].x += dx;
        m_pTiles[i].y += dy;
    }
}

void CRoom::SetTileLayerDepth(float depth, float newDepth)
{
    for (int32_t i = 0; i < m_TileCount; ++i)
        if (m_pTiles[i].depth == depth)
        {
            // Tiles moved to a depth that is already in use merge with the tiles there and can no
            // longer be told apart by depth.
            m_pTiles[i].depth = newDepth;
            m_TilesReordered = 1;
        }
}

namespace
{
// Drops the tiles that remove accepts in one pass, sliding the kept ones forward in their order.
// The capacity stays as it is unless no tile is left.
template <typename Remove>
void KeepTiles(RTile*& tiles, int32_t& count, int32_t& capacity, int32_t* walk, Remove remove)
{
    int32_t kept = 0, removedBeforeWalk = 0;
    for (int32_t i = 0; i < count; ++i)
        if (!remove(tiles[i]))
            tiles[kept++] = tiles[i];
        else if (walk != nullptr && i < *walk)
            ++removedBeforeWalk;
    // Corrected only after the loop, whose tests need the old index. With the walk at 4 and tiles
    // 1, 3 and 4 removed, two lay before it, so it becomes 2, where the next kept tile now stands.
    if (walk != nullptr) *walk -= removedBeforeWalk;
    count = kept;
    if (kept == 0)
    {
        MemoryManager::Free(tiles);
        tiles = nullptr;
        capacity = 0;
    }
}

// A room without a caption or creation code writes the text a buffer writes for none, the one byte 0x04: read
// back, it is none again rather than a caption of that byte.
char* TextOrNone(char* text)
{
    // Takes over the text, which is either returned or freed, so the caller may use only the
    // result.
    if (text == nullptr || std::strcmp(text, "\x04") != 0) return text;
    MemoryManager::Free(text);
    return nullptr;
}
} // namespace

void CRoom::DeleteTileLayer(float depth)
{
    KeepTiles(m_pTiles, m_TileCount, m_TileCapacity, m_pTileWalk,
              [depth](const RTile& t) { return t.depth == depth; });
}

// Removes each tile of the depth that holds the point, where FindTileInLayer would pick one of
// them.
void CRoom::DeleteTilesAt(float depth, float x, float y)
{
    KeepTiles(m_pTiles, m_TileCount, m_TileCapacity, m_pTileWalk,
              [=](const RTile& t) { return t.depth == depth && TileContains(t, x, y); });
}

int32_t CRoom::FindTileInLayer(float depth, float x, float y) const
{
    // Stays -1 when no tile of this depth holds the point.
    int32_t best = -1;
    double bestDistance = 0.0;
    for (int32_t i = 0; i < m_TileCount; ++i)
    {
        const RTile& t = m_pTiles[i];
        if (t.depth != depth || !TileContains(t, x, y)) continue;
        // In doubles: far out, the square of a float distance passes the float range, and every tile there
        // would be as far as the first.
        const double dx = double(t.x) + double(t.width) * double(t.xscale) / 2.0 - double(x);
        const double dy = double(t.y) + double(t.height) * double(t.yscale) / 2.0 - double(y);
        const double distance = dx * dx + dy * dy;
        // The nearest centre wins, compared by squared distance: for a point at x 10 and level
        // centres at 16 and 8, the values are 36 and 4, so the second is chosen. At equal distance
        // the earlier tile stays.
        if (best < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Maps instance ids to layer ids from the definitions, not from the run-time layers. An id that no
// instance layer lists is absent, and CopyFrom then uses -1.
std::unordered_map<int32_t, int32_t> CRoom::LayersOfInstances() const
{
    std::unordered_map<int32_t, int32_t> layers;
    for (const CLayerDefinition* layer = m_LayerDefinitions.m_pFirst; layer != nullptr; layer = layer->m_pNext)
    {
        if (layer->m_Kind != LAYER_KIND_INSTANCES) continue;
        // The first layer that lists an id keeps it.
        for (const CLayerElementDefinition* e = layer->m_Elements.m_pFirst; e != nullptr; e = e->m_pNext)
            if (e->m_Kind == LAYER_KIND_INSTANCES) layers.emplace(e->m_InstanceID, layer->m_ID);
    }
    return layers;
}

// Deserialise reads the same fields in the same order and with the same types, so the two must be
// changed together.
void CRoom::Serialise(IBuffer* buffer)
{
    if (m_PhysicsWorld) Error_Show("ERROR: game_save unavailable for rooms using physics", true);
    buffer->WriteString(m_pCaption);
    WriteS32(buffer, SavedExtent(m_Width, 0));
    WriteS32(buffer, SavedExtent(m_Height, 0));
    WriteS32(buffer, m_Speed);
    WriteS32(buffer, m_Persistent);
    WriteU32(buffer, uint32_t(m_Colour));
    WriteS32(buffer, m_ShowColour);
    buffer->WriteString(m_pCode);
    for (const RoomBackground* b : m_pBackgrounds)
    {
        WriteS32(buffer, b->visible);
        WriteS32(buffer, b->foreground);
        WriteS32(buffer, b->index);
        WriteF32(buffer, b->x);
        WriteF32(buffer, b->y);
        WriteS32(buffer, b->tileH);
        WriteS32(buffer, b->tileV);
        WriteF32(buffer, b->speedH);
        WriteF32(buffer, b->speedV);
        WriteF32(buffer, b->scaleX);
        WriteF32(buffer, b->scaleY);
        WriteS32(buffer, b->blend);
        WriteF32(buffer, b->alpha);
    }
    WriteS32(buffer, m_EnableViews);
    for (const RoomView* v : m_pViews)
    {
        WriteS32(buffer, v->enabled);
        for (const double field : {double(v->viewX), double(v->viewY), double(v->viewW), double(v->viewH),
                                   double(v->portX), double(v->portY), double(v->portW), double(v->portH)})
            WriteS32(buffer, SavedExtent(field, -kRoomLimit));
        WriteF32(buffer, v->angle);
        WriteS32(buffer, v->borderH);
        WriteS32(buffer, v->borderV);
        WriteS32(buffer, v->speedH);
        WriteS32(buffer, v->speedV);
        WriteS32(buffer, v->follow);
        WriteS32(buffer, v->surfaceId);
    }
    // The count stands before the tiles because Deserialise sizes its array from it.
    WriteS32(buffer, m_TileCount);
    for (int32_t i = 0; i < m_TileCount; ++i)
    {
        const RTile& t = m_pTiles[i];
        WriteF32(buffer, t.x);
        WriteF32(buffer, t.y);
        WriteS32(buffer, t.background);
        WriteS32(buffer, t.left);
        WriteS32(buffer, t.top);
        WriteS32(buffer, t.width);
        WriteS32(buffer, t.height);
        WriteF32(buffer, t.depth);
        WriteS32(buffer, t.id);
        WriteF32(buffer, t.xscale);
        WriteF32(buffer, t.yscale);
        WriteS32(buffer, t.blend);
        WriteF32(buffer, t.alpha);
        WriteS32(buffer, t.visible);
    }
    // Two counted lists, the active one first; only this order tells Deserialise which is which.
    WriteS32(buffer, m_Active.m_Count);
    for (CInstance* instance = m_Active.m_pFirst; instance != nullptr; instance = instance->m_pNext)
        instance->Serialise(buffer);
    WriteS32(buffer, m_Deactive.m_Count);
    for (CInstance* instance = m_Deactive.m_pFirst; instance != nullptr; instance = instance->m_pNext)
        instance->Serialise(buffer);
}

// A false result leaves the room partly overwritten. The instances read are added to the two
// lists, which are not emptied here.
bool CRoom::Deserialise(IBuffer* buffer, bool isCurrentRoom)
{
    CBufferReader r{buffer};
    char* caption = TextOrNone(r.Text());
    FreeText(m_pCaption);
    m_pCaption = caption;
    m_Width = r.S32();
    m_Height = r.S32();
    m_Speed = r.S32();
    m_Persistent = r.Flag();
    m_Colour = int32_t(r.U32());
    m_ShowColour = r.Flag();
    char* code = TextOrNone(r.Text());
    FreeText(m_pCode);
    m_pCode = code;
    for (RoomBackground* b : m_pBackgrounds)
    {
        b->visible = r.Flag();
        b->foreground = r.Flag();
        b->index = r.S32();
        b->x = r.F32();
        b->y = r.F32();
        b->tileH = r.Flag();
        b->tileV = r.Flag();
        b->speedH = r.F32();
        b->speedV = r.F32();
        b->scaleX = r.F32();
        b->scaleY = r.F32();
        b->blend = r.S32();
        b->alpha = r.F32();
    }
    m_EnableViews = r.Flag();
    for (RoomView* v : m_pViews)
    {
        v->enabled = r.Flag();
        v->viewX = float(r.S32());
        v->viewY = float(r.S32());
        v->viewW = float(r.S32());
        v->viewH = float(r.S32());
        v->portX = r.S32();
        v->portY = r.S32();
        v->portW = r.S32();
        v->portH = r.S32();
        v->angle = r.F32();
        v->borderH = r.S32();
        v->borderV = r.S32();
        v->speedH = r.S32();
        v->speedV = r.S32();
        v->follow = r.S32();
        v->surfaceId = r.S32();
    }
    // Read ahead of the test, so that one look at r.ok covers the count and all fields before it.
    const int32_t tiles = r.S32();
    if (!r.ok) return false;
    // A stored file is outside input as the container is: sizes the frame cannot use are refused as there.
    if (m_Width < 0 || m_Width > kRoomLimit || m_Height < 0 || m_Height > kRoomLimit) return false;
    for (const RoomView* v : m_pViews)
        for (const double f : {double(v->viewX), double(v->viewY), double(v->viewW), double(v->viewH), double(v->portX),
                               double(v->portY), double(v->portW), double(v->portH)})
            if (f < -kRoomLimit || f > kRoomLimit) return false;
    // A count that the remaining bytes cannot hold is corrupt; trusting it would size the array from it.
    if (tiles < 0 || int64_t(tiles) * TILE_SAVED_SIZE > r.Remaining()) return false;
    // The old tiles are dropped only now, after the room size, the views and the count have passed
    // their checks.
    MemoryManager::Free(m_pTiles);
    m_pTiles = nullptr;
    m_TileCount = 0;
    m_TileCapacity = 0;
    if (tiles > 0)
    {
        // Sized for the whole count, so the AppendTile calls below do not have to grow it.
        m_pTiles = static_cast<RTile*>(MemoryManager::Alloc(sizeof(RTile) * size_t(tiles), FILE_NAME, __LINE__, true));
        m_TileCapacity = tiles;
    }
    for (int32_t i = 0; i < tiles; ++i)
    {
        RTile t{};
        t.x = r.F32();
        t.y = r.F32();
        t.background = r.S32();
        t.left = r.S32();
        t.top = r.S32();
        t.width = r.S32();
        t.height = r.S32();
        t.depth = r.F32();
        t.id = r.S32();
        t.xscale = r.F32();
        t.yscale = r.F32();
        t.blend = r.S32();
        t.alpha = r.F32();
        t.visible = r.Flag();
        // Tested before the tile is appended, so a buffer that ends early adds no half-read tile.
        if (!r.ok) return false;
        // A depth that is no number orders with no tile, and the tiles behind it would never be drawn. No save
        // writes one: the depth setters give an infinity at most.
        if (std::isnan(t.depth)) return false;
        AppendTile(t);
    }
    // Gives -1 when no tile was read, the same as after Reset.
    m_LastTile = m_TileCount - 1;
    for (int32_t list = 0; list < 2; ++list)
    {
        const int32_t count = r.S32();
        // Every saved instance takes more than one word, so a count beyond the remaining words is corrupt.
        if (!r.ok || count < 0 || int64_t(count) * 4 > r.Remaining()) return false;
        for (int32_t i = 0; i < count; ++i)
        {
            // The smart pointer owns the instance until a list takes it, so one that fails to read
            // is deleted on return.
            auto read = std::make_unique<CInstance>(0.0f, 0.0f, 0, 0, false);
            if (!read->Deserialise(buffer, isCurrentRoom && list == 0)) return false;
            CInstance* instance = read.release();
            if (list == 0)
                m_Active.InsertByDepth(instance);
            else
                m_Deactive.Append(instance);
            // Instances of any other room only go on their list. For the current room they become
            // reachable by id as well and join a layer.
            if (isCurrentRoom)
            {
                g_InstanceIdMap.Insert(instance->m_ID, instance);
                // Finds a layer only among those already built; if none has the instance's layer
                // id, the instance stays off the layers.
                Layer_AddInstanceToItsLayer(instance);
            }
        }
    }
    return true;
}
