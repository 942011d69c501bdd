// Stand-in for the particle systems until they land: no system draws itself at any depth.
#include "Files/Particle/ParticleDepth.h"

float ParticleSystem_MaxDepth()
{
    return PARTICLE_NO_DEPTH;
}
float ParticleSystem_NextDepthBelow(float)
{
    return PARTICLE_NO_DEPTH;
}
void ParticleSystem_DrawAtDepth(float) {}
