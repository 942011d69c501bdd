// The registrar of the drawing built-ins. Compiled game code calls built-ins by their position in the table,
// so the order of the groups below is part of the game's interface and must never change.
#include "Files/Function/Function_Graphics.h"

#include "Files/Function/Function_Graphics_Args.h"
#include "Files/Function/Function_Skeleton.h"
#include "Files/Instance/Instance.h"
#include "Platform/MemoryManager.h"

#include <cmath>

namespace GraphicsArgs
{

// The index is tested only against the count, so it must not be negative. Past the count, every
// call shares one undefined value, and the caller gets a readable pointer rather than null.
const RValue* Args::Value(int32_t i) const
{
    static const RValue undefined = [] {
        RValue v;
        RValue_SetUndefined(&v);
        return v;
    }();
    return i < count ? &values[i] : &undefined;
}

void SetRealArray(RValue* result, const double* values, int32_t count)
{
    // The old value is released while its kind is still set; once the fields below are
    // overwritten, its reference could no longer be found.
    if (RValue_CanOwn(result)) RValueRelease(result);
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    RefArray* record = RefArray_Create(result);
    result->pRefArray = record;
    // The record is already attached, so a count of 0 or less still leaves an array.
    if (count <= 0) return;
    record->rowCount = 1;
    record->pRows = static_cast<RefArrayRow*>(MemoryManager::Alloc(sizeof(RefArrayRow), __FILE__, __LINE__, true));
    record->pRows[0].length = count;
    record->pRows[0].pData =
        static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * size_t(count), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < count; ++i)
        ZVSetReal(&record->pRows[0].pData[i], values[i]);
}

int32_t InstanceFrame(CInstance* self)
{
    if (self == nullptr) return 0;
    const double frame = std::floor(double(self->m_ImageIndex));
    // Tested before the cast, since converting a double outside the 32-bit range is undefined in
    // C++. Flooring takes -0.5 to -1, where a plain cast would give 0.
    if (!std::isfinite(frame) || frame < -2147483648.0 || frame > 2147483647.0) return 0;
    return int32_t(frame);
}

int32_t WholeFrame(int64_t subImage, int32_t frameCount)
{
    if (subImage >= INT32_MIN && subImage <= INT32_MAX) return int32_t(subImage);
    // With 4 frames, 4294967301 gives 1 and -4294967301 gives -1: the remainder keeps its sign.
    return frameCount > 0 ? int32_t(subImage % frameCount) : 0;
}

} // namespace GraphicsArgs

void Graphics_InitFunctions()
{
    GraphicsFunctions_AddDisplay();
    GraphicsFunctions_AddWindow();
    GraphicsFunctions_AddScreenCapture();
    GraphicsFunctions_AddPixelReads();
    GraphicsFunctions_AddColour();
    GraphicsFunctions_AddBlendState();
    GraphicsFunctions_AddClear();
    GraphicsFunctions_AddShapes();
    GraphicsFunctions_AddColourShapes();
    GraphicsFunctions_AddPrimitives();
    GraphicsFunctions_AddTextures();
    GraphicsFunctions_AddText();
    GraphicsFunctions_AddSprites();
    GraphicsFunctions_AddBackgrounds();
    GraphicsFunctions_AddCornerId();
    GraphicsFunctions_AddTiles();
    GraphicsFunctions_AddSurfaces();
    Graphics_AddSkeletonFunctions();
    // Defined beside the display group but registered last; moving it up would shift the position
    // of every built-in after it.
    GraphicsFunctions_AddVectorAntiAlias();
}
