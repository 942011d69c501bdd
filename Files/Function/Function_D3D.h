// The 3D, transform, matrix, light and model built-ins.
#pragma once

void D3D_InitFunctions();
