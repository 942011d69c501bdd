// The 3D, transform, matrix, light and model built-ins.
#pragma once

void D3D_InitFunctions();
// The view frustum as a new process has it: none built (a game's end, and the start-up of the next game).
void D3D_ForgetFrustum();
