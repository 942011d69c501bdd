// Animations: keyed timelines applied to a skeleton, and the animation state that plays them on tracks with
// crossfades between one animation and the next.
#include "Host/Skeleton/Timelines.h"

#include <algorithm>
#include <cmath>

namespace
{
// Into -180..180, without looping on a large value.
float WrapDegrees(float amount)
{
    // 270 / 360 rounds to 1 and gives -90; 350 gives -10. Exactly 180 or -180 is left alone.
    if (amount > 180.0f || amount < -180.0f) amount -= 360.0f * std::round(amount / 360.0f);
    return amount;
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// A track time as the animation is applied at it: within its loop for a looping one, taken there before it is
// narrowed to single precision; a time before the start (-1, never applied) stays as it is.
float Within(const SkTrackEntry* entry, double time)
{
    const double duration = entry->animation->duration;
    if (entry->loop && duration > 0 && time > 0) return float(std::fmod(time, duration));
    return float(time);
}
} // namespace

// Turns the share of time passed between two keys into the share of the value change. The curve is
// a cubic Bezier from (0, 0) to (1, 1): x is time, y is progress, and the two control points bend
// it.
float SkCurve::Apply(float percent) const
{
    if (kind == LINEAR) return percent;
    // Progress stays at 0, so the earlier key's value holds until the next key's time, when
    // KeyAfter moves on to the next pair.
    if (kind == STEPPED) return 0;
    // x(t) grows with t for control x within 0..1 (the reader clamps them), so bisection finds t.
    float lo = 0, hi = 1, t = percent;
    // Each round halves the interval, so 24 rounds leave t within about 6e-8, roughly what a float
    // can tell apart near 1.
    for (int i = 0; i < 24; ++i)
    {
        t = (lo + hi) * 0.5f;
        const float u = 1 - t;
        const float x = 3 * u * u * t * cx1 + 3 * u * t * t * cx2 + t * t * t;
        if (x < percent) lo = t;
        else hi = t;
    }
    // The same polynomial for y at the t just found. Nothing here limits cy1 and cy2, so the
    // result can leave 0..1 and the value then overshoots its key.
    const float u = 1 - t;
    return 3 * u * u * t * cy1 + 3 * u * t * t * cy2 + t * t * t;
}

// Index of the first key strictly later than time, which needs times in ascending order. With keys
// at 0, 1 and 2, time 1 gives 2 and time 2 gives 3, the size, meaning past the last key. The key
// in force is the one before, so callers must rule out a time ahead of the first key.
size_t SkTimeline::KeyAfter(float time) const
{
    return size_t(std::upper_bound(times.begin(), times.end(), time) - times.begin());
}

// Works out the keyed value at time, combines it with the setup pose, and moves the bone from its
// present pose towards that target by alpha. Alpha 1 sets the target outright; a smaller one
// blends with what was applied before, which is how a crossfade works.
void SkBoneTimeline::Apply(SkSkeleton* skeleton, float, float time, std::vector<SkEvent>*, float alpha) const
{
    // Before its first key a timeline leaves the bone as it found it.
    if (times.empty() || time < times[0]) return;
    SkBone* bone = skeleton->bones[size_t(boneIndex)];
    const SkBoneData* setup = bone->data;
    const size_t stride = kind == ROTATE ? 1 : 2;
    const size_t next = KeyAfter(time);
    float vx, vy = 0;
    if (next >= times.size())
    {
        vx = values[(times.size() - 1) * stride];
        if (stride == 2) vy = values[(times.size() - 1) * 2 + 1];
    }
    else
    {
        // The early return above makes next at least 1 here.
        const size_t prev = next - 1;
        const float span = times[next] - times[prev];
        float percent = span > 0 ? (time - times[prev]) / span : 1;
        percent = curves[prev].Apply(std::clamp(percent, 0.0f, 1.0f));
        if (kind == ROTATE)
        {
            const float from = values[prev];
            // Turns the short way: from 170 to -170 the difference of -340 wraps to 20, so halfway
            // is 180 and not 0.
            vx = from + WrapDegrees(values[next] - from) * percent;
        }
        else
        {
            vx = Lerp(values[prev * 2], values[next * 2], percent);
            vy = Lerp(values[prev * 2 + 1], values[next * 2 + 1], percent);
        }
    }
    switch (kind)
    {
    case ROTATE:
        // Wrapped once more because the bone's present angle may be on the other side of the half
        // turn from the target; without it a blend could spin the long way round.
        bone->rotation += WrapDegrees(setup->rotation + vx - bone->rotation) * alpha;
        break;
    case TRANSLATE:
        bone->x += (setup->x + vx - bone->x) * alpha;
        bone->y += (setup->y + vy - bone->y) * alpha;
        break;
    case SCALE:
        // Scale keys multiply the setup scale, where rotation and translation keys add to the
        // setup pose: setup 2 with key 1.5 aims at 3.
        bone->scaleX += (setup->scaleX * vx - bone->scaleX) * alpha;
        bone->scaleY += (setup->scaleY * vy - bone->scaleY) * alpha;
        break;
    }
}

// Keys hold four values each, r, g, b and a, and are the colour itself, not a change to the setup
// colour. Alpha blends from the slot's present colour as for bones.
void SkColorTimeline::Apply(SkSkeleton* skeleton, float, float time, std::vector<SkEvent>*, float alpha) const
{
    if (times.empty() || time < times[0]) return;
    const size_t next = KeyAfter(time);
    float c[4];
    if (next >= times.size())
    {
        for (int i = 0; i < 4; ++i)
            c[i] = values[(times.size() - 1) * 4 + size_t(i)];
    }
    else
    {
        const size_t prev = next - 1;
        const float span = times[next] - times[prev];
        float percent = span > 0 ? (time - times[prev]) / span : 1;
        percent = curves[prev].Apply(std::clamp(percent, 0.0f, 1.0f));
        for (int i = 0; i < 4; ++i)
            c[i] = Lerp(values[prev * 4 + size_t(i)], values[next * 4 + size_t(i)], percent);
    }
    SkSlot* slot = skeleton->slots[size_t(slotIndex)];
    slot->r += (c[0] - slot->r) * alpha;
    slot->g += (c[1] - slot->g) * alpha;
    slot->b += (c[2] - slot->b) * alpha;
    slot->a += (c[3] - slot->a) * alpha;
}

// An attachment cannot be blended, so alpha is ignored: in a crossfade the incoming animation,
// applied second, shows its attachment from the start of the fade.
void SkAttachmentTimeline::Apply(SkSkeleton* skeleton, float, float time, std::vector<SkEvent>*, float) const
{
    if (times.empty() || time < times[0]) return;
    const size_t key = KeyAfter(time) - 1;
    SkSlot* slot = skeleton->slots[size_t(slotIndex)];
    const std::string& name = names[key];
    // An empty name is a key that takes the slot's attachment away.
    slot->SetAttachment(name.empty() ? nullptr : skeleton->GetAttachment(slotIndex, name));
}

// Collects the keys later than lastTime and up to and including time, so successive calls that
// carry on from each other report a key once. A null list, as passed for an outgoing animation,
// collects nothing.
void SkEventTimeline::Apply(SkSkeleton*, float lastTime, float time, std::vector<SkEvent>* events, float) const
{
    if (events == nullptr || times.empty()) return;
    // Keys at 0, 0.5 and 0.9 in a loop of 1, going from 0.8 to 0.1: the inner call adds the key at
    // 0.9, then the -1 lets the key at 0 in.
    if (lastTime > time)
    {
        // Wrapped round a loop: the keys after the old time first, then from the start.
        Apply(nullptr, lastTime, 3.4e38f, events, 0);
        lastTime = -1;
    }
    else if (lastTime >= times.back())
        return;
    if (time < times[0]) return;
    size_t i = lastTime < times[0] ? 0 : KeyAfter(lastTime);
    for (; i < times.size() && times[i] <= time; ++i)
        events->push_back(keys[i]);
}

SkAnimation::SkAnimation(std::string n, std::vector<std::unique_ptr<SkTimeline>> t, float d)
    : name(std::move(n)), timelines(std::move(t)), duration(d)
{
}

SkAnimation::~SkAnimation() = default;

void SkAnimation::Apply(SkSkeleton* skeleton, float lastTime, float time, bool loop, std::vector<SkEvent>* events,
                        float alpha) const
{
    if (loop && duration > 0)
    {
        time = std::fmod(time, duration);
        // A negative lastTime is kept, not wrapped: it lies before every key from 0 on, so an
        // event at time 0 fires on the first pass.
        if (lastTime > 0) lastTime = std::fmod(lastTime, duration);
    }
    for (const auto& timeline : timelines)
        timeline->Apply(skeleton, lastTime, time, events, alpha);
}

bool SkAnimationStateData::SetMixByName(const std::string& from, const std::string& to, float duration)
{
    const SkAnimation* a = skeletonData->FindAnimation(from);
    const SkAnimation* b = skeletonData->FindAnimation(to);
    // An unknown name stores nothing and answers false.
    if (a == nullptr || b == nullptr) return false;
    SetMix(a, b, duration);
    return true;
}

void SkAnimationStateData::SetMix(const SkAnimation* from, const SkAnimation* to, float duration)
{
    // The pair is ordered: a mix from one animation to another says nothing about the way back. A
    // duration that is not finite becomes 0, which SetAnimation treats as a straight cut.
    mixes[{from, to}] = std::isfinite(duration) ? duration : 0;
}

float SkAnimationStateData::GetMix(const SkAnimation* from, const SkAnimation* to) const
{
    auto it = mixes.find({from, to});
    return it != mixes.end() ? it->second : defaultMix;
}

// Only moves the clocks; Apply poses the skeleton and reports events afterwards.
void SkAnimationState::Update(float delta)
{
    // An infinity or NaN added to a track's time would stay there for good.
    if (!std::isfinite(delta)) return;
    for (auto& track : m_Tracks)
    {
        SkTrackEntry* entry = track.get();
        if (entry == nullptr) continue;
        const float d = delta * entry->timeScale;
        entry->time += d;
        if (entry->previous)
        {
            // The outgoing animation and the fade run at the new entry's time scale: at timeScale
            // 2 a fade of 0.2 is over in 0.1.
            entry->previous->time += d;
            entry->mixTime += d;
        }
    }
}

// Poses the skeleton track by track from index 0 up, so a later track writes over or blends with
// what earlier ones set. Within a track the outgoing animation goes first at full strength, then
// the current one over it; the listener is told after the posing.
void SkAnimationState::Apply(SkSkeleton* skeleton)
{
    for (size_t i = 0; i < m_Tracks.size(); ++i)
    {
        SkTrackEntry* entry = m_Tracks[i].get();
        if (entry == nullptr) continue;
        m_Events.clear();
        double time = entry->time;
        const double lastTime = entry->lastTime;
        const float endTime = entry->endTime;
        const bool loop = entry->loop;
        if (!loop && time > endTime) time = endTime;
        if (SkTrackEntry* previous = entry->previous.get())
        {
            double previousTime = previous->time;
            if (!previous->loop && previousTime > previous->endTime) previousTime = previous->endTime;
            // Equal times and no event list: the outgoing animation still poses the skeleton but
            // reports no events.
            previous->animation->Apply(skeleton, Within(previous, previousTime), Within(previous, previousTime),
                                       previous->loop, nullptr, 1);
            // 0.05 into a fade of 0.2 gives 0.25. At 1 the outgoing entry is freed, so later
            // passes apply the current animation alone.
            float alpha = entry->mixDuration > 0 ? float(entry->mixTime / entry->mixDuration) : 1;
            if (alpha >= 1)
            {
                alpha = 1;
                entry->previous.reset();
            }
            entry->animation->Apply(skeleton, Within(entry, lastTime), Within(entry, time), loop, &m_Events, alpha);
        }
        else
            entry->animation->Apply(skeleton, Within(entry, lastTime), Within(entry, time), loop, &m_Events, 1);

        bool complete = false;
        if (endTime > 0)
        {
            // A loop has ended when the position within it falls back: length 1, from 0.9 to 1.1,
            // compares 0.9 with 0.1. A negative lastTime means no earlier pass to compare with.
            if (loop) complete = lastTime >= 0 && std::fmod(lastTime, endTime) > std::fmod(entry->time, endTime);
            else complete = lastTime < endTime && entry->time >= endTime;
        }
        if (listener != nullptr)
        {
            // Whole loops played so far: time 2.3 with length 1 gives 2. The cap keeps the
            // conversion within int32_t.
            const int32_t count = endTime > 0 ? int32_t(std::min(entry->time / endTime, 2.0e9)) : 0;
            for (const SkEvent& e : m_Events)
                listener(this, int32_t(i), SK_EVENT_EVENT, &e, 0);
            if (complete) listener(this, int32_t(i), SK_EVENT_COMPLETE, nullptr, count);
            // The listener may have replaced or cleared the track.
            if (i >= m_Tracks.size() || m_Tracks[i].get() != entry) continue;
        }
        // Set here and not in Update, so several updates between two passes still count as one
        // span for events.
        entry->lastTime = entry->time;
    }
}

// Starts an animation on a track and answers its entry, which the state owns: the pointer dies
// once the entry is cleared, or replaced and faded out. Null when the animation is null or the
// index is outside 0 to kMaxTracks - 1.
SkTrackEntry* SkAnimationState::SetAnimation(int32_t trackIndex, const SkAnimation* animation, bool loop)
{
    if (animation == nullptr || trackIndex < 0 || trackIndex >= kMaxTracks) return nullptr;
    // Tracks skipped over by the growth stay null, which Update and Apply pass by.
    if (size_t(trackIndex) >= m_Tracks.size()) m_Tracks.resize(size_t(trackIndex) + 1);
    auto entry = std::make_unique<SkTrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    entry->endTime = animation->duration;
    // Taken out before the listener hears of the end, so GetCurrent answers null for this track
    // during that call.
    std::unique_ptr<SkTrackEntry> current = std::move(m_Tracks[size_t(trackIndex)]);
    if (current)
    {
        if (listener != nullptr) listener(this, trackIndex, SK_EVENT_END, nullptr, 0);
        // With no mix time the old entry is not kept and is freed on return: a cut.
        entry->mixDuration = data->GetMix(current->animation, animation);
        if (entry->mixDuration > 0)
        {
            // Only the outgoing animation is faded from; one it was still fading from is dropped.
            current->previous.reset();
            entry->previous = std::move(current);
        }
    }
    SkTrackEntry* result = entry.get();
    m_Tracks[size_t(trackIndex)] = std::move(entry);
    // Told after the entry is in place, so the listener can already reach it through GetCurrent.
    if (listener != nullptr) listener(this, trackIndex, SK_EVENT_START, nullptr, 0);
    return result;
}

SkTrackEntry* SkAnimationState::SetAnimationByName(int32_t trackIndex, const std::string& name, bool loop)
{
    // A name that is not found leaves the track playing what it was.
    return SetAnimation(trackIndex, data->skeletonData->FindAnimation(name), loop);
}

void SkAnimationState::ClearTrack(int32_t trackIndex)
{
    if (trackIndex < 0 || size_t(trackIndex) >= m_Tracks.size() || !m_Tracks[size_t(trackIndex)]) return;
    // The slot is emptied first and the entry freed on return, after the listener has run. The
    // vector keeps its size.
    std::unique_ptr<SkTrackEntry> gone = std::move(m_Tracks[size_t(trackIndex)]);
    if (listener != nullptr) listener(this, trackIndex, SK_EVENT_END, nullptr, 0);
}

void SkAnimationState::ClearTracks()
{
    // Goes through ClearTrack so that each track in use reports its end.
    for (int32_t i = 0; i < int32_t(m_Tracks.size()); ++i)
        ClearTrack(i);
    m_Tracks.clear();
}

SkTrackEntry* SkAnimationState::GetCurrent(int32_t trackIndex) const
{
    if (trackIndex < 0 || size_t(trackIndex) >= m_Tracks.size()) return nullptr;
    return m_Tracks[size_t(trackIndex)].get();
}
