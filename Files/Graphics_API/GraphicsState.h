// Graphics state beside the render-state cache: blend, alpha test, fog, filtering and addressing setters,
// the restore step after device creation and reset, 3D mode and depth, the world transform and its stack,
// projections, the view transform and bounds, the culling rectangle, the viewport and the graphics size.
#pragma once

#include "Host/D3D9/D3D9Types.h"

#include <cstdint>

// Side state of the cache.
extern bool g_Hidden;
extern bool g_FogEnabled;
extern uint32_t g_FogColour; // ARGB
extern float g_FogStart;
extern float g_FogEnd;
extern bool g_Interpolate;
extern bool g_StageInterpolate[8];
extern bool g_StageRepeat[8];
extern int32_t g_BaseTextureStage;

// Transform and view state.
extern bool g_3DMode;
extern bool g_Perspective;
extern float g_2DDepth;
extern bool g_Orthographic;
extern float g_NearPlane;
extern float g_FarPlane;
extern bool g_SpriteCullingOff;
extern float g_ViewRectX, g_ViewRectY, g_ViewRectWidth, g_ViewRectHeight, g_ViewRectAngle;
extern int32_t g_ViewBoundsLeft, g_ViewBoundsTop, g_ViewBoundsRight, g_ViewBoundsBottom;
extern int32_t g_CullMinX, g_CullMinY, g_CullMaxX, g_CullMaxY;
extern bool g_TransformChanged;
extern int32_t g_ViewportX, g_ViewportY, g_ViewportWidth, g_ViewportHeight;
extern int32_t g_GraphicsWidth, g_GraphicsHeight;

constexpr int32_t TRANSFORM_STACK_SIZE = 51;

// Per-stage flags, perspective, hidden, fog and the shaders' lighting switch back to their start values
// (RenderStateCache::Reset).
void Graphics_ResetStateFlags();

void Graphics_SetBlendMode(int32_t mode);
void Graphics_SetBlendModeExt(int32_t source, int32_t destination);
void Graphics_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha);
void Graphics_SetCulling(bool on);
void Graphics_SetHidden(bool on);
void Graphics_SetLighting(bool on);
void Graphics_SetShading(bool smooth);
void Graphics_SetZWriteEnable(bool on);
void Graphics_SetAlphaTest(bool on);
bool Graphics_GetAlphaTest();
void Graphics_SetAlphaTestRef(int32_t value);
int32_t Graphics_GetAlphaTestRef();
// start and end arrive as 16-bit integers.
void Graphics_SetFog(bool enabled, uint32_t colour, int16_t start, int16_t end);
void Graphics_UpdateFogRange();
void Graphics_SetTextureInterpolation(bool on);
void Graphics_SetTextureInterpolationExt(int32_t stage, bool on);
void Graphics_SetTextureRepeat(bool on);
void Graphics_SetTextureRepeatExt(int32_t stage, bool on);
bool Graphics_GetTextureInterpolation();
bool Graphics_GetTextureRepeat();
void Graphics_SetTextureBlending(bool on);
void Graphics_RestoreRenderStates();
// After a device reset: the game's states again as the cache holds them.
void Graphics_ReapplyRenderStates();

void Graphics_Set3DMode(bool on);
void Graphics_SetPerspective(bool on);
void Graphics_SetDepth(float depth);
float Graphics_GetDepth();
void Graphics_SetViewProjection(float x, float y, float width, float height, float angle);
void Graphics_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void Graphics_SetWindowSize(int32_t width, int32_t height);
void Graphics_GetScreenSize(int32_t* width, int32_t* height);
void Graphics_MarkTransformDirty();
void Graphics_ComputeViewBounds(float x, float y, float width, float height, float angle);
// A view's angle in degrees as what is left of it after whole turns, taken exactly (not finite, as it is): the
// product with pi of an angle of many turns keeps too few bits to hold its turn. The drawing and the mouse's
// mapping both turn the view by it.
double Graphics_AngleWithinTurn(float degrees);
void Graphics_GetViewBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
void Graphics_UpdateCullRect();
// Whether `tiles` quads tiled over an area of areaWidth by areaHeight are worth drawing. More than four for each
// pixel of the area, or of the viewport it is drawn into when that is smaller (a view far larger than its port),
// or than about a million, whichever is more, cannot show and would hold the frame for minutes: such tiling
// draws nothing, as does a count that is no finite number.
bool Graphics_TilingAffordable(double tiles, double areaWidth, double areaHeight);
// Narrows an area tiled from (left, top), width by height, to the tile positions whose tile (spanning pieceLeft
// to pieceRight and pieceTop to pieceBottom from its position) can reach what the view shows. False when none
// can. While sprite culling is off or the projection has depth, what the view shows is not known: the area
// stays whole.
bool Graphics_ClipTiledArea(double pieceLeft, double pieceTop, double pieceRight, double pieceBottom, float* left,
                            float* top, float* width, float* height);

void Graphics_TransformSetIdentity();
void Graphics_TransformSetTranslation(float x, float y, float z);
void Graphics_TransformSetScaling(float x, float y, float z);
void Graphics_TransformSetRotationX(float angle);
void Graphics_TransformSetRotationY(float angle);
void Graphics_TransformSetRotationZ(float angle);
void Graphics_TransformSetRotationAxis(float x, float y, float z, float angle);
void Graphics_TransformAddTranslation(float x, float y, float z);
void Graphics_TransformAddScaling(float x, float y, float z);
void Graphics_TransformAddRotationX(float angle);
void Graphics_TransformAddRotationY(float angle);
void Graphics_TransformAddRotationZ(float angle);
void Graphics_TransformAddRotationAxis(float x, float y, float z, float angle);
void Graphics_TransformStackClear();
// A game's start: the world matrix the identity, no matrix pushed, and sprite culling on, whatever the game
// before it left.
void Graphics_ResetTransforms();
bool Graphics_TransformStackEmpty();
bool Graphics_TransformStackPush();
bool Graphics_TransformStackPop();
bool Graphics_TransformStackTop();
bool Graphics_TransformStackDiscard();
void Graphics_TransformVertex(float* x, float* y, float* z);

void Graphics_SetProjection(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                            float upY, float upZ);
void Graphics_SetProjectionExt(float fromX, float fromY, float fromZ, float toX, float toY, float toZ, float upX,
                               float upY, float upZ, float angle, float aspect, float nearZ, float farZ);
void Graphics_SetProjectionOrtho(float x, float y, float width, float height, float angle);
void Graphics_SetProjectionPerspective(float x, float y, float width, float height, float angle);

// A pixel of the current target in the engine's colour order (red in the low byte), 0 when unreadable.
uint32_t Graphics_GetPixel(int32_t x, int32_t y);
