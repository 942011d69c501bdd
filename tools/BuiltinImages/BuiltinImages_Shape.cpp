// Opacity of the particle shape images: image 1 + k is particle shape k.
#include "Files/Particle/ParticleShapes.h"
#include "tools/BuiltinImages/BuiltinImages.h"

static_assert(BUILTIN_SHAPE_SIZE == PARTICLE_SHAPE_SIDE, "shape images are drawn at the size the particles use");

void BuiltinImages_Shape(int32_t index, uint8_t* alpha64x64)
{
    ParticleShape_Rasterise(index - BUILTIN_SHAPE_FIRST, alpha64x64);
}
