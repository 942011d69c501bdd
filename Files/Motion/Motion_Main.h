// The step and path planners: move an instance towards a goal around other instances, one step per call
// or as a whole path ahead, and the potential settings they share.
#pragma once

#include <cstdint>

class CInstance;
class CPath;

struct MotionPotentialSettings
{
    float maxRotation = 30.0f;  // degrees per step
    float rotationStep = 10.0f; // degrees between directions tried
    float ahead = 3.0f;         // look-ahead in multiples of the step size
    bool rotateOnSpot = true;   // turn by the maximum rotation when no direction is free
};
extern MotionPotentialSettings g_MotionPotential;

// The placement tests the planners ask, given by the module of the instance commands when it starts: a place
// free of solid instances, empty of every instance, and meeting an instance of a target.
struct MotionPlacementTests
{
    bool (*placeFree)(CInstance* instance, float x, float y);
    bool (*placeEmpty)(CInstance* instance, float x, float y);
    bool (*placeMeeting)(CInstance* instance, int32_t target, float x, float y);
};
void Motion_SetPlacementTests(const MotionPlacementTests& tests);

// Target -3 (all) tests against every instance: all of them with checkAll, else only the solid ones.
bool Motion_IsFree(CInstance* instance, float x, float y, int32_t target, bool checkAll);
float Motion_PointDirection(float x1, float y1, float x2, float y2);
// True when the goal was within reach of this step, even when it was not free.
bool Motion_LinearStep(CInstance* instance, float x, float y, float stepSize, int32_t target, bool checkAll);
bool Motion_PotentialStep(CInstance* instance, float x, float y, float stepSize, int32_t target, bool checkAll);
// True when the instance moved one step in the direction.
bool Motion_TryDirection(float direction, CInstance* instance, float stepSize, int32_t target, bool checkAll);
// The path planners put the instance's position and direction back; only the path (an existing one) changes.
bool Motion_LinearPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepSize, int32_t target,
                       bool checkAll);
bool Motion_PotentialPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepSize, float factor,
                          int32_t target, bool checkAll);
// Values below 1 become 1.
void Motion_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool rotateOnSpot);
