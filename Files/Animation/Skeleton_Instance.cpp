// The per-instance skeleton state: its animation tracks and mixes, skin and attachments, the pose that
// follows image_index at room speed, bone access through ds_maps, and the bounding-box collision tests.
#include "Files/Animation/Skeleton.h"

#include "Files/Base/Checked.h"
#include "Files/Base/PixelRuns.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/Textures.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/Event_Main.h"
#include "Files/Support/DS_IdTable.h"
#include "Files/Support/DS_Map.h"
#include "Host/Skeleton/Skeleton.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr int32_t kEventOther = 7;
constexpr int32_t kOtherAnimationUpdate = 58;

void Skeleton_AnimationListener(SkAnimationState*, int32_t, SkEventType, const SkEvent*, int32_t) {}

CDS_Map* MapOf(int32_t id)
{
    return g_DsMaps.Find(id);
}

void PutReal(CDS_Map* map, const char* key, double value)
{
    RValue k{}, v{};
    ZVCreateString(&k, key);
    v.val = value;
    v.kind = VALUE_REAL;
    map->Replace(&k, &v);
    RValueRelease(&k);
}

void PutString(CDS_Map* map, const char* key, const char* text)
{
    RValue k{}, v{};
    ZVCreateString(&k, key);
    ZVCreateString(&v, text);
    map->Replace(&k, &v);
    RValueRelease(&k);
    RValueRelease(&v);
}

// The map's value of a key as a single-precision real; false when the key is absent.
bool GetReal(const CDS_Map* map, const char* key, float* out)
{
    RValue k{};
    ZVCreateString(&k, key);
    const DsMapEntry* entry = map->Find(&k);
    RValueRelease(&k);
    if (entry == nullptr) return false;
    // The map is the game's and may hold anything: numbers of every kind and numeric text are taken, and a
    // value of another kind leaves the bone's value as it is, as an absent key does.
    const RValue* value = &entry->m_Value;
    double v = 0;
    switch (value->Kind())
    {
    case VALUE_BOOL:
        v = value->val;
        break;
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
        v = RValue_ToReal(value);
        break;
    default:
        return false;
    }
    // A pose takes no infinite or undefined numbers: they would spread through every child bone. A number past
    // the single-precision range is infinite once stored.
    if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return false;
    *out = float(v);
    return true;
}

uint64_t s_LastStateSerial = 0;
} // namespace

CSkeletonInstance::CSkeletonInstance(CSkeletonSprite* sprite) : m_Serial(++s_LastStateSerial), m_pSprite(sprite)
{
    if (sprite == nullptr) return;
    m_SpriteSerial = sprite->m_Serial;
    if (!sprite->IsValid()) return;
    m_KeptData = sprite->m_pData;
    m_KeptAtlas = sprite->m_pAtlas;
    Init(m_KeptData.get());
}

CSkeletonInstance::CSkeletonInstance(const CSkeletonInstance* source)
    : m_Serial(++s_LastStateSerial), m_pSprite(source->m_pSprite)
{
    CopyFrom(source);
}

CSkeletonInstance::~CSkeletonInstance()
{
    Destroy();
}

void CSkeletonInstance::Init(const SkSkeletonData* data)
{
    m_pSkeletonData = data;
    if (data == nullptr || data->bones.empty()) return;
    m_pSkeleton = std::make_unique<SkSkeleton>(data);
    m_RootScaleX = m_pSkeleton->RootBone()->scaleX;
    m_RootScaleY = m_pSkeleton->RootBone()->scaleY;
    m_pStateData = std::make_unique<SkAnimationStateData>(data);
    m_pState = std::make_unique<SkAnimationState>(m_pStateData.get());
    m_pState->rendererObject = this;
    m_pState->listener = Skeleton_AnimationListener;
    if (!data->animations.empty())
    {
        m_pCurrentAnimation = data->animations[0].get();
        m_LastFrame = 0;
        m_pState->SetAnimation(0, m_pCurrentAnimation, true);
    }
    if (data->defaultSkin != nullptr) m_pSkeleton->SetSkinByName(data->defaultSkin->name);
    m_pSkeleton->SetSlotsToSetupPose();
    m_pBounds = std::make_unique<SkSkeletonBounds>();
}

void CSkeletonInstance::Destroy()
{
    // The state refers to its mix data: it goes first.
    m_pState.reset();
    m_pStateData.reset();
    m_pBounds.reset();
    m_pSkeleton.reset();
    m_CreatedAtlases.clear();
    m_CreatedAttachments.clear();
    m_pCurrentAnimation = nullptr;
}

void CSkeletonInstance::CopyFrom(const CSkeletonInstance* other)
{
    Destroy();
    m_pSprite = other->m_pSprite;
    m_SpriteSerial = other->m_SpriteSerial;
    m_KeptData = other->m_KeptData;
    m_KeptAtlas = other->m_KeptAtlas;
    m_LastFrame = 0;
    Init(other->m_pSkeletonData);
    if (m_pSkeleton == nullptr || other->m_pSkeleton == nullptr) return;
    if (const char* animation = other->GetAnimationName(0)) SetAnimation(animation);
    if (other->m_pSkeleton->skin != nullptr) m_pSkeleton->SetSkin(other->m_pSkeleton->skin);
    m_pSkeleton->SetSlotsToSetupPose();
    for (const auto& created : other->m_CreatedAttachments)
    {
        const SkAtlasRegion* r = created->region;
        ZV_ASSERT(r != nullptr && r->page != nullptr,
                  "an attachment made at run time has its own region on its own page");
        CreateAttachment(created->name.c_str(), r->page->name.c_str(), int32_t(r->page->rendererObject),
                         r->page->rendererSerial, r->page->width, r->page->height, r->u, r->v, r->u2, r->v2, r->width,
                         r->height, created->x, created->y, created->scaleX, created->scaleY, created->rotation);
    }
    // Slots the source emptied stay empty in the copy, as every other slot keeps what the source shows. A name
    // may stand for several attachments (one in each skin, a made one besides), so the very attachment is
    // taken: the data's own are shared, and a made one has its copy at the same place in the list.
    for (size_t i = 0; i < other->m_pSkeleton->slots.size(); ++i)
    {
        SkAttachment* a = other->m_pSkeleton->slots[i]->attachment;
        for (size_t k = 0; k < other->m_CreatedAttachments.size(); ++k)
            if (a == other->m_CreatedAttachments[k].get())
            {
                a = m_CreatedAttachments[k].get();
                break;
            }
        m_pSkeleton->slots[i]->SetAttachment(a);
    }
    for (const auto& [pair, duration] : other->m_pStateData->mixes)
        m_pStateData->SetMix(pair.first, pair.second, duration);
    m_DrawCollision = other->m_DrawCollision;
    const SkBone* root = other->m_pSkeleton->RootBone();
    m_pSkeleton->x = -other->m_pSkeleton->x;
    // Scales of the source root are already absolute and carry the root's setup scale.
    const float sx = m_RootScaleX != 0 ? root->scaleX / m_RootScaleX : 0;
    const float sy = m_RootScaleY != 0 ? root->scaleY / m_RootScaleY : 0;
    Pose(other->m_LastFrame, other->m_pSkeleton->x, other->m_pSkeleton->y, other->m_pSkeleton->flipX ? -sx : sx,
         other->m_pSkeleton->flipY ? -sy : sy, root->rotation, nullptr);
}

int32_t CSkeletonInstance::GetFrameCount() const
{
    if (m_pCurrentAnimation == nullptr) return 0;
    return Skeleton_FrameCount(Skeleton_RoomSpeed(), m_pCurrentAnimation->duration);
}

void CSkeletonInstance::SetAnimation(const char* name)
{
    if (m_pState == nullptr || m_pSkeletonData->animations.empty()) return;
    const SkAnimation* animation =
        name != nullptr ? m_pSkeletonData->FindAnimation(name) : m_pSkeletonData->animations[0].get();
    if (animation == nullptr) return;
    m_pCurrentAnimation = animation;
    // The instance's frame restarts with a new animation; counting from the old frame would skip ahead.
    m_LastFrame = 0;
    m_pState->SetAnimation(0, animation, true);
    m_PlaceDue = true;
}

void CSkeletonInstance::SetAnimationOnTrack(const char* name, int32_t track)
{
    if (track == 0)
    {
        SetAnimation(name);
        return;
    }
    if (m_pState == nullptr || m_pSkeletonData->animations.empty()) return;
    const SkAnimation* animation =
        name != nullptr ? m_pSkeletonData->FindAnimation(name) : m_pSkeletonData->animations[0].get();
    if (animation != nullptr && m_pState->SetAnimation(track, animation, true) != nullptr) m_PlaceDue = true;
}

void CSkeletonInstance::ClearTrack(int32_t track)
{
    if (m_pState != nullptr) m_pState->ClearTrack(track);
}

int32_t CSkeletonInstance::TrackCount() const
{
    return m_pState != nullptr ? m_pState->TrackCount() : 0;
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float duration)
{
    if (m_pStateData == nullptr || from == nullptr || to == nullptr) return;
    m_pStateData->SetMixByName(from, to, duration);
}

void CSkeletonInstance::SetSkin(const char* name)
{
    if (m_pSkeleton == nullptr) return;
    if (name != nullptr) m_pSkeleton->SetSkinByName(name);
    else if (m_pSkeletonData->defaultSkin != nullptr) m_pSkeleton->SetSkinByName(m_pSkeletonData->defaultSkin->name);
    m_pSkeleton->SetSlotsToSetupPose();
    BoundsChanged();
}

void CSkeletonInstance::SetAttachment(const char* slotName, const char* attachmentName)
{
    if (m_pSkeleton == nullptr || slotName == nullptr) return;
    const int32_t index = m_pSkeletonData->FindSlotIndex(slotName);
    if (index < 0) return;
    SkSlot* slot = m_pSkeleton->slots[size_t(index)];
    if (attachmentName == nullptr)
    {
        slot->SetAttachment(nullptr);
        BoundsChanged();
        return;
    }
    for (const auto& skin : m_pSkeletonData->skins)
        if (SkAttachment* a = skin->GetAttachment(index, attachmentName))
        {
            slot->SetAttachment(a);
            BoundsChanged();
            return;
        }
    for (const auto& created : m_CreatedAttachments)
        if (created->name == attachmentName)
        {
            slot->SetAttachment(created.get());
            BoundsChanged();
            return;
        }
}

void CSkeletonInstance::CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t subImage, float x,
                                                   float y, float xscale, float yscale, float angle)
{
    if (m_pSkeleton == nullptr || sprite == nullptr || name == nullptr) return;
    const int32_t frames = sprite->m_NumFrames;
    if (sprite->m_Kind != SPRITE_KIND_BITMAP || sprite->m_ppFrames == nullptr || frames <= 0)
    {
        RunnerConsole.Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                             sprite->m_pName != nullptr ? sprite->m_pName : "");
        return;
    }
    int32_t f = subImage % frames;
    if (f < 0) f += frames;
    const TexturePageEntry* entry = sprite->m_ppFrames[f];
    const TextureSlot* slot = entry != nullptr ? Texture_GetSlot(TexturePage_Slot(entry)) : nullptr;
    if (slot == nullptr)
    {
        RunnerConsole.Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                             sprite->m_pName != nullptr ? sprite->m_pName : "");
        return;
    }
    const float W = slot->texelWidth, H = slot->texelHeight;
    CreateAttachment(name, sprite->m_pName != nullptr ? sprite->m_pName : "", TexturePage_Slot(entry), slot->serial,
                     slot->usedWidth, slot->usedHeight, float(entry->x) * W, float(entry->y) * H,
                     float(entry->x + entry->sourceW) * W, float(entry->y + entry->sourceH) * H, sprite->m_Width,
                     sprite->m_Height, x, y, xscale, yscale, angle);
}

void CSkeletonInstance::CreateAttachment(const char* name, const char* pageName, int32_t texture,
                                         uint64_t textureSerial, int32_t pageWidth, int32_t pageHeight, float u,
                                         float v, float u2, float v2, int32_t width, int32_t height, float x, float y,
                                         float xscale, float yscale, float angle)
{
    auto atlas = std::make_unique<SkAtlas>();
    SkAtlasPage* page = atlas->AddPage(pageName);
    page->rendererObject = texture;
    page->rendererSerial = textureSerial;
    page->width = pageWidth;
    page->height = pageHeight;
    SkAtlasRegion* region = atlas->AddRegion(name, page);
    region->u = u, region->v = v, region->u2 = u2, region->v2 = v2;
    region->width = region->originalWidth = width;
    region->height = region->originalHeight = height;
    auto attachment = std::make_unique<SkRegionAttachment>(name);
    attachment->path = name;
    attachment->SetRegion(region);
    attachment->width = float(width);
    attachment->height = float(height);
    attachment->x = x;
    attachment->y = y;
    attachment->scaleX = xscale;
    attachment->scaleY = yscale;
    attachment->rotation = angle;
    attachment->UpdateOffset();
    m_CreatedAttachments.push_back(std::move(attachment));
    m_CreatedAtlases.push_back(std::move(atlas));
}

const char* CSkeletonInstance::GetAnimationName(int32_t track) const
{
    if (m_pState == nullptr) return nullptr;
    const SkTrackEntry* entry = m_pState->GetCurrent(track);
    return entry != nullptr && entry->animation != nullptr ? entry->animation->name.c_str() : nullptr;
}

const char* CSkeletonInstance::GetSkinName() const
{
    if (m_pSkeleton == nullptr || m_pSkeleton->skin == nullptr) return nullptr;
    return m_pSkeleton->skin->name.c_str();
}

const char* CSkeletonInstance::GetAttachmentName(const char* slotName) const
{
    if (m_pSkeleton == nullptr || slotName == nullptr) return nullptr;
    const SkSlot* slot = m_pSkeleton->FindSlot(slotName);
    return slot != nullptr && slot->attachment != nullptr ? slot->attachment->name.c_str() : nullptr;
}

float CSkeletonInstance::GetAnimationDuration(const char* name) const
{
    const SkAnimation* animation =
        m_pSkeletonData != nullptr && name != nullptr ? m_pSkeletonData->FindAnimation(name) : nullptr;
    if (animation == nullptr)
    {
        RunnerConsole.Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
        return 0;
    }
    return animation->duration;
}

bool CSkeletonInstance::GetBoneData(const char* boneName, int32_t mapId) const
{
    CDS_Map* map = MapOf(mapId);
    const SkBone* bone = m_pSkeleton != nullptr && boneName != nullptr ? m_pSkeleton->FindBone(boneName) : nullptr;
    if (bone == nullptr || map == nullptr) return false;
    const SkBoneData* d = bone->data;
    PutReal(map, "length", d->length);
    PutReal(map, "x", d->x);
    PutReal(map, "y", d->y);
    PutReal(map, "angle", d->rotation);
    PutReal(map, "xscale", d->scaleX);
    PutReal(map, "yscale", d->scaleY);
    if (d->parent >= 0) PutString(map, "parent", m_pSkeletonData->bones[size_t(d->parent)].name.c_str());
    return true;
}

bool CSkeletonInstance::SetBoneData(const char* boneName, int32_t mapId)
{
    CDS_Map* map = MapOf(mapId);
    SkBone* bone = m_pSkeleton != nullptr && boneName != nullptr ? m_pSkeleton->FindBone(boneName) : nullptr;
    if (bone == nullptr || map == nullptr) return false;
    // The data is shared by every instance of the sprite, as setup values are.
    auto* d = const_cast<SkBoneData*>(bone->data);
    GetReal(map, "length", &d->length);
    GetReal(map, "x", &d->x);
    GetReal(map, "y", &d->y);
    GetReal(map, "angle", &d->rotation);
    GetReal(map, "xscale", &d->scaleX);
    GetReal(map, "yscale", &d->scaleY);
    return true;
}

bool CSkeletonInstance::GetBoneState(const char* boneName, int32_t mapId) const
{
    CDS_Map* map = MapOf(mapId);
    const SkBone* bone = m_pSkeleton != nullptr && boneName != nullptr ? m_pSkeleton->FindBone(boneName) : nullptr;
    if (bone == nullptr || map == nullptr) return false;
    PutReal(map, "x", bone->x);
    PutReal(map, "y", bone->y);
    PutReal(map, "angle", bone->rotation);
    PutReal(map, "xscale", bone->scaleX);
    PutReal(map, "yscale", bone->scaleY);
    PutReal(map, "worldX", bone->worldX);
    PutReal(map, "worldY", bone->worldY);
    PutReal(map, "worldAngle", bone->worldRotation);
    PutReal(map, "worldScaleX", bone->worldScaleX);
    PutReal(map, "worldScaleY", bone->worldScaleY);
    if (bone->parent != nullptr) PutString(map, "parent", bone->parent->data->name.c_str());
    return true;
}

bool CSkeletonInstance::SetBoneState(const char* boneName, int32_t mapId)
{
    CDS_Map* map = MapOf(mapId);
    SkBone* bone = m_pSkeleton != nullptr && boneName != nullptr ? m_pSkeleton->FindBone(boneName) : nullptr;
    if (bone == nullptr || map == nullptr) return false;
    GetReal(map, "x", &bone->x);
    GetReal(map, "y", &bone->y);
    GetReal(map, "angle", &bone->rotation);
    GetReal(map, "xscale", &bone->scaleX);
    GetReal(map, "yscale", &bone->scaleY);
    BoundsChanged();
    return true;
}

void CSkeletonInstance::BoundsChanged()
{
    // A state never posed keeps no polygons until its first pose, whatever is changed on it before.
    if (m_PlaceCount != 0) m_BoundsDue = true;
}

void CSkeletonInstance::Pose(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                             CInstance* instance)
{
    if (m_pSkeleton == nullptr) return;
    // The runner's y axis points down; a collision test may pose a skeleton before any draw has said so.
    SkBone_SetYDown(true);
    SkBone* root = m_pSkeleton->RootBone();
    const float scaleX = std::fabs(xscale * m_RootScaleX), scaleY = std::fabs(m_RootScaleY * yscale);
    const bool flipX = xscale * m_RootScaleX < 0, flipY = m_RootScaleY * yscale < 0;
    // A turn to the other side keeps the root's scale, which is positive either way: the flips count too.
    const bool changed = m_PlaceDue || frame != m_LastFrame || m_pSkeleton->x != x || m_pSkeleton->y != y ||
                         root->scaleX != scaleX || root->scaleY != scaleY || root->rotation != angle ||
                         m_pSkeleton->flipX != flipX || m_pSkeleton->flipY != flipY;
    auto place = [&]
    {
        m_pSkeleton->x = x;
        m_pSkeleton->y = y;
        m_pSkeleton->flipX = flipX;
        m_pSkeleton->flipY = flipY;
        root->scaleX = scaleX;
        root->scaleY = scaleY;
        root->rotation = angle;
    };
    if (changed)
    {
        ++m_PlaceCount;
        m_PlaceDue = false;
        const float duration = m_pCurrentAnimation != nullptr ? m_pCurrentAnimation->duration : 0;
        const int64_t n = Skeleton_FrameCount(Skeleton_RoomSpeed(), duration);
        if (n > 0 && m_pState != nullptr)
        {
            const int64_t now = frame % n, last = m_LastFrame % n;
            int64_t passed = now - last;
            if (last > now) passed += n;
            m_pState->Update(float(passed) / float(n) * duration);
            m_pState->Apply(m_pSkeleton.get());
        }
        m_LastFrame = frame;
        place();
    }
    // A draw of this state from inside its own Animation Update event poses without firing it again.
    const bool fire = instance != nullptr && !m_InAnimationUpdate;
    if (!changed && !fire && !m_BoundsDue) return;
    if (fire)
    {
        m_InAnimationUpdate = true;
        const uint64_t serial = m_Serial, placed = m_PlaceCount;
        PerformInstanceEvent(instance, instance, kEventOther, kOtherAnimationUpdate);
        // The event may have changed the sprite, which frees this state, and the new state may lie where this one
        // did; it is posed next time.
        if (instance->m_pSkeleton != this || instance->m_pSkeleton->m_Serial != serial) return;
        m_InAnimationUpdate = false;
        // A test in the event may have posed this state elsewhere (place_meeting moves the instance for its
        // test and back): what is drawn now stands where it was asked to.
        if (m_PlaceCount != placed) place();
    }
    m_pSkeleton->UpdateWorldTransform();
    m_pBounds->Update(m_pSkeleton.get(), true);
    m_BoundsDue = false;
}

// ---------------------------------------------------------------------------------------------------------
// Bounding box and collisions.

bool CSkeletonInstance::GetBoundingBox(CollisionRect* box, int32_t frame, float x, float y, float xscale,
                                       float yscale, float angle)
{
    // A slot or skin changed since the last pose may have brought the first polygon.
    if (m_pBounds == nullptr || (m_pBounds->polygons.empty() && !m_BoundsDue)) return false;
    Pose(frame, x, y, xscale, yscale, angle, nullptr);
    // A pose may take the last polygon away (an emptied slot, an attachment key): its bounds are then no box.
    if (m_pBounds->polygons.empty()) return false;
    // Within the range an instance keeps its box edges in, so that an edge + 1 and a difference of edges stay
    // defined; bounds that are no number (a scale of 0 / 0) lie at its far corner, where nothing meets them.
    auto edge = [](float v) { return Real_ClampInt32(std::trunc(double(v) + 0.5), -(1 << 30), 1 << 30); };
    box->left = edge(m_pBounds->minX);
    box->top = edge(m_pBounds->minY);
    box->right = edge(m_pBounds->maxX);
    box->bottom = edge(m_pBounds->maxY);
    return true;
}

namespace
{
// Whether a polygon's first point lies in the rectangle: without a crossing of the rectangle's edges, that
// polygon lies wholly inside it.
bool AnyPolygonStartsIn(const SkSkeletonBounds* bounds, float left, float top, float right, float bottom)
{
    for (const auto& polygon : bounds->polygons)
        if (polygon.size() >= 2 && polygon[0] >= left && polygon[0] <= right && polygon[1] >= top &&
            polygon[1] <= bottom)
            return true;
    return false;
}
} // namespace

bool CSkeletonInstance::CollidesWithPoint(const SkeletonPose& pose, float px, float py)
{
    if (m_pSkeleton == nullptr) return false;
    Pose(pose);
    return m_pBounds->ContainsPoint(px, py) != nullptr;
}

bool CSkeletonInstance::CollidesWithLine(const SkeletonPose& pose, float x1, float y1, float x2, float y2)
{
    if (m_pSkeleton == nullptr) return false;
    Pose(pose);
    // A segment that crosses no edge is wholly inside a polygon or wholly outside every one.
    return m_pBounds->IntersectsSegment(x1, y1, x2, y2) != nullptr || m_pBounds->ContainsPoint(x1, y1) != nullptr;
}

bool CSkeletonInstance::CollidesWithRectangle(const SkeletonPose& pose, float x1, float y1, float x2, float y2)
{
    if (m_pSkeleton == nullptr) return false;
    Pose(pose);
    const SkSkeletonBounds* b = m_pBounds.get();
    return b->IntersectsSegment(x1, y1, x2, y2) != nullptr || b->IntersectsSegment(x1, y1, x2, y1) != nullptr ||
           b->IntersectsSegment(x2, y1, x2, y2) != nullptr || b->IntersectsSegment(x2, y2, x1, y2) != nullptr ||
           b->IntersectsSegment(x1, y2, x1, y1) != nullptr || b->ContainsPoint(x1, y1) != nullptr ||
           AnyPolygonStartsIn(b, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

bool CSkeletonInstance::CollidesWithSkeleton(const SkeletonPose& pose, CSkeletonInstance* other,
                                             const SkeletonPose& otherPose)
{
    if (m_pSkeleton == nullptr || other == nullptr || other->m_pSkeleton == nullptr) return false;
    Pose(pose);
    other->Pose(otherPose);
    for (const auto& polygon : other->m_pBounds->polygons)
    {
        const size_t n = polygon.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++)
            if (m_pBounds->IntersectsSegment(polygon[2 * j], polygon[2 * j + 1], polygon[2 * i], polygon[2 * i + 1]))
                return true;
    }
    // Without a crossing, a polygon of one overlaps the other's only by lying wholly inside it.
    for (const auto& polygon : other->m_pBounds->polygons)
        if (!polygon.empty() && m_pBounds->ContainsPoint(polygon[0], polygon[1]) != nullptr) return true;
    for (const auto& polygon : m_pBounds->polygons)
        if (!polygon.empty() && other->m_pBounds->ContainsPoint(polygon[0], polygon[1]) != nullptr) return true;
    return false;
}

namespace
{
// A run of whole columns first..last of one row.
struct ColumnRun
{
    int64_t first, last;
};

// The first column of left..right whose x, in single precision, lies above lo; right + 1 when none does.
int64_t FirstColumnAbove(float lo, int64_t left, int64_t right)
{
    if (float(left) > lo) return left;
    if (!(float(right) > lo)) return right + 1;
    // Beyond 2^24 several columns share one single-precision x: the floor's next column may still be at lo.
    int64_t i = std::max<int64_t>(left, int64_t(std::floor(double(lo))) + 1);
    while (!(float(i) > lo))
        ++i;
    return i;
}

// The last column of left..right whose x, in single precision, is at most hi; left - 1 when none is.
int64_t LastColumnAtMost(float hi, int64_t left, int64_t right)
{
    if (float(right) <= hi) return right;
    if (!(float(left) <= hi)) return left - 1;
    // Beyond 2^24 the left column itself may round down to hi while its floor lies further left.
    int64_t i = std::clamp<int64_t>(int64_t(std::floor(double(hi))), left, right);
    while (i < right && float(i + 1) <= hi)
        ++i;
    return i;
}

// The columns of left..right whose points (i, j) the bounds' point test finds inside a polygon: a point is
// inside one when an odd number of the row's crossings of its edges lie below it, that is between the first
// and second crossing in order, the third and fourth, and so on. The walks of the area tests go by these runs
// instead of asking the point test at every column, which takes an age for a skeleton scaled up far.
void InsideRuns(const SkSkeletonBounds* bounds, double j, int64_t left, int64_t right, std::vector<ColumnRun>* runs)
{
    static std::vector<float> crossings;
    runs->clear();
    for (const auto& polygon : bounds->polygons)
    {
        crossings.clear();
        SkSkeletonBounds::PolygonRowCrossings(polygon, float(j), &crossings);
        // A crossing that is no number lies below no point.
        crossings.erase(std::remove_if(crossings.begin(), crossings.end(), [](float x) { return std::isnan(x); }),
                        crossings.end());
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k < crossings.size(); k += 2)
        {
            const int64_t first = FirstColumnAbove(crossings[k], left, right);
            const int64_t last =
                k + 1 < crossings.size() ? LastColumnAtMost(crossings[k + 1], left, right) : right;
            if (first <= last) runs->push_back({first, last});
        }
    }
}
} // namespace

namespace
{
// The rows of the area tests are walked only where the polygons meet the other shape at all: a skeleton scaled up
// far has a row for every room pixel of its box, and the walk of them all took minutes where the shape lay in a
// corner of the box that no polygon reaches. What follows finds the smallest and largest y of the overlap of the
// polygons with the shape (an ellipse, or a rectangle), worked out in double precision on a shape widened by
// what the point test's rounding may move a point: its crossings and rows are single-precision numbers.

// The widening in room pixels: a few units in the last place of the largest coordinate, and a few pixels.
// Infinite when a coordinate is no finite number or so large that the crossings may pass the float range, as the
// walk then takes every row.
double RoundingMargin(const SkSkeletonBounds* bounds)
{
    double m = 0;
    for (const auto& polygon : bounds->polygons)
        for (float v : polygon)
        {
            if (!(std::fabs(v) <= 1e37f)) return std::numeric_limits<double>::infinity();
            m = std::max(m, double(std::fabs(v)));
        }
    return 4 + m * 0x1p-18;
}

// Squared distance of (px, py) from the segment (ax, ay)-(bx, by).
double SegmentDistance2(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, d = dx * dx + dy * dy;
    const double t = d > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / d, 0.0, 1.0) : 0.0;
    const double ex = ax + t * dx - px, ey = ay + t * dy - py;
    return ex * ex + ey * ey;
}

// Whether the point is inside the polygon, or so near one of its edges that rounding may put it either side.
bool InsideOrNear(const std::vector<float>& polygon, double px, double py)
{
    const size_t n = polygon.size() / 2;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++)
    {
        const double xi = polygon[2 * i], yi = polygon[2 * i + 1], xj = polygon[2 * j], yj = polygon[2 * j + 1];
        if (SegmentDistance2(px, py, xi, yi, xj, yj) <= 1.0) return true;
        if ((yi < py) != (yj < py) && xi + (py - yi) / (yj - yi) * (xj - xi) < px) inside = !inside;
    }
    return inside;
}

struct RowExtent
{
    double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
    void Take(double y)
    {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    bool Empty() const { return !(lo <= hi); }
};

// The y extent of the polygons' overlap with the ellipse of centre (cx, cy) and half sizes hx, hy (above 0):
// an extreme of the overlap lies where an edge enters or leaves the ellipse, at a vertex inside it, or at the
// ellipse's top or bottom inside a polygon.
RowExtent EllipseOverlapRows(const SkSkeletonBounds* bounds, double cx, double cy, double hx, double hy)
{
    RowExtent rows;
    for (const auto& polygon : bounds->polygons)
    {
        const size_t n = polygon.size() / 2;
        if (n < 3) continue;
        for (size_t i = 0, j = n - 1; i < n; j = i++)
        {
            // The edge in the ellipse's own space, where it is the unit disc; clipped to the disc.
            const double ax = (polygon[2 * j] - cx) / hx, ay = (polygon[2 * j + 1] - cy) / hy;
            const double dx = (polygon[2 * i] - cx) / hx - ax, dy = (polygon[2 * i + 1] - cy) / hy - ay;
            const double a = dx * dx + dy * dy, b = 2 * (ax * dx + ay * dy), c = ax * ax + ay * ay - 1;
            if (a == 0)
            {
                if (c <= 0) rows.Take(cy + ay * hy);
                continue;
            }
            const double disc = b * b - 4 * a * c;
            if (!(disc >= 0)) continue;
            const double root = std::sqrt(disc);
            const double t0 = std::max((-b - root) / (2 * a), 0.0), t1 = std::min((-b + root) / (2 * a), 1.0);
            if (!(t0 <= t1)) continue;
            rows.Take(cy + (ay + t0 * dy) * hy);
            rows.Take(cy + (ay + t1 * dy) * hy);
        }
        if (InsideOrNear(polygon, cx, cy - hy)) rows.Take(cy - hy);
        if (InsideOrNear(polygon, cx, cy + hy)) rows.Take(cy + hy);
    }
    return rows;
}

// The same for the rectangle left..right × top..bottom.
RowExtent RectangleOverlapRows(const SkSkeletonBounds* bounds, double left, double top, double right, double bottom)
{
    RowExtent rows;
    for (const auto& polygon : bounds->polygons)
    {
        const size_t n = polygon.size() / 2;
        if (n < 3) continue;
        for (size_t i = 0, j = n - 1; i < n; j = i++)
        {
            const double ax = polygon[2 * j], ay = polygon[2 * j + 1];
            const double dx = polygon[2 * i] - ax, dy = polygon[2 * i + 1] - ay;
            // The part of the edge inside the rectangle, by its parameter.
            double t0 = 0, t1 = 1;
            auto clip = [&](double p, double q)
            {
                if (p == 0) return q >= 0;
                const double t = q / p;
                if (p < 0) t0 = std::max(t0, t);
                else t1 = std::min(t1, t);
                return true;
            };
            if (!clip(-dx, ax - left) || !clip(dx, right - ax) || !clip(-dy, ay - top) || !clip(dy, bottom - ay) ||
                !(t0 <= t1))
                continue;
            rows.Take(ay + t0 * dy);
            rows.Take(ay + t1 * dy);
        }
        for (double y : {top, bottom})
            if (InsideOrNear(polygon, left, y) || InsideOrNear(polygon, right, y)) rows.Take(y);
    }
    return rows;
}

// The rows top..bottom narrowed to those within the margin of the extent; false when none is left.
bool NarrowRows(const RowExtent& rows, double margin, double* top, double* bottom)
{
    if (rows.Empty()) return false;
    *top = std::max(*top, std::floor(rows.lo - margin));
    *bottom = std::min(*bottom, std::ceil(rows.hi + margin));
    return *top <= *bottom;
}
} // namespace

bool CSkeletonInstance::CollidesWithSprite(const SkeletonPose& pose, const CSprite* sprite,
                                           const CollisionRect& otherBox, int32_t otherFrame, float otherX,
                                           float otherY, float otherXScale, float otherYScale, float otherAngle)
{
    if (m_pSkeleton == nullptr || sprite == nullptr || sprite->m_NumFrames <= 0) return false;
    Pose(pose);
    const SpriteMask* mask = nullptr;
    if (sprite->m_MaskCount > 0 && sprite->m_pMasks != nullptr)
    {
        int32_t f = otherFrame % sprite->m_MaskCount;
        if (f < 0) f += sprite->m_MaskCount;
        mask = &sprite->m_pMasks[f];
    }
    const bool precise = sprite->m_Precise && sprite->m_MasksPresent && mask != nullptr;
    const double left = std::max(std::floor(double(m_pBounds->minX)), double(otherBox.left));
    const double right = std::min(std::ceil(double(m_pBounds->maxX)), double(otherBox.right));
    double top = std::max(std::floor(double(m_pBounds->minY)), double(otherBox.top));
    double bottom = std::min(std::ceil(double(m_pBounds->maxY)), double(otherBox.bottom));
    if (!(left <= right && top <= bottom)) return false;
    if (const double margin = RoundingMargin(m_pBounds.get()); std::isfinite(margin))
        if (!NarrowRows(RectangleOverlapRows(m_pBounds.get(), left - margin, top - margin, right + margin,
                                             bottom + margin),
                        margin, &top, &bottom))
            return false;
    const float a = float(-double(otherAngle) * 3.141592653589793 / 180.0);
    const double s = std::sin(a), c = std::cos(a);
    // A scale of 0 or no number, a turn or a place that is no number, takes every point out of the frame.
    if (!std::isfinite(s) || !std::isfinite(c) || !std::isfinite(otherX) || !std::isfinite(otherY) ||
        !(otherXScale != 0) || !(otherYScale != 0))
        return false;
    // The frame's column and row of a point, toward zero: along a row each only grows or only shrinks with the
    // column, so the columns that share a pixel lie side by side.
    auto pixel = [&](double i, double j)
    {
        const double dx = i - otherX, dy = j - otherY;
        return std::pair(LineKey((dy * s + dx * c) / otherXScale + sprite->m_XOrigin, sprite->m_Width, true),
                         LineKey((dy * c - dx * s) / otherYScale + sprite->m_YOrigin, sprite->m_Height, true));
    };
    auto solid = [&](int32_t u, int32_t v)
    {
        if (!(u >= 0 && v >= 0 && u < sprite->m_Width && v < sprite->m_Height)) return false;
        if (!precise) return true;
        const int64_t at = int64_t(v) * sprite->m_Width + u;
        return at < mask->size && mask->bytes[at] != 0;
    };
    std::vector<ColumnRun> runs;
    for (double j = top; j <= bottom; ++j)
    {
        InsideRuns(m_pBounds.get(), j, int64_t(left), int64_t(right), &runs);
        // The columns of a run that map to one pixel of the frame are looked at once.
        for (const ColumnRun& run : runs)
            if (AnyRun(run.first, run.last, [&](int64_t i) { return pixel(double(i), j); },
                       [&](const PixelRun& p) { return solid(p.key.first, p.key.second); }))
                return true;
    }
    return false;
}

bool CSkeletonInstance::CollidesWithEllipse(const SkeletonPose& pose, const CollisionRect& e)
{
    if (m_pSkeleton == nullptr) return false;
    Pose(pose);
    const double left = std::max(std::floor(double(m_pBounds->minX)), double(e.left));
    const double right = std::min(std::ceil(double(m_pBounds->maxX)), double(e.right));
    double top = std::max(std::floor(double(m_pBounds->minY)), double(e.top));
    double bottom = std::min(std::ceil(double(m_pBounds->maxY)), double(e.bottom));
    if (!(left <= right && top <= bottom)) return false;
    const double cx = (double(e.left) + e.right) / 2.0, hx = (double(e.right) - e.left) / 2.0;
    const double cy = (double(e.top) + e.bottom) / 2.0, hy = (double(e.bottom) - e.top) / 2.0;
    if (const double margin = RoundingMargin(m_pBounds.get()); std::isfinite(margin) && hx > 0 && hy > 0)
    {
        // The ellipse grown about its centre until it holds every point within the margin of it.
        const double grow = 1 + margin / std::min(hx, hy);
        if (!NarrowRows(EllipseOverlapRows(m_pBounds.get(), cx, cy, hx * grow, hy * grow), margin, &top, &bottom))
            return false;
    }
    auto inEllipse = [&](double i, double j)
    {
        const double dx = hx > 0 ? (i - cx) / hx : 0, dy = hy > 0 ? (j - cy) / hy : 0;
        return !(dx * dx + dy * dy > 1.0);
    };
    const int64_t l = int64_t(left), r = int64_t(right);
    std::vector<ColumnRun> runs;
    for (double j = top; j <= bottom; ++j)
    {
        // The row's points in the ellipse lie side by side about its centre: from the column nearest the centre
        // they leave it once, on either side.
        const int64_t centre = std::clamp(int64_t(std::floor(cx + 0.5)), l, r);
        if (!inEllipse(double(centre), j)) continue;
        int64_t from = l, to = centre;
        while (from < to)
        {
            const int64_t mid = from + (to - from) / 2;
            if (inEllipse(double(mid), j)) to = mid;
            else from = mid + 1;
        }
        const int64_t first = from;
        from = centre, to = r;
        while (from < to)
        {
            const int64_t mid = from + (to - from + 1) / 2;
            if (inEllipse(double(mid), j)) from = mid;
            else to = mid - 1;
        }
        const int64_t last = from;
        // The enclosing box already bounds the polygons in room space, rotated or not.
        InsideRuns(m_pBounds.get(), j, first, last, &runs);
        if (!runs.empty()) return true;
    }
    return false;
}
