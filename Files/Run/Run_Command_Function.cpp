// The built-ins of the instance, motion and collision group: argument checks and conversions around the
// commands, and the one registration table whose order fixes their ids.
#include "Files/Base/Code_Function.h"
#include "Files/Base/Timing.h"
#include "Files/Motion/Motion_Functions.h"
#include "Files/Motion/Motion_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_GameSave.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace
{
// Turns a search answer into what a script receives: the instance's id as a real, or TARGET_NOONE
// for null, so no pointer reaches the script.
void SetInstance(RValue* result, const CInstance* instance)
{
    ZVSetReal(result, instance != nullptr ? instance->m_ID : TARGET_NOONE);
}

// -1 and -2 stand for the ids of self and other.
int32_t ResolveSelfOther(int32_t target, CInstance* self, CInstance* other)
{
    // Without a self there is no id to give, so the target becomes TARGET_NOONE instead of a
    // dereferenced null.
    if (target == TARGET_SELF) return self != nullptr ? self->m_ID : TARGET_NOONE;
    if (target == TARGET_OTHER) return other != nullptr ? other->m_ID : TARGET_NOONE;
    // Every other value goes through as it came, TARGET_ALL included.
    return target;
}

// The one signature that the table's TRoutine expects. The argument count stays unnamed because no
// body here reads it: each trusts that args holds as many values as its row in kBuiltins declares.
// self and other may be null, so a body that needs one of them checks first, and then returns
// without writing result.
#define SELF_ROUTINE(name) void name(RValue* result, CInstance* self, CInstance* other, int32_t, RValue* args)

// Each snap above 0 pulls the drawn coordinate down to its grid: a draw of 37 with a snap of 16
// gives floor(2.3125) * 16 = 32. The command tries up to 100 places and leaves the instance where
// it was if none is free.
SELF_ROUTINE(F_MoveRandom)
{
    (void)result, (void)other;
    if (self != nullptr) Command_MoveRandom(self, ZVGetInt32Held(args, 0), ZVGetInt32Held(args, 1));
}

// Without a self there is nothing to move to the place, so result is left unwritten. The same
// holds for the other placement tests below.
SELF_ROUTINE(F_PlaceFree)
{
    (void)other;
    if (self != nullptr) ZVSetBool(result, Command_PlaceFree(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1)));
}

SELF_ROUTINE(F_PlaceEmpty)
{
    (void)other;
    if (self != nullptr) ZVSetBool(result, Command_PlaceEmpty(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1)));
}

SELF_ROUTINE(F_PlaceMeeting)
{
    if (self == nullptr) return;
    // Command_PlaceMeeting has no parameter for other, so -2 has to become an id here, while other
    // is still known.
    int32_t target = ResolveSelfOther(ZVGetTarget(args, 2), self, other);
    ZVSetBool(result, Command_PlaceMeeting(self, target, ZVGetFloat(args, 0), ZVGetFloat(args, 1)));
}

// The arguments are read as doubles because the command compares in double with a tolerance of
// 0.001. With a grid of 16, an x of 32.0005 counts as snapped and 33 does not. A grid of 0 or less
// leaves its axis out of the test.
SELF_ROUTINE(F_PlaceSnapped)
{
    (void)other;
    if (self != nullptr) ZVSetBool(result, Command_PlaceSnapped(self, ZVGetReal(args, 0), ZVGetReal(args, 1)));
}

// Snaps to the nearest multiple, unlike move_random, which rounds down: on a grid of 16, 41 goes
// to 48 here. Ties go to the even multiple, so 24 and 40 both go to 32. A grid of 0 or less keeps
// that coordinate.
SELF_ROUTINE(F_MoveSnap)
{
    (void)result, (void)other;
    if (self != nullptr) Command_MoveSnap(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1));
}

SELF_ROUTINE(F_MoveTowardsPoint)
{
    (void)result, (void)other;
    // The command stores the offset to the point as the two speed components and sets the speed
    // after that, so the order of its calls matters.
    if (self != nullptr) Command_MoveTowardsPoint(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetFloat(args, 2));
}

SELF_ROUTINE(F_MoveContact)
{
    (void)result, (void)other;
    // The start decides the way of the walk: from a free place it goes on until contact, from an
    // occupied one until it is free. Either walk takes at most 1000 steps of one pixel.
    if (self != nullptr) Command_MoveContactOrOutside(self, ZVGetFloat(args, 0));
}

// Does nothing when the instance already stands at a place that is not free. A distance of 0 or
// less allows 1000 steps; any other is rounded to whole steps with ties to even, so 2.5 allows 2.
SELF_ROUTINE(F_MoveContactSolid)
{
    (void)result, (void)other;
    if (self != nullptr) Command_MoveContact(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1), false);
}

SELF_ROUTINE(F_MoveContactAll)
{
    (void)result, (void)other;
    // true picks the place-empty test instead of place-free, so instances that are not solid stop
    // the walk too.
    if (self != nullptr) Command_MoveContact(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1), true);
}

// Steps along the direction until the place is free. If the steps run out first, the instance
// stays where the last one put it. The command's answer, whether it ended free, is dropped, so a
// script has to test the place itself.
SELF_ROUTINE(F_MoveOutsideSolid)
{
    (void)result, (void)other;
    if (self != nullptr) Command_MoveOutside(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1), false);
}

SELF_ROUTINE(F_MoveOutsideAll)
{
    (void)result, (void)other;
    if (self != nullptr) Command_MoveOutside(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1), true);
}

// With argument 0 false, the command negates the speed components whose move is blocked. With
// true, it searches both ways from the direction in steps of 10 degrees and mirrors it between the
// first headings that hold: for 320 with 180 and 360 holding, 180 + 360 + 180 - 320 = 400, which
// is a heading of 40.
SELF_ROUTINE(F_MoveBounceSolid)
{
    (void)result, (void)other;
    if (self != nullptr) Command_MoveBounce(self, ZVGetBool(args, 0), false);
}

SELF_ROUTINE(F_MoveBounceAll)
{
    (void)result, (void)other;
    // As the solid form, but tested with place-empty. Both forms first put an instance that starts
    // at an occupied place back at its previous position.
    if (self != nullptr) Command_MoveBounce(self, ZVGetBool(args, 0), true);
}

// The script's move_wrap is the margin form, not Command_MoveWrap, which works from the sprite
// size and speed. In a room 640 wide with a margin of 16, an x of -20 goes to 640 - 20 + 32 = 652,
// still within 656, so the check of the other side does not send it back.
SELF_ROUTINE(F_MoveWrap)
{
    (void)result, (void)other;
    if (self != nullptr) Command_MoveWrapMargin(self, ZVGetBool(args, 0), ZVGetBool(args, 1), ZVGetFloat(args, 2));
}

SELF_ROUTINE(F_MotionSet)
{
    (void)result, (void)other;
    if (self == nullptr) return;
    self->SetDirection(ZVGetFloat(args, 0));
    self->SetSpeed(ZVGetFloat(args, 1));
}

SELF_ROUTINE(F_MotionAdd)
{
    (void)result, (void)other;
    if (self != nullptr) self->AddMotion(ZVGetFloat(args, 0), ZVGetFloat(args, 1));
}

SELF_ROUTINE(F_DistanceToPoint)
{
    (void)other;
    if (self != nullptr) ZVSetReal(result, Command_DistanceToPoint(self, ZVGetReal(args, 0), ZVGetReal(args, 1)));
}

SELF_ROUTINE(F_DistanceToObject)
{
    // The target goes in unresolved, since this command takes other itself.
    if (self != nullptr) ZVSetReal(result, Command_DistanceToObject(self, other, ZVGetTarget(args, 0)));
}

// The script's order differs from StartPath's: the end action is argument 2 but goes last, and
// argument 3 is handed on inverted. The constants 1 and 0 fill two parameters that the script form
// does not offer.
SELF_ROUTINE(F_PathStart)
{
    (void)result, (void)other;
    if (self == nullptr) return;
    // An end action that is no whole number of 32 bits is -1, which stops the walk as every unknown one does.
    self->StartPath(ZVGetIndex(args, 0), ZVGetFloat(args, 1), 1.0f, 0.0f, !ZVGetBool(args, 3), ZVGetIndex(args, 2));
}

// There is no separate stop call: a path is ended by starting path -1 at speed 0.
SELF_ROUTINE(F_PathEnd)
{
    (void)result, (void)other, (void)args;
    if (self != nullptr) self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

// The collision searches hand self on without a null check and write result in every case, unlike
// the placement tests, which need an instance to move.
SELF_ROUTINE(F_CollisionPoint)
{
    (void)other;
    SetInstance(result, Command_CollisionPoint(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetTarget(args, 2),
                                               ZVGetBool(args, 3), ZVGetBool(args, 4)));
}

SELF_ROUTINE(F_CollisionRectangle)
{
    (void)other;
    SetInstance(result, Command_CollisionRectangle(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetFloat(args, 2),
                                                   ZVGetFloat(args, 3), ZVGetTarget(args, 4), ZVGetBool(args, 5),
                                                   ZVGetBool(args, 6)));
}

SELF_ROUTINE(F_CollisionCircle)
{
    (void)other;
    // A circle is searched as the ellipse in its bounding square: centre (100, 50) with radius 20
    // becomes the corners (80, 30) and (120, 70).
    float x = ZVGetFloat(args, 0), y = ZVGetFloat(args, 1), r = ZVGetFloat(args, 2);
    SetInstance(result, Command_CollisionEllipse(self, x - r, y - r, x + r, y + r, ZVGetTarget(args, 3),
                                                 ZVGetBool(args, 4), ZVGetBool(args, 5)));
}

SELF_ROUTINE(F_CollisionEllipse)
{
    (void)other;
    SetInstance(result, Command_CollisionEllipse(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetFloat(args, 2),
                                                 ZVGetFloat(args, 3), ZVGetTarget(args, 4), ZVGetBool(args, 5),
                                                 ZVGetBool(args, 6)));
}

SELF_ROUTINE(F_CollisionLine)
{
    (void)other;
    SetInstance(result, Command_CollisionLine(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetFloat(args, 2),
                                              ZVGetFloat(args, 3), ZVGetTarget(args, 4), ZVGetBool(args, 5),
                                              ZVGetBool(args, 6)));
}

SELF_ROUTINE(F_InstanceFind)
{
    (void)self, (void)other;
    // The answer is already an id, or -4 for none, so it needs no SetInstance.
    ZVSetReal(result, Command_InstanceFind(ZVGetTarget(args, 0), ZVGetIndex(args, 1)));
}

SELF_ROUTINE(F_InstanceExists)
{
    // Target_Exists takes self and other, so -1 and -2 are passed on as they are.
    ZVSetBool(result, Target_Exists(self, other, ZVGetTarget(args, 0)));
}

SELF_ROUTINE(F_InstanceNumber)
{
    // Uses the direct-call form because Command_InstanceNumber has no parameters for self and
    // other.
    ZVSetReal(result, Instance_Number(self, other, ZVGetTarget(args, 0)));
}

SELF_ROUTINE(F_InstancePosition)
{
    (void)self, (void)other;
    SetInstance(result, Command_InstancePosition(ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetTarget(args, 2)));
}

SELF_ROUTINE(F_InstanceNearest)
{
    (void)self, (void)other;
    SetInstance(result, Command_InstanceNearest(ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetTarget(args, 2)));
}

SELF_ROUTINE(F_InstanceFurthest)
{
    (void)self, (void)other;
    SetInstance(result, Command_InstanceFurthest(ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetTarget(args, 2)));
}

SELF_ROUTINE(F_InstancePlace)
{
    (void)other;
    // The search is made with the instance moved to the place, so it needs a self;
    // instance_position searches at a bare point and does not.
    if (self == nullptr) return;
    SetInstance(result, Command_InstancePlace(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetTarget(args, 2)));
}

SELF_ROUTINE(F_InstanceCreate)
{
    (void)self, (void)other;
    // Goes through the same entry point as compiled code, whose integer answer is stored as a
    // real.
    ZVSetReal(result, Instance_CreateAt(ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetTarget(args, 2)));
}

SELF_ROUTINE(F_InstanceCopy)
{
    (void)other;
    if (self == nullptr) return;
    // A null copy, which the command gives when there is no room, reaches the script as
    // TARGET_NOONE.
    SetInstance(result, Command_CopyInstance(self, ZVGetBool(args, 0)));
}

SELF_ROUTINE(F_InstanceChange)
{
    (void)result, (void)other;
    if (self != nullptr) Command_ChangeInstance(self, ZVGetTarget(args, 0), ZVGetBool(args, 1));
}

SELF_ROUTINE(F_InstanceDestroy)
{
    (void)result, (void)other, (void)args;
    Command_DestroyInstance(self);
}

SELF_ROUTINE(F_InstanceSprite)
{
    (void)result, (void)other;
    if (self != nullptr) Command_SetInstanceSprite(self, ZVGetIndex(args, 0));
}

SELF_ROUTINE(F_PositionEmpty)
{
    (void)self, (void)other;
    // Empty means that a search over TARGET_ALL finds nothing at the point. No self takes part, so
    // this also works where place_empty would write no answer.
    ZVSetBool(result, Command_InstancePosition(ZVGetFloat(args, 0), ZVGetFloat(args, 1), TARGET_ALL) == nullptr);
}

SELF_ROUTINE(F_PositionMeeting)
{
    // Unlike in place_meeting, self may be null here; a target of -1 then becomes TARGET_NOONE and
    // the test still runs.
    int32_t target = ResolveSelfOther(ZVGetTarget(args, 2), self, other);
    ZVSetBool(result, Command_PositionMeeting(ZVGetFloat(args, 0), ZVGetFloat(args, 1), target));
}

SELF_ROUTINE(F_PositionDestroy)
{
    (void)result, (void)self, (void)other;
    Command_PositionDestroy(ZVGetFloat(args, 0), ZVGetFloat(args, 1));
}

SELF_ROUTINE(F_PositionChange)
{
    (void)result, (void)self, (void)other;
    Command_PositionChange(ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetTarget(args, 2), ZVGetBool(args, 3));
}

SELF_ROUTINE(F_InstanceDeactivateAll)
{
    (void)result, (void)other;
    // self goes along for the notme flag in argument 0.
    Command_DeactivateAll(self, ZVGetBool(args, 0));
}

SELF_ROUTINE(F_InstanceDeactivateObject)
{
    (void)result;
    Command_DeactivateObject(self, other, ZVGetTarget(args, 0));
}

SELF_ROUTINE(F_InstanceDeactivateRegion)
{
    (void)result, (void)other;
    // Arguments 2 and 3 are a width and a height, not a second corner as in collision_rectangle:
    // 100, 50, 200, 80 reaches to x 300 and y 130.
    Command_DeactivateRegion(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetFloat(args, 2), ZVGetFloat(args, 3),
                             ZVGetBool(args, 4), ZVGetBool(args, 5));
}

SELF_ROUTINE(F_InstanceActivateAll)
{
    (void)result, (void)self, (void)other, (void)args;
    Command_ActivateAll();
}

SELF_ROUTINE(F_InstanceActivateObject)
{
    (void)result;
    Command_ActivateObject(self, other, ZVGetTarget(args, 0));
}

SELF_ROUTINE(F_InstanceActivateRegion)
{
    (void)result, (void)self, (void)other;
    Command_ActivateRegion(ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetFloat(args, 2), ZVGetFloat(args, 3),
                           ZVGetBool(args, 4));
}

SELF_ROUTINE(F_RoomGoto)
{
    (void)result, (void)self, (void)other;
    Command_RoomGoto(ZVGetIndex(args, 0));
}

SELF_ROUTINE(F_RoomGotoPrevious)
{
    (void)result, (void)self, (void)other, (void)args;
    Command_RoomGotoPrevious();
}

SELF_ROUTINE(F_RoomGotoNext)
{
    (void)result, (void)self, (void)other, (void)args;
    Command_RoomGotoNext();
}

SELF_ROUTINE(F_RoomPrevious)
{
    (void)self, (void)other;
    // Only answers with a room and changes none; room_goto_previous above is the one that requests
    // the change.
    ZVSetReal(result, Command_RoomPrevious(ZVGetIndex(args, 0)));
}

SELF_ROUTINE(F_RoomNext)
{
    (void)self, (void)other;
    ZVSetReal(result, Command_RoomNext(ZVGetIndex(args, 0)));
}

SELF_ROUTINE(F_RoomRestart)
{
    (void)result, (void)self, (void)other, (void)args;
    Command_RoomRestart();
}

SELF_ROUTINE(F_GameEnd)
{
    (void)result, (void)self, (void)other, (void)args;
    Command_GameEnd();
}

SELF_ROUTINE(F_GameRestart)
{
    (void)result, (void)self, (void)other, (void)args;
    Command_GameRestart();
}

SELF_ROUTINE(F_GameLoad)
{
    (void)result, (void)self, (void)other;
    LoadGame_FromFile(ZVGetString(args, 0));
}

SELF_ROUTINE(F_GameSave)
{
    (void)result, (void)self, (void)other;
    SaveGame_ToFile(ZVGetString(args, 0));
}

SELF_ROUTINE(F_GameSaveBuffer)
{
    (void)result, (void)self, (void)other;
    SaveGame_ToBuffer(ZVGetIndex(args, 0));
}

SELF_ROUTINE(F_GameLoadBuffer)
{
    (void)result, (void)self, (void)other;
    LoadGame_QueueBuffer(ZVGetIndex(args, 0));
}

// Defines nothing: both transition built-ins leave their arguments unread and answer -1, but they
// still hold their names and ids in the table.
SELF_ROUTINE(F_TransitionDefine)
{
    (void)self, (void)other, (void)args;
    ZVSetReal(result, -1.0);
}

SELF_ROUTINE(F_TransitionExists)
{
    (void)self, (void)other, (void)args;
    ZVSetReal(result, -1.0);
}

// Milliseconds in, microseconds out: 250 becomes 250000. Anything below -1 is held to -1, so -5
// gives -1000, and the upper bound times 1000 still fits in 64 bits.
SELF_ROUTINE(F_Sleep)
{
    (void)result, (void)self, (void)other;
    // Held to a range whose microsecond count cannot overflow; the sleep itself is capped further.
    Timing_Sleep(std::clamp<int64_t>(ZVGetInt64(args, 0), -1, INT64_MAX / 1000) * 1000);
}

// Edges count as inside. The corners are not sorted, so the lower x and y must come first: with x1
// = 10 and x2 = 0 no point is inside.
SELF_ROUTINE(F_PointInRectangle)
{
    (void)self, (void)other;
    ZVSetReal(result, Geometry_PointInRectangle(ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetFloat(args, 2),
                                              ZVGetFloat(args, 3), ZVGetFloat(args, 4), ZVGetFloat(args, 5)));
}

// A point on either side that meets the first corner is inside, one on the side opposite it is
// not: for (0, 0), (10, 0), (0, 10), the point (5, 0) gives 1 and (5, 5) gives 0. A triangle
// without area holds no point.
SELF_ROUTINE(F_PointInTriangle)
{
    (void)self, (void)other;
    ZVSetReal(result, Geometry_PointInTriangle(ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetFloat(args, 2),
                                             ZVGetFloat(args, 3), ZVGetFloat(args, 4), ZVGetFloat(args, 5),
                                             ZVGetFloat(args, 6), ZVGetFloat(args, 7)));
}

// The rim belongs to the circle: the offset (3, 4) is at distance 5 and counts for a radius of 5.
SELF_ROUTINE(F_PointInCircle)
{
    (void)self, (void)other;
    ZVSetReal(result, Geometry_PointInCircle(ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetFloat(args, 2),
                                           ZVGetFloat(args, 3), ZVGetFloat(args, 4)));
}

// Here the corners may come in any order. 1 means that the first rectangle lies within the second,
// and 2 that they merely share a point, if only on an edge: (0, 0)-(10, 10) against (10, 0)-(20,
// 10) gives 2.
SELF_ROUTINE(F_RectangleInRectangle)
{
    (void)self, (void)other;
    ZVSetReal(result, Geometry_RectangleInRectangle(ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetFloat(args, 2),
                                                  ZVGetFloat(args, 3), ZVGetFloat(args, 4), ZVGetFloat(args, 5),
                                                  ZVGetFloat(args, 6), ZVGetFloat(args, 7)));
}

// The answer comes from the rectangle's four corners: all four in the triangle give 1, one to
// three give 2.
SELF_ROUTINE(F_RectangleInTriangle)
{
    (void)self, (void)other;
    ZVSetReal(result, Geometry_RectangleInTriangle(ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetFloat(args, 2),
                                                 ZVGetFloat(args, 3), ZVGetFloat(args, 4), ZVGetFloat(args, 5),
                                                 ZVGetFloat(args, 6), ZVGetFloat(args, 7), ZVGetFloat(args, 8),
                                                 ZVGetFloat(args, 9)));
}

// Finds the rectangle's point nearest the centre first; if that is beyond the radius the answer is
// 0. For a circle at (0, 0) with radius 5 and the rectangle (3, 0)-(10, 4), the nearest point (3,
// 0) is within, but the corner (10, 0) is not, so the answer is 2. The first corner must be the
// lower one.
SELF_ROUTINE(F_RectangleInCircle)
{
    (void)self, (void)other;
    ZVSetReal(result, Geometry_RectangleInCircle(ZVGetFloat(args, 0), ZVGetFloat(args, 1), ZVGetFloat(args, 2),
                                               ZVGetFloat(args, 3), ZVGetFloat(args, 4), ZVGetFloat(args, 5),
                                               ZVGetFloat(args, 6)));
}

#undef SELF_ROUTINE

// One row of the table. The rows are filled by position, so the fields must keep this order.
struct Registration
{
    const char* name;
    TRoutine routine;
    // Must cover the highest argument index the routine reads, as the routines do not check:
    // F_RectangleInTriangle reads up to index 9 and declares 10.
    int32_t argumentCount;
    bool flag;
};

// Moving, inserting or removing a row changes the ids of the rows after it. Two names may share a
// routine, as move_bounce and move_bounce_solid do, and each still takes an id of its own. The
// F_Mp routines are not defined here but come from the motion headers.
const Registration kBuiltins[] = {
    {"move_random", F_MoveRandom, 2, false},
    {"place_free", F_PlaceFree, 2, false},
    {"place_empty", F_PlaceEmpty, 2, false},
    {"place_meeting", F_PlaceMeeting, 3, false},
    {"place_snapped", F_PlaceSnapped, 2, false},
    {"move_snap", F_MoveSnap, 2, false},
    {"move_towards_point", F_MoveTowardsPoint, 3, false},
    {"move_contact", F_MoveContact, 1, false},
    {"move_contact_solid", F_MoveContactSolid, 2, false},
    {"move_contact_all", F_MoveContactAll, 2, false},
    {"move_outside_solid", F_MoveOutsideSolid, 2, false},
    {"move_outside_all", F_MoveOutsideAll, 2, false},
    {"move_bounce", F_MoveBounceSolid, 1, false},
    {"move_bounce_solid", F_MoveBounceSolid, 1, false},
    {"move_bounce_all", F_MoveBounceAll, 1, false},
    {"move_wrap", F_MoveWrap, 3, false},
    {"motion_set", F_MotionSet, 2, false},
    {"motion_add", F_MotionAdd, 2, false},
    {"distance_to_point", F_DistanceToPoint, 2, false},
    {"distance_to_object", F_DistanceToObject, 1, false},
    {"path_start", F_PathStart, 4, false},
    {"path_end", F_PathEnd, 0, false},
    {"mp_linear_step", F_MpLinearStep, 4, false},
    {"mp_linear_path", F_MpLinearPath, 5, true},
    {"mp_linear_step_object", F_MpLinearStepObject, 4, false},
    {"mp_linear_path_object", F_MpLinearPathObject, 5, true},
    {"mp_potential_settings", F_MpPotentialSettings, 4, false},
    {"mp_potential_step", F_MpPotentialStep, 4, false},
    {"mp_potential_path", F_MpPotentialPath, 6, true},
    {"mp_potential_step_object", F_MpPotentialStepObject, 4, false},
    {"mp_potential_path_object", F_MpPotentialPathObject, 6, true},
    {"mp_grid_create", F_MpGridCreate, 6, true},
    {"mp_grid_destroy", F_MpGridDestroy, 1, true},
    {"mp_grid_clear_all", F_MpGridClearAll, 1, true},
    {"mp_grid_clear_cell", F_MpGridClearCell, 3, true},
    {"mp_grid_clear_rectangle", F_MpGridClearRectangle, 5, true},
    {"mp_grid_add_cell", F_MpGridAddCell, 3, true},
    {"mp_grid_get_cell", F_MpGridGetCell, 3, true},
    {"mp_grid_add_rectangle", F_MpGridAddRectangle, 5, true},
    {"mp_grid_add_instances", F_MpGridAddInstances, 3, true},
    {"mp_grid_path", F_MpGridPath, 7, true},
    {"mp_grid_draw", F_MpGridDraw, 1, true},
    // Takes the source grid and the destination data-structure grid.
    {"mp_grid_to_ds_grid", F_MpGridToDsGrid, 2, true},
    {"collision_point", F_CollisionPoint, 5, false},
    {"collision_rectangle", F_CollisionRectangle, 7, false},
    {"collision_circle", F_CollisionCircle, 6, false},
    {"collision_ellipse", F_CollisionEllipse, 7, false},
    {"collision_line", F_CollisionLine, 7, false},
    {"instance_find", F_InstanceFind, 2, false},
    {"instance_exists", F_InstanceExists, 1, false},
    {"instance_number", F_InstanceNumber, 1, false},
    {"instance_position", F_InstancePosition, 3, false},
    {"instance_nearest", F_InstanceNearest, 3, false},
    {"instance_furthest", F_InstanceFurthest, 3, false},
    {"instance_place", F_InstancePlace, 3, false},
    {"instance_create", F_InstanceCreate, 3, false},
    {"instance_copy", F_InstanceCopy, 1, false},
    {"instance_change", F_InstanceChange, 2, false},
    {"instance_destroy", F_InstanceDestroy, 0, false},
    {"instance_sprite", F_InstanceSprite, 1, false},
    {"position_empty", F_PositionEmpty, 2, false},
    {"position_meeting", F_PositionMeeting, 3, false},
    {"position_destroy", F_PositionDestroy, 2, false},
    {"position_change", F_PositionChange, 4, false},
    {"instance_deactivate_all", F_InstanceDeactivateAll, 1, false},
    {"instance_deactivate_object", F_InstanceDeactivateObject, 1, false},
    {"instance_deactivate_region", F_InstanceDeactivateRegion, 6, false},
    {"instance_activate_all", F_InstanceActivateAll, 0, false},
    {"instance_activate_object", F_InstanceActivateObject, 1, false},
    {"instance_activate_region", F_InstanceActivateRegion, 5, false},
    {"room_goto", F_RoomGoto, 1, false},
    {"room_goto_previous", F_RoomGotoPrevious, 0, false},
    {"room_goto_next", F_RoomGotoNext, 0, false},
    {"room_previous", F_RoomPrevious, 1, false},
    {"room_next", F_RoomNext, 1, false},
    {"room_restart", F_RoomRestart, 0, false},
    {"game_end", F_GameEnd, 0, false},
    {"game_restart", F_GameRestart, 0, false},
    {"game_load", F_GameLoad, 1, false},
    {"game_save", F_GameSave, 1, false},
    {"game_save_buffer", F_GameSaveBuffer, 1, false},
    {"game_load_buffer", F_GameLoadBuffer, 1, false},
    {"transition_define", F_TransitionDefine, 2, true},
    {"transition_exists", F_TransitionExists, 1, true},
    {"sleep", F_Sleep, 1, false},
    {"point_in_rectangle", F_PointInRectangle, 6, true},
    {"point_in_triangle", F_PointInTriangle, 8, true},
    {"point_in_circle", F_PointInCircle, 5, true},
    {"rectangle_in_rectangle", F_RectangleInRectangle, 8, true},
    {"rectangle_in_triangle", F_RectangleInTriangle, 10, true},
    {"rectangle_in_circle", F_RectangleInCircle, 7, true},
};
// Stops the build when a row is added or lost without this count being changed on purpose. It does
// not notice two rows that changed places.
static_assert(std::size(kBuiltins) == 91, "the group registers 91 built-ins");
} // namespace

// Resets the state left by an earlier game, gives the motion code its placement tests and then
// registers the table from top to bottom.
void Run_Command_Init()
{
    // A game change runs the next game's start-up in the same process: the potential settings the game before
    // it chose are not the new game's.
    g_MotionPotential = MotionPotentialSettings{};
    // Motion code reaches the placement tests through these pointers. They go in by position:
    // free, empty, meeting. The first two have the same signature, so swapping them would still
    // compile.
    Motion_SetPlacementTests({Command_PlaceFree, Command_PlaceEmpty, Command_PlaceMeeting});
    // Must run from the first row to the last, since the order of the calls is what gives each
    // built-in its id.
    for (const Registration& r : kBuiltins)
        Function_Add(r.name, r.routine, r.argumentCount, r.flag);
}
