// Stand-in for the physics world's step until it lands: bodies stay where they are.
#include "Files/Run/Run_Services.h"

void Physics_StepWorld(CRoom*, int32_t, bool) {}
