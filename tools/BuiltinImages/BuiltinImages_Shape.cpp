// Opacity of the particle shape images. Until the shapes are drawn every shape is empty.
#include "tools/BuiltinImages/BuiltinImages.h"

void BuiltinImages_Shape(int32_t index, uint8_t* alpha64x64)
{
    (void)index;
    (void)alpha64x64;
}
