// The start-up step that makes the compiled-in images available to DeviceTexture_CreateBuiltin.
#include "Files/Graphics_API/BuiltinImages.h"

#include "Files/Graphics_API/Textures.h"

void DeviceTexture_SetBuiltinImages()
{
    DeviceTexture_SetBuiltinImages(g_BuiltinImageTable);
}
