// Stand-in for particle systems and effects until they land: none exist, so no system draws itself at any
// depth.
#include "Files/Particle/ParticleDepth.h"
#include "Files/Sprite/SpriteServices.h"
#include "Files/Run/Run_Services.h"

void Particle_UpdateAll() {}
void Effect_ClearSystems() {}
float ParticleSystem_MaxDepth()
{
    return PARTICLE_NO_DEPTH;
}
float ParticleSystem_NextDepthBelow(float)
{
    return PARTICLE_NO_DEPTH;
}
void ParticleSystem_DrawAtDepth(float) {}
void Particle_Init() {}
void Particle_CreateTextures() {}
void Particle_InitFunctions() {}
void Particle_Shutdown() {}
