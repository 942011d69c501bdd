// The sprite table: every sprite of the game by its index, filled from the SPRT chunk, grown by sprites
// made at run time, and emptied at shut-down.
#pragma once

#include "Files/Sprite/Sprite_Class.h"

#include <cstdint>

struct HTTP_REQ_CONTEXT;

void Sprite_FreeAll();
// The SPRT reader: false, with the container error set, when a record does not fit the container.
bool Sprite_Load(uint8_t* data, uint32_t size, uint8_t* container);
void Sprite_InitTextures();
int32_t Sprite_Count();
bool Sprite_Exists(int32_t index);
// Null when the index is out of range or its slot is empty.
CSprite* Sprite_Data(int32_t index);
const char* Sprite_GetName(int32_t index);
// The lowest index holding a sprite of exactly this name, or -1.
int32_t Sprite_Find(const char* name);
void Sprite_Shutdown();
void Sprite_DeleteAll();

// Sprites made at run time. Files are looked up in the save area, then the game's folder; a name that
// starts with "http://" or "https://" is downloaded and loaded when its Image Loaded event comes.
int32_t Sprite_Add(const char* name, int32_t imageCount, bool precise, bool removeBackground, bool smooth,
                   bool preload, int32_t xOrigin, int32_t yOrigin);
bool Sprite_Replace(int32_t index, const char* name, int32_t imageCount, bool precise, bool removeBackground,
                    bool smooth, bool preload, int32_t xOrigin, int32_t yOrigin);
int32_t Sprite_AddAlpha(const char* name, int32_t imageCount, bool precise, bool preload, int32_t xOrigin,
                        int32_t yOrigin);
bool Sprite_ReplaceAlpha(int32_t index, const char* name, int32_t imageCount, bool precise, bool preload,
                         int32_t xOrigin, int32_t yOrigin);
bool Sprite_Delete(int32_t index);
int32_t Sprite_Duplicate(int32_t index);
bool Sprite_Assign(int32_t destination, int32_t source);
int32_t Sprite_AddEmpty();
// Appends a sprite of one frame made from the bitmap; with no bitmap the new sprite stays empty.
int32_t Sprite_AddFromBitmap(const TBitmap* bitmap, bool precise, bool removeBackground, bool smooth, bool preload,
                             int32_t xOrigin, int32_t yOrigin, int32_t conversionMode);

// The record handed with a sprite download.
struct SpriteDownloadRequest
{
    int32_t index;
    int32_t imageCount;
    int32_t xOrigin;
    int32_t yOrigin;
    int32_t options; // bit 0 precise, 1 remove background, 2 smooth, 3 preload
    // The slot's latest download; an older one, or one whose slot was deleted, reloaded or assigned since,
    // leaves the slot alone when it finishes.
    uint32_t ticket;
};
static_assert(sizeof(SpriteDownloadRequest) == 24);
int32_t Sprite_OnImageDownloaded(HTTP_REQ_CONTEXT* request, void* context, int32_t* asyncLoad);
// Told of each sprite whose images a finished download replaced, so that what the layers above worked out from
// the old images (the boxes of instances showing it) is worked out again.
void Sprite_SetChangedHook(void (*hook)(int32_t sprite));
// Shut-down of the sprite classes, in the order the process entry calls it.
void Sprite_ShutdownClasses();
