// Skeleton-animated sprites: the sprite's skeleton data (loaded from a SPRT block or a ".json" and ".atlas"
// pair), drawing through the vertex batcher, and the per-instance pose that follows image_index at room
// speed, with its attachments, bones, bounding box and collision tests.
#pragma once

#include "Files/Sprite/Sprite_Class.h"

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
class CDS_List;
class SkAtlas;
class SkSkeletonJson;
class SkSkeletonData;
class SkSkeleton;
class SkSkeletonBounds;
class SkAnimation;
class SkAnimationState;
class SkAnimationStateData;
struct SkRegionAttachment;

// Where an instance puts its skeleton: frame, position, scales and angle in degrees.
struct SkeletonPose
{
    int32_t frame;
    float x, y, xscale, yscale, angle;
};

// The texture behind a skeleton block read last (its image follows the atlas text in the block).
struct SkeletonTextureSource
{
    const uint8_t* data;
    uint32_t length;
    int32_t width, height;
};

class CSkeletonSprite
{
public:
    CSkeletonSprite();
    ~CSkeletonSprite();
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    bool IsValid() const { return m_pJson != nullptr && m_pData != nullptr && m_pAtlas != nullptr; }
    // The block after its five words: JSON text, atlas text (both scrambled), then the page's PNG.
    void LoadFromMemory(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, uint32_t textureLength,
                        int32_t textureWidth, int32_t textureHeight);
    bool LoadFromFile(const char* path);
    bool LoadFiles(const char* name, const char* folder);
    void Destroy();

    void Draw(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
    void DrawAnimation(const char* animation, const char* skin, int32_t frame, float x, float y, float xscale,
                       float yscale, float angle, uint32_t colour, float alpha, CInstance* instance);
    void DrawTime(const char* animation, const char* skin, float time, float x, float y, float xscale, float yscale,
                  float angle, uint32_t colour, float alpha);
    void DrawCollision(const char* animation, int32_t frame, float x, float y, float xscale, float yscale,
                       float angle);
    void ListAnimations(CDS_List* list) const;
    void ListSkins(CDS_List* list) const;
    void ListSlots(CDS_List* list) const;

    static void DrawSlots(const SkSkeleton* skeleton, uint32_t colour, float alpha);
    static void DrawBounds(const SkSkeletonBounds* bounds);

    std::unique_ptr<SkSkeletonJson> m_pJson;
    // Shared with the instance states made from them: a state outlives the sprite that is deleted or
    // replaced under it, and keeps drawing, posing and colliding with what it was made from.
    std::shared_ptr<SkSkeletonData> m_pData;
    std::shared_ptr<SkAtlas> m_pAtlas;
    // Tells this skeleton from a later one made at the same address.
    const uint64_t m_Serial;
};

// The sprite code's entry points. Null when the block or the file holds no usable skeleton.
CSkeletonSprite* SkeletonSprite_LoadFromBlock(const uint8_t* block, uint32_t size);
CSkeletonSprite* SkeletonSprite_LoadFromFile(const char* path);
void SkeletonSprite_Delete(CSkeletonSprite* skeleton);
void SkeletonSprite_Draw(CSkeletonSprite* skeleton, int32_t frame, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha);
// While one lives, skeleton sprites draw as if no instance were being drawn: for what draws a sprite on an
// instance's behalf without being that instance (a particle, a glyph), which must neither pose the instance's
// skeleton nor fire its Animation Update event.
class SkeletonDrawWithoutInstance
{
public:
    SkeletonDrawWithoutInstance();
    ~SkeletonDrawWithoutInstance();
    SkeletonDrawWithoutInstance(const SkeletonDrawWithoutInstance&) = delete;
    SkeletonDrawWithoutInstance& operator=(const SkeletonDrawWithoutInstance&) = delete;

private:
    CInstance* m_pSaved;
};

// The console lines and the skeleton data's reader error of the last load, for tests and diagnostics.
const char* SkeletonSprite_LastError();

// Room speed for skeleton timing: the current room's, 30 without a room.
int32_t Skeleton_RoomSpeed();
// Frames in one loop of an animation: trunc(speed × duration + 0.5), kept within 0..2147483647.
int32_t Skeleton_FrameCount(int32_t speed, float duration);

class CSkeletonInstance
{
public:
    explicit CSkeletonInstance(CSkeletonSprite* sprite);
    // A copy of another state (instance copying).
    explicit CSkeletonInstance(const CSkeletonInstance* source);
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    void Init(const SkSkeletonData* data);
    void CopyFrom(const CSkeletonInstance* other);
    // The state was made from this skeleton sprite (not merely one at the same address).
    bool MadeFrom(const CSkeletonSprite* sprite) const
    {
        return sprite != nullptr && m_pSprite == sprite && m_SpriteSerial == sprite->m_Serial;
    }
    void Destroy();

    // Frames in one loop of the current animation at room speed: image_number of the instance.
    int32_t GetFrameCount() const;

    // Null names stand for the first animation, the default skin, or an empty slot.
    void SetAnimation(const char* name);
    void SetAnimationOnTrack(const char* name, int32_t track);
    void ClearTrack(int32_t track);
    int32_t TrackCount() const;
    void SetMix(const char* from, const char* to, float duration);
    void SetSkin(const char* name);
    void SetAttachment(const char* slot, const char* attachment);
    void CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t subImage, float x, float y,
                                    float xscale, float yscale, float angle);
    // Null when there is none.
    const char* GetAnimationName(int32_t track) const;
    const char* GetSkinName() const;
    const char* GetAttachmentName(const char* slot) const;
    float GetAnimationDuration(const char* name) const;
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(const char* bone, int32_t map) const;
    bool SetBoneState(const char* bone, int32_t map);

    void Pose(int32_t frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance);
    void Pose(const SkeletonPose& p) { Pose(p.frame, p.x, p.y, p.xscale, p.yscale, p.angle, nullptr); }

    // False, without posing, while the bounds hold no polygon (a state never posed), and false when the pose
    // leaves none.
    bool GetBoundingBox(CollisionRect* box, int32_t frame, float x, float y, float xscale, float yscale, float angle);
    bool CollidesWithPoint(const SkeletonPose& pose, float px, float py);
    bool CollidesWithLine(const SkeletonPose& pose, float x1, float y1, float x2, float y2);
    bool CollidesWithRectangle(const SkeletonPose& pose, float x1, float y1, float x2, float y2);
    bool CollidesWithEllipse(const SkeletonPose& pose, const CollisionRect& ellipse);
    bool CollidesWithSkeleton(const SkeletonPose& pose, CSkeletonInstance* other, const SkeletonPose& otherPose);
    bool CollidesWithSprite(const SkeletonPose& pose, const CSprite* sprite, const CollisionRect& otherBox,
                            int32_t otherFrame, float otherX, float otherY, float otherXScale, float otherYScale,
                            float otherAngle);

    // Declared first, so they go last: what the skeleton below refers to.
    std::shared_ptr<const SkSkeletonData> m_KeptData;
    std::shared_ptr<const SkAtlas> m_KeptAtlas;
    uint64_t m_SpriteSerial = 0;
    // Tells this state from a later one made at the same address, as the Animation Update event may make one.
    const uint64_t m_Serial;
    int32_t m_LastFrame = 0;
    int32_t m_DrawCollision = 0;
    bool m_InAnimationUpdate = false;
    // Counts the poses that placed the skeleton anew.
    uint64_t m_PlaceCount = 0;
    // The next pose places the skeleton whatever it is asked: a new state has no world transform yet, and a
    // state given another animation does not show it until it is applied.
    bool m_PlaceDue = true;
    // The next pose takes the world transform and the polygons anew though the skeleton stands where it did: a
    // slot, skin or bone was changed since, which the game's next collision test must see, as its next draw
    // shows it.
    bool m_BoundsDue = false;
    float m_RootScaleX = 1;
    float m_RootScaleY = 1;
    std::vector<std::unique_ptr<SkRegionAttachment>> m_CreatedAttachments;
    std::vector<std::unique_ptr<SkAtlas>> m_CreatedAtlases;
    std::unique_ptr<SkSkeleton> m_pSkeleton;
    std::unique_ptr<SkSkeletonBounds> m_pBounds;
    const SkAnimation* m_pCurrentAnimation = nullptr;
    std::unique_ptr<SkAnimationState> m_pState;
    std::unique_ptr<SkAnimationStateData> m_pStateData;
    const SkSkeletonData* m_pSkeletonData = nullptr;
    CSkeletonSprite* m_pSprite = nullptr;

private:
    // A slot, skin or bone was changed: the next pose takes the polygons anew.
    void BoundsChanged();
    // The texture's serial tells it from a later texture in the same slot.
    void CreateAttachment(const char* name, const char* pageName, int32_t texture, uint64_t textureSerial,
                          int32_t pageWidth, int32_t pageHeight, float u, float v, float u2, float v2, int32_t width,
                          int32_t height, float x, float y, float xscale, float yscale, float angle);
};
