// Matrix and vector builders.
#include "Files/Graphics_API/Matrix.h"

#include <cmath>
#include <cstring>

namespace
{
// Builds and combines the 4 x 4 matrices of the pipeline and gives vectors length 1. Each builder
// starts its output from the identity or from zeros and then writes just the elements that differ,
// so nothing the caller had there survives. The look-at and axis builders depend on
// Vec3_Normalize, which leaves a vector without a usable length as it is, so such input passes
// through as zeros instead of dividing by zero. Nothing here keeps state between calls.
constexpr float kDegreesToRadians = 0.017453292f;

float Dot(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
} // namespace

// Also runs while the globals of Matrices.cpp are being initialised, so it must not come to depend
// on another global.
void Matrix_Identity(D3DMATRIX* out)
{
    std::memset(out, 0, sizeof *out);
    out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
}

// With row vectors the product applies a first and b second, which is why SetTransformMatrix
// multiplies world by view and then by projection.
void Matrix_Multiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b)
{
    // Summed into a local, because writing straight to out would overwrite elements still to be
    // read when out is a or b.
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
    *out = r;
}

// At 90 degrees a row vector (0, 1, 0) becomes (0, 0, -1).
void Matrix_BuildRotationX(D3DMATRIX* out, float degrees)
{
    float a = degrees * kDegreesToRadians, s = std::sin(a), c = std::cos(a);
    Matrix_Identity(out);
    out->_22 = c;
    out->_23 = -s;
    out->_32 = s;
    out->_33 = c;
}

// At 90 degrees (1, 0, 0) becomes (0, 0, 1).
void Matrix_BuildRotationY(D3DMATRIX* out, float degrees)
{
    float a = degrees * kDegreesToRadians, s = std::sin(a), c = std::cos(a);
    Matrix_Identity(out);
    out->_11 = c;
    out->_13 = s;
    out->_31 = -s;
    out->_33 = c;
}

// At 90 degrees (1, 0, 0) becomes (0, -1, 0).
void Matrix_BuildRotationZ(D3DMATRIX* out, float degrees)
{
    float a = degrees * kDegreesToRadians, s = std::sin(a), c = std::cos(a);
    Matrix_Identity(out);
    out->_11 = c;
    out->_12 = -s;
    out->_21 = s;
    out->_22 = c;
}

// Turns the opposite way to the three builders above: 90 degrees about (0, 0, 1) takes (1, 0, 0)
// to (0, 1, 0), where Matrix_BuildRotationZ gives (0, -1, 0).
void Matrix_BuildRotationAxis(D3DMATRIX* out, D3DVECTOR* axis, float degrees)
{
    // The terms below hold for a unit axis only. A zero axis stays zero, and the result is then a
    // plain scale by the cosine.
    Vec3_Normalize(axis);
    float a = degrees * kDegreesToRadians, s = std::sin(a), c = std::cos(a), t = 1.0f - c;
    float x = axis->x, y = axis->y, z = axis->z;
    Matrix_Identity(out);
    out->_11 = t * x * x + c;
    out->_12 = t * x * y + s * z;
    out->_13 = t * x * z - s * y;
    out->_21 = t * x * y - s * z;
    out->_22 = t * y * y + c;
    out->_23 = t * y * z + s * x;
    out->_31 = t * x * z + s * y;
    out->_32 = t * y * z - s * x;
    out->_33 = t * z * z + c;
}

void Matrix_BuildLookAt(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* target, const D3DVECTOR* up)
{
    D3DVECTOR z{target->x - eye->x, target->y - eye->y, target->z - eye->z};
    Vec3_Normalize(&z);
    // When up is zero or exactly parallel to the view direction this product is zero, x and y stay
    // zero, and the matrix is singular.
    D3DVECTOR x = Cross(*up, z);
    Vec3_Normalize(&x);
    D3DVECTOR y = Cross(z, x);
    Vec3_Normalize(&y);
    Matrix_Identity(out);
    out->_11 = x.x;
    out->_21 = x.y;
    out->_31 = x.z;
    out->_12 = y.x;
    out->_22 = y.y;
    out->_32 = y.z;
    out->_13 = z.x;
    out->_23 = z.y;
    out->_33 = z.z;
    // The axes stand in the columns, so these dot products move the eye itself to the origin.
    out->_41 = -Dot(x, *eye);
    out->_42 = -Dot(y, *eye);
    out->_43 = -Dot(z, *eye);
}

void Matrix_BuildPerspectiveFov(D3DMATRIX* out, float verticalRadians, float aspect, float nearZ, float farZ)
{
    float ys = 1.0f / std::tan(verticalRadians / 2.0f);
    std::memset(out, 0, sizeof *out);
    out->_11 = ys / aspect;
    out->_22 = ys;
    // Depth runs from 0 at nearZ to 1 at farZ after the divide by w. With 1 and 101, _33 is 1.01
    // and _43 is -1.01: z 1 gives 0, z 101 gives 101 / 101. Equal planes divide by zero.
    out->_33 = farZ / (farZ - nearZ);
    out->_34 = 1.0f;
    out->_43 = -nearZ * farZ / (farZ - nearZ);
}

// Width and height are those of the view at the near plane: x = width / 2 at z = nearZ comes to
// nearZ, and to 1 once divided by w.
void Matrix_BuildPerspective(D3DMATRIX* out, float width, float height, float nearZ, float farZ)
{
    std::memset(out, 0, sizeof *out);
    out->_11 = 2.0f * nearZ / width;
    out->_22 = 2.0f * nearZ / height;
    out->_33 = farZ / (farZ - nearZ);
    out->_34 = 1.0f;
    out->_43 = nearZ * farZ / (nearZ - farZ);
}

void Matrix_BuildOrtho(D3DMATRIX* out, float width, float height, float nearZ, float farZ)
{
    std::memset(out, 0, sizeof *out);
    out->_11 = 2.0f / width;
    out->_22 = 2.0f / height;
    out->_33 = 1.0f / (farZ - nearZ);
    out->_43 = nearZ / (nearZ - farZ);
    // w stays 1, so size does not change with distance; depth still runs from 0 to 1 between the
    // planes.
    out->_44 = 1.0f;
}

bool Matrix_Inverse(D3DMATRIX* out, const D3DMATRIX* matrix)
{
    // inv receives the cofactors already transposed. They are all computed before out is written,
    // so out may be the matrix itself.
    const float* m = &matrix->m[0][0];
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only a determinant of exactly 0 is refused.
    if (det == 0.0f) return false;
    float* o = &out->m[0][0];
    for (int i = 0; i < 16; ++i)
        o[i] = inv[i] / det;
    return true;
}

void Vec3_Normalize(D3DVECTOR* v)
{
    // Measured in double precision: the square of a long or a short vector's length lies beyond a float's range,
    // where it would read as infinite or as 0 and the vector would lose its direction.
    const double x = v->x, y = v->y, z = v->z;
    const double length = std::sqrt(x * x + y * y + z * z);
    // A zero, infinite or NaN length leaves the vector unchanged. Otherwise (3, 0, 4) has length 5
    // and becomes (0.6, 0, 0.8).
    if (length > 0.0 && std::isfinite(length))
    {
        v->x = float(x / length);
        v->y = float(y / length);
        v->z = float(z / length);
    }
}

void Vec3_Normalized(const D3DVECTOR* v, D3DVECTOR* out)
{
    *out = *v;
    Vec3_Normalize(out);
}
