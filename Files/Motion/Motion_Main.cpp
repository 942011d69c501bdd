// The step planners (straight at the goal, or turning through the potential settings' directions) and the
// path planners that run them ahead on the instance and put it back.
#include "Files/Motion/Motion_Main.h"

#include "Files/Path/Path_Class.h"
#include "Files/Instance/Instance.h"
#include "Platform/Assert.h"

#include <cmath>

MotionPotentialSettings g_MotionPotential;

namespace
{
MotionPlacementTests s_Placement{};
} // namespace

void Motion_SetPlacementTests(const MotionPlacementTests& tests)
{
    s_Placement = tests;
}

namespace
{
constexpr float kPathSpeed = 100.0f;
constexpr int32_t kMaxStagnantSteps = 100;

// Brings a far-off angle near the range first so that the 360 steps below always end.
inline float NearRange(float angle)
{
    return std::fabs(angle) > 36000.0f ? std::fmod(angle, 360.0f) : angle;
}

// A goal that is no number can never be reached, and a walk towards it would never stop moving.
inline bool FiniteGoal(float x, float y)
{
    return std::isfinite(x) && std::isfinite(y);
}

inline bool Unmoved(float now, float before)
{
    return now == before || (std::isnan(now) && std::isnan(before));
}

inline float Distance(float x1, float y1, float x2, float y2)
{
    const float dx = x1 - x2, dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

// In double precision, so that a step far from the origin still shows as the way it makes.
inline double GoalDistance(const CInstance* instance, float x, float y)
{
    return std::hypot(double(instance->m_X) - x, double(instance->m_Y) - y);
}

struct SavedPlace
{
    explicit SavedPlace(CInstance* instance)
        : instance(instance), x(instance->m_X), y(instance->m_Y), direction(instance->m_Direction)
    {
    }
    void Restore() const
    {
        instance->SetPosition(x, y);
        instance->SetDirection(direction);
    }
    CInstance* instance;
    float x, y, direction;
};

void StartPlannedPath(CPath* path)
{
    path->Clear();
    path->SetKind(PATH_KIND_STRAIGHT);
    path->SetClosed(false);
}
} // namespace

bool Motion_IsFree(CInstance* instance, float x, float y, int32_t target, bool checkAll)
{
    ZV_ASSERT(s_Placement.placeMeeting != nullptr, "the placement tests are linked before a planner runs");
    if (s_Placement.placeMeeting == nullptr) return false;
    if (target != -3) return !s_Placement.placeMeeting(instance, target, x, y);
    return checkAll ? s_Placement.placeEmpty(instance, x, y) : s_Placement.placeFree(instance, x, y);
}

float Motion_PointDirection(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0.0f)
    {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    const float d = float(std::atan2(dy, dx) * 180.0f / 3.14159265f);
    return d <= 0.0f ? -d : 360.0f - d;
}

bool Motion_LinearStep(CInstance* instance, float x, float y, float stepSize, int32_t target, bool checkAll)
{
    const float ix = instance->m_X, iy = instance->m_Y;
    if (ix == x && iy == y) return true;
    const float dist = Distance(ix, iy, x, y);
    const bool reached = stepSize >= dist;
    const float cx = reached ? x : ix + (x - ix) * stepSize / dist;
    const float cy = reached ? y : iy + (y - iy) * stepSize / dist;
    // A goal beyond the float range, or one further off than a float can measure, makes the step's share of
    // the way no number, and a step size beyond the float range sends it to an infinity: that candidate is no
    // place to go to.
    if (!std::isfinite(cx) || !std::isfinite(cy)) return reached;
    if (Motion_IsFree(instance, cx, cy, target, checkAll))
    {
        instance->SetDirection(Motion_PointDirection(ix, iy, cx, cy));
        instance->SetPosition(cx, cy);
    }
    return reached;
}

bool Motion_TryDirection(float direction, CInstance* instance, float stepSize, int32_t target, bool checkAll)
{
    float f = NearRange(direction);
    while (f <= 0.0f)
        f += 360.0f;
    while (f >= 360.0f)
        f -= 360.0f;
    float e = NearRange(instance->m_Direction);
    while (e < 0.0f)
        e += 360.0f;
    while (e >= 360.0f)
        e -= 360.0f;
    float g = std::fabs(e - f);
    if (g > 180.0f) g = 360.0f - g;
    if (g > g_MotionPotential.maxRotation) return false;

    const float r = Instance_Radians(direction);
    const float c = std::cos(r), s = std::sin(r);
    const float x = instance->m_X, y = instance->m_Y;
    const float ahead = g_MotionPotential.ahead * stepSize;
    if (!Motion_IsFree(instance, x + c * ahead, y - s * ahead, target, checkAll)) return false;
    const float sx = x + c * stepSize, sy = y - s * stepSize;
    // A step size beyond the float range (or one that is no number) leads to no place.
    if (!std::isfinite(sx) || !std::isfinite(sy)) return false;
    if (!Motion_IsFree(instance, sx, sy, target, checkAll)) return false;
    instance->SetDirection(direction);
    instance->SetPosition(sx, sy);
    return true;
}

bool Motion_PotentialStep(CInstance* instance, float x, float y, float stepSize, int32_t target, bool checkAll)
{
    const float ix = instance->m_X, iy = instance->m_Y;
    if (ix == x && iy == y) return true;
    if (stepSize >= Distance(ix, iy, x, y))
    {
        // Only a step size beyond the float range reaches a goal beyond it, which is no place to go to.
        if (FiniteGoal(x, y) && Motion_IsFree(instance, x, y, target, checkAll))
        {
            instance->SetDirection(Motion_PointDirection(ix, iy, x, y));
            instance->SetPosition(x, y);
        }
        return true;
    }
    const float d = Motion_PointDirection(ix, iy, x, y);
    for (float m = 0.0f; m < 180.0f; m += g_MotionPotential.rotationStep)
    {
        if (Motion_TryDirection(d - m, instance, stepSize, target, checkAll) ||
            Motion_TryDirection(d + m, instance, stepSize, target, checkAll))
            return false;
    }
    // A rotation beyond the float range turns the instance to no direction at all: it keeps its own.
    const float turned = instance->m_Direction + g_MotionPotential.maxRotation;
    if (g_MotionPotential.rotateOnSpot && std::isfinite(turned)) instance->SetDirection(turned);
    return false;
}

bool Motion_LinearPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepSize, int32_t target,
                       bool checkAll)
{
    ZV_ASSERT(path != nullptr, "the path built-ins find the path before planning into it");
    if (!(stepSize > 0.0f) || !FiniteGoal(xgoal, ygoal)) return false;
    const SavedPlace saved(instance);
    StartPlannedPath(path);
    for (;;)
    {
        const float x = instance->m_X, y = instance->m_Y;
        const double before = GoalDistance(instance, xgoal, ygoal);
        path->AddPoint(x, y, kPathSpeed);
        if (Motion_LinearStep(instance, xgoal, ygoal, stepSize, target, checkAll))
        {
            path->AddPoint(xgoal, ygoal, kPathSpeed);
            saved.Restore();
            return true;
        }
        // A walk that has left the numbers (a start that is none, or a goal further than a float can measure)
        // stays where it is from then on, and must count as not moving.
        if (Unmoved(instance->m_X, x) && Unmoved(instance->m_Y, y)) break;
        // A step that takes it less than half its size nearer the goal has moved it only by the rounding of a
        // position too far out for a float to hold the place a step on: the walk makes no more way, and would
        // creep on along the other axis by ever smaller amounts, a point of the path each, for ever.
        if (!(before - GoalDistance(instance, xgoal, ygoal) >= 0.5 * double(stepSize))) break;
    }
    saved.Restore();
    return false;
}

bool Motion_PotentialPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepSize, float factor,
                          int32_t target, bool checkAll)
{
    // A factor that is no number or infinite would set no length limit at all, nor would one whose product
    // with the distance overflows: a walk round a goal it cannot reach would go on until the path's length
    // no longer grows in a float.
    ZV_ASSERT(path != nullptr, "the path built-ins find the path before planning into it");
    if (!(factor >= 1.0f) || std::isinf(factor) || !(stepSize > 0.0f) || !FiniteGoal(xgoal, ygoal)) return false;
    const float limit = Distance(instance->m_X, instance->m_Y, xgoal, ygoal) * factor;
    if (std::isinf(limit)) return false;
    const SavedPlace saved(instance);
    StartPlannedPath(path);
    path->AddPoint(instance->m_X, instance->m_Y, kPathSpeed);
    float previousLength = path->GetLength();
    int32_t stagnant = 0;
    bool found = true;
    while (!Motion_PotentialStep(instance, xgoal, ygoal, stepSize, target, checkAll))
    {
        path->AddPoint(instance->m_X, instance->m_Y, kPathSpeed);
        const float length = path->GetLength();
        // A length or limit that is no number (a start that is none) can never be measured: the walk stops.
        if (!(length <= limit))
        {
            found = false;
            break;
        }
        stagnant = length == previousLength ? stagnant + 1 : 0;
        previousLength = length;
        if (stagnant > kMaxStagnantSteps)
        {
            found = false;
            break;
        }
    }
    if (found) path->AddPoint(xgoal, ygoal, kPathSpeed);
    saved.Restore();
    return found;
}

// A value below 1, or one that is no number, becomes 1: a rotation that is none would turn the instance to no
// direction at all.
void Motion_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool rotateOnSpot)
{
    g_MotionPotential.maxRotation = !(maxRotation >= 1.0f) ? 1.0f : maxRotation;
    g_MotionPotential.rotationStep = !(rotationStep >= 1.0f) ? 1.0f : rotationStep;
    g_MotionPotential.ahead = !(ahead >= 1.0f) ? 1.0f : ahead;
    g_MotionPotential.rotateOnSpot = rotateOnSpot;
}
