// Fuzz target: arbitrary bytes as skeleton JSON read against a small atlas; a skeleton that reads is posed
// through every animation and its bounds tested, so that whatever the reader lets through is safe to use.
#include "Host/Skeleton/Skeleton.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// Reads the input as skeleton JSON against a fixed two-region atlas that is built once and shared
// by all runs. A skeleton that reads gets each skin in turn, then each animation is applied, the
// bones are moved and the bounds are tested. World vertices are computed last, because they depend
// on the bones just updated.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static const char* kAtlas = "\np.png\nsize: 64,16\nred\n  xy: 0, 0\n  size: 16, 16\ngreen\n  xy: 16, 0\n"
                                "  size: 16, 16\n  rotate: true\n";
    SkAtlas_SetPageCallbacks(nullptr, nullptr);
    std::string error;
    static std::unique_ptr<SkAtlas> atlas(SkAtlas::CreateFromText(kAtlas, std::strlen(kAtlas), "", &error));
    SkSkeletonJson reader(atlas.get());
    std::unique_ptr<SkSkeletonData> skeletonData(reader.ReadSkeletonData(reinterpret_cast<const char*>(data), size));
    if (!skeletonData) return 0;
    SkSkeleton skeleton(skeletonData.get());
    for (const auto& skin : skeletonData->skins)
        skeleton.SetSkin(skin.get());
    skeleton.SetSlotsToSetupPose();
    SkAnimationStateData stateData(skeletonData.get());
    SkAnimationState state(&stateData);
    SkSkeletonBounds bounds;
    std::vector<float> world;
    for (size_t i = 0; i < skeletonData->animations.size(); ++i)
    {
        // Tracks go round 0, 1, 2 while the flag alternates: animation 3 lands on track 0 again
        // with false, replacing animation 0 while tracks 1 and 2 keep theirs.
        state.SetAnimation(int32_t(i % 3), skeletonData->animations[i].get(), i % 2 == 0);
        state.Update(0.37f);
        state.Apply(&skeleton);
        skeleton.UpdateWorldTransform();
        bounds.Update(&skeleton, true);
        bounds.ContainsPoint(1, 2);
        bounds.IntersectsSegment(-5, -5, 5, 5);
        for (const SkSlot* slot : skeleton.slots)
        {
            if (slot->attachment == nullptr) continue;
            if (slot->attachment->type == SK_ATTACHMENT_MESH)
            {
                const auto* m = static_cast<const SkMeshAttachment*>(slot->attachment);
                world.resize(m->vertices.size());
                m->ComputeWorldVertices(0, 0, slot, world.data());
            }
            else if (slot->attachment->type == SK_ATTACHMENT_SKINNED_MESH)
            {
                const auto* m = static_cast<const SkSkinnedMeshAttachment*>(slot->attachment);
                // Sized by uvs, not vertices as for the plain mesh: the output is one x, y pair
                // for each u, v pair.
                world.resize(m->uvs.size());
                m->ComputeWorldVertices(0, 0, skeleton.bones, world.data());
            }
        }
    }
    return 0;
}
