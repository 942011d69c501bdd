// Registration of the physics built-ins for joints, particles and debug drawing.
#pragma once

void Physics_RegisterJointFunctions();
void Physics_RegisterParticleFunctions();
void Physics_RegisterDebugDrawFunctions();
