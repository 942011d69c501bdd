// The 3D, transform and matrix built-ins and what they keep for the shader uniforms.
#pragma once

// The lighting switch as d3d_set_lighting last set it; the built-in light uniforms of shaders read it.
extern bool g_D3DLightingEnabled;

void D3D_InitFunctions();
