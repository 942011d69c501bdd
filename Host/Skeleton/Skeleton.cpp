// Posed skeletons: bones with their world transforms, slots, skins and attachment geometry, and the bounds
// made of the bounding-box polygons.
#include "Host/Skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace
{
// One flag shared by all skeletons. It is read only while a bone's world transform is computed, so
// a change leaves matrices already built as they are until the next UpdateWorldTransform.
bool g_YDown = false;
constexpr float kDegRad = 3.14159265358979323846f / 180.0f;
} // namespace

void SkBone_SetYDown(bool yDown)
{
    g_YDown = yDown;
}

bool SkBone_IsYDown()
{
    return g_YDown;
}

// ---------------------------------------------------------------------------------------------------------
// Attachments.

void SkRegionAttachment::SetRegion(const SkAtlasRegion* r)
{
    region = r;
    // A null region clears only the pointer: the uvs and the trim sizes keep the values of the
    // region set before.
    if (r == nullptr) return;
    // On a rotated region the coordinates move on by one corner: corner 1 takes (u, v2), which
    // corner 0 has on an upright one. MapRegionUVs turns mesh coordinates the same way, so the two
    // must change together.
    if (r->rotate)
    {
        uvs[0] = r->u2, uvs[1] = r->v2;
        uvs[2] = r->u, uvs[3] = r->v2;
        uvs[4] = r->u, uvs[5] = r->v;
        uvs[6] = r->u2, uvs[7] = r->v;
    }
    else
    {
        uvs[0] = r->u, uvs[1] = r->v2;
        uvs[2] = r->u, uvs[3] = r->v;
        uvs[4] = r->u2, uvs[5] = r->v;
        uvs[6] = r->u2, uvs[7] = r->v2;
    }
    // The trim values are only copied here. The corner offsets still follow the old region until
    // UpdateOffset runs.
    regionOffsetX = r->offsetX;
    regionOffsetY = r->offsetY;
    regionWidth = float(r->width);
    regionHeight = float(r->height);
    regionOriginalWidth = float(r->originalWidth);
    regionOriginalHeight = float(r->originalHeight);
}

// Bakes placement, scale, rotation and trim into offset, the only geometry ComputeWorldVertices
// reads. Call it again after changing any of these fields, or the old corners are drawn.
void SkRegionAttachment::UpdateOffset()
{
    // A region trimmed of empty borders keeps its place inside the untrimmed size.
    const float regionScaleX = regionOriginalWidth > 0 ? width / regionOriginalWidth * scaleX : 0;
    // An original size of zero gives scale 0 instead of a division by zero, and the corners then
    // fall together on that axis.
    const float regionScaleY = regionOriginalHeight > 0 ? height / regionOriginalHeight * scaleY : 0;
    // With width 100, scaleX 1, an original width of 50, a trim offset of 5 and a trimmed width of
    // 40, regionScaleX is 2, so localX is -50 + 10 = -40 and localX2 is -40 + 80 = 40.
    const float localX = -width / 2 * scaleX + regionOffsetX * regionScaleX;
    const float localY = -height / 2 * scaleY + regionOffsetY * regionScaleY;
    const float localX2 = localX + regionWidth * regionScaleX;
    const float localY2 = localY + regionHeight * regionScaleY;
    const float radians = rotation * kDegRad;
    const float c = std::cos(radians), s = std::sin(radians);
    // x and y are added only to the cosine products. Each corner below combines one cosine and one
    // sine product per coordinate, so the placement is counted once.
    const float xc = localX * c + x, xs = localX * s;
    const float yc = localY * c + y, ys = localY * s;
    const float x2c = localX2 * c + x, x2s = localX2 * s;
    const float y2c = localY2 * c + y, y2s = localY2 * s;
    offset[0] = xc - ys, offset[1] = yc + xs;
    offset[2] = xc - y2s, offset[3] = y2c + xs;
    offset[4] = x2c - y2s, offset[5] = y2c + x2s;
    offset[6] = x2c - ys, offset[7] = yc + x2s;
}

// Writes eight floats to out. The bone's world transform must be up to date, as the matrix is used
// as it stands.
void SkRegionAttachment::ComputeWorldVertices(float skeletonX, float skeletonY, const SkBone* bone, float* out) const
{
    const float x = skeletonX + bone->worldX, y = skeletonY + bone->worldY;
    for (int i = 0; i < 8; i += 2)
    {
        out[i] = offset[i] * bone->m00 + offset[i + 1] * bone->m01 + x;
        out[i + 1] = offset[i] * bone->m10 + offset[i + 1] * bone->m11 + y;
    }
}

// out needs room for as many floats as vertices holds.
void SkBoundingBoxAttachment::ComputeWorldVertices(float skeletonX, float skeletonY, const SkBone* bone,
                                                   float* out) const
{
    const float x = skeletonX + bone->worldX, y = skeletonY + bone->worldY;
    // Testing i + 1 against the size, rather than i against size - 1, keeps an empty list from
    // wrapping around to a huge unsigned bound; it also skips an odd last value.
    for (size_t i = 0; i + 1 < vertices.size(); i += 2)
    {
        out[i] = vertices[i] * bone->m00 + vertices[i + 1] * bone->m01 + x;
        out[i + 1] = vertices[i] * bone->m10 + vertices[i + 1] * bone->m11 + y;
    }
}

namespace
{
void MapRegionUVs(const SkAtlasRegion* region, const std::vector<float>& regionUVs, std::vector<float>& uvs)
{
    uvs.resize(regionUVs.size());
    // Without a region the coordinates pass through unchanged, as if the region covered the whole
    // page.
    if (region == nullptr)
    {
        uvs = regionUVs;
        return;
    }
    const float w = region->u2 - region->u, h = region->v2 - region->v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2)
    {
        if (region->rotate)
        {
            // The axes swap and the second one runs backwards. With u 0.2, u2 0.6, v 0.5 and v2
            // 0.9, the region point (0.25, 0.5) lands at u = 0.2 + 0.5 * 0.4 = 0.4 and v = 0.9 -
            // 0.25 * 0.4 = 0.8.
            uvs[i] = region->u + regionUVs[i + 1] * w;
            uvs[i + 1] = region->v + h - regionUVs[i] * h;
        }
        else
        {
            uvs[i] = region->u + regionUVs[i] * w;
            uvs[i + 1] = region->v + regionUVs[i + 1] * h;
        }
    }
}
} // namespace

// uvs is derived from region and regionUVs, so run this again after either changes.
void SkMeshAttachment::UpdateUVs()
{
    MapRegionUVs(region, regionUVs, uvs);
}

void SkMeshAttachment::ComputeWorldVertices(float skeletonX, float skeletonY, const SkSlot* slot, float* out) const
{
    const SkBone* bone = slot->bone;
    const float x = skeletonX + bone->worldX, y = skeletonY + bone->worldY;
    for (size_t i = 0; i + 1 < vertices.size(); i += 2)
    {
        out[i] = vertices[i] * bone->m00 + vertices[i + 1] * bone->m01 + x;
        out[i + 1] = vertices[i] * bone->m10 + vertices[i + 1] * bone->m11 + y;
    }
}

void SkSkinnedMeshAttachment::UpdateUVs()
{
    MapRegionUVs(region, regionUVs, uvs);
}

// Each vertex is the weighted sum of the places its bones would put it, each bone having its own
// local point for it. out receives two floats per vertex.
void SkSkinnedMeshAttachment::ComputeWorldVertices(float skeletonX, float skeletonY,
                                                   const std::vector<SkBone*>& skeletonBones, float* out) const
{
    // The reader checked every count and index against the bones and the weights.
    size_t b = 0, w = 0, o = 0;
    // b walks the bone list and w the weights, in step. With bones {2, 0, 3, 1, 0} the first
    // vertex blends bones 0 and 3 from weights 0 to 5, and the second follows bone 0 alone from
    // weights 6 to 8.
    while (b < bones.size())
    {
        const int32_t count = bones[b++];
        float wx = 0, wy = 0;
        for (int32_t k = 0; k < count; ++k, ++b, w += 3)
        {
            const SkBone* bone = skeletonBones[size_t(bones[b])];
            const float vx = weights[w], vy = weights[w + 1], weight = weights[w + 2];
            wx += (vx * bone->m00 + vy * bone->m01 + bone->worldX) * weight;
            wy += (vx * bone->m10 + vy * bone->m11 + bone->worldY) * weight;
        }
        // The skeleton position is added after the blend, so the weights do not scale it, while
        // each bone's own position is weighted.
        out[o++] = wx + skeletonX;
        out[o++] = wy + skeletonY;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Skins.

void SkSkin::AddAttachment(int32_t slotIndex, const std::string& n, SkAttachment* attachment)
{
    // The attachment replaced under this key is destroyed here, so no slot may still point to it.
    m_Attachments[{slotIndex, n}].reset(attachment);
}

SkAttachment* SkSkin::GetAttachment(int32_t slotIndex, const std::string& n) const
{
    // find, unlike the subscript operator, adds no empty entry for a missing key. The skin keeps
    // ownership of what is returned.
    auto it = m_Attachments.find({slotIndex, n});
    return it != m_Attachments.end() ? it->second.get() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Skeleton data look-ups.

SkSkeletonData::SkSkeletonData() = default;
SkSkeletonData::~SkSkeletonData() = default;

// A linear scan, so among duplicate names the earliest wins. The other look-ups by name in bones,
// slots, skins, animations and events work the same way.
int32_t SkSkeletonData::FindBoneIndex(const std::string& n) const
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return int32_t(i);
    return -1;
}

int32_t SkSkeletonData::FindSlotIndex(const std::string& n) const
{
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == n) return int32_t(i);
    return -1;
}

SkSkin* SkSkeletonData::FindSkin(const std::string& n) const
{
    for (const auto& s : skins)
        if (s->name == n) return s.get();
    return nullptr;
}

SkAnimation* SkSkeletonData::FindAnimation(const std::string& n) const
{
    for (const auto& a : animations)
        if (a->name == n) return a.get();
    return nullptr;
}

const SkEventData* SkSkeletonData::FindEvent(const std::string& n) const
{
    for (const auto& e : events)
        if (e->name == n) return e.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Bones and skeletons.

void SkBone::SetToSetupPose()
{
    // Restores the local pose only. The world matrix keeps its old values until
    // UpdateWorldTransform.
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
}

// Reads the parent's world values, so the parent must have been updated first in the same pass.
void SkBone::UpdateWorldTransform(bool flipX, bool flipY)
{
    // The two mirrorings cancel out: with flipY and the y-down setting both on, y is not mirrored.
    const bool mirrorY = flipY != g_YDown;
    if (parent != nullptr)
    {
        // The parent's matrix already carries the flips, so a child's position must not be
        // mirrored again; only a root does that itself. The position follows the parent even when
        // scale and rotation are not inherited.
        worldX = x * parent->m00 + y * parent->m01 + parent->worldX;
        worldY = x * parent->m10 + y * parent->m11 + parent->worldY;
        worldScaleX = data->inheritScale ? parent->worldScaleX * scaleX : scaleX;
        worldScaleY = data->inheritScale ? parent->worldScaleY * scaleY : scaleY;
        // With the parent at 30 degrees and this bone at 15, the result is 45, or 15 when rotation
        // is not inherited.
        worldRotation = data->inheritRotation ? parent->worldRotation + rotation : rotation;
    }
    else
    {
        worldX = flipX ? -x : x;
        worldY = mirrorY ? -y : y;
        worldScaleX = scaleX;
        worldScaleY = scaleY;
        worldRotation = rotation;
    }
    // The matrix is rebuilt from the accumulated angle and scales instead of being multiplied by
    // the parent's, so uneven parent scales cause no shear. That also means the flips are not
    // inherited through it, and every bone has to apply them below. worldRotation itself stays
    // unmirrored.
    const float radians = worldRotation * kDegRad;
    const float c = std::cos(radians), s = std::sin(radians);
    m00 = c * worldScaleX;
    m10 = s * worldScaleX;
    m01 = -s * worldScaleY;
    m11 = c * worldScaleY;
    if (flipX)
    {
        m00 = -m00;
        m01 = -m01;
    }
    if (mirrorY)
    {
        m10 = -m10;
        m11 = -m11;
    }
}

// Bones and slots keep pointers to the elements of the data's vectors, so the data must outlive
// the skeleton and those vectors must not be resized meanwhile.
SkSkeleton::SkSkeleton(const SkSkeletonData* d) : data(d)
{
    // A bone's parent is looked up among the bones already made, which works only because parents
    // have lower indexes.
    bones.reserve(d->bones.size());
    for (const SkBoneData& b : d->bones)
        bones.push_back(new SkBone(&b, b.parent >= 0 ? bones[size_t(b.parent)] : nullptr));
    slots.reserve(d->slots.size());
    for (const SkSlotData& s : d->slots)
        slots.push_back(new SkSlot(&s, bones[size_t(s.bone)]));
    // Bones take their setup pose in their own constructor, but slots need this call. No skin is
    // set yet, so attachments come from the default skin. World transforms still wait for
    // UpdateWorldTransform.
    SetSlotsToSetupPose();
}

// drawOrder holds the same slot pointers and must not be deleted as well. The attachments belong
// to the skins.
SkSkeleton::~SkSkeleton()
{
    for (SkSlot* s : slots)
        delete s;
    for (SkBone* b : bones)
        delete b;
}

void SkSkeleton::UpdateWorldTransform()
{
    // Parents come before their children, so one pass in order is enough.
    for (SkBone* b : bones)
        b->UpdateWorldTransform(flipX, flipY);
}

void SkSkeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void SkSkeleton::SetBonesToSetupPose()
{
    for (SkBone* b : bones)
        b->SetToSetupPose();
}

void SkSkeleton::SetSlotsToSetupPose()
{
    // Also undoes any reordering of the draw order.
    drawOrder = slots;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        SkSlot* slot = slots[i];
        slot->r = slot->data->r;
        slot->g = slot->data->g;
        slot->b = slot->data->b;
        slot->a = slot->data->a;
        // The slot is also emptied when neither the current nor the default skin has the named
        // attachment.
        slot->attachment =
            slot->data->attachmentName.empty() ? nullptr : GetAttachment(int32_t(i), slot->data->attachmentName);
    }
}

SkBone* SkSkeleton::FindBone(const std::string& name) const
{
    for (SkBone* b : bones)
        if (b->data->name == name) return b;
    return nullptr;
}

SkSlot* SkSkeleton::FindSlot(const std::string& name) const
{
    for (SkSlot* s : slots)
        if (s->data->name == name) return s;
    return nullptr;
}

int32_t SkSkeleton::FindSlotIndex(const std::string& name) const
{
    return data->FindSlotIndex(name);
}

bool SkSkeleton::SetSkinByName(const std::string& name)
{
    SkSkin* found = data->FindSkin(name);
    // An unknown name leaves the current skin and the slots as they were.
    if (found == nullptr) return false;
    SetSkin(found);
    return true;
}

void SkSkeleton::SetSkin(SkSkin* newSkin)
{
    if (newSkin != nullptr)
    {
        if (skin != nullptr)
        {
            // Only slots still showing the old skin's own attachment are switched, compared by
            // pointer, so one set from elsewhere stays. If slot 2 shows the old skin's "hand", it
            // gets the new skin's "hand" for slot 2, or keeps the old one when the new skin has
            // none.
            for (const auto& [key, attachment] : skin->Attachments())
            {
                SkSlot* slot = slots[size_t(key.first)];
                if (slot->attachment != attachment.get()) continue;
                if (SkAttachment* replacement = newSkin->GetAttachment(key.first, key.second))
                    slot->attachment = replacement;
            }
        }
        else
        {
            // Slots for which the new skin has the setup attachment get it, whatever they show
            // now; the others are left alone.
            for (size_t i = 0; i < slots.size(); ++i)
            {
                const std::string& name = slots[i]->data->attachmentName;
                if (name.empty()) continue;
                if (SkAttachment* a = newSkin->GetAttachment(int32_t(i), name)) slots[i]->attachment = a;
            }
        }
    }
    // A null skin only changes later look-ups; the slots go on showing what they had.
    skin = newSkin;
}

SkAttachment* SkSkeleton::GetAttachment(int32_t slotIndex, const std::string& name) const
{
    if (skin != nullptr)
        if (SkAttachment* a = skin->GetAttachment(slotIndex, name)) return a;
    if (data->defaultSkin != nullptr) return data->defaultSkin->GetAttachment(slotIndex, name);
    return nullptr;
}

bool SkSkeleton::SetAttachment(const std::string& slotName, const std::string& attachmentName)
{
    const int32_t index = FindSlotIndex(slotName);
    if (index < 0) return false;
    if (attachmentName.empty())
    {
        slots[size_t(index)]->attachment = nullptr;
        return true;
    }
    SkAttachment* a = GetAttachment(index, attachmentName);
    // A failed look-up leaves the slot's present attachment in place.
    if (a == nullptr) return false;
    slots[size_t(index)]->attachment = a;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Bounds.

void SkSkeletonBounds::Update(const SkSkeleton* skeleton, bool updateBox)
{
    // boundingBoxes and polygons run in parallel: entry i of one belongs to entry i of the other,
    // and the hit tests rely on it. Both follow slot order, not draw order.
    boundingBoxes.clear();
    size_t used = 0;
    for (const SkSlot* slot : skeleton->slots)
    {
        if (slot->attachment == nullptr || slot->attachment->type != SK_ATTACHMENT_BOUNDING_BOX) continue;
        auto* box = static_cast<const SkBoundingBoxAttachment*>(slot->attachment);
        boundingBoxes.push_back(box);
        // polygons is not cleared up front, so vectors from the last update are refilled and keep
        // their memory. The resize after the loop drops those left over.
        if (used == polygons.size()) polygons.emplace_back();
        std::vector<float>& polygon = polygons[used++];
        polygon.resize(box->vertices.size());
        box->ComputeWorldVertices(skeleton->x, skeleton->y, slot->bone, polygon.data());
    }
    polygons.resize(used);
    // Without updateBox the min and max values remain those of an earlier call.
    if (!updateBox) return;
    if (used == 0)
    {
        minX = minY = maxX = maxY = 0;
        return;
    }
    // Starts near the ends of the float range, so the first vertex replaces all four values.
    minX = minY = 3.4e38f;
    maxX = maxY = -3.4e38f;
    for (const auto& polygon : polygons)
        for (size_t i = 0; i + 1 < polygon.size(); i += 2)
        {
            minX = std::min(minX, polygon[i]);
            maxX = std::max(maxX, polygon[i]);
            minY = std::min(minY, polygon[i + 1]);
            maxY = std::max(maxY, polygon[i + 1]);
        }
}

namespace
{
// Whether the row at y crosses the polygon's edge from vertex j to vertex i, and where. The point test and the
// row crossings both take it from here, so that they agree to the last bit.
inline bool RowCrossesEdge(const std::vector<float>& polygon, size_t i, size_t j, float y, float* x)
{
    const float xi = polygon[2 * i], yi = polygon[2 * i + 1];
    const float xj = polygon[2 * j], yj = polygon[2 * j + 1];
    // An end lying exactly on the row counts as above it, so a vertex where the outline passes
    // through is counted once: at y 5, an edge from 0 to 5 crosses and the next from 5 to 10 does
    // not. A level edge never crosses, which keeps the division below from dividing by zero.
    if (!((yi < y && yj >= y) || (yj < y && yi >= y))) return false;
    *x = xi + (y - yi) / (yj - yi) * (xj - xi);
    return true;
}
} // namespace

// Even-odd rule: counts the crossings strictly left of the point. In a square from 0 to 10, the
// row at y 5 crosses at 0 and 10, so x 5 has one on its left and is inside, while x 12 has two and
// is outside.
bool SkSkeletonBounds::PolygonContainsPoint(const std::vector<float>& polygon, float x, float y)
{
    const size_t n = polygon.size() / 2;
    if (n < 3) return false;
    bool inside = false;
    float cross = 0;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too.
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        if (RowCrossesEdge(polygon, i, j, y, &cross) && cross < x) inside = !inside;
    return inside;
}

void SkSkeletonBounds::PolygonRowCrossings(const std::vector<float>& polygon, float y, std::vector<float>* out)
{
    const size_t n = polygon.size() / 2;
    // Adds nothing for fewer than three vertices, matching PolygonContainsPoint. What out already
    // holds is kept.
    if (n < 3) return;
    float cross = 0;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        if (RowCrossesEdge(polygon, i, j, y, &cross)) out->push_back(cross);
}

namespace
{
// Sign of the turn from a to b to c.
int Orientation(double ax, double ay, double bx, double by, double cx, double cy)
{
    // The cross product of ab and ac: for a (0, 0), b (1, 0) and c (0, 1) it is 1, and swapping b
    // and c gives -1. Zero means the three points lie on one line.
    const double v = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool OnSegment(double ax, double ay, double bx, double by, double px, double py)
{
    // Only a box test, so it is meaningful just for a point already known to lie on the line
    // through a and b.
    return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py && py <= std::max(ay, by);
}

bool SegmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    const int o1 = Orientation(x1, y1, x2, y2, x3, y3), o2 = Orientation(x1, y1, x2, y2, x4, y4);
    const int o3 = Orientation(x3, y3, x4, y4, x1, y1), o4 = Orientation(x3, y3, x4, y4, x2, y2);
    // Each segment's ends lie on different sides of the other's line. An end exactly on the line
    // gives 0, which also differs from 1 or -1, so most touches are caught here.
    if (o1 != o2 && o3 != o4) return true;
    // What remains is mainly segments on one line, which meet when an end of one lies within the
    // other.
    return (o1 == 0 && OnSegment(x1, y1, x2, y2, x3, y3)) || (o2 == 0 && OnSegment(x1, y1, x2, y2, x4, y4)) ||
           (o3 == 0 && OnSegment(x3, y3, x4, y4, x1, y1)) || (o4 == 0 && OnSegment(x3, y3, x4, y4, x2, y2));
}
} // namespace

bool SkSkeletonBounds::PolygonIntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2,
                                                float y2)
{
    const size_t n = polygon.size() / 2;
    // Two vertices are enough here, unlike in the point test: they form a single line, tested once
    // in each direction.
    if (n < 2) return false;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
        if (SegmentsCross(x1, y1, x2, y2, polygon[2 * j], polygon[2 * j + 1], polygon[2 * i], polygon[2 * i + 1]))
            return true;
    // A segment wholly inside the polygon meets no edge and gives false.
    return false;
}

const SkBoundingBoxAttachment* SkSkeletonBounds::ContainsPoint(float x, float y) const
{
    // Tests the polygons of the last Update. Where boxes overlap, the one on the earliest slot is
    // returned.
    for (size_t i = 0; i < polygons.size(); ++i)
        if (PolygonContainsPoint(polygons[i], x, y)) return boundingBoxes[i];
    return nullptr;
}

const SkBoundingBoxAttachment* SkSkeletonBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const
{
    for (size_t i = 0; i < polygons.size(); ++i)
        if (PolygonIntersectsSegment(polygons[i], x1, y1, x2, y2)) return boundingBoxes[i];
    return nullptr;
}
