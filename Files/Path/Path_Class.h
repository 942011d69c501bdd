// A path: control points entered by the game or the container, and the polyline computed from them that
// instances follow by fraction of its length.
#pragma once

#include <cstdint>

// Speed is a percentage of the follower's path speed.
struct PathPoint
{
    float x;
    float y;
    float speed;
};
static_assert(sizeof(PathPoint) == 12, "a PATH record stores its points as three floats");

struct PathComputedPoint
{
    float x;
    float y;
    float speed;
    float distance; // along the polyline from its first point
};
static_assert(sizeof(PathComputedPoint) == 16);

constexpr int32_t PATH_KIND_STRAIGHT = 0;
constexpr int32_t PATH_KIND_SMOOTH = 1;
constexpr int32_t PATH_PRECISION_MAX = 8;

// Size of a PATH record before its points: name, kind, closed, precision, point count.
constexpr uint32_t PATH_RECORD_HEADER_SIZE = 20;

class CPath
{
public:
    CPath();
    ~CPath();
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;

    // The record must lie whole in memory: its header and as many points as its count says.
    void LoadFromChunk(const uint8_t* record);
    void Assign(const CPath* source);
    void Clear();

    void InsertPoint(int32_t index, float x, float y, float speed);
    int32_t AddPoint(float x, float y, float speed);
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    PathPoint GetPoint(int32_t index) const;

    int32_t GetPointCount() const { return m_ControlCount; }
    int32_t GetKind() const { return m_Kind; }
    bool GetClosed() const { return m_Closed != 0; }
    int32_t GetPrecision() const { return m_Precision; }
    float GetLength() const { return m_Length; }
    float GetTime() const { return m_Time; }

    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    void SetPrecision(int32_t precision);

    PathPoint GetPosition(float t) const;
    float GetX(float t) const { return GetPosition(t).x; }
    float GetY(float t) const { return GetPosition(t).y; }
    float GetSpeed(float t) const { return GetPosition(t).speed; }

    void Shift(float dx, float dy);
    void Reverse();
    void Append(const CPath* other);
    void Mirror();
    void Flip();
    void Rotate(float angle);
    void Scale(float sx, float sy);

    void Draw(float x, float y, bool absolute) const;

    // The polyline, for path motion and tests.
    int32_t GetComputedCount() const { return m_ComputedCount; }
    const PathComputedPoint& GetComputed(int32_t index) const { return m_pComputed[index]; }

private:
    void Recompute();
    // The distance of computed point i and the length and time up to it, from those of the point before it.
    void ExtendLength(int32_t i);
    void ComputeStraight();
    void ComputeSmooth();
    void Subdivide(int32_t depth, PathComputedPoint start, PathComputedPoint control, PathComputedPoint end);
    // By value: the closing point of a loop is copied from the array that this may grow.
    void Output(PathComputedPoint point);
    void ComputeLength();
    void GrowControl(int32_t needed);
    void Centre(float* cx, float* cy) const;

    int32_t m_ControlCapacity;
    PathPoint* m_pControl;
    int32_t m_ComputedCapacity;
    PathComputedPoint* m_pComputed;
    int32_t m_ControlCount;
    int32_t m_Kind;
    uint8_t m_Closed;
    int32_t m_Precision;
    int32_t m_ComputedCount;
    float m_Length;
    float m_Time;
};
