// Tile built-ins over the tiles of the current room, one by one through their ids or by depth.
#include "Files/Function/Function_Graphics_Args.h"

#include "Files/Background/Background_Main.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <vector>

using namespace GraphicsArgs;

namespace
{

// The pointer leads into the room's own tile table, so it holds only until a tile is added or
// deleted. Null means no current room or no tile with this id.
RTile* FindTile(int32_t id)
{
    const int32_t index = Run_Room != nullptr ? Run_Room->FindTileIndex(id) : -1;
    return index >= 0 ? &Run_Room->m_pTiles[index] : nullptr;
}

// The index of the tile that an id argument names, -1 for none.
int32_t TileIndexArgument(const Args& a, int32_t i)
{
    // Reports nothing when the tile is missing, unlike TileArgument, so tile_exists can ask about
    // any id without raising an error.
    return Run_Room != nullptr ? Run_Room->FindTileIndex(a.Index(i)) : -1;
}

// A depth argument as a float, or false for NaN or an infinity, which name no layer: the getter reads them as
// 0, the depth of a room's usual layer.
bool DepthArgument(const Args& a, int32_t i, float* depth)
{
    *depth = a.Float(i);
    const RValue* value = a.Value(i);
    // Only these two kinds are tested through val; an argument of another kind passes with
    // whatever number the getter made of it.
    const bool real = value->Kind() == VALUE_REAL || value->Kind() == VALUE_BOOL;
    return !real || std::isfinite(value->val);
}

// The tile named by the first argument, or null after reporting it missing. A setter whose further arguments
// are converted by the script runtime finds the tile again by its id once they are: a script object's valueOf
// may add or delete tiles, which moves the tile table, and a tile deleted so gets nothing.
RTile* TileArgument(const Args& a, int32_t* id = nullptr)
{
    // The id is handed back before the lookup, so the caller has it even when the result is null.
    const int32_t found = a.Index(0);
    if (id != nullptr) *id = found;
    RTile* tile = FindTile(found);
    if (tile == nullptr) Error_ShowAction("Tile does not exist.", false);
    return tile;
}

// Shared body of the field getters: each passes a small function that picks its field. A missing
// tile is reported and then reads as 0, which a script cannot tell from a field that really holds
// 0.
template <typename Read> void GetTileField(RValue* result, int32_t argumentCount, RValue* arguments, Read read)
{
    const RTile* tile = TileArgument({argumentCount, arguments});
    ZVSetReal(result, tile != nullptr ? read(*tile) : 0.0);
}

GRAPHICS_BUILTIN(F_TileAdd)
{
    Args a{argumentCount, arguments};
    // Set first, so that each early return below answers -1, which stands for no tile.
    ZVSetReal(result, -1.0);
    const int32_t background = a.Index(0);
    if (!Background_Exists(background))
    {
        Error_ShowAction("Background does not exist.", false);
        return;
    }
    // Built in a local and not in the room's table, because reading the arguments may run script
    // code that moves the table. The braces zero the fields that are not assigned here.
    RTile tile{};
    tile.background = background;
    tile.left = a.Int(1);
    tile.top = a.Int(2);
    tile.width = a.Int(3);
    tile.height = a.Int(4);
    tile.x = a.Float(5);
    tile.y = a.Float(6);
    tile.depth = a.Float(7);
    // A script object's valueOf among the region's numbers may have deleted the background.
    if (!Background_Exists(background))
    {
        Error_ShowAction("Background does not exist.", false);
        return;
    }
    // Tested only after all arguments are read. Without a room the call answers -1 and reports no
    // error.
    if (Run_Room == nullptr) return;
    // The eight arguments end at the depth, so a new tile starts unscaled, opaque and visible; the
    // tile_set built-ins change that later.
    tile.xscale = 1.0f;
    tile.yscale = 1.0f;
    tile.blend = 0xFFFFFF;
    tile.alpha = 1.0f;
    tile.visible = 1;
    const int32_t index = Run_Room->AddRuntimeTile(tile);
    // The script gets the id and not the index, because deleting tiles can move the others to new
    // indexes while the id goes on naming the same tile.
    ZVSetReal(result, Run_Room->m_pTiles[index].id);
}

GRAPHICS_BUILTIN(F_TileDelete)
{
    Args a{argumentCount, arguments};
    int32_t id;
    // A tile that was found also proves that Run_Room is not null, since FindTile gives null
    // without a room. DeleteTile wants an index, hence the second lookup by id.
    if (TileArgument(a, &id) != nullptr) Run_Room->DeleteTile(Run_Room->FindTileIndex(id));
}

GRAPHICS_BUILTIN(F_TileExists)
{
    Args a{argumentCount, arguments};
    ZVSetBool(result, TileIndexArgument(a, 0) >= 0);
}

GRAPHICS_BUILTIN(F_TileGetX) { GetTileField(result, argumentCount, arguments, [](const RTile& t) { return t.x; }); }
GRAPHICS_BUILTIN(F_TileGetY) { GetTileField(result, argumentCount, arguments, [](const RTile& t) { return t.y; }); }
GRAPHICS_BUILTIN(F_TileGetLeft)
{
    GetTileField(result, argumentCount, arguments, [](const RTile& t) { return double(t.left); });
}
GRAPHICS_BUILTIN(F_TileGetTop)
{
    GetTileField(result, argumentCount, arguments, [](const RTile& t) { return double(t.top); });
}
GRAPHICS_BUILTIN(F_TileGetWidth)
{
    GetTileField(result, argumentCount, arguments, [](const RTile& t) { return double(t.width); });
}
GRAPHICS_BUILTIN(F_TileGetHeight)
{
    GetTileField(result, argumentCount, arguments, [](const RTile& t) { return double(t.height); });
}
GRAPHICS_BUILTIN(F_TileGetDepth)
{
    GetTileField(result, argumentCount, arguments, [](const RTile& t) { return t.depth; });
}
GRAPHICS_BUILTIN(F_TileGetVisible)
{
    // Any nonzero flag is answered as exactly 1, so scripts can compare the result with true.
    GetTileField(result, argumentCount, arguments, [](const RTile& t) { return t.visible != 0 ? 1.0 : 0.0; });
}
GRAPHICS_BUILTIN(F_TileGetXScale)
{
    GetTileField(result, argumentCount, arguments, [](const RTile& t) { return t.xscale; });
}
GRAPHICS_BUILTIN(F_TileGetYScale)
{
    GetTileField(result, argumentCount, arguments, [](const RTile& t) { return t.yscale; });
}
GRAPHICS_BUILTIN(F_TileGetBlend)
{
    // The field is a signed 32-bit integer, so a stored value with its top bit set reads back
    // negative: the bits 0xFF0000FF give -16776961.
    GetTileField(result, argumentCount, arguments, [](const RTile& t) { return double(t.blend); });
}
GRAPHICS_BUILTIN(F_TileGetAlpha)
{
    GetTileField(result, argumentCount, arguments, [](const RTile& t) { return t.alpha; });
}
GRAPHICS_BUILTIN(F_TileGetBackground)
{
    // The index may name no background, because tile_set_background stores it untested.
    GetTileField(result, argumentCount, arguments, [](const RTile& t) { return double(t.background); });
}

GRAPHICS_BUILTIN(F_TileSetPosition)
{
    Args a{argumentCount, arguments};
    // The pointer is kept across both reads, which holds only as long as Float runs no script
    // code. A getter that can run some needs the lookup by id used in tile_set_region.
    if (RTile* t = TileArgument(a))
    {
        t->x = a.Float(1);
        t->y = a.Float(2);
    }
}

GRAPHICS_BUILTIN(F_TileSetVisible)
{
    Args a{argumentCount, arguments};
    if (RTile* t = TileArgument(a)) t->visible = a.Bool(1) ? 1 : 0;
}

GRAPHICS_BUILTIN(F_TileSetBackground)
{
    Args a{argumentCount, arguments};
    int32_t id;
    // This first lookup only reports a missing tile. Its pointer is dropped, because reading the
    // next argument may move the table.
    if (TileArgument(a, &id) == nullptr) return;
    // The index is stored untested, but one that is no whole number of 32 bits names no background, as tile_add
    // takes it, rather than the 0 or the low bits that the integer getter makes of it.
    const int32_t background = a.Index(1);
    // Tests again without a report: if the conversion deleted the tile, the call ends quietly.
    if (RTile* t = FindTile(id)) t->background = background;
}

GRAPHICS_BUILTIN(F_TileSetRegion)
{
    Args a{argumentCount, arguments};
    int32_t id;
    if (TileArgument(a, &id) == nullptr) return;
    // All four numbers are read before the tile is looked up again, so no script code runs between
    // the writes and the region changes as a whole or not at all.
    const int32_t left = a.Int(1), top = a.Int(2), width = a.Int(3), height = a.Int(4);
    if (RTile* t = FindTile(id))
    {
        t->left = left;
        t->top = top;
        t->width = width;
        t->height = height;
    }
}

GRAPHICS_BUILTIN(F_TileSetDepth)
{
    Args a{argumentCount, arguments};
    if (RTile* t = TileArgument(a))
    {
        t->depth = a.Float(1);
        // Depth is the one field whose setter also raises this flag on the room; the other
        // single-tile setters leave it alone. A new way to change a tile's depth directly has to
        // raise it too.
        Run_Room->m_TilesReordered = 1;
    }
}

GRAPHICS_BUILTIN(F_TileSetScale)
{
    Args a{argumentCount, arguments};
    if (RTile* t = TileArgument(a))
    {
        // No range is enforced here, so zero or negative factors are stored as they come from the
        // getter.
        t->xscale = a.Float(1);
        t->yscale = a.Float(2);
    }
}

GRAPHICS_BUILTIN(F_TileSetBlend)
{
    Args a{argumentCount, arguments};
    int32_t id;
    // The same two-step lookup as in tile_set_background, since reading the colour may run script
    // code.
    if (TileArgument(a, &id) == nullptr) return;
    // Unsigned, as the drawing built-ins take colours: one with alpha bits above its colour keeps its colour.
    const uint32_t blend = a.Colour(1);
    if (RTile* t = FindTile(id)) t->blend = int32_t(blend);
}

GRAPHICS_BUILTIN(F_TileSetAlpha)
{
    Args a{argumentCount, arguments};
    if (RTile* t = TileArgument(a)) t->alpha = a.Float(1);
}

GRAPHICS_BUILTIN(F_TileGetCount) { ZVSetReal(result, Run_Room != nullptr ? Run_Room->m_TileCount : 0); }

// Takes a position in the tile table, from 0 to the count less one, and answers the id found
// there. Positions shift when tiles are deleted, so a script that deletes while counting upwards
// can skip tiles.
GRAPHICS_BUILTIN(F_TileGetId)
{
    Args a{argumentCount, arguments};
    const int32_t index = a.Index(0);
    // The index was read first, so the bound is the tile count as it stands after any script code
    // the conversion ran. Out of range answers -1 without an error.
    const bool inRange = Run_Room != nullptr && index >= 0 && index < Run_Room->m_TileCount;
    ZVSetReal(result, inRange ? Run_Room->m_pTiles[index].id : -1);
}

GRAPHICS_BUILTIN(F_TileGetIds)
{
    if (argumentCount != 0)
    {
        Error_ShowAction("Incorrect argument count", false);
        return;
    }
    // Without tiles the result is left as it was: no empty array is made.
    if (Run_Room == nullptr || Run_Room->m_TileCount <= 0) return;
    // Sized once from the count, which stays true through the loop because nothing in it runs
    // script code.
    std::vector<double> ids(size_t(Run_Room->m_TileCount));
    for (int32_t i = 0; i < Run_Room->m_TileCount; ++i)
        ids[size_t(i)] = Run_Room->m_pTiles[i].id;
    SetRealArray(result, ids.data(), Run_Room->m_TileCount);
}

// A depth that no tile has answers the array [0], which games test for.
GRAPHICS_BUILTIN(F_TileGetIdsAtDepth)
{
    Args a{argumentCount, arguments};
    // A room without any tile leaves the result alone; the array [0] is for a room that has tiles,
    // but none at this depth.
    if (Run_Room == nullptr || Run_Room->m_TileCount <= 0) return;
    float depth;
    const bool named = DepthArgument(a, 0, &depth);
    std::vector<double> ids;
    // Exact comparison works because tile_add and tile_set_depth narrow the depth to float as
    // well: 0.1 given there and here becomes the same float, though that float differs from the
    // double 0.1.
    for (int32_t i = 0; named && i < Run_Room->m_TileCount; ++i)
        if (Run_Room->m_pTiles[i].depth == depth) ids.push_back(Run_Room->m_pTiles[i].id);
    // Also reached when the depth was NaN or infinite, since the loop then does not run.
    if (ids.empty()) ids.push_back(0.0);
    SetRealArray(result, ids.data(), int32_t(ids.size()));
}

GRAPHICS_BUILTIN(F_TileLayerHide)
{
    Args a{argumentCount, arguments};
    float depth;
    // The argument is read even when there is no room. A depth that names no layer hides nothing,
    // where the getter's 0 would have hidden the layer at depth 0.
    if (DepthArgument(a, 0, &depth) && Run_Room != nullptr) Run_Room->HideTileLayer(depth);
}

GRAPHICS_BUILTIN(F_TileLayerShow)
{
    Args a{argumentCount, arguments};
    float depth;
    if (DepthArgument(a, 0, &depth) && Run_Room != nullptr) Run_Room->ShowTileLayer(depth);
}

GRAPHICS_BUILTIN(F_TileLayerDelete)
{
    Args a{argumentCount, arguments};
    float depth;
    if (DepthArgument(a, 0, &depth) && Run_Room != nullptr) Run_Room->DeleteTileLayer(depth);
}

GRAPHICS_BUILTIN(F_TileLayerShift)
{
    Args a{argumentCount, arguments};
    float depth;
    // The outcome is kept and tested later, so that the offsets are read in every case and
    // conversions with side effects happen whether or not the depth is usable.
    const bool named = DepthArgument(a, 0, &depth);
    const float dx = a.Float(1), dy = a.Float(2);
    if (named && Run_Room != nullptr) Run_Room->ShiftTileLayer(depth, dx, dy);
}

GRAPHICS_BUILTIN(F_TileLayerFind)
{
    Args a{argumentCount, arguments};
    float depth;
    const bool named = DepthArgument(a, 0, &depth);
    const float x = a.Float(1), y = a.Float(2);
    // The room is asked only after all three arguments are read, so the index found is still right
    // when the id is fetched through it on the next line.
    const int32_t index = named && Run_Room != nullptr ? Run_Room->FindTileInLayer(depth, x, y) : -1;
    ZVSetReal(result, index >= 0 ? Run_Room->m_pTiles[index].id : -1);
}

GRAPHICS_BUILTIN(F_TileLayerDeleteAt)
{
    Args a{argumentCount, arguments};
    float depth;
    const bool named = DepthArgument(a, 0, &depth);
    const float x = a.Float(1), y = a.Float(2);
    // Takes the same depth and point as tile_layer_find but answers nothing, so a script cannot
    // learn from it whether a tile was removed.
    if (named && Run_Room != nullptr) Run_Room->DeleteTilesAt(depth, x, y);
}

GRAPHICS_BUILTIN(F_TileLayerDepth)
{
    Args a{argumentCount, arguments};
    float depth;
    const bool named = DepthArgument(a, 0, &depth);
    const float newDepth = a.Float(1);
    // Only the depth that selects the layer is tested; the new depth is passed on as the getter
    // gives it.
    if (named && Run_Room != nullptr) Run_Room->SetTileLayerDepth(depth, newDepth);
}

} // namespace

// The number in each row is the argument count with the tile id included: tile_set_region has 5,
// the id and the four numbers of the region.
void GraphicsFunctions_AddTiles()
{
    Function_Add("tile_add", F_TileAdd, 8, false);
    Function_Add("tile_delete", F_TileDelete, 1, false);
    Function_Add("tile_exists", F_TileExists, 1, false);
    Function_Add("tile_get_x", F_TileGetX, 1, false);
    Function_Add("tile_get_y", F_TileGetY, 1, false);
    Function_Add("tile_get_left", F_TileGetLeft, 1, false);
    Function_Add("tile_get_top", F_TileGetTop, 1, false);
    Function_Add("tile_get_width", F_TileGetWidth, 1, false);
    Function_Add("tile_get_height", F_TileGetHeight, 1, false);
    Function_Add("tile_get_depth", F_TileGetDepth, 1, false);
    Function_Add("tile_get_visible", F_TileGetVisible, 1, false);
    Function_Add("tile_get_xscale", F_TileGetXScale, 1, false);
    Function_Add("tile_get_yscale", F_TileGetYScale, 1, false);
    Function_Add("tile_get_blend", F_TileGetBlend, 1, false);
    Function_Add("tile_get_alpha", F_TileGetAlpha, 1, false);
    Function_Add("tile_get_background", F_TileGetBackground, 1, false);
    Function_Add("tile_set_position", F_TileSetPosition, 3, false);
    Function_Add("tile_set_visible", F_TileSetVisible, 2, false);
    Function_Add("tile_set_background", F_TileSetBackground, 2, false);
    Function_Add("tile_set_region", F_TileSetRegion, 5, false);
    Function_Add("tile_set_depth", F_TileSetDepth, 2, false);
    Function_Add("tile_set_scale", F_TileSetScale, 3, false);
    Function_Add("tile_set_blend", F_TileSetBlend, 2, true);
    Function_Add("tile_set_alpha", F_TileSetAlpha, 2, false);
    Function_Add("tile_get_count", F_TileGetCount, 0, false);
    Function_Add("tile_get_id", F_TileGetId, 1, false);
    Function_Add("tile_get_ids", F_TileGetIds, 0, false);
    Function_Add("tile_get_ids_at_depth", F_TileGetIdsAtDepth, 1, false);
    Function_Add("tile_layer_hide", F_TileLayerHide, 1, false);
    Function_Add("tile_layer_show", F_TileLayerShow, 1, false);
    Function_Add("tile_layer_delete", F_TileLayerDelete, 1, false);
    Function_Add("tile_layer_shift", F_TileLayerShift, 3, false);
    Function_Add("tile_layer_find", F_TileLayerFind, 3, false);
    Function_Add("tile_layer_delete_at", F_TileLayerDeleteAt, 3, false);
    Function_Add("tile_layer_depth", F_TileLayerDepth, 2, false);
}
