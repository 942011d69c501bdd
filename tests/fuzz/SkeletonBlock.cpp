// Fuzz target: arbitrary bytes as the skeleton block of a sprite record (kind 2), read without a device;
// a skeleton that loads is posed by an instance state and its box asked for.
#include "Files/Animation/Skeleton.h"
#include "Platform/Console.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    Console_SetQuiet(true);
    CSkeletonSprite* skeleton = SkeletonSprite_LoadFromBlock(data, uint32_t(size));
    if (skeleton != nullptr && skeleton->IsValid())
    {
        CSkeletonInstance state(skeleton);
        state.Pose(17, 10, 20, -1, 2, 30, nullptr);
        CollisionRect box;
        state.GetBoundingBox(&box, 18, 10, 20, 1, 1, 0);
        state.CollidesWithPoint({19, 10, 20, 1, 1, 0}, 10, 20);
    }
    SkeletonSprite_Delete(skeleton);
    return 0;
}
