// What the screen draw asks of the particle systems that draw themselves: their depths, greatest first,
// and the drawing of every system at one depth.
#pragma once

// No depth left is reported as PARTICLE_NO_DEPTH.
constexpr float PARTICLE_NO_DEPTH = -1e9f;
float ParticleSystem_MaxDepth();
float ParticleSystem_NextDepthBelow(float depth);
void ParticleSystem_DrawAtDepth(float depth);
