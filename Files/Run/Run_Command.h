// The instance, motion and collision commands that the built-ins, the action functions and compiled code
// call: placement and collision searches, instance life, activation, room requests and motion by rule.
#pragma once

#include "Files/Base/Code_Targets.h"

#include <cstdint>

class CInstance;

// The answer of a distance to nothing.
constexpr double COMMAND_NO_DISTANCE = 1000000.0;

// Registers the group's built-ins; the registration order fixes their ids.
void Run_Command_Init();

// Direct-call forms of compiled code.
int32_t Instance_CreateAt(float x, float y, int32_t objectIndex);
void Instance_DestroySelf(CInstance* instance);
int32_t Instance_Number(CInstance* self, CInstance* other, int32_t target);
bool Target_Exists(CInstance* self, CInstance* other, int32_t target);
void Game_End();
void Game_Restart();

// Instance life.
CInstance* Command_CreateInstance(int32_t objectIndex, float x, float y);
void Command_DestroyInstance(CInstance* instance);
void Command_ChangeInstance(CInstance* instance, int32_t objectIndex, bool performEvents);
void Command_SetInstanceSprite(CInstance* instance, int32_t sprite);
// A copy of the instance (never null) at its place with every property; fires Create when asked. Null without a
// room.
CInstance* Command_CopyInstance(CInstance* instance, bool performEvent);

// Rooms and game.
void Command_RoomGoto(int32_t room);
void Command_RoomGotoPrevious();
void Command_RoomGotoNext();
void Command_RoomRestart();
void Command_GameEnd();
void Command_GameRestart();
// The room before (after) the room in the room order, -1 at the ends or for a missing room.
int32_t Command_RoomPrevious(int32_t room);
int32_t Command_RoomNext(int32_t room);

// Placement tests: the instance is moved to (x, y) for the test and back.
bool Command_PlaceFree(CInstance* instance, float x, float y);
bool Command_PlaceEmpty(CInstance* instance, float x, float y);
bool Command_PlaceMeeting(CInstance* instance, int32_t target, float x, float y);
CInstance* Command_InstancePlace(CInstance* instance, float x, float y, int32_t target);

// Searches; null when nothing is found.
CInstance* Command_InstancePosition(float x, float y, int32_t target);
CInstance* Command_InstanceNearest(float x, float y, int32_t target);
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);
// The id of the n-th live instance of the target, -4 when there is none.
int32_t Command_InstanceFind(int32_t target, int32_t n);
int32_t Command_InstanceNumber(int32_t target);
CInstance* Command_CollisionPoint(CInstance* instance, float x, float y, int32_t target, bool precise, bool notme);
CInstance* Command_CollisionRectangle(CInstance* instance, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notme);
CInstance* Command_CollisionEllipse(CInstance* instance, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notme);
CInstance* Command_CollisionLine(CInstance* instance, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notme);
bool Command_PositionMeeting(float x, float y, int32_t target);
void Command_PositionDestroy(float x, float y);
void Command_PositionChange(float x, float y, int32_t objectIndex, bool performEvents);

// Distances from self's bounding box.
double Command_DistanceToPoint(CInstance* self, double x, double y);
double Command_DistanceToObject(CInstance* self, CInstance* other, int32_t target);

// Activation: flags change at once, the room lists when the run loop applies the activation queue.
void Command_DeactivateAll(CInstance* self, bool notme);
void Command_DeactivateObject(CInstance* self, CInstance* other, int32_t target);
void Command_DeactivateRegion(CInstance* self, float left, float top, float width, float height, bool inside,
                              bool notme);
void Command_ActivateAll();
void Command_ActivateObject(CInstance* self, CInstance* other, int32_t target);
void Command_ActivateRegion(float left, float top, float width, float height, bool inside);

// Motion by rule.
void Command_MoveRandom(CInstance* instance, int32_t hsnap, int32_t vsnap);
bool Command_PlaceSnapped(CInstance* instance, double hsnap, double vsnap);
void Command_MoveSnap(CInstance* instance, float hsnap, float vsnap);
void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed);
void Command_MoveContact(CInstance* instance, float direction, float maxDistance, bool all);
bool Command_MoveOutside(CInstance* instance, float direction, float maxDistance, bool all);
void Command_MoveContactOrOutside(CInstance* instance, float direction);
void Command_MoveBounce(CInstance* instance, bool advanced, bool all);
void Command_MoveWrapMargin(CInstance* instance, bool horizontal, bool vertical, float margin);
void Command_MoveWrap(CInstance* instance, bool horizontal, bool vertical);

// Geometry tests: 0 outside, 1 inside, 2 overlapping.
int32_t Geometry_PointInRectangle(float px, float py, float x1, float y1, float x2, float y2);
int32_t Geometry_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);
int32_t Geometry_PointInCircle(float px, float py, float cx, float cy, float r);
int32_t Geometry_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                      float dy2);
int32_t Geometry_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                                     float x3, float y3);
int32_t Geometry_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float r);

void Command_SaveScreen(const char* file);

// Extracts every entry of the archive into the folder (a relative folder lies in the save area) and answers
// the number of entries. Entries whose names would leave the folder are skipped, as are entries larger than
// the limit and those that would take what the archive writes in all past four times the limit (an archive of
// many entries at the limit would fill the disk); the first slots name slots receive each entry's path ("" for a
// skipped one).
constexpr int64_t COMMAND_UNZIP_ENTRY_LIMIT = int64_t(256) << 20;
int32_t Command_Unzip(const char* archive, const char* folder, int32_t slots, int32_t slotSize, char** names);
int32_t Command_UnzipWithLimit(const char* archive, const char* folder, int32_t slots, int32_t slotSize, char** names,
                               int64_t entryLimit);

// The text followed by the integer in decimal, in one static buffer that the next call overwrites.
const char* Command_ConcatInt(const char* text, int32_t value);
float Math_FloorF(float value);
