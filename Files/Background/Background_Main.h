// The background table: backgrounds by index, filled from the BGND chunk and grown by backgrounds made at
// run time.
#pragma once

#include "Files/Background/Background_Class.h"

#include <cstdint>

struct HTTP_REQ_CONTEXT;

void Background_FreeAll();
bool Background_Load(uint8_t* data, uint32_t size, uint8_t* container);
void Background_InitTextures();
void Background_Shutdown();
int32_t Background_Count();
bool Background_Exists(int32_t index);
const char* Background_GetName(int32_t index);
CBackground* Background_Data(int32_t index);
// The lowest index holding a background of exactly this name, or -1.
int32_t Background_Find(const char* name);

int32_t Background_Add(const char* name, bool removeBackground, bool smooth, bool preload);
int32_t Background_AddAlpha(const char* name, bool preload);
bool Background_Replace(int32_t index, const char* name, bool removeBackground, bool smooth, bool preload);
bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload);
bool Background_Delete(int32_t index);
int32_t Background_Duplicate(int32_t index);
bool Background_Assign(int32_t destination, int32_t source);
int32_t Background_AddEmpty();

int32_t Background_OnImageDownloaded(HTTP_REQ_CONTEXT* request, void* context, int32_t* asyncLoad);
