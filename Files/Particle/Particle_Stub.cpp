// Stand-in for particle systems and effects until they land: none exist.
#include "Files/Run/Run_Services.h"

void Particle_UpdateAll() {}
void Effect_ClearSystems() {}
