// The 3D built-ins: 3D mode and its render states, the legacy 3D primitives and shapes, projections, the
// world transform and its stack, the matrix toolkit with the view frustum, lights and models. Most convert
// their arguments and hand them on; nothing is validated unless said.
#include "Files/Function/Function_D3D.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Args.h"

#include "Files/Base/Checked.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Graphics_API/D3D_Primitives.h"
#include "Files/Graphics_API/D3D_Shapes.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Lights.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/Matrix.h"
#include "Files/Graphics_API/Model.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Runtime/FileSupport.h"
#include "Files/Runtime/LoadSave.h"
#include "Platform/Console.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

using namespace GraphicsArgs;

namespace
{

// The built-ins' "int": rounded to the nearest integer (halves to even), 0 for what no 32-bit word holds.
int32_t RoundInt(const Args& a, int32_t i)
{
    const double r = std::nearbyint(a.Real(i));
    return r > -2147483649.0 && r < 4294967296.0 ? static_cast<int32_t>(static_cast<int64_t>(r)) : 0;
}

// The built-ins' "bool": true from 0.5 up.
bool Switch(const Args& a, int32_t i)
{
    return a.Real(i) >= 0.5;
}

// Truncated toward zero; 0 for what no 64-bit integer holds.
int64_t Truncated(double value)
{
    const double t = std::trunc(value);
    return t > -9223372036854775808.0 && t < 9223372036854775808.0 ? static_cast<int64_t>(t) : 0;
}

// A shape's step count rounded as "int" is, but held in the integer range: a count beyond it is the most steps a
// shape has, not a wrapped or zero one.
int32_t StepCount(const Args& a, int32_t i)
{
    return Real_ClampInt32(std::nearbyint(a.Real(i)));
}

// A texture argument by its whole value: NaN and the infinities name no texture, and a 64-bit integer keeps all
// its bits, where the pointer-or-integer getter reads NaN as the first texture and such an integer by its low
// 32 bits. Other kinds (a texture value, a pointer) go through that getter.
int64_t TextureArg(const Args& a, int32_t i)
{
    if (!a.Has(i)) return a.PtrOrInt(i);
    const RValue& value = *a.Value(i);
    if (value.Kind() == VALUE_INT64) return value.v64;
    if (value.Kind() == VALUE_REAL) return std::isfinite(value.val) ? Real_ToInt64(value.val) : -1;
    return a.PtrOrInt(i);
}

// From 2^24 degrees on a float holds no angle finer than whole degrees, and past the float range none at all
// (an infinity, whose sine is no number): such an angle is taken as what is left of it after whole turns,
// reduced in double precision. Smaller angles reach the float as they are.
constexpr double kWholeTurnsFrom = 16777216.0;

float Degrees(const Args& a, int32_t i)
{
    const RValue* value = a.Has(i) ? a.Value(i) : nullptr;
    const uint32_t kind = value != nullptr ? value->Kind() : VALUE_UNDEFINED;
    if (kind == VALUE_REAL || kind == VALUE_INT64 || kind == VALUE_INT32)
    {
        const double degrees = kind == VALUE_REAL    ? value->val
                               : kind == VALUE_INT64 ? static_cast<double>(value->v64)
                                                     : static_cast<double>(value->v32);
        if (std::isfinite(degrees) && std::fabs(degrees) >= kWholeTurnsFrom)
            return static_cast<float>(std::fmod(degrees, 360.0));
    }
    return a.Float(i);
}

// Fog distances reach the device as 16-bit integers, truncated toward zero; one past that range is held at its
// end, as one past the far plane still means no fog before it.
int16_t FogDistance(double value)
{
    const double t = std::trunc(value);
    if (std::isnan(t)) return 0;
    return static_cast<int16_t>(t >= 32767.0 ? 32767.0 : (t <= -32768.0 ? -32768.0 : t));
}

// ---- 3D mode and render states ----

GRAPHICS_BUILTIN(F_D3DStart)
{
    Graphics_Set3DMode(true);
    ZVSetReal(result, 1);
}
GRAPHICS_BUILTIN(F_D3DEnd)
{
    Graphics_Set3DMode(false);
    ZVSetReal(result, 1);
}
GRAPHICS_BUILTIN(F_D3DSetPerspective)
{
    Graphics_SetPerspective(Switch(Args{argumentCount, arguments}, 0));
}
GRAPHICS_BUILTIN(F_D3DSetHidden)
{
    Graphics_SetHidden(Switch(Args{argumentCount, arguments}, 0));
}
GRAPHICS_BUILTIN(F_D3DSetDepth)
{
    Graphics_SetDepth(Args{argumentCount, arguments}.Float(0));
}
GRAPHICS_BUILTIN(F_D3DSetLighting)
{
    const bool on = Switch(Args{argumentCount, arguments}, 0);
    g_LightTables.lighting = on ? 1 : 0;
    Graphics_SetLighting(on);
}
GRAPHICS_BUILTIN(F_D3DSetShading)
{
    Graphics_SetShading(Switch(Args{argumentCount, arguments}, 0));
}
GRAPHICS_BUILTIN(F_D3DSetFog)
{
    Args a{argumentCount, arguments};
    Graphics_SetFog(Switch(a, 0), static_cast<uint32_t>(RoundInt(a, 1)), FogDistance(a.Real(2)),
                    FogDistance(a.Real(3)));
}
GRAPHICS_BUILTIN(F_D3DSetCulling)
{
    Graphics_SetCulling(Switch(Args{argumentCount, arguments}, 0));
}
GRAPHICS_BUILTIN(F_D3DSetZWriteEnable)
{
    Graphics_SetZWriteEnable(Switch(Args{argumentCount, arguments}, 0));
}

GRAPHICS_BUILTIN(F_DrawEnableAlphaBlend)
{
    if (argumentCount != 1)
    {
        Error_ShowAction("Illegal argument count", false);
        return;
    }
    if (!ZVIsNumber(arguments[0]))
    {
        Error_ShowAction("Illegal argument type: true/false expected", false);
        return;
    }
    // The state holds the argument rounded; one that no 32-bit word holds still rounds to no 0, so it is on.
    const double value = ZVGetReal(arguments, 0);
    const uint32_t state = std::fabs(value) < 2147483648.0 ? static_cast<uint32_t>(std::lround(value)) : 1u;
    RenderStateCache::SetRenderState(GRS_ALPHABLENDENABLE, state);
}

GRAPHICS_BUILTIN(F_DrawFlush)
{
    FlushVertexBatch();
    ZVSetReal(result, 0);
}
// Device copies come back from their source at their next use.
GRAPHICS_BUILTIN(F_DrawTextureFlush)
{
    FlushVertexBatch();
    Texture_FlushAll();
    ZVSetReal(result, 0);
}

// ---- Legacy primitives and shapes ----

GRAPHICS_BUILTIN(F_D3DPrimitiveBegin)
{
    D3D_PrimitiveBegin(RoundInt(Args{argumentCount, arguments}, 0), -1);
}
GRAPHICS_BUILTIN(F_D3DPrimitiveBeginTexture)
{
    Args a{argumentCount, arguments};
    D3D_PrimitiveBegin(RoundInt(a, 0), TextureArg(a, 1));
}
GRAPHICS_BUILTIN(F_D3DPrimitiveEnd)
{
    D3D_PrimitiveEnd();
}
GRAPHICS_BUILTIN(F_D3DVertex)
{
    Args a{argumentCount, arguments};
    D3D_Vertex(a.Float(0), a.Float(1), a.Float(2));
}
GRAPHICS_BUILTIN(F_D3DVertexColour)
{
    Args a{argumentCount, arguments};
    D3D_VertexColour(a.Float(0), a.Float(1), a.Float(2), RoundInt(a, 3), a.Float(4));
}
GRAPHICS_BUILTIN(F_D3DVertexTexture)
{
    Args a{argumentCount, arguments};
    D3D_VertexTexture(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4));
}
GRAPHICS_BUILTIN(F_D3DVertexTextureColour)
{
    Args a{argumentCount, arguments};
    D3D_VertexTextureColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), RoundInt(a, 5), a.Float(6));
}
GRAPHICS_BUILTIN(F_D3DVertexNormal)
{
    Args a{argumentCount, arguments};
    D3D_VertexNormal(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5));
}
GRAPHICS_BUILTIN(F_D3DVertexNormalColour)
{
    Args a{argumentCount, arguments};
    D3D_VertexNormalColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), RoundInt(a, 6),
                           a.Float(7));
}
GRAPHICS_BUILTIN(F_D3DVertexNormalTexture)
{
    Args a{argumentCount, arguments};
    D3D_VertexNormalTexture(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6),
                            a.Float(7));
}
GRAPHICS_BUILTIN(F_D3DVertexNormalTextureColour)
{
    Args a{argumentCount, arguments};
    D3D_VertexNormalTextureColour(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6),
                                  a.Float(7), RoundInt(a, 8), a.Float(9));
}

GRAPHICS_BUILTIN(F_D3DDrawBlock)
{
    Args a{argumentCount, arguments};
    D3D_DrawBlock(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), TextureArg(a, 6), a.Float(7),
                  a.Float(8));
}
GRAPHICS_BUILTIN(F_D3DDrawCylinder)
{
    Args a{argumentCount, arguments};
    D3D_DrawCylinder(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), TextureArg(a, 6),
                     a.Float(7), a.Float(8), Switch(a, 9), StepCount(a, 10));
}
GRAPHICS_BUILTIN(F_D3DDrawCone)
{
    Args a{argumentCount, arguments};
    D3D_DrawCone(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), TextureArg(a, 6), a.Float(7),
                 a.Float(8), Switch(a, 9), StepCount(a, 10));
}
GRAPHICS_BUILTIN(F_D3DDrawEllipsoid)
{
    Args a{argumentCount, arguments};
    D3D_DrawEllipsoid(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), TextureArg(a, 6),
                      a.Float(7), a.Float(8), StepCount(a, 9));
}
GRAPHICS_BUILTIN(F_D3DDrawWall)
{
    Args a{argumentCount, arguments};
    D3D_DrawWall(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), TextureArg(a, 6), a.Float(7),
                 a.Float(8));
}
GRAPHICS_BUILTIN(F_D3DDrawFloor)
{
    Args a{argumentCount, arguments};
    D3D_DrawFloor(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), TextureArg(a, 6), a.Float(7),
                  a.Float(8));
}

// ---- Projections and the world transform ----

GRAPHICS_BUILTIN(F_D3DSetProjection)
{
    Args a{argumentCount, arguments};
    Graphics_SetProjection(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6),
                           a.Float(7), a.Float(8));
}
GRAPHICS_BUILTIN(F_D3DSetProjectionExt)
{
    Args a{argumentCount, arguments};
    Graphics_SetProjectionExt(a.Float(0), a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Float(5), a.Float(6),
                              a.Float(7), a.Float(8), a.Float(9), a.Float(10), a.Float(11), a.Float(12));
}
GRAPHICS_BUILTIN(F_D3DSetProjectionOrtho)
{
    Args a{argumentCount, arguments};
    Graphics_SetProjectionOrtho(a.Float(0), a.Float(1), a.Float(2), a.Float(3), Degrees(a, 4));
}
GRAPHICS_BUILTIN(F_D3DSetProjectionPerspective)
{
    Args a{argumentCount, arguments};
    Graphics_SetProjectionPerspective(a.Float(0), a.Float(1), a.Float(2), a.Float(3), Degrees(a, 4));
}

GRAPHICS_BUILTIN(F_D3DTransformSetIdentity)
{
    Graphics_TransformSetIdentity();
}
GRAPHICS_BUILTIN(F_D3DTransformSetTranslation)
{
    Args a{argumentCount, arguments};
    Graphics_TransformSetTranslation(a.Float(0), a.Float(1), a.Float(2));
}
GRAPHICS_BUILTIN(F_D3DTransformSetScaling)
{
    Args a{argumentCount, arguments};
    Graphics_TransformSetScaling(a.Float(0), a.Float(1), a.Float(2));
}
GRAPHICS_BUILTIN(F_D3DTransformSetRotationX)
{
    Graphics_TransformSetRotationX(Degrees(Args{argumentCount, arguments}, 0));
}
GRAPHICS_BUILTIN(F_D3DTransformSetRotationY)
{
    Graphics_TransformSetRotationY(Degrees(Args{argumentCount, arguments}, 0));
}
GRAPHICS_BUILTIN(F_D3DTransformSetRotationZ)
{
    Graphics_TransformSetRotationZ(Degrees(Args{argumentCount, arguments}, 0));
}
GRAPHICS_BUILTIN(F_D3DTransformSetRotationAxis)
{
    Args a{argumentCount, arguments};
    Graphics_TransformSetRotationAxis(a.Float(0), a.Float(1), a.Float(2), Degrees(a, 3));
}
GRAPHICS_BUILTIN(F_D3DTransformAddTranslation)
{
    Args a{argumentCount, arguments};
    Graphics_TransformAddTranslation(a.Float(0), a.Float(1), a.Float(2));
}
GRAPHICS_BUILTIN(F_D3DTransformAddScaling)
{
    Args a{argumentCount, arguments};
    Graphics_TransformAddScaling(a.Float(0), a.Float(1), a.Float(2));
}
GRAPHICS_BUILTIN(F_D3DTransformAddRotationX)
{
    Graphics_TransformAddRotationX(Degrees(Args{argumentCount, arguments}, 0));
}
GRAPHICS_BUILTIN(F_D3DTransformAddRotationY)
{
    Graphics_TransformAddRotationY(Degrees(Args{argumentCount, arguments}, 0));
}
GRAPHICS_BUILTIN(F_D3DTransformAddRotationZ)
{
    Graphics_TransformAddRotationZ(Degrees(Args{argumentCount, arguments}, 0));
}
GRAPHICS_BUILTIN(F_D3DTransformAddRotationAxis)
{
    Args a{argumentCount, arguments};
    Graphics_TransformAddRotationAxis(a.Float(0), a.Float(1), a.Float(2), Degrees(a, 3));
}

GRAPHICS_BUILTIN(F_D3DTransformStackClear)
{
    Graphics_TransformStackClear();
}
GRAPHICS_BUILTIN(F_D3DTransformStackEmpty)
{
    ZVSetBool(result, Graphics_TransformStackEmpty());
}
GRAPHICS_BUILTIN(F_D3DTransformStackPush)
{
    ZVSetBool(result, Graphics_TransformStackPush());
}
GRAPHICS_BUILTIN(F_D3DTransformStackPop)
{
    ZVSetBool(result, Graphics_TransformStackPop());
}
GRAPHICS_BUILTIN(F_D3DTransformStackTop)
{
    ZVSetBool(result, Graphics_TransformStackTop());
}
GRAPHICS_BUILTIN(F_D3DTransformStackDiscard)
{
    ZVSetBool(result, Graphics_TransformStackDiscard());
}

// ---- Matrix toolkit and the view frustum ----

// Errors of the toolkit end the game.
void Fatal(const char* message)
{
    Error_ShowAction(message, true);
}

// The first row of an array value when it holds exactly 16 values, else null.
const RValue* MatrixRow(const RValue& value)
{
    if (value.Kind() != VALUE_ARRAY || value.pRefArray == nullptr || value.pRefArray->rowCount < 1) return nullptr;
    const RefArrayRow& row = value.pRefArray->pRows[0];
    return row.length == 16 ? row.pData : nullptr;
}

// A value that holds no number counts as 0.
double NumberOf(const RValue& value)
{
    switch (value.Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL:
        return value.val;
    case VALUE_INT32:
        return value.v32;
    case VALUE_INT64:
        return static_cast<double>(value.v64);
    default:
        return 0.0;
    }
}

void ReadMatrix(const RValue* row, D3DMATRIX* out)
{
    for (int32_t i = 0; i < 16; ++i)
        out->m[i / 4][i % 4] = static_cast<float>(NumberOf(row[i]));
}

void SetMatrixResult(RValue* result, const D3DMATRIX& m)
{
    double values[16];
    for (int32_t i = 0; i < 16; ++i)
        values[i] = m.m[i / 4][i % 4];
    SetRealArray(result, values, 16);
}

bool AllNumbers(int32_t count, const RValue* arguments)
{
    for (int32_t i = 0; i < count; ++i)
        if (!ZVIsNumber(arguments[i])) return false;
    return true;
}

// A matrix type 0 (view) to 2 (world), truncated toward zero; -1 when outside.
int32_t MatrixType(const RValue& value)
{
    const double t = std::trunc(NumberOf(value));
    return t >= 0.0 && t <= 2.0 ? static_cast<int32_t>(t) : -1;
}

GRAPHICS_BUILTIN(F_MatrixGet)
{
    if (argumentCount != 1) return Fatal("Illegal argument count");
    if (!ZVIsNumber(arguments[0])) return Fatal("Illegal argument type");
    const int32_t type = MatrixType(arguments[0]);
    if (type < 0) return Fatal("Illegal matrix type");
    D3DMATRIX m;
    GetGivenTransformMatrix(type, &m);
    SetMatrixResult(result, m);
}

GRAPHICS_BUILTIN(F_MatrixSet)
{
    if (argumentCount != 2) return Fatal("Illegal argument count");
    if (!ZVIsNumber(arguments[0]) || arguments[1].Kind() != VALUE_ARRAY) return Fatal("Illegal argument type");
    const int32_t type = MatrixType(arguments[0]);
    if (type < 0) return Fatal("Illegal matrix type");
    const RValue* row = MatrixRow(arguments[1]);
    if (row == nullptr) return Fatal("Illegal matrix");
    D3DMATRIX m;
    ReadMatrix(row, &m);
    SetTransformMatrix(type, &m);
    // Sprites are culled against the view seen through the new matrices. A camera given as a matrix is no view
    // the culling knows: under it sprites are not culled, as under a projection set with d3d_set_projection_ortho.
    Graphics_MarkTransformDirty();
    if (type != MATRIX_WORLD) g_SpriteCullingOff = true;
}

GRAPHICS_BUILTIN(F_MatrixBuild)
{
    if (argumentCount != 9) return Fatal("Illegal argument count or type");
    if (!AllNumbers(argumentCount, arguments)) return Fatal("Illegal argument type");
    Args a{argumentCount, arguments};
    constexpr float DEGREES_TO_RADIANS = 0.017453292f;
    const float ax = -Degrees(a, 3) * DEGREES_TO_RADIANS;
    const float ay = -Degrees(a, 4) * DEGREES_TO_RADIANS;
    const float az = -Degrees(a, 5) * DEGREES_TO_RADIANS;
    const float sx = std::sin(ax), cx = std::cos(ax);
    const float sy = std::sin(ay), cy = std::cos(ay);
    const float sz = std::sin(az), cz = std::cos(az);
    const float X = a.Float(6), Y = a.Float(7), Z = a.Float(8);
    D3DMATRIX m = {};
    m.m[0][0] = (cz * cy - sy * sx * sz) * X;
    m.m[0][1] = (sy * sx * cz + sz * cy) * Y;
    m.m[0][2] = -sy * cx * Z;
    m.m[1][0] = -sz * cx * X;
    m.m[1][1] = cz * cx * Y;
    m.m[1][2] = sx * Z;
    m.m[2][0] = (sx * sz * cy + cz * sy) * X;
    m.m[2][1] = (-sx * cz * cy + sz * sy) * Y;
    m.m[2][2] = cy * cx * Z;
    m.m[3][0] = a.Float(0);
    m.m[3][1] = a.Float(1);
    m.m[3][2] = a.Float(2);
    m.m[3][3] = 1.0f;
    SetMatrixResult(result, m);
}

GRAPHICS_BUILTIN(F_MatrixMultiply)
{
    if (argumentCount != 2) return Fatal("Illegal argument count");
    if (arguments[0].Kind() != VALUE_ARRAY || arguments[1].Kind() != VALUE_ARRAY) return Fatal("Illegal argument type");
    const RValue* first = MatrixRow(arguments[0]);
    const RValue* second = MatrixRow(arguments[1]);
    if (first == nullptr || second == nullptr) return Fatal("Illegal matrix");
    D3DMATRIX a, b, product;
    ReadMatrix(first, &a);
    ReadMatrix(second, &b);
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j)
        {
            float sum = 0.0f;
            for (int32_t k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            product.m[i][j] = sum;
        }
    SetMatrixResult(result, product);
}

GRAPHICS_BUILTIN(F_D3DTransformVertex)
{
    if (argumentCount != 3) return Fatal("Illegal argument count or type");
    if (!AllNumbers(argumentCount, arguments)) return Fatal("Illegal argument type");
    Args a{argumentCount, arguments};
    float x = a.Float(0), y = a.Float(1), z = a.Float(2);
    Graphics_TransformVertex(&x, &y, &z);
    const double values[3] = {x, y, z};
    SetRealArray(result, values, 3);
}

// Left, right, top, bottom, near, far, each (a, b, c, d) with (a, b, c) of unit length.
float g_Frustum[6][4];

GRAPHICS_BUILTIN(F_FrustumBuild)
{
    if (argumentCount != 0) return Fatal("Illegal argument count or type");
    D3DMATRIX view, projection, m;
    GetTransformMatrix(MATRIX_VIEW, &view);
    GetTransformMatrix(MATRIX_PROJECTION, &projection);
    Matrix_Multiply(&m, &view, &projection);
    // The planes as sums and differences of the combined matrix's columns.
    static constexpr float weights[6][4] = {
        {1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 1},
    };
    for (int32_t p = 0; p < 6; ++p)
    {
        float* plane = g_Frustum[p];
        for (int32_t r = 0; r < 4; ++r)
        {
            float v = 0.0f;
            for (int32_t c = 0; c < 4; ++c)
                v += weights[p][c] * m.m[r][c];
            plane[r] = v;
        }
        // The offset is scaled with the normal, so that a plane's value at a point is its distance in world
        // units, which the sphere test compares with the radius.
        const float scale = 1.0f / std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        for (int32_t r = 0; r < 4; ++r)
            plane[r] *= scale;
    }
    ZVSetReal(result, 0);
}

GRAPHICS_BUILTIN(F_FrustumTestSphere)
{
    if (argumentCount != 4) return Fatal("Illegal argument count");
    if (!ZVIsNumber(arguments[0])) return Fatal("Illegal argument type");
    Args a{argumentCount, arguments};
    const float x = a.Float(0), y = a.Float(1), z = a.Float(2), radius = a.Float(3);
    for (const float* plane : g_Frustum)
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] + radius < 0.0f)
        {
            ZVSetReal(result, 0);
            return;
        }
    ZVSetReal(result, 1);
}

// ---- Lights ----

void SetLightColour(int32_t index, uint32_t colour)
{
    constexpr float BYTE_TO_UNIT = 0.003921569f;
    for (int32_t i = 0; i < 4; ++i)
        g_LightTables.colour[index][i] = static_cast<float>((colour >> (8 * i)) & 0xFF) * BYTE_TO_UNIT;
}

// The light index truncated toward zero, -1 (reported) outside 0 to 7; a value no integer holds is outside
// too, rather than light 0. The getters read a real that is no number or infinite as 0, so it is looked at first.
int32_t LightIndex(const Args& a)
{
    const RValue* value = a.Value(0);
    const bool finite = value->Kind() != VALUE_REAL || std::isfinite(value->val);
    const double index = finite ? std::trunc(a.Real(0)) : -1.0;
    if (index >= 0.0 && index < MAX_LIGHTS) return static_cast<int32_t>(index);
    Error_ShowAction("Light index out of range - must be between 0 and 7 (inclusive)", false);
    return -1;
}

uint32_t LightColour(const Args& a, int32_t i)
{
    return static_cast<uint32_t>(Truncated(a.Real(i)));
}

GRAPHICS_BUILTIN(F_D3DLightDefineAmbient)
{
    if (argumentCount < 1 || !ZVIsNumber(arguments[0])) return;
    g_LightTables.ambientColour = LightColour(Args{argumentCount, arguments}, 0);
    Light_DefineAmbient(g_LightTables.ambientColour);
}

GRAPHICS_BUILTIN(F_D3DLightDefineDirection)
{
    ZVSetReal(result, -1);
    Args a{argumentCount, arguments};
    const int32_t index = LightIndex(a);
    if (index < 0) return;
    const uint32_t colour = LightColour(a, 4) | 0xFF000000u;
    const float dx = a.Float(1), dy = a.Float(2), dz = a.Float(3);
    // A zero direction is not guarded: its components are not finite.
    const float s = 1.0f / std::sqrt(dx * dx + dy * dy + dz * dz);
    SetLightColour(index, colour);
    float* direction = g_LightTables.direction[index];
    direction[0] = -dx * s;
    direction[1] = -dy * s;
    direction[2] = -dz * s;
    direction[3] = 1.0f;
    for (float& value : g_LightTables.posRange[index])
        value = 0.0f;
    Light_DefineDirection(index, dx * s, dy * s, dz * s, colour);
}

GRAPHICS_BUILTIN(F_D3DLightDefinePoint)
{
    ZVSetReal(result, -1);
    Args a{argumentCount, arguments};
    const int32_t index = LightIndex(a);
    if (index < 0) return;
    const uint32_t colour = LightColour(a, 5);
    const float x = a.Float(1), y = a.Float(2), z = a.Float(3), range = a.Float(4);
    for (float& value : g_LightTables.direction[index])
        value = 0.0f;
    float* posRange = g_LightTables.posRange[index];
    posRange[0] = x;
    posRange[1] = y;
    posRange[2] = z;
    posRange[3] = range;
    SetLightColour(index, colour | 0xFF000000u);
    Light_DefinePoint(index, x, y, z, range, colour & 0xFFFFFFu);
}

GRAPHICS_BUILTIN(F_D3DLightEnable)
{
    ZVSetReal(result, -1);
    Args a{argumentCount, arguments};
    const int32_t index = LightIndex(a);
    if (index < 0) return;
    const bool on = a.Real(1) >= 0.5;
    g_LightTables.enabled[index] = on ? 1.0f : 0.0f;
    Light_Enable(index, on);
}

// ---- Models ----

// The model handle rounded, -1 for a value no handle can be (so that it names no model rather than model 0).
int32_t ModelIndex(const Args& a)
{
    const double r = std::nearbyint(a.Real(0));
    return r >= 0.0 && r < 2147483648.0 ? static_cast<int32_t>(r) : -1;
}

CModel3D* ModelAt(const Args& a)
{
    return Model_Get(ModelIndex(a));
}

// Appends a command whose fields are the arguments from the second on; the fields named in ints are
// rounded integers, the step count (when the command has one) is held in the integer range as a shape drawn
// directly holds it, the rest are floats. The model is found again once they are read: a script object's
// valueOf, run by their conversion, may have destroyed it, and then nothing is added.
void AddModelCommand(const Args& a, int32_t type, int32_t fieldCount, std::initializer_list<int32_t> ints = {},
                     int32_t stepsField = -1)
{
    const int32_t index = ModelIndex(a);
    CModel3D* model = Model_Get(index);
    if (model == nullptr) return;
    ModelValue values[10] = {};
    for (int32_t i = 0; i < fieldCount; ++i)
        values[i].f = a.Float(i + 1);
    for (int32_t field : ints)
        values[field].i = RoundInt(a, field + 1);
    if (stepsField >= 0) values[stepsField].i = StepCount(a, stepsField + 1);
    if (Model_Get(index) == model) model->AddCommand(type, values, 10);
}

GRAPHICS_BUILTIN(F_D3DModelCreate)
{
    ZVSetReal(result, Model_Create());
}
GRAPHICS_BUILTIN(F_D3DModelDestroy)
{
    Model_Destroy(ModelIndex(Args{argumentCount, arguments}));
}
GRAPHICS_BUILTIN(F_D3DModelClear)
{
    if (CModel3D* model = ModelAt(Args{argumentCount, arguments})) model->Clear();
}

// The model and the file name, when the index is a real and the name a string.
bool ModelFileArguments(int32_t argumentCount, RValue* arguments, CModel3D** model, const char** name)
{
    if (argumentCount < 2 || !ZVIsNumber(arguments[0]) || arguments[1].Kind() != VALUE_STRING) return false;
    Args a{argumentCount, arguments};
    *model = ModelAt(a);
    *name = a.String(1);
    return *name != nullptr;
}

GRAPHICS_BUILTIN(F_D3DModelSave)
{
    ZVSetReal(result, -1);
    CModel3D* model = nullptr;
    const char* name = nullptr;
    if (!ModelFileArguments(argumentCount, arguments, &model, &name) || model == nullptr) return;
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof path, name)[0] == '\0') return;
    File_CreateDirectoryOf(path);
    model->Save(path);
}

GRAPHICS_BUILTIN(F_D3DModelLoad)
{
    ZVSetReal(result, -1);
    CModel3D* model = nullptr;
    const char* name = nullptr;
    if (!ModelFileArguments(argumentCount, arguments, &model, &name)) return;
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileExists(name))
        LoadSave_SaveFileName(path, sizeof path, name);
    else if (LoadSave_BundleFileExists(name))
        LoadSave_BundleFileName(path, sizeof path, name);
    else
    {
        RunnerConsole.Output("d3d_model_load - unable to find file %s\n", name);
        ZVSetReal(result, 0);
        return;
    }
    ZVSetReal(result, 1);
    if (model != nullptr) model->Load(path);
}

GRAPHICS_BUILTIN(F_D3DModelDraw)
{
    Args a{argumentCount, arguments};
    if (CModel3D* model = ModelAt(a)) model->Draw(a.Float(1), a.Float(2), a.Float(3), TextureArg(a, 4));
}

GRAPHICS_BUILTIN(F_D3DModelPrimitiveBegin)
{
    // The kind is kept as a float and rounded when the model is drawn.
    AddModelCommand(Args{argumentCount, arguments}, 0, 1);
}
GRAPHICS_BUILTIN(F_D3DModelPrimitiveEnd)
{
    AddModelCommand(Args{argumentCount, arguments}, 1, 0);
}
GRAPHICS_BUILTIN(F_D3DModelVertex)
{
    AddModelCommand(Args{argumentCount, arguments}, 2, 3);
}
GRAPHICS_BUILTIN(F_D3DModelVertexColour)
{
    AddModelCommand(Args{argumentCount, arguments}, 3, 5, {3});
}
GRAPHICS_BUILTIN(F_D3DModelVertexTexture)
{
    AddModelCommand(Args{argumentCount, arguments}, 4, 5);
}
GRAPHICS_BUILTIN(F_D3DModelVertexTextureColour)
{
    AddModelCommand(Args{argumentCount, arguments}, 5, 7, {5});
}
GRAPHICS_BUILTIN(F_D3DModelVertexNormal)
{
    AddModelCommand(Args{argumentCount, arguments}, 6, 6);
}
GRAPHICS_BUILTIN(F_D3DModelVertexNormalColour)
{
    AddModelCommand(Args{argumentCount, arguments}, 7, 8, {6});
}
GRAPHICS_BUILTIN(F_D3DModelVertexNormalTexture)
{
    AddModelCommand(Args{argumentCount, arguments}, 8, 8);
}
GRAPHICS_BUILTIN(F_D3DModelVertexNormalTextureColour)
{
    AddModelCommand(Args{argumentCount, arguments}, 9, 10, {8});
}
GRAPHICS_BUILTIN(F_D3DModelBlock)
{
    AddModelCommand(Args{argumentCount, arguments}, 10, 8);
}
// The closed flag is kept as the integer 0 or 1.
void AddModelClosedShape(const Args& a, int32_t type)
{
    const int32_t index = ModelIndex(a);
    CModel3D* model = Model_Get(index);
    if (model == nullptr) return;
    ModelValue values[10] = {};
    for (int32_t i = 0; i < 8; ++i)
        values[i].f = a.Float(i + 1);
    values[8].i = a.Real(9) >= 0.5 ? 1 : 0;
    values[9].i = StepCount(a, 10);
    if (Model_Get(index) == model) model->AddCommand(type, values, 10);
}
GRAPHICS_BUILTIN(F_D3DModelCylinder)
{
    AddModelClosedShape(Args{argumentCount, arguments}, 11);
}
GRAPHICS_BUILTIN(F_D3DModelCone)
{
    AddModelClosedShape(Args{argumentCount, arguments}, 12);
}
GRAPHICS_BUILTIN(F_D3DModelEllipsoid)
{
    AddModelCommand(Args{argumentCount, arguments}, 13, 9, {}, 8);
}
GRAPHICS_BUILTIN(F_D3DModelWall)
{
    AddModelCommand(Args{argumentCount, arguments}, 14, 8);
}
GRAPHICS_BUILTIN(F_D3DModelFloor)
{
    AddModelCommand(Args{argumentCount, arguments}, 15, 8);
}

} // namespace

void D3D_ForgetFrustum()
{
    std::memset(g_Frustum, 0, sizeof g_Frustum);
}

void D3D_InitFunctions()
{
    // A game change runs the next game's start-up in the same process: the frustum the game before it built
    // is not the new game's, which starts without one, as a new process does.
    D3D_ForgetFrustum();
    Function_Add("d3d_start", F_D3DStart, 0, false);
    Function_Add("d3d_end", F_D3DEnd, 0, false);
    Function_Add("d3d_set_perspective", F_D3DSetPerspective, 1, false);
    Function_Add("d3d_set_hidden", F_D3DSetHidden, 1, false);
    Function_Add("d3d_set_depth", F_D3DSetDepth, 1, false);
    Function_Add("d3d_set_lighting", F_D3DSetLighting, 1, false);
    Function_Add("d3d_set_shading", F_D3DSetShading, 1, false);
    Function_Add("d3d_set_fog", F_D3DSetFog, 4, false);
    Function_Add("d3d_set_culling", F_D3DSetCulling, 1, false);
    Function_Add("d3d_set_zwriteenable", F_D3DSetZWriteEnable, 1, false);
    Function_Add("draw_enable_alphablend", F_DrawEnableAlphaBlend, 1, false);
    Function_Add("Zuvo_EnableAlphaBlend", F_DrawEnableAlphaBlend, 1, false);
    Function_Add("draw_flush", F_DrawFlush, 0, false);
    Function_Add("draw_texture_flush", F_DrawTextureFlush, 0, false);

    Function_Add("d3d_primitive_begin", F_D3DPrimitiveBegin, 1, false);
    Function_Add("d3d_primitive_begin_texture", F_D3DPrimitiveBeginTexture, 2, false);
    Function_Add("d3d_primitive_end", F_D3DPrimitiveEnd, 0, false);
    Function_Add("d3d_vertex", F_D3DVertex, 3, false);
    Function_Add("d3d_vertex_colour", F_D3DVertexColour, 5, false);
    Function_Add("d3d_vertex_color", F_D3DVertexColour, 5, false);
    Function_Add("d3d_vertex_texture", F_D3DVertexTexture, 5, false);
    Function_Add("d3d_vertex_texture_colour", F_D3DVertexTextureColour, 7, false);
    Function_Add("d3d_vertex_texture_color", F_D3DVertexTextureColour, 7, false);
    Function_Add("d3d_vertex_normal", F_D3DVertexNormal, 6, false);
    Function_Add("d3d_vertex_normal_colour", F_D3DVertexNormalColour, 8, false);
    Function_Add("d3d_vertex_normal_color", F_D3DVertexNormalColour, 8, false);
    Function_Add("d3d_vertex_normal_texture", F_D3DVertexNormalTexture, 8, false);
    Function_Add("d3d_vertex_normal_texture_colour", F_D3DVertexNormalTextureColour, 10, false);
    Function_Add("d3d_vertex_normal_texture_color", F_D3DVertexNormalTextureColour, 10, false);
    Function_Add("d3d_draw_block", F_D3DDrawBlock, 9, false);
    Function_Add("d3d_draw_cylinder", F_D3DDrawCylinder, 11, false);
    Function_Add("d3d_draw_cone", F_D3DDrawCone, 11, false);
    Function_Add("d3d_draw_ellipsoid", F_D3DDrawEllipsoid, 10, false);
    Function_Add("d3d_draw_wall", F_D3DDrawWall, 9, false);
    Function_Add("d3d_draw_floor", F_D3DDrawFloor, 9, false);

    Function_Add("d3d_set_projection", F_D3DSetProjection, 9, false);
    Function_Add("d3d_set_projection_ext", F_D3DSetProjectionExt, 13, false);
    Function_Add("d3d_set_projection_ortho", F_D3DSetProjectionOrtho, 5, false);
    Function_Add("d3d_set_projection_perspective", F_D3DSetProjectionPerspective, 5, false);
    Function_Add("d3d_transform_set_identity", F_D3DTransformSetIdentity, 0, false);
    Function_Add("d3d_transform_set_translation", F_D3DTransformSetTranslation, 3, false);
    Function_Add("d3d_transform_set_scaling", F_D3DTransformSetScaling, 3, false);
    Function_Add("d3d_transform_set_rotation_x", F_D3DTransformSetRotationX, 1, false);
    Function_Add("d3d_transform_set_rotation_y", F_D3DTransformSetRotationY, 1, false);
    Function_Add("d3d_transform_set_rotation_z", F_D3DTransformSetRotationZ, 1, false);
    Function_Add("d3d_transform_set_rotation_axis", F_D3DTransformSetRotationAxis, 4, false);
    Function_Add("d3d_transform_add_translation", F_D3DTransformAddTranslation, 3, false);
    Function_Add("d3d_transform_add_scaling", F_D3DTransformAddScaling, 3, false);
    Function_Add("d3d_transform_add_rotation_x", F_D3DTransformAddRotationX, 1, false);
    Function_Add("d3d_transform_add_rotation_y", F_D3DTransformAddRotationY, 1, false);
    Function_Add("d3d_transform_add_rotation_z", F_D3DTransformAddRotationZ, 1, false);
    Function_Add("d3d_transform_add_rotation_axis", F_D3DTransformAddRotationAxis, 4, false);
    Function_Add("d3d_transform_stack_clear", F_D3DTransformStackClear, 0, false);
    Function_Add("d3d_transform_stack_empty", F_D3DTransformStackEmpty, 0, false);
    Function_Add("d3d_transform_stack_push", F_D3DTransformStackPush, 0, false);
    Function_Add("d3d_transform_stack_pop", F_D3DTransformStackPop, 0, false);
    Function_Add("d3d_transform_stack_top", F_D3DTransformStackTop, 0, false);
    Function_Add("d3d_transform_stack_discard", F_D3DTransformStackDiscard, 0, false);

    Function_Add("matrix_get", F_MatrixGet, 1, false);
    Function_Add("matrix_set", F_MatrixSet, 2, false);
    Function_Add("matrix_build", F_MatrixBuild, 9, false);
    Function_Add("matrix_multiply", F_MatrixMultiply, 2, false);
    Function_Add("d3d_transform_vertex", F_D3DTransformVertex, 3, false);
    Function_Add("frustum_build", F_FrustumBuild, 0, false);
    Function_Add("frustum_test_sphere", F_FrustumTestSphere, 4, false);

    Function_Add("d3d_light_define_ambient", F_D3DLightDefineAmbient, 1, false);
    Function_Add("d3d_light_define_direction", F_D3DLightDefineDirection, 5, false);
    Function_Add("d3d_light_define_point", F_D3DLightDefinePoint, 6, false);
    Function_Add("d3d_light_enable", F_D3DLightEnable, 2, false);

    Function_Add("d3d_model_create", F_D3DModelCreate, 0, false);
    Function_Add("d3d_model_destroy", F_D3DModelDestroy, 1, false);
    Function_Add("d3d_model_clear", F_D3DModelClear, 1, false);
    Function_Add("d3d_model_save", F_D3DModelSave, 2, false);
    Function_Add("d3d_model_load", F_D3DModelLoad, 2, false);
    Function_Add("d3d_model_draw", F_D3DModelDraw, 5, false);
    Function_Add("d3d_model_primitive_begin", F_D3DModelPrimitiveBegin, 2, false);
    Function_Add("d3d_model_primitive_end", F_D3DModelPrimitiveEnd, 1, false);
    Function_Add("d3d_model_vertex", F_D3DModelVertex, 4, false);
    Function_Add("d3d_model_vertex_colour", F_D3DModelVertexColour, 6, false);
    Function_Add("d3d_model_vertex_color", F_D3DModelVertexColour, 6, false);
    Function_Add("d3d_model_vertex_texture", F_D3DModelVertexTexture, 6, false);
    Function_Add("d3d_model_vertex_texture_colour", F_D3DModelVertexTextureColour, 8, false);
    Function_Add("d3d_model_vertex_texture_color", F_D3DModelVertexTextureColour, 8, false);
    Function_Add("d3d_model_vertex_normal", F_D3DModelVertexNormal, 7, false);
    Function_Add("d3d_model_vertex_normal_colour", F_D3DModelVertexNormalColour, 9, false);
    Function_Add("d3d_model_vertex_normal_color", F_D3DModelVertexNormalColour, 9, false);
    Function_Add("d3d_model_vertex_normal_texture", F_D3DModelVertexNormalTexture, 9, false);
    Function_Add("d3d_model_vertex_normal_texture_colour", F_D3DModelVertexNormalTextureColour, 11, false);
    Function_Add("d3d_model_vertex_normal_texture_color", F_D3DModelVertexNormalTextureColour, 11, false);
    Function_Add("d3d_model_block", F_D3DModelBlock, 9, false);
    Function_Add("d3d_model_cylinder", F_D3DModelCylinder, 11, false);
    Function_Add("d3d_model_cone", F_D3DModelCone, 11, false);
    Function_Add("d3d_model_ellipsoid", F_D3DModelEllipsoid, 10, false);
    Function_Add("d3d_model_wall", F_D3DModelWall, 9, false);
    Function_Add("d3d_model_floor", F_D3DModelFloor, 9, false);
}
