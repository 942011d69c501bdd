// The room resource built-ins: they change room definitions only, so a change shows the next time the room
// is entered from its definition.
#include "Files/Background/Background_Main.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Room/Room_Main.h"
#include "Platform/MemoryManager.h"

#include <cmath>

void Function_Room_Register();

namespace
{
CRoom* RoomArgument(RValue* args)
{
    const int32_t index = ZVGetInt32(args, 0);
    return Room_Exists(index) ? Room_Data(index) : nullptr;
}

void ReplaceText(char** field, const char* text)
{
    char* copy = text != nullptr ? ZVStrDup(text) : nullptr;
    MemoryManager::Free(*field);
    *field = copy;
}

void F_RoomExists(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVSetReal(result, Room_Exists(ZVGetInt32(args, 0)) ? 1.0 : 0.0);
}

void F_RoomGetName(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* name = Room_GetName(ZVGetInt32(args, 0));
    ZVSetString(result, name != nullptr ? name : "<undefined>");
}

void F_RoomSetWidth(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CRoom* room = RoomArgument(args)) room->m_Width = ZVGetInt32(args, 1);
}

void F_RoomSetHeight(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CRoom* room = RoomArgument(args)) room->m_Height = ZVGetInt32(args, 1);
}

void F_RoomSetCaption(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    CRoom* room = RoomArgument(args);
    if (room == nullptr) return;
    ReplaceText(&room->m_pCaption, args[1].Kind() == VALUE_UNDEFINED ? nullptr : ZVGetString(args, 1));
}

void F_RoomSetPersistent(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CRoom* room = RoomArgument(args)) room->m_Persistent = ZVGetBool(args, 1) ? 1 : 0;
}

void F_RoomSetCode(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CRoom* room = RoomArgument(args)) ReplaceText(&room->m_pCode, ZVGetString(args, 1));
}

void F_RoomSetBackgroundColour(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    CRoom* room = RoomArgument(args);
    if (room == nullptr) return;
    room->m_Colour = ZVGetInt32(args, 1);
    room->m_ShowColour = ZVGetBool(args, 2) ? 1 : 0;
}

void F_RoomSetBackground(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    CRoom* room = RoomArgument(args);
    const int32_t slot = ZVGetInt32(args, 1);
    if (room == nullptr || slot < 0 || slot >= ROOM_BACKGROUND_COUNT || room->m_pBackgrounds[slot] == nullptr) return;
    RoomBackground* b = room->m_pBackgrounds[slot];
    b->visible = ZVGetBool(args, 2) ? 1 : 0;
    b->foreground = ZVGetBool(args, 3) ? 1 : 0;
    b->index = ZVGetInt32(args, 4);
    b->x = ZVGetFloat(args, 5);
    b->y = ZVGetFloat(args, 6);
    b->tileH = ZVGetBool(args, 7) ? 1 : 0;
    b->tileV = ZVGetBool(args, 8) ? 1 : 0;
    b->speedH = ZVGetFloat(args, 9);
    b->speedV = ZVGetFloat(args, 10);
    b->alpha = ZVGetFloat(args, 11);
    b->scaleX = 1.0f;
    b->scaleY = 1.0f;
}

void F_RoomSetView(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    CRoom* room = RoomArgument(args);
    const int32_t slot = ZVGetInt32(args, 1);
    if (room == nullptr || slot < 0 || slot >= ROOM_VIEW_COUNT || room->m_pViews[slot] == nullptr) return;
    RoomView* v = room->m_pViews[slot];
    v->enabled = ZVGetBool(args, 2) ? 1 : 0;
    v->viewX = ZVGetFloat(args, 3);
    v->viewY = ZVGetFloat(args, 4);
    v->viewW = ZVGetFloat(args, 5);
    v->viewH = ZVGetFloat(args, 6);
    v->portX = ZVGetInt32(args, 7);
    v->portY = ZVGetInt32(args, 8);
    v->portW = ZVGetInt32(args, 9);
    v->portH = ZVGetInt32(args, 10);
    v->borderH = ZVGetInt32(args, 11);
    v->borderV = ZVGetInt32(args, 12);
    v->speedH = ZVGetInt32(args, 13);
    v->speedV = ZVGetInt32(args, 14);
    v->follow = ZVGetTarget(args, 15);
}

void F_RoomSetViewEnabled(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (CRoom* room = RoomArgument(args)) room->m_EnableViews = ZVGetBool(args, 1) ? 1 : 0;
}

void F_RoomAdd(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Room_Add());
}

void F_RoomDuplicate(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = ZVGetInt32(args, 0);
    ZVSetReal(result, Room_Exists(index) ? Room_Duplicate(index) : -1.0);
}

void F_RoomAssign(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (!Room_Assign(ZVGetInt32(args, 0), ZVGetInt32(args, 1))) Error_ShowAction("Error assigning a room.", false);
}

void F_RoomInstanceAdd(RValue* result, CInstance*, CInstance*, int32_t, RValue* args)
{
    CRoom* room = RoomArgument(args);
    ZVSetReal(result, room != nullptr ? room->AddInstanceDefinition(ZVGetFloat(args, 1), ZVGetFloat(args, 2),
                                                                  ZVGetTarget(args, 3))
                                    : -1.0);
}

void F_RoomInstanceClear(RValue*, CInstance*, CInstance*, int32_t, RValue* args)
{
    ZVGetInt32(args, 0);
}

void TileAdd(RValue* result, RValue* args, bool extended)
{
    CRoom* room = RoomArgument(args);
    if (room == nullptr)
    {
        ZVSetReal(result, -1.0);
        return;
    }
    const int32_t background = ZVGetInt32(args, 1);
    if (!Background_Exists(background))
    {
        Error_ShowAction("Background does not exist.", false);
        ZVSetReal(result, -1.0);
        return;
    }
    float scaleX = 1.0f, scaleY = 1.0f;
    uint32_t blend = 0xFFFFFFFFu;
    if (extended)
    {
        scaleX = ZVGetFloat(args, 9);
        scaleY = ZVGetFloat(args, 10);
        float alpha = ZVGetFloat(args, 11);
        // No number is no alpha: held at 0 before it becomes the colour's top byte.
        alpha = !(alpha > 0.0f) ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
        blend = (uint32_t(alpha * 255.0f) << 24) | 0xFFFFFFu;
    }
    ZVSetReal(result, room->AddTile(background, ZVGetInt32(args, 2), ZVGetInt32(args, 3), ZVGetInt32(args, 4),
                                  ZVGetInt32(args, 5), ZVGetInt32(args, 6), ZVGetInt32(args, 7), ZVGetInt32(args, 8),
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
    int32_t arguments;
};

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
