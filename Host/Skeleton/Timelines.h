// The keyed timelines of an animation; shared by the JSON reader that builds them and the animation code.
#pragma once

#include "Host/Skeleton/Skeleton.h"

#include <vector>

// Easing between one key and the next: linear, held, or a cubic Bezier through (0,0), (cx1,cy1), (cx2,cy2),
// (1,1).
struct SkCurve
{
    enum Kind : uint8_t
    {
        LINEAR,
        STEPPED,
        BEZIER
    } kind = LINEAR;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
    float Apply(float percent) const;
};

class SkTimeline
{
public:
    virtual ~SkTimeline() = default;
    virtual void Apply(SkSkeleton* skeleton, float lastTime, float time, std::vector<SkEvent>* events,
                       float alpha) const = 0;
    // Times of the keys, never decreasing.
    std::vector<float> times;
    float LastTime() const { return times.empty() ? 0 : times.back(); }

protected:
    // The index of the first key after time; keys.size() when none. Time is at or past the first key.
    size_t KeyAfter(float time) const;
};

// Bone timelines: rotate (values: angle), translate and scale (values: x, y pairs).
class SkBoneTimeline : public SkTimeline
{
public:
    enum Kind
    {
        ROTATE,
        TRANSLATE,
        SCALE
    };
    SkBoneTimeline(Kind k, int32_t bone) : kind(k), boneIndex(bone) {}
    void Apply(SkSkeleton* skeleton, float lastTime, float time, std::vector<SkEvent>* events,
               float alpha) const override;
    Kind kind;
    int32_t boneIndex;
    std::vector<float> values;
    std::vector<SkCurve> curves;
};

class SkColorTimeline : public SkTimeline
{
public:
    explicit SkColorTimeline(int32_t slot) : slotIndex(slot) {}
    void Apply(SkSkeleton* skeleton, float lastTime, float time, std::vector<SkEvent>* events,
               float alpha) const override;
    int32_t slotIndex;
    std::vector<float> values; // r, g, b, a per key
    std::vector<SkCurve> curves;
};

class SkAttachmentTimeline : public SkTimeline
{
public:
    explicit SkAttachmentTimeline(int32_t slot) : slotIndex(slot) {}
    void Apply(SkSkeleton* skeleton, float lastTime, float time, std::vector<SkEvent>* events,
               float alpha) const override;
    int32_t slotIndex;
    std::vector<std::string> names; // empty: no attachment
};

class SkEventTimeline : public SkTimeline
{
public:
    void Apply(SkSkeleton* skeleton, float lastTime, float time, std::vector<SkEvent>* events,
               float alpha) const override;
    std::vector<SkEvent> keys;
};
