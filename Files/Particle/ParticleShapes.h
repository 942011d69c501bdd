// The pictures of the fourteen particle shapes: 64 x 64 coverage values, drawn white with the shape in the
// alpha channel. Self-contained, so that the build-time image generator compiles it as it stands.
#pragma once

#include <cstdint>

constexpr int32_t PARTICLE_SHAPE_SIDE = 64;

// Shapes 0 pixel, 1 disk, 2 square, 3 line, 4 star, 5 circle, 6 ring, 7 sphere, 8 flare, 9 spark,
// 10 explosion, 11 cloud, 12 smoke, 13 snow. Writes 64 x 64 bytes, rows from the top; false (and all
// zeros) for any other shape.
bool ParticleShape_Rasterise(int32_t shape, uint8_t* alpha);
