// The room resource built-ins: they change room definitions only, so a change shows the next time the room
// is entered from its definition.
#include "Files/Background/Background_Main.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Function/TextArgument.h"
#include "Files/Room/Room_Main.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstdint>

// Gives scripts their access to room definitions by index. Function_Room_Register walks kFunctions
// and hands each handler to Function_Add under its script name. A setter with values to convert
// follows a fixed order: convert the index, leave if it names no room, convert the remaining
// values, look the room up again, and only then write. The handlers keep no state between calls;
// they share the room table, reached through RoomAt. Keep every conversion ahead of the last
// lookup when changing one, as a CRoom pointer held across a conversion may be stale.
void Function_Room_Register();

namespace
{
// A room is looked up again once its built-in's arguments are converted: a script object's valueOf, run by a
// conversion, may replace the room with room_assign, and a change made to the room it replaced would be lost.
// A missing room is left before anything is converted, so that it does nothing without a message.
CRoom* RoomAt(int32_t index)
{
    // Room_Data is asked only about an index that Room_Exists has confirmed, so one null test
    // covers every index without a room.
    return Room_Exists(index) ? Room_Data(index) : nullptr;
}

// For handlers that have nothing left to convert after the index: no script can run between this
// lookup and the write, so one lookup is enough.
CRoom* RoomArgument(RValue* args)
{
    return RoomAt(ZVGetIndex(args, 0));
}

// The field owns its text. It must hold null or a block that MemoryManager::Free accepts, and a
// null text leaves the field null.
void ReplaceText(char** field, const char* text)
{
    // Copied before the old block is freed, so a text that lies inside that very block can still
    // be read.
    char* copy = text != nullptr ? ZVStrDup(text) : nullptr;
    MemoryManager::Free(*field);
    *field = copy;
}

void F_RoomExists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Room_Exists(ZVGetIndex(args, 0)) ? 1.0 : 0.0);
}

void F_RoomGetName(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = Room_GetName(ZVGetIndex(args, 0));
    // The fallback is an ordinary string, not the undefined value, so a script gets text for a
    // missing room too.
    ZVSetString(result, name != nullptr ? name : "<undefined>");
}

void F_RoomSetWidth(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Converted once and kept as a number: a valueOf behind it runs a single time, and both
    // lookups ask for the same index.
    const int32_t index = ZVGetIndex(args, 0);
    if (RoomAt(index) == nullptr) return;
    const int32_t width = ZVGetInt32(args, 1);
    if (CRoom* room = RoomAt(index)) room->m_Width = width;
}

void F_RoomSetHeight(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    if (RoomAt(index) == nullptr) return;
    const int32_t height = ZVGetInt32(args, 1);
    if (CRoom* room = RoomAt(index)) room->m_Height = height;
}

// The text is taken before the index is converted, whose valueOf may free it. An undefined caption is none.
void SetRoomText(RValue* args, char* CRoom::*field, bool undefinedIsNone)
{
    // The 2 is the argument count and the 1 the position of the text. The object has to outlive
    // the ReplaceText call, which makes the room's own copy.
    const TextArgument given(args, 2, 1);
    // Decided before RoomArgument converts the index, while the argument is still as the script
    // passed it.
    const bool none = undefinedIsNone && args[1].Kind() == VALUE_UNDEFINED;
    if (CRoom* room = RoomArgument(args)) ReplaceText(&(room->*field), none ? nullptr : given.Get());
}

void F_RoomSetCaption(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetRoomText(args, &CRoom::m_pCaption, true);
}

void F_RoomSetPersistent(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    if (RoomAt(index) == nullptr) return;
    const bool persistent = ZVGetBool(args, 1);
    if (CRoom* room = RoomAt(index)) room->m_Persistent = persistent ? 1 : 0;
}

void F_RoomSetCode(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    SetRoomText(args, &CRoom::m_pCode, false);
}

void F_RoomSetBackgroundColour(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    if (RoomAt(index) == nullptr) return;
    const int32_t colour = ZVGetInt32(args, 1);
    const bool show = ZVGetBool(args, 2);
    // Looked up after both conversions, so colour and flag are written together or not at all.
    CRoom* room = RoomAt(index);
    if (room == nullptr) return;
    room->m_Colour = colour;
    room->m_ShowColour = show ? 1 : 0;
}

void F_RoomSetBackground(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    if (RoomAt(index) == nullptr) return;
    // A slot or background that is no whole number of 32 bits names none.
    const int32_t slot = ZVGetIndex(args, 1);
    // Guards the subscript into m_pBackgrounds. Leaving here also means that a bad slot converts
    // none of the arguments from 2 on.
    if (slot < 0 || slot >= ROOM_BACKGROUND_COUNT) return;
    // Collected in a local first: the room's slot is not touched until every conversion has run,
    // so it is never left half changed.
    RoomBackground given{};
    given.visible = ZVGetBool(args, 2) ? 1 : 0;
    given.foreground = ZVGetBool(args, 3) ? 1 : 0;
    given.index = ZVGetIndex(args, 4);
    given.x = ZVGetFloat(args, 5);
    given.y = ZVGetFloat(args, 6);
    given.tileH = ZVGetBool(args, 7) ? 1 : 0;
    given.tileV = ZVGetBool(args, 8) ? 1 : 0;
    given.speedH = ZVGetFloat(args, 9);
    given.speedV = ZVGetFloat(args, 10);
    given.alpha = ZVGetFloat(args, 11);
    CRoom* room = RoomAt(index);
    // A slot within range may still have no RoomBackground. None is created for it, and the call
    // changes nothing.
    if (room == nullptr || room->m_pBackgrounds[slot] == nullptr) return;
    RoomBackground* b = room->m_pBackgrounds[slot];
    b->visible = given.visible;
    b->foreground = given.foreground;
    b->index = given.index;
    b->x = given.x;
    b->y = given.y;
    b->tileH = given.tileH;
    b->tileV = given.tileV;
    b->speedH = given.speedH;
    b->speedV = given.speedV;
    b->alpha = given.alpha;
    // The built-in takes no scale, so a scale the slot had before is reset instead of being
    // applied to the new background.
    b->scaleX = 1.0f;
    b->scaleY = 1.0f;
}

void F_RoomSetView(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    if (RoomAt(index) == nullptr) return;
    const int32_t slot = ZVGetIndex(args, 1);
    if (slot < 0 || slot >= ROOM_VIEW_COUNT) return;
    RoomView given{};
    given.enabled = ZVGetBool(args, 2) ? 1 : 0;
    given.viewX = ZVGetFloat(args, 3);
    given.viewY = ZVGetFloat(args, 4);
    given.viewW = ZVGetFloat(args, 5);
    given.viewH = ZVGetFloat(args, 6);
    given.portX = ZVGetInt32(args, 7);
    given.portY = ZVGetInt32(args, 8);
    given.portW = ZVGetInt32(args, 9);
    given.portH = ZVGetInt32(args, 10);
    given.borderH = ZVGetInt32(args, 11);
    given.borderV = ZVGetInt32(args, 12);
    given.speedH = ZVGetInt32(args, 13);
    given.speedV = ZVGetInt32(args, 14);
    given.follow = ZVGetTarget(args, 15);
    CRoom* room = RoomAt(index);
    if (room == nullptr || room->m_pViews[slot] == nullptr) return;
    // The angle and the view's surface are not the built-in's to set.
    RoomView* v = room->m_pViews[slot];
    // The whole struct is assigned below and given started zeroed, so a member that no argument
    // supplies must be carried over here or it becomes 0.
    given.angle = v->angle;
    given.surfaceId = v->surfaceId;
    *v = given;
}

void F_RoomSetViewEnabled(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    if (RoomAt(index) == nullptr) return;
    const bool enabled = ZVGetBool(args, 1);
    if (CRoom* room = RoomAt(index)) room->m_EnableViews = enabled ? 1 : 0;
}

void F_RoomAdd(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Room_Add());
}

void F_RoomDuplicate(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    // A missing room answers -1 without a message, and Room_Duplicate is not called.
    ZVSetReal(result, Room_Exists(index) ? Room_Duplicate(index) : -1.0);
}

void F_RoomAssign(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Neither index is tested here. Room_Assign judges both, and its false answer is reported,
    // where the setters leave silently.
    if (!Room_Assign(ZVGetIndex(args, 0), ZVGetIndex(args, 1))) Error_ShowAction("Error assigning a room.", false);
}

void F_RoomInstanceAdd(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetIndex(args, 0);
    if (RoomAt(index) == nullptr)
    {
        ZVSetReal(result, -1.0);
        return;
    }
    const float x = ZVGetFloat(args, 1), y = ZVGetFloat(args, 2);
    const int32_t object = ZVGetTarget(args, 3);
    CRoom* room = RoomAt(index);
    ZVSetReal(result, room != nullptr ? room->AddInstanceDefinition(x, y, object) : -1.0);
}

void F_RoomInstanceClear(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVGetIndex(args, 0);
}

// Arguments 9 to 11 are read only when extended is true, so only a built-in registered with 12
// arguments may pass true.
void TileAdd(RValue* result, RValue* args, bool extended)
{
    const int32_t index = ZVGetIndex(args, 0);
    if (RoomAt(index) == nullptr)
    {
        ZVSetReal(result, -1.0);
        return;
    }
    const int32_t background = ZVGetIndex(args, 1);
    if (!Background_Exists(background))
    {
        Error_ShowAction("Background does not exist.", false);
        ZVSetReal(result, -1.0);
        return;
    }
    // Left, top, width, height, x, y and depth; a depth beyond the 32-bit range is held at the end it lies past,
    // so that a tile far behind stays behind.
    int32_t field[7];
    // Argument 2 + i fills field[i]: i = 3 reads argument 5, the height.
    for (int32_t i = 0; i < 6; ++i)
        field[i] = ZVGetInt32(args, 2 + i);
    field[6] = int32_t(ZVGetWholeHeld(args, 8, INT32_MIN, INT32_MAX));
    float scaleX = 1.0f, scaleY = 1.0f;
    // Opaque white, the same value the extended form reaches with an alpha of 1.
    uint32_t blend = 0xFFFFFFFFu;
    if (extended)
    {
        scaleX = ZVGetFloat(args, 9);
        scaleY = ZVGetFloat(args, 10);
        float alpha = ZVGetFloat(args, 11);
        // No number is no alpha: held at 0 before it becomes the colour's top byte.
        alpha = !(alpha > 0.0f) ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
        // The fraction is cut off: an alpha of 0.5 gives 127.5, then 127, and a blend of
        // 0x7FFFFFFF. The cast comes before the shift because 255 shifted by 24 does not fit a
        // signed int.
        blend = (uint32_t(alpha * 255.0f) << 24) | 0xFFFFFFu;
    }
    // The conversions may have replaced the room (room_assign) or deleted the background.
    CRoom* room = RoomAt(index);
    // Unlike the first background test, this one answers -1 without a message.
    if (room == nullptr || !Background_Exists(background))
    {
        ZVSetReal(result, -1.0);
        return;
    }
    ZVSetReal(result, room->AddTile(background, field[0], field[1], field[2], field[3], field[4], field[5], field[6],
                                  scaleX, scaleY, blend));
}

void F_RoomTileAdd(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    TileAdd(result, args, false);
}

void F_RoomTileAddExt(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    TileAdd(result, args, true);
}

void F_RoomTileClear(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CRoom* room = RoomArgument(args)) room->ClearTileDefinitions();
}

struct Registration
{
    const char* name;
    TRoutine function;
    // The handlers read fixed positions and ignore the count they are passed, so this must cover
    // the highest one read: F_RoomSetView reads argument 15 and is registered with 16.
    int32_t arguments;
};

// Two names may share a handler, as both spellings of colour do.
const Registration kFunctions[] = {
    {"room_exists", F_RoomExists, 1},
    {"room_get_name", F_RoomGetName, 1},
    {"room_name", F_RoomGetName, 1},
    {"room_set_width", F_RoomSetWidth, 2},
    {"room_set_height", F_RoomSetHeight, 2},
    {"room_set_caption", F_RoomSetCaption, 2},
    {"room_set_persistent", F_RoomSetPersistent, 2},
    {"room_set_code", F_RoomSetCode, 2},
    {"room_set_background_color", F_RoomSetBackgroundColour, 3},
    {"room_set_background_colour", F_RoomSetBackgroundColour, 3},
    {"room_set_background", F_RoomSetBackground, 12},
    {"room_set_view", F_RoomSetView, 16},
    {"room_set_view_enabled", F_RoomSetViewEnabled, 2},
    {"room_add", F_RoomAdd, 0},
    {"room_duplicate", F_RoomDuplicate, 1},
    {"room_assign", F_RoomAssign, 2},
    {"room_instance_add", F_RoomInstanceAdd, 4},
    {"room_instance_clear", F_RoomInstanceClear, 1},
    {"room_tile_add", F_RoomTileAdd, 9},
    {"room_tile_add_ext", F_RoomTileAddExt, 12},
    {"room_tile_clear", F_RoomTileClear, 1},
};
} // namespace

void Function_Room_Register()
{
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
}
