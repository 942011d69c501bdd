// Matrix and vector builders of the fixed-function pipeline: 16 floats, row-major, used with row vectors
// (translation in the fourth row), angles in degrees unless named otherwise.
#pragma once

#include "Host/D3D9/D3D9Types.h"

void Matrix_Identity(D3DMATRIX* out);
// out = a x b; out may be a or b.
void Matrix_Multiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b);
void Matrix_BuildRotationX(D3DMATRIX* out, float degrees);
void Matrix_BuildRotationY(D3DMATRIX* out, float degrees);
void Matrix_BuildRotationZ(D3DMATRIX* out, float degrees);
// The axis is normalised in place first.
void Matrix_BuildRotationAxis(D3DMATRIX* out, D3DVECTOR* axis, float degrees);
// Left-handed look-at.
void Matrix_BuildLookAt(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* target, const D3DVECTOR* up);
void Matrix_BuildPerspectiveFov(D3DMATRIX* out, float verticalRadians, float aspect, float nearZ, float farZ);
void Matrix_BuildPerspective(D3DMATRIX* out, float width, float height, float nearZ, float farZ);
void Matrix_BuildOrtho(D3DMATRIX* out, float width, float height, float nearZ, float farZ);
// Full 4 x 4 inverse by cofactors; false (out untouched) for a singular matrix.
bool Matrix_Inverse(D3DMATRIX* out, const D3DMATRIX* m);

void Vec3_Normalize(D3DVECTOR* v);
void Vec3_Normalized(const D3DVECTOR* v, D3DVECTOR* out);
