// Our skeleton-animation runtime: texture atlases, skeleton data read from JSON, posed skeletons with world
// transforms, skins and attachments, animation states with tracks and crossfades, and bounding-box tests.
// The formats read are described in Host/Skeleton/FORMAT.md.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// --------------------------------------------------------------------------------------------------------
// Atlas.

struct SkAtlasPage
{
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    // Whatever the page loader made for the page's image (the runner keeps a texture slot here); -1 none.
    int64_t rendererObject = -1;
    // Tells the renderer object from a later one under the same number (the runner keeps the texture's serial).
    uint64_t rendererSerial = 0;
    // The regions' texture coordinates run from 0 to 1 over the page; a renderer whose texture is larger
    // than the page's image scales them by these when drawing (1: the coordinates address the texture).
    float uScale = 1, vScale = 1;
    // The encoded image, kept by a loader that makes the renderer object on first use.
    std::vector<uint8_t> image;
};

struct SkAtlasRegion
{
    std::string name;
    SkAtlasPage* page = nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    float offsetX = 0, offsetY = 0;
    int32_t originalWidth = 0, originalHeight = 0;
    bool rotate = false;
    int32_t index = -1;
};

class SkAtlas
{
public:
    // Null with the reason in error when the text is not an atlas. Page images are named folder + page name.
    static SkAtlas* CreateFromText(const char* text, size_t length, const char* folder, std::string* error);
    // An atlas built in code (pages and regions added by the caller).
    SkAtlas() = default;
    ~SkAtlas();
    SkAtlas(const SkAtlas&) = delete;
    SkAtlas& operator=(const SkAtlas&) = delete;

    SkAtlasPage* AddPage(const std::string& name);
    SkAtlasRegion* AddRegion(const std::string& name, SkAtlasPage* page);
    SkAtlasRegion* FindRegion(const std::string& name) const;

    std::vector<std::unique_ptr<SkAtlasPage>> pages;
    std::vector<std::unique_ptr<SkAtlasRegion>> regions;
};

// Called for every page of an atlas read from text, with the image's path; may set the page's size and
// renderer object. The dispose call comes when the atlas goes.
using SkPageLoader = void (*)(SkAtlasPage* page, const char* path);
using SkPageDisposer = void (*)(SkAtlasPage* page);
void SkAtlas_SetPageCallbacks(SkPageLoader load, SkPageDisposer dispose);

// --------------------------------------------------------------------------------------------------------
// Attachments and skins.

enum SkAttachmentType : int32_t
{
    SK_ATTACHMENT_REGION = 0,
    SK_ATTACHMENT_BOUNDING_BOX = 1,
    SK_ATTACHMENT_MESH = 2,
    SK_ATTACHMENT_SKINNED_MESH = 3,
};

class SkBone;
class SkSlot;

struct SkAttachment
{
    SkAttachment(SkAttachmentType t, std::string n) : type(t), name(std::move(n)) {}
    virtual ~SkAttachment() = default;
    SkAttachmentType type;
    std::string name;
};

// Corner order of a region: 0 bottom left, 1 upper left, 2 upper right, 3 bottom right (in the image).
struct SkRegionAttachment : SkAttachment
{
    explicit SkRegionAttachment(std::string n) : SkAttachment(SK_ATTACHMENT_REGION, std::move(n)) {}
    void SetRegion(const SkAtlasRegion* region);
    // Recomputes the corner offsets from the placement and the region's trim.
    void UpdateOffset();
    // x, y pairs of the four corners, skeleton position included.
    void ComputeWorldVertices(float skeletonX, float skeletonY, const SkBone* bone, float* out) const;

    std::string path;
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = 32, height = 32;
    float r = 1, g = 1, b = 1, a = 1;
    const SkAtlasRegion* region = nullptr;
    float regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;
    float offset[8] = {};
    float uvs[8] = {};
};

struct SkBoundingBoxAttachment : SkAttachment
{
    explicit SkBoundingBoxAttachment(std::string n) : SkAttachment(SK_ATTACHMENT_BOUNDING_BOX, std::move(n)) {}
    void ComputeWorldVertices(float skeletonX, float skeletonY, const SkBone* bone, float* out) const;
    std::vector<float> vertices; // x, y pairs in the bone's space
};

struct SkMeshAttachment : SkAttachment
{
    explicit SkMeshAttachment(std::string n) : SkAttachment(SK_ATTACHMENT_MESH, std::move(n)) {}
    void UpdateUVs();
    void ComputeWorldVertices(float skeletonX, float skeletonY, const SkSlot* slot, float* out) const;
    std::string path;
    std::vector<float> vertices;  // x, y pairs in the bone's space
    std::vector<float> regionUVs; // 0..1 within the region
    std::vector<float> uvs;       // in the page
    std::vector<uint16_t> triangles;
    int32_t hullLength = 0;
    float r = 1, g = 1, b = 1, a = 1;
    const SkAtlasRegion* region = nullptr;
};

struct SkSkinnedMeshAttachment : SkAttachment
{
    explicit SkSkinnedMeshAttachment(std::string n) : SkAttachment(SK_ATTACHMENT_SKINNED_MESH, std::move(n)) {}
    void UpdateUVs();
    void ComputeWorldVertices(float skeletonX, float skeletonY, const std::vector<SkBone*>& skeletonBones,
                              float* out) const;
    int32_t VertexCount() const { return int32_t(regionUVs.size() / 2); }
    std::string path;
    // Per vertex: the bone count, then that many bone indexes; weights hold x, y, weight per bone entry.
    std::vector<int32_t> bones;
    std::vector<float> weights;
    std::vector<float> regionUVs;
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;
    int32_t hullLength = 0;
    float r = 1, g = 1, b = 1, a = 1;
    const SkAtlasRegion* region = nullptr;
};

class SkSkin
{
public:
    explicit SkSkin(std::string n) : name(std::move(n)) {}
    // Takes ownership; a second attachment of the same slot and name replaces the first.
    void AddAttachment(int32_t slotIndex, const std::string& name, SkAttachment* attachment);
    SkAttachment* GetAttachment(int32_t slotIndex, const std::string& name) const;
    const std::map<std::pair<int32_t, std::string>, std::unique_ptr<SkAttachment>>& Attachments() const
    {
        return m_Attachments;
    }

    std::string name;

private:
    std::map<std::pair<int32_t, std::string>, std::unique_ptr<SkAttachment>> m_Attachments;
};

// --------------------------------------------------------------------------------------------------------
// Skeleton data.

struct SkBoneData
{
    std::string name;
    int32_t parent = -1; // always an earlier bone
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    bool inheritScale = true, inheritRotation = true;
};

struct SkSlotData
{
    std::string name;
    int32_t bone = 0;
    float r = 1, g = 1, b = 1, a = 1;
    std::string attachmentName; // empty: none
    bool additive = false;
};

struct SkEventData
{
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct SkEvent
{
    const SkEventData* data = nullptr;
    float time = 0;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class SkSkeleton;
class SkTimeline;

class SkAnimation
{
public:
    SkAnimation(std::string n, std::vector<std::unique_ptr<SkTimeline>> t, float d);
    ~SkAnimation();
    // Poses the skeleton at time, blended in by alpha (1 sets the keyed values); events between lastTime and
    // time are appended when events is given. A looping animation wraps both times by its duration.
    void Apply(SkSkeleton* skeleton, float lastTime, float time, bool loop, std::vector<SkEvent>* events,
               float alpha) const;

    std::string name;
    std::vector<std::unique_ptr<SkTimeline>> timelines;
    float duration;
};

class SkSkeletonData
{
public:
    SkSkeletonData();
    ~SkSkeletonData();
    SkSkeletonData(const SkSkeletonData&) = delete;
    SkSkeletonData& operator=(const SkSkeletonData&) = delete;

    int32_t FindBoneIndex(const std::string& name) const;
    int32_t FindSlotIndex(const std::string& name) const;
    SkSkin* FindSkin(const std::string& name) const;
    SkAnimation* FindAnimation(const std::string& name) const;
    const SkEventData* FindEvent(const std::string& name) const;

    std::vector<SkBoneData> bones;
    std::vector<SkSlotData> slots;
    std::vector<std::unique_ptr<SkSkin>> skins; // the default skin first when there is one
    SkSkin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<SkEventData>> events;
    std::vector<std::unique_ptr<SkAnimation>> animations;
    float width = 0, height = 0;
};

// Reads skeleton JSON; region, mesh and skinned-mesh attachments take their regions from the atlas.
class SkSkeletonJson
{
public:
    explicit SkSkeletonJson(const SkAtlas* atlas) : m_pAtlas(atlas) {}
    // Null with Error() set when the text is not a sound skeleton.
    SkSkeletonData* ReadSkeletonData(const char* text, size_t length);
    const std::string& Error() const { return m_Error; }
    float scale = 1;

private:
    const SkAtlas* m_pAtlas;
    std::string m_Error;
};

// --------------------------------------------------------------------------------------------------------
// Posed skeletons.

// Screen coordinates grow downwards when set: world y and rotations are mirrored at the root.
void SkBone_SetYDown(bool yDown);
bool SkBone_IsYDown();

class SkBone
{
public:
    SkBone(const SkBoneData* d, SkBone* p) : data(d), parent(p) { SetToSetupPose(); }
    void SetToSetupPose();
    void UpdateWorldTransform(bool flipX, bool flipY);
    // World point of a point in this bone's space (skeleton position not included).
    void LocalToWorld(float lx, float ly, float* wx, float* wy) const
    {
        *wx = lx * m00 + ly * m01 + worldX;
        *wy = lx * m10 + ly * m11 + worldY;
    }

    const SkBoneData* data;
    SkBone* parent;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
    float worldX = 0, worldY = 0, worldRotation = 0, worldScaleX = 1, worldScaleY = 1;
};

class SkSlot
{
public:
    SkSlot(const SkSlotData* d, SkBone* b) : data(d), bone(b) {}
    void SetAttachment(SkAttachment* a) { attachment = a; }

    const SkSlotData* data;
    SkBone* bone;
    float r = 1, g = 1, b = 1, a = 1;
    SkAttachment* attachment = nullptr;
};

class SkSkeleton
{
public:
    explicit SkSkeleton(const SkSkeletonData* data);
    ~SkSkeleton();
    SkSkeleton(const SkSkeleton&) = delete;
    SkSkeleton& operator=(const SkSkeleton&) = delete;

    void UpdateWorldTransform();
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    SkBone* FindBone(const std::string& name) const;
    SkSlot* FindSlot(const std::string& name) const;
    int32_t FindSlotIndex(const std::string& name) const;
    SkBone* RootBone() const { return bones.empty() ? nullptr : bones[0]; }
    // A named skin replaces the current one; attachments of the old skin that the new one also has are kept
    // on their slots, and without an old skin the new skin's setup attachments are put on. False when no
    // skin has that name.
    bool SetSkinByName(const std::string& name);
    void SetSkin(SkSkin* skin);
    // The skin's attachment, else the default skin's; null when neither has it.
    SkAttachment* GetAttachment(int32_t slotIndex, const std::string& name) const;
    // False when the slot does not exist or no skin has the attachment; an empty name clears the slot.
    bool SetAttachment(const std::string& slotName, const std::string& attachmentName);

    const SkSkeletonData* data;
    std::vector<SkBone*> bones;
    std::vector<SkSlot*> slots;
    std::vector<SkSlot*> drawOrder;
    SkSkin* skin = nullptr;
    float r = 1, g = 1, b = 1, a = 1;
    float x = 0, y = 0;
    bool flipX = false, flipY = false;
};

// --------------------------------------------------------------------------------------------------------
// Animation state.

class SkAnimationStateData
{
public:
    explicit SkAnimationStateData(const SkSkeletonData* d) : skeletonData(d) {}
    // False when either animation is missing.
    bool SetMixByName(const std::string& from, const std::string& to, float duration);
    void SetMix(const SkAnimation* from, const SkAnimation* to, float duration);
    float GetMix(const SkAnimation* from, const SkAnimation* to) const;

    const SkSkeletonData* skeletonData;
    float defaultMix = 0;
    std::map<std::pair<const SkAnimation*, const SkAnimation*>, float> mixes;
};

struct SkTrackEntry
{
    const SkAnimation* animation = nullptr;
    bool loop = false;
    // Times grow without end while an animation loops: in double precision, one frame's step still counts
    // after days of play.
    double time = 0, lastTime = -1;
    float endTime = 0, timeScale = 1;
    double mixTime = 0;
    float mixDuration = 0;
    std::unique_ptr<SkTrackEntry> previous;
};

enum SkEventType : int32_t
{
    SK_EVENT_START,
    SK_EVENT_END,
    SK_EVENT_COMPLETE,
    SK_EVENT_EVENT,
};

class SkAnimationState;
using SkAnimationListener = void (*)(SkAnimationState* state, int32_t trackIndex, SkEventType type,
                                     const SkEvent* event, int32_t loopCount);

class SkAnimationState
{
public:
    // Tracks beyond this are refused: a track number comes from game code.
    static constexpr int32_t kMaxTracks = 64;

    explicit SkAnimationState(const SkAnimationStateData* d) : data(d) {}
    void Update(float delta);
    void Apply(SkSkeleton* skeleton);
    // Null when the track number is out of range or the animation is missing.
    SkTrackEntry* SetAnimation(int32_t trackIndex, const SkAnimation* animation, bool loop);
    SkTrackEntry* SetAnimationByName(int32_t trackIndex, const std::string& name, bool loop);
    void ClearTrack(int32_t trackIndex);
    void ClearTracks();
    SkTrackEntry* GetCurrent(int32_t trackIndex) const;
    int32_t TrackCount() const { return int32_t(m_Tracks.size()); }

    const SkAnimationStateData* data;
    SkAnimationListener listener = nullptr;
    void* rendererObject = nullptr;

private:
    std::vector<std::unique_ptr<SkTrackEntry>> m_Tracks;
    std::vector<SkEvent> m_Events;
};

// --------------------------------------------------------------------------------------------------------
// Bounds: the world polygons of the visible bounding-box attachments.

class SkSkeletonBounds
{
public:
    void Update(const SkSkeleton* skeleton, bool updateBox);
    // The bounding box whose polygon holds the point, or null.
    const SkBoundingBoxAttachment* ContainsPoint(float x, float y) const;
    // The bounding box whose polygon edge the segment crosses or touches, or null.
    const SkBoundingBoxAttachment* IntersectsSegment(float x1, float y1, float x2, float y2) const;
    static bool PolygonContainsPoint(const std::vector<float>& polygon, float x, float y);
    // Where the row at y crosses the polygon's edges, as PolygonContainsPoint counts them: a point (x, y) is
    // inside when an odd number of the crossings lie below x. Appended to out, in edge order.
    static void PolygonRowCrossings(const std::vector<float>& polygon, float y, std::vector<float>* out);
    static bool PolygonIntersectsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2);

    std::vector<const SkBoundingBoxAttachment*> boundingBoxes;
    std::vector<std::vector<float>> polygons;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};
