// Instance motion: speed and direction kept coupled with the motion vector, friction and gravity, and
// following a path.
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Instance/Instance.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.1415927410125732;

// Beyond this a step of 360 no longer changes a float, so the wrapping loop would never end.
constexpr float kWrapLoopLimit = 1.0e6f;

// The cosine and sine of an angle in radians, worked in double precision and rounded once to a float, so that
// the motion fields do not hang on the last bit of the single-precision routines.
float Cos(float radians)
{
    return float(std::cos(double(radians)));
}

float Sin(float radians)
{
    return float(std::sin(double(radians)));
}

// A speed along one axis of the direction. An infinite speed times an axis the direction does not take (0) is
// no number: that axis moves by nothing, a zero of the sign a finite speed gives.
float Along(float axis, float speed)
{
    if (axis == 0.0f && std::isinf(speed)) return axis * std::copysign(1.0f, speed);
    return axis * speed;
}

// The whole laps taken off a position that one lap on or back has left past an end, as a step longer than the
// whole path does: the position comes within the path, and the answer is the laps taken off.
float TakeWholeLaps(float* position)
{
    if (*position >= 0.0f && *position <= 1.0f) return 0.0f;
    const float laps = std::floor(*position);
    *position -= laps;
    return laps;
}

CPath* LivePath(int32_t index)
{
    if (index < 0) return nullptr;
    CPath* path = Path_Data(index);
    if (path == nullptr || !(path->GetLength() > 0.0f)) return nullptr;
    return path;
}
} // namespace

float Instance_Radians(float degrees)
{
    return float(double(degrees) * kPi / 180.0);
}

float Instance_Snap(float value)
{
    float whole = std::nearbyint(value);
    if (std::fabs(value - whole) < 0.0001f) return whole;
    return value;
}

float Math_FModF(float a, float b)
{
    return std::fmod(a, b);
}

void CInstance::UpdateHVSpeed()
{
    float a = Instance_Radians(m_Direction);
    float c = Cos(a);
    float s = Sin(a);
    // A direction that is infinite or no number has no cosine, but a speed of 0 still moves nothing along it.
    if (m_Speed == 0.0f && (std::isnan(c) || std::isnan(s))) c = s = 0.0f;
    m_HSpeed = Instance_Snap(Along(c, m_Speed));
    m_VSpeed = Instance_Snap(Along(s, -m_Speed));
    g_InstanceMotionPending = true;
    MarkBBoxDirty();
}

void CInstance::UpdateDirectionSpeed()
{
    if (m_HSpeed == 0.0f)
    {
        m_Direction = m_VSpeed > 0.0f ? 270.0f : (m_VSpeed < 0.0f ? 90.0f : 0.0f);
    }
    else
    {
        float d = float(std::atan2(double(m_VSpeed), double(m_HSpeed)) * 180.0 / kPi);
        m_Direction = d <= 0.0f ? -d : 360.0f - d;
    }
    m_Direction = std::fmod(Instance_Snap(m_Direction), 360.0f);
    float sum = m_HSpeed * m_HSpeed + m_VSpeed * m_VSpeed;
    m_Speed = Instance_Snap(std::sqrt(sum));
    g_InstanceMotionPending = true;
    MarkBBoxDirty();
}

void CInstance::SetDirection(float value)
{
    // An infinity (a real beyond the float range arrives as one) has no cosine: taken, it would give any speed
    // a motion that is no number and send the instance to a place that is none.
    if (std::isinf(value)) return;
    if (std::fabs(value) >= kWrapLoopLimit) value = std::fmod(value, 360.0f);
    while (value < 0.0f)
        value += 360.0f;
    while (value > 360.0f)
        value -= 360.0f;
    m_Direction = std::fmod(value, 360.0f);
    UpdateHVSpeed();
}

void CInstance::SetSpeed(float value)
{
    if (value == m_Speed) return;
    m_Speed = value;
    UpdateHVSpeed();
}

void CInstance::SetHSpeed(float value)
{
    if (value == m_HSpeed) return;
    m_HSpeed = value;
    UpdateDirectionSpeed();
}

void CInstance::SetVSpeed(float value)
{
    if (value == m_VSpeed) return;
    m_VSpeed = value;
    UpdateDirectionSpeed();
}

void CInstance::AddMotion(float direction, float amount)
{
    // Nothing is added along an infinity, which has no cosine.
    if (std::isinf(direction)) return;
    float a = Instance_Radians(direction);
    float c = Cos(a), s = Sin(a);
    // Adding nothing along a direction that has no cosine adds nothing.
    if (amount == 0.0f && (std::isnan(c) || std::isnan(s))) c = s = 0.0f;
    m_HSpeed += Along(c, amount);
    m_VSpeed -= Along(s, amount);
    UpdateDirectionSpeed();
}

void CInstance::ApplyFrictionGravity()
{
    if (m_Friction != 0.0f)
    {
        float next = m_Speed > 0.0f ? m_Speed - m_Friction : m_Speed + m_Friction;
        if ((m_Speed > 0.0f && next < 0.0f) || (m_Speed < 0.0f && next > 0.0f))
        {
            m_Speed = 0.0f;
            UpdateHVSpeed();
        }
        else if (m_Speed != 0.0f && next != m_Speed)
        {
            m_Speed = next;
            UpdateHVSpeed();
        }
    }
    if (m_Gravity != 0.0f) AddMotion(m_GravityDirection, m_Gravity);
}

void CInstance::SetFriction(float value)
{
    m_Friction = value;
    g_InstanceMotionPending = true;
}

void CInstance::SetGravity(float value)
{
    m_Gravity = value;
    g_InstanceMotionPending = true;
}

// A position that is no number is the path's start: kept as it is, it would hold the instance at the start for
// ever, never reaching either end.
void CInstance::SetPathPosition(float value)
{
    m_PathPosition = !(value > 0.0f) ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void CInstance::SetPathPositionPrevious(float value)
{
    m_PathPositionPrevious = !(value > 0.0f) ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void CInstance::StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction)
{
    m_PathIndex = path;
    g_InstanceMotionPending = true;
    if (path < 0) return;
    CPath* data = LivePath(path);
    if (data == nullptr)
    {
        m_PathIndex = -1;
        return;
    }
    m_PathSpeed = speed;
    m_PathPosition = m_PathPositionPrevious = speed >= 0.0f ? 0.0f : 1.0f;
    m_PathScale = scale;
    if (scale < 0.0f)
    {
        m_PathIndex = -1;
        return;
    }
    m_PathOrientation = orientation;
    m_PathEndAction = endAction;
    if (relative)
    {
        m_PathXStart = m_PathXStartPrevious = m_X;
        m_PathYStart = m_PathYStartPrevious = m_Y;
        return;
    }
    PathPoint at = data->GetPosition(speed < 0.0f ? 1.0f : 0.0f);
    SetPosition(at.x, at.y);
    PathPoint first = data->GetPosition(0.0f);
    m_PathXStart = m_PathXStartPrevious = first.x;
    m_PathYStart = m_PathYStartPrevious = first.y;
}

void CInstance::ReturnToPreviousPathPosition()
{
    SetPathPosition(m_PathPositionPrevious);
    m_PathXStart = m_PathXStartPrevious;
    m_PathYStart = m_PathYStartPrevious;
}

bool CInstance::AdvancePath()
{
    CPath* path = LivePath(m_PathIndex);
    if (path == nullptr) return false;
    m_PathXStartPrevious = m_PathXStart;
    m_PathYStartPrevious = m_PathYStart;
    float o = Instance_Radians(m_PathOrientation);
    float c = Cos(o);
    float s = Sin(o);
    float length = path->GetLength();

    PathPoint here = path->GetPosition(m_PathPosition);
    float step = m_PathSpeed * (here.speed / (m_PathScale * 100.0f));
    // A step that is no number (a path speed or scale that is none) moves nothing along the path: kept, the
    // position would hold the instance at the path's start for ever, reaching neither end. An infinite step (a path
    // scale of 0, a path speed beyond the float range) lands on the end it runs to: kept infinite, the position would
    // stay past that end whatever the end action did, reaching it again at every step for ever.
    const float advanced = float(m_PathPosition + step / length);
    if (std::isinf(advanced))
        m_PathPosition = advanced > 0.0f ? 1.0f : 0.0f;
    else if (!std::isnan(advanced))
        m_PathPosition = advanced;

    bool reachedEnd = false;
    if (m_PathPosition >= 1.0f || m_PathPosition <= 0.0f)
    {
        const bool moving = m_PathSpeed != 0.0f;
        reachedEnd = moving;
        // The start is reached by a position of 0 or less: a walk back that lands on it exactly has reached it
        // too, and taken for the end it would be sent a whole path on. A walk of no speed reaches neither end:
        // restarting or continuing it would jump it to the other end and, in the next step, back.
        const bool atStart = m_PathPosition < 1.0f;
        switch (m_PathEndAction)
        {
        case 1:
            if (!moving) break;
            m_PathPosition = atStart ? m_PathPosition + 1.0f : m_PathPosition - 1.0f;
            TakeWholeLaps(&m_PathPosition);
            break;
        case 2:
        {
            if (!moving) break;
            PathPoint end = path->GetPosition(1.0f);
            PathPoint start = path->GetPosition(0.0f);
            float dx = end.x - start.x;
            float dy = end.y - start.y;
            float shiftX = (c * dx + s * dy) * m_PathScale;
            float shiftY = (c * dy - s * dx) * m_PathScale;
            if (atStart)
            {
                m_PathPosition += 1.0f;
                m_PathXStart -= shiftX;
                m_PathYStart -= shiftY;
            }
            else
            {
                m_PathXStart += shiftX;
                m_PathYStart += shiftY;
                m_PathPosition -= 1.0f;
            }
            if (const float laps = TakeWholeLaps(&m_PathPosition); laps != 0.0f)
            {
                m_PathXStart += laps * shiftX;
                m_PathYStart += laps * shiftY;
            }
            break;
        }
        case 3:
        {
            if (!moving) break;
            // How far from the start the walk has gone, once turned at the start when it ran past it.
            const float walked = atStart ? -m_PathPosition : m_PathPosition;
            if (atStart)
            {
                m_PathPosition = -m_PathPosition;
                m_PathSpeed = std::fabs(m_PathSpeed);
            }
            else
            {
                m_PathPosition = 2.0f - m_PathPosition;
                m_PathSpeed = -std::fabs(m_PathSpeed);
            }
            // One turn that leaves it past the other end too: it turns at every end it passes, two paths a round.
            if (m_PathPosition < 0.0f || m_PathPosition > 1.0f)
            {
                const float within = std::fmod(walked, 2.0f);
                const bool forward = within < 1.0f;
                m_PathPosition = forward ? within : 2.0f - within;
                m_PathSpeed = forward ? std::fabs(m_PathSpeed) : -std::fabs(m_PathSpeed);
            }
            break;
        }
        case 0:
            if (m_PathSpeed != 0.0f)
            {
                m_PathPosition = 1.0f;
                m_PathIndex = -1;
            }
            break;
        default:
            m_PathPosition = 1.0f;
            m_PathIndex = -1;
            break;
        }
    }

    PathPoint at = path->GetPosition(m_PathPosition);
    PathPoint origin = path->GetPosition(0.0f);
    float px = at.x - origin.x;
    float py = at.y - origin.y;
    float nx = m_PathXStart + (s * py + c * px) * m_PathScale;
    float ny = m_PathYStart + (c * py - s * px) * m_PathScale;
    // A scale or orientation that is no number or infinite puts the point nowhere: the instance stays.
    if (!std::isfinite(nx) || !std::isfinite(ny)) return reachedEnd;
    SetHSpeed(nx - m_X);
    SetVSpeed(ny - m_Y);
    if (m_Speed != 0.0f)
    {
        m_Speed = 0.0f;
        UpdateHVSpeed();
    }
    if (nx != m_X || ny != m_Y)
    {
        m_X = nx;
        m_Y = ny;
        MarkBBoxDirty();
    }
    return reachedEnd;
}
