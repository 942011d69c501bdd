// The matrix set of the fixed-function pipeline (view, projection, world and their products) with the
// half-pixel correction of the projection, clears of the current target, and the fog the device offers.
#pragma once

#include "Host/D3D9/D3D9Types.h"

#include <cstdint>

enum GraphicsMatrix : int32_t
{
    MATRIX_VIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_WORLD = 2,
    MATRIX_WORLD_VIEW = 3,
    MATRIX_WORLD_VIEW_PROJECTION = 4,
};

extern D3DMATRIX g_Matrices[5];
// On except inside a manual clear.
extern bool g_HalfPixel;

void GetTransformMatrix(int32_t index, D3DMATRIX* out);
void SetTransformMatrix(int32_t index, const D3DMATRIX* matrix);
// Matrix 0, 1 or 2 as it was last given to SetTransformMatrix: the projection without its half-pixel correction,
// so that setting what this reads changes nothing.
void GetGivenTransformMatrix(int32_t index, D3DMATRIX* out);
// Sends the view, projection and world matrices to the device again as they are (a reset set its own).
void Matrices_RestoreDevice();

constexpr uint32_t CLEAR_TARGET = 1;
constexpr uint32_t CLEAR_DEPTH = 2;
constexpr uint32_t CLEAR_STENCIL = 4;
// colour: engine colour (red in the low byte) with an alpha byte on top. The third argument is unused.
void Graphics_Clear(uint32_t colour, float depth, int32_t reserved, uint32_t flags);

// 1 table fog, 2 vertex fog, 0 none.
int32_t Graphics_GetFogMode();
